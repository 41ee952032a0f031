// The Account pane as the program opens it (Ctrl+, then the pane), over the loopback account server
// named to the program in its environment at start (this test build trusts its authority, see
// CMakeLists.txt): signing in with the e-mailed code from the
// pane's own fields and buttons, "Sync Now" showing "Syncing…" then "Synced" and "Just now", and the
// server gone showing "Offline". Runs as a child of itself on a private bus with a throwaway keyring.

#include "SettingsPaneWindow.h"

#include "Core/Account/Account.h"
#include "Core/Account/SettingsSync.h"

#include "support/LoopbackAccountServer.h"
#include "support/PrivateKeyring.h"

#include <QFile>

#include <string_view>

using namespace qm;
using namespace std::chrono_literals;

namespace {

const QString kPaneAccountEmail = QStringLiteral("lin@example.com");

class SettingsAccountPane : public qmtest::SettingsPaneWindow {
protected:
    QString shownText(const QString& name) const
    {
        QQuickItem* item = control(name);
        return item ? item->property("text").toString() : QStringLiteral("<hidden>");
    }
    // Clicks into the pane's field and types `typed`.
    void typeInto(const QString& field, const QString& typed)
    {
        ASSERT_NO_FATAL_FAILURE(click(field));
        ASSERT_TRUE(qmtest::waitUntil([&] {
            return settings->activeFocusItem() && settings->activeFocusItem()->objectName() == field + QStringLiteral("Input");
        }));
        for (const QChar c : typed)
            QTest::keyClick(settings, c.toLatin1());
    }

    // The settings window grabbed into QM_SHOTS_DIR (when set) as <name>.png.
    void shootSettings(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("QM_SHOTS_DIR");
        if (!dir.isEmpty())
            settings->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<qmtest::LoopbackAccountServer> server;
};

} // namespace

TEST_F(SettingsAccountPane, SignsInFromThePaneAndShowsTheSync)
{
    if (!qmtest::inPrivateKeyring())
        GTEST_SKIP() << "runs on a private bus (SettingsAccountPaneParent.InAPrivateKeyring)";
    server = std::make_unique<qmtest::LoopbackAccountServer>(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server->ok());
    QFile::remove(QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES));
    ASSERT_TRUE(QFile::copy(server->authorityFile(), QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES)));
    ASSERT_TRUE(server->start());
    // Named to the program at start through the environment, as a user may.
    qputenv("QUILLMOOR_ACCOUNT_BACKEND_URL", server->base().toString().toUtf8());
    qputenv("QUILLMOOR_ACCOUNT_PUBLISHABLE_KEY", qmtest::LoopbackAccountServer::publishableKey.toUtf8());

    ASSERT_NO_FATAL_FAILURE(start(true));
    Account& account = Account::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::signedOut; }, 30s));
    // Reached with the keys alone: "sign in" typed into the window's search and Return hand the keys
    // to the address field.
    ASSERT_NE(openPane(QStringLiteral("general")), nullptr);
    for (const char c : std::string_view("sign in"))
        QTest::keyClick(settings, c);
    QTest::keyClick(settings, Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return settings->activeFocusItem() && settings->activeFocusItem()->objectName() == QStringLiteral("accountEmailFieldInput");
    })) << "the keys are on " << (settings->activeFocusItem() ? qPrintable(settings->activeFocusItem()->objectName()) : "nothing");
    EXPECT_EQ(shownText(QStringLiteral("accountSubtitle")), QStringLiteral("Not signed in"));

    // The address typed there with Return, the code with the button.
    for (const QChar c : QStringLiteral("Lin@Example.com"))
        QTest::keyClick(settings, c.toLatin1());
    QTest::keyClick(settings, Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("accountCodeField")) != nullptr; }, 30s))
        << account.errorMessage().toStdString();
    EXPECT_EQ(shownText(QStringLiteral("accountSentTo")), QStringLiteral("We sent a sign-in code to lin@example.com."));
    ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("accountCodeField"), server->codeFor(kPaneAccountEmail)));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("accountSignIn")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::signedIn; }, 30s))
        << account.errorMessage().toStdString();
    ASSERT_TRUE(qmtest::waitUntil([&] { return shownText(QStringLiteral("accountSyncTitle")) == QStringLiteral("Synced"); }, 30s));

    // "Sync Now": every title the row shows on the way is kept.
    QQuickItem* title = control(QStringLiteral("accountSyncTitle"));
    ASSERT_NE(title, nullptr);
    // The pane's bindings follow the sync's change before this look at the shown title.
    QStringList titles;
    const QMetaObject::Connection watch = QObject::connect(&SettingsSync::shared(), &SettingsSync::statusChanged, title,
                                                           [&] { titles.append(title->property("text").toString()); });
    const int fetched = server->received().size();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("accountSyncNow")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return titles.size() >= 2 && titles.last() == QStringLiteral("Synced"); }, 30s))
        << titles.join(QStringLiteral(" > ")).toStdString();
    EXPECT_EQ(titles.first(), QStringLiteral("Syncing…"));
    QObject::disconnect(watch);
    EXPECT_GT(server->received().size(), fetched);
    EXPECT_EQ(shownText(QStringLiteral("accountSyncDetail")), QStringLiteral("Just now"));
    EXPECT_EQ(shownText(QStringLiteral("accountSyncNow")), QStringLiteral("Sync Now"));
    shootSettings(QStringLiteral("account-synced"));

    // The server goes away: offline, and "Sync Now" still answers.
    server->stop();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("accountSyncNow")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shownText(QStringLiteral("accountSyncTitle")) == QStringLiteral("Offline"); }, 60s))
        << shownText(QStringLiteral("accountSyncTitle")).toStdString();
    EXPECT_EQ(shownText(QStringLiteral("accountSyncDetail")),
              QStringLiteral("Changes are kept on this computer and sent when the connection returns."));
    EXPECT_TRUE(control(QStringLiteral("accountSyncNow"))->isEnabled());
    shootSettings(QStringLiteral("account-offline"));

    closeSettings();
    quit();
    QFile::remove(QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES));
}

TEST(SettingsAccountPaneParent, InAPrivateKeyring)
{
    if (qmtest::inPrivateKeyring())
        GTEST_SKIP() << "the parent run";
    if (!qmtest::keyringToolsInstalled())
        GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are not installed";
    const auto [exitCode, output] = qmtest::runInPrivateKeyring({QStringLiteral("SettingsAccountPane.SignsInFromThePaneAndShowsTheSync")});
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
