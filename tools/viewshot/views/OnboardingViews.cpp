// The first run's stage kit.

#include "ViewRegistry.h"

#include "Core/OnboardingFlow/OnboardingFlow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>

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
                             .settleMs = 400,                                                       \
                             .settleOnWallClock = true})
QM_ONBOARDING_PAGE_VIEW(onboardingwelcome, welcome, "The introduction's welcome page: logo, heading, figures, the mock dashboard window")
QM_ONBOARDING_PAGE_VIEW(onboardingprivacy, privacy, "The introduction's privacy page: the eclipse, the paragraph and three promise cards")
QM_ONBOARDING_PAGE_VIEW(onboardingready, ready, "The introduction's last page: the horizon and \"Start using Quillmoor\"")
// The backdrop behind the first run's pages: the silk video graded in the accent, with its veil, and
// (through a graphics API) the light; in the corner the appearance pane's theme swatch of the same
// silk (no veil, at 0.3, graded 480 wide). The picture waits for both to show a few frames, and the
// fade-in.
QM_VIEWSHOT_VIEW(onboardingbackdrop,
                 {.name = "onboarding.backdrop",
                  .description = "The first run's backdrop behind a page: the silk graded in the accent with its veil and "
                                 "the light (graphics API only), and the theme swatch's silk",
                  .source = "qrc:/viewshot/views/OnboardingBackdropFixture.qml",
                  .size = {1200, 760},
                  .shown =
                      [](QQuickWindow* window) {
                          QElapsedTimer waited;
                          waited.start();
                          const auto ready = [window] {
                              int shown = 0;
                              for (QObject* frames : window->contentItem()->findChildren<QObject*>(QStringLiteral("silkFrames")))
                                  shown += frames->property("gradedFrames").toInt() >= 3;
                              return shown >= 2;
                          };
                          while (!ready() && waited.elapsed() < 20000)
                              QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                      },
                  .settleMs = 2600,
                  .settleOnWallClock = true})

// The accent page's staged dashboard: settled, its charts drawn in (the tour under way); and caught
// flying in, half arrived, its timeline paused on that frame.
QM_VIEWSHOT_VIEW(onboardingscene, {.name = "onboarding.scene",
                                   .description = "The staged dashboard at rest: cards on the plate, charts drawn",
                                   .source = "qrc:/viewshot/views/OnboardingSceneFixture.qml",
                                   .size = {700, 680},
                                   .settleMs = 2600,
                                   .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(onboardingsceneflight,
                 {.name = "onboarding.scene.flight",
                  .description = "The staged dashboard mid-flight: the page half arrived, cards scattered and tilted",
                  .source = "qrc:/viewshot/views/OnboardingSceneFixture.qml",
                  .size = {700, 680},
                  .setup = [](qm::viewshot::Fixture& f) {
                      f.properties[QStringLiteral("arrival")] = 0.45;
                      f.properties[QStringLiteral("running")] = false;
                  },
                  .settleMs = 400})
