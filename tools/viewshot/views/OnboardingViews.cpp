// The first run's stage kit.

#include "ViewRegistry.h"

#include "Core/OnboardingFlow/OnboardingFlow.h"

using qm::viewshot::View;

QM_VIEWSHOT_VIEW(onboardingkit, {.name = "onboarding.kit",
                                 .description = "The first run's stage kit at rest: pills lit and unlit, a heading, "
                                                "glass panels revealed and not, the thread lit to the reading line",
                                 .source = "qrc:/viewshot/views/OnboardingKitFixture.qml",
                                 .size = {1200, 900}})

// The introduction's pages as the window shows them, each at rest on its page.
#define QM_ONBOARDING_PAGE_VIEW(ident, page, text)                                                        \
    QM_VIEWSHOT_VIEW(ident, {.name = "onboarding.page." #page,                                         \
                             .description = text,                                                     \
                             .source = "qrc:/viewshot/views/OnboardingViewFixture.qml",               \
                             .size = {1440, 900},                                                     \
                             .setup = [](qm::viewshot::Fixture&) {                                    \
                                 qm::OnboardingFlow::shared().land(qm::OnboardingFlow::Step::page);   \
                             },                                                                       \
                             .settleMs = 400})
QM_ONBOARDING_PAGE_VIEW(onboardingwelcome, welcome, "The introduction's welcome page: logo, heading, figures, the mock dashboard window")
QM_ONBOARDING_PAGE_VIEW(onboardingprivacy, privacy, "The introduction's privacy page: the eclipse, the paragraph and three promise cards")
QM_ONBOARDING_PAGE_VIEW(onboardingready, ready, "The introduction's last page: the horizon and \"Start using Quillmoor\"")
