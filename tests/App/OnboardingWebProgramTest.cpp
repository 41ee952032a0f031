// The first run's choice between the web form and the native onboarding in the program's own window
// (as main wires it): with no page installed the native onboarding shows; with a page whose view
// never says "ready", the watchdog gives it up 15 s later on the test's clock and the native
// onboarding takes its place.
#include "Core/OnboardingWeb/OnboardingWeb.h"
#include "Core/Settings/AppSettings.h"
#include "ProgramWindow.h"
#include "Views/OnboardingWeb/OnboardingWebHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QQuickItem>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

// The watchdog's lines (everything else still reaches the test entry's handler).
QStringList* s_onboardingProgramLines = nullptr;
QtMessageHandler s_onboardingProgramPrevious = nullptr;

struct OnboardingProgramPage : OnboardingPageView {
    explicit OnboardingProgramPage(int* loads) : loads(loads) {}
    bool load(const QString&) override { return ++*loads > 0; }
    void evaluate(const QString&) override {}
    void stop() override {}
    void detach() override {}
    int* loads;
};

class OnboardingWebProgram : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("firstrun"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/apple.txt", "x"));
        s_onboardingProgramLines = &lines;
        s_onboardingProgramPrevious = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (context.category && QByteArray(context.category) == "quillmoor.onboarding")
                s_onboardingProgramLines->append(text);
            else if (s_onboardingProgramPrevious)
                s_onboardingProgramPrevious(type, context, text);
        });
    }
    void TearDown() override
    {
        qmtest::ProgramWindow::TearDown();
        OnboardingWebHost::resetShared();
        qInstallMessageHandler(s_onboardingProgramPrevious);
        s_onboardingProgramLines = nullptr;
    }
    QQuickItem* shown(const char* name) const { return findShown(window->contentItem(), QString::fromLatin1(name)); }
    // The onboarding slot's content, once loaded.
    QQuickItem* onboarding() const
    {
        QQuickItem* slot = shown("onboardingSlot");
        return slot ? slot->property("item").value<QQuickItem*>() : nullptr;
    }

    QStringList lines;
};

} // namespace

TEST_F(OnboardingWebProgram, WithNoPageInstalledTheNativeOnboardingShows)
{
    // The program's own host: no page folder ships and no web view is linked.
    EXPECT_TRUE(OnboardingWebHost::shared().pageFolder().isEmpty());
    EXPECT_FALSE(OnboardingWebHost::shared().showsWeb());
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return onboarding() != nullptr; }, 30s));
    EXPECT_NE(onboarding()->objectName(), QStringLiteral("onboardingWeb"));
    EXPECT_FALSE(shown("onboardingWeb"));
    EXPECT_FALSE(OnboardingWebHost::shared().webFailed());
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(OnboardingWebProgram, ASilentPageHandsOverToTheNativeOnboarding)
{
    const QString page = qmtest::makeTempDir(QStringLiteral("page"));
    for (const QString& file : OnboardingWeb::requiredFiles())
        ASSERT_TRUE(qmtest::writeFile(page + QLatin1Char('/') + file, "x"));
    int loads = 0;
    std::chrono::milliseconds clock{5000000};
    OnboardingWebHost& host = OnboardingWebHost::shared();
    host.setPageFolder(page);
    host.setPageViews([&](QQuickItem*) { return std::make_unique<OnboardingProgramPage>(&loads); });
    host.setClock([&] { return clock; }, 20ms);
    ASSERT_TRUE(host.showsWeb());

    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingWeb") != nullptr; }, 30s));
    ASSERT_TRUE(host.bridge());
    EXPECT_EQ(loads, 1);
    // The page moves on, then falls silent.
    host.bridge()->dispatch(QJsonObject{{"t", "step"}, {"i", 2}}, true);

    clock += 14s;
    host.bridge()->wake();   // the timer's wake-up on the fake clock: nothing is due yet
    EXPECT_TRUE(shown("onboardingWeb"));
    EXPECT_FALSE(host.webFailed());

    clock += 1s;
    ASSERT_TRUE(qmtest::waitUntil([&] { return host.webFailed(); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return onboarding() && onboarding()->objectName() != QLatin1String("onboardingWeb"); }, 30s));
    EXPECT_FALSE(shown("onboardingWeb"));
    EXPECT_FALSE(host.showsWeb());
    EXPECT_EQ(lines, QStringList{QStringLiteral("Quillmoor: web onboarding abandoned (no ready message from the page); using the native flow")});
    EXPECT_FALSE(AppSettings::shared().hasCompletedFirstLaunch());
}
