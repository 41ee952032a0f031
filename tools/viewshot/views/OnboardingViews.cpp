// The first run's stage kit.

#include "ViewRegistry.h"

using qm::viewshot::View;

QM_VIEWSHOT_VIEW(onboardingkit, {.name = "onboarding.kit",
                                 .description = "The first run's stage kit at rest: pills lit and unlit, a heading, "
                                                "glass panels revealed and not, the thread lit to the reading line",
                                 .source = "qrc:/viewshot/views/OnboardingKitFixture.qml",
                                 .size = {1200, 900}})
