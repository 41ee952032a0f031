// The settings sync as the program starts it, over an account backend kept in memory: an accent
// chosen here reaches the account's row, and one chosen on another computer recolours this window.

#include "ProgramWindow.h"

#include "Core/Account/SettingsSync.h"
#include "Core/Account/UserSettingsRow.h"
#include "Theme/Theme.h"

#include "support/MemoryAccountBackend.h"

#include <QFileInfo>

using namespace qm;
using namespace std::chrono_literals;

namespace {

const QString kProgramSyncUser = QStringLiteral("3d813cbb-47fb-32ba-91df-831e1593ac29");

class SettingsSyncProgram : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("sync"))).canonicalFilePath();
        client = std::make_unique<qmtest::MemoryAccountClient>(server);
        account = std::make_unique<qmtest::MemorySyncAccount>(client.get());
        SyncAccount::install(account.get());
    }

    void TearDown() override
    {
        quit();
        SettingsSync::resetShared();
        SyncAccount::install(nullptr);
    }

    SyncValue accountsAccent() const
    {
        const auto row = UserSettingsRow::decode(server.row(kProgramSyncUser));
        return row ? SyncPayload::decode(row->payload).entries.value(QStringLiteral("accent")).value : SyncValue();
    }

    qmtest::MemoryAccountServer server;
    std::unique_ptr<qmtest::MemoryAccountClient> client;
    std::unique_ptr<qmtest::MemorySyncAccount> account;
};

} // namespace

TEST_F(SettingsSyncProgram, TheAccentTravelsBothWaysOnceSignedIn)
{
    AppSettings::shared().setAccent(AccentChoice::green);
    ASSERT_NO_FATAL_FAILURE(start(true));
    // Signed out, the program makes no connection.
    qmtest::spin(300ms);
    EXPECT_EQ(SettingsSync::shared().state(), SettingsSync::State::off);
    EXPECT_EQ(server.fetches, 0);

    account->signIn(kProgramSyncUser);
    ASSERT_TRUE(qmtest::waitUntil([&] { return accountsAccent() == SyncValue(QStringLiteral("green")); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([] { return SettingsSync::shared().state() == SettingsSync::State::upToDate; }, 30s));

    // Chosen here: uploaded after the pause that follows the last change.
    AppSettings::shared().setAccent(AccentChoice::ocean);
    ASSERT_TRUE(qmtest::waitUntil([&] { return accountsAccent() == SyncValue(QStringLiteral("ocean")); }, 30s));

    // Chosen on another computer, later: this window takes it.
    const QColor before = Theme::shared().accent();
    const auto row = UserSettingsRow::decode(server.row(kProgramSyncUser));
    ASSERT_TRUE(row.has_value());
    SyncPayload payload = SyncPayload::decode(row->payload);
    payload.entries.insert(QStringLiteral("accent"),
                           SyncEntry{QStringLiteral("ember"), double(QDateTime::currentSecsSinceEpoch() + 60)});
    server.putRow(kProgramSyncUser, UserSettingsRow{kProgramSyncUser, payload.encode(), QStringLiteral("laptop")}.encode());
    ASSERT_TRUE(qmtest::waitUntil([] { return AppSettings::shared().accent() == AccentChoice::ember; }, 30s));
    EXPECT_NE(Theme::shared().accent(), before);

    // Signing out stops it and forgets what it knew of the account.
    account->signOut();
    ASSERT_TRUE(qmtest::waitUntil([] { return SettingsSync::shared().state() == SettingsSync::State::off; }, 30s));
    EXPECT_TRUE(SettingsSync::shared().stamps().isEmpty());
    EXPECT_EQ(AppSettings::shared().accent(), AccentChoice::ember);
}
