// The first run's accent and account pages in the program's own window (as main wires it): "ember"
// chosen on the accent page recolours the page at once and, once the first run is done, the main
// window and the settings window; on the account page an address typed with Return sends a code, and
// the code, typed in part and pasted whole, signs in with Return (against the loopback account server
// named to the program in its environment at start, the session kept in a throwaway keyring). With QM_SHOTS_DIR
// set, the window is grabbed into it at each stage.
#include "Core/Account/Account.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"
#include "OnboardingPaging.h"
#include "SettingsPaneWindow.h"
#include "Theme/Theme.h"
#include "support/LoopbackAccountServer.h"
#include "support/PrivateKeyring.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class OnboardingChoicesProgram : public qmtest::OnboardingPaging<qmtest::SettingsPaneWindow> {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("choices"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/apple.txt", "a"));
        AppSettings::shared().setHasCompletedProductTour(true);   // the tour has tests of its own
    }
    void clickOn(QQuickItem* item) { clickIn(window, item); }
    void typeText(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
    // Waits until `item` stands still on the page in view (the stage eases to it).
    bool settled(QQuickItem* item)
    {
        QPointF last(-1e9, -1e9);
        return qmtest::waitUntil([&] {
            const QPointF at = item->mapToScene(QPointF(0, 0));
            const bool still = at == last && at.y() >= 0 && at.y() < window->height();
            last = at;
            return still && item->isEnabled();
        }, 30s);
    }
};

} // namespace

TEST_F(OnboardingChoicesProgram, EmberOnTheAccentPageRecoloursThePageTheWindowAndTheSettings)
{
    AppSettings::shared().setAccent(AccentChoice::blue);
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingView") != nullptr; }, 30s));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 1));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 2));
    QQuickItem* ember = shown("accentSwatch_ember");
    ASSERT_TRUE(ember);
    ASSERT_TRUE(settled(ember));
    const QColor blue = Theme::shared().accent();
    QQuickItem* heading = findShown(shown("onboardingPersonalizePage"), QStringLiteral("onboardingHeading"));
    ASSERT_TRUE(heading);
    const QImage before = window->grabWindow();
    shoot(QStringLiteral("accent-before"));

    clickOn(ember);
    EXPECT_EQ(AppSettings::shared().accent(), AccentChoice::ember);
    EXPECT_EQ(Theme::shared().accentName(), QStringLiteral("ember"));
    EXPECT_NE(Theme::shared().accent(), blue);
    QQuickItem* ring = shown("accentRing");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(qmtest::waitUntil([&] {
        const QPointF c = ring->mapToScene(QPointF(ring->width() / 2, ring->height() / 2));
        const QPointF e = ember->mapToScene(QPointF(ember->width() / 2, ember->height() / 2));
        return std::abs(c.x() - e.x()) < 1 && std::abs(c.y() - e.y()) < 1;
    }, 10s)) << "the ring moves to the chosen swatch";
    // The page itself takes the colour: the accented words of its heading are drawn anew.
    const QRectF words = heading->mapRectToScene(QRectF(0, 0, heading->width(), heading->height()));
    EXPECT_TRUE(qmtest::waitUntil([&] {
        const QImage after = window->grabWindow();
        const QRect r = QRectF(words.topLeft() * after.devicePixelRatio(), words.size() * after.devicePixelRatio()).toAlignedRect();
        return after.copy(r) != before.copy(r);
    }, 10s));
    shoot(QStringLiteral("accent-ember"));

    // On to the end; the first run's done, and the program wears ember.
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 3));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 4));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        if (!AppSettings::shared().hasCompletedFirstLaunch())
            QTest::keyClick(window, Qt::Key_Return);
        return AppSettings::shared().hasCompletedFirstLaunch();
    }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingView") == nullptr; }, 30s));
    shoot(QStringLiteral("accent-window"));
    QQuickItem* pane = openPane(QStringLiteral("appearance"), QStringLiteral("appearancePane"));
    ASSERT_TRUE(pane);
    QQuickItem* picker = control(QStringLiteral("accentPicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->property("selection").toString(), QStringLiteral("ember"));
    if (const QString dir = qEnvironmentVariable("QM_SHOTS_DIR"); !dir.isEmpty())
        settings->grabWindow().save(dir + QStringLiteral("/accent-settings.png"));
}

TEST_F(OnboardingChoicesProgram, ACodeTypedAndPastedSignsInOnTheAccountPage)
{
    if (!qmtest::inPrivateKeyring())
        GTEST_SKIP() << "runs on a private bus (OnboardingChoicesProgramParent.InAPrivateKeyring)";
    auto server = std::make_unique<qmtest::LoopbackAccountServer>(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server->ok());
    QFile::remove(QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES));
    ASSERT_TRUE(QFile::copy(server->authorityFile(), QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES)));
    ASSERT_TRUE(server->start());
    // Named to the program at start through the environment, as a user may.
    qputenv("QUILLMOOR_ACCOUNT_BACKEND_URL", server->base().toString().toUtf8());
    qputenv("QUILLMOOR_ACCOUNT_PUBLISHABLE_KEY", qmtest::LoopbackAccountServer::publishableKey.toUtf8());

    ASSERT_NO_FATAL_FAILURE(start(false));
    Account& account = Account::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::signedOut; }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingView") != nullptr; }, 30s));
    for (int to = 1; to <= 3; ++to)
        ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, to));
    QQuickItem* next = shown("onboardingNext");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->property("title").toString(), QStringLiteral("Continue without account"));
    QQuickItem* field = shown("accountEmailField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(settled(field));
    clickOn(field);
    ASSERT_TRUE(qmtest::waitUntil([&] { return field->hasActiveFocus(); }));
    const QString email = QStringLiteral("pat@example.com");
    typeText(email);
    QTest::keyClick(window, Qt::Key_Return);   // sends; the page stays
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::codeSent; }, 30s))
        << account.errorMessage().toStdString() << " field: " << field->property("text").toString().toStdString()
        << " page: " << shown("onboardingAccountPage")->property("email").toString().toStdString()
        << " form: " << shown("onboardingAccountPage")->property("form").toInt();
    EXPECT_EQ(step(), 3);
    shoot(QStringLiteral("account-code-sent"));

    // Two digits typed, then the whole code pasted with a space in it: every box fills.
    const QString code = server->codeFor(email);
    ASSERT_EQ(code.size(), 8);
    QQuickItem* codeField = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (codeField = shown("accountCodeField")) != nullptr; }));
    ASSERT_TRUE(qmtest::waitUntil([&] { return window->activeFocusItem() && window->activeFocusItem()->parentItem() == shown("otpBox0"); }));
    typeText(code.left(2));
    QGuiApplication::clipboard()->setText(code.left(4) + QLatin1Char(' ') + code.mid(4));
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    QQuickItem* page = shown("onboardingAccountPage");
    EXPECT_EQ(page->property("code").toString(), code);
    shoot(QStringLiteral("account-code-typed"));
    QTest::keyClick(window, Qt::Key_Return);   // "Sign In"
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::signedIn; }, 30s))
        << account.errorMessage().toStdString();
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("accountSignedInCard") != nullptr; }));
    EXPECT_EQ(next->property("title").toString(), QStringLiteral("Continue"));
    EXPECT_EQ(step(), 3);   // signing in does not move on
    shoot(QStringLiteral("account-signed-in"));

    account.signOut();
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::signedOut; }, 30s));
    quit();
    QFile::remove(QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES));
}

TEST(OnboardingChoicesProgramParent, InAPrivateKeyring)
{
    if (qmtest::inPrivateKeyring())
        GTEST_SKIP() << "the parent run";
    if (!qmtest::keyringToolsInstalled())
        GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are not installed";
    const auto [exitCode, output] =
        qmtest::runInPrivateKeyring({QStringLiteral("OnboardingChoicesProgram.ACodeTypedAndPastedSignsInOnTheAccountPage")});
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
