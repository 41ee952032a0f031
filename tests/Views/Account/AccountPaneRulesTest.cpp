// The account pane's tables: its parts per account state, the sync row per sync status, and the
// last-synced time written relative to now in the user's language.

#include "Views/Account/AccountPaneRules.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::AccountPaneRules;

// Checks the pane's rule functions against tables of literal expectations, with no account, sync
// or window built. The current time and the locale go in as arguments, so the expected texts
// depend neither on the computer's clock nor on its language. The loops use EXPECT checks, so one
// wrong row does not hide the rows after it.
TEST(AccountPaneTables, PartsPerAccountState)
{
    const std::pair<Account::State, Parts> cases[] = {
        {Account::State::signedOut, {true, Card::signIn, true}},
        {Account::State::codeSent, {true, Card::signIn, true}},
        {Account::State::signedIn, {true, Card::signedIn, true}},
        // Without a backend: the note card alone.
        {Account::State::unavailable, {false, Card::unavailableNote, false}},
    };
    for (const auto& [state, want] : cases)
        EXPECT_EQ(partsFor(state), want) << int(state);
}

TEST(AccountPaneTables, SyncRowPerStatus)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));
    const QDateTime fiveMinutes = now.addSecs(-5 * 60);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    using S = SettingsSync::State;
    // The offline row shows this sentence where the off, syncing and up-to-date rows show the time
    // of the last sync.
    const QString offlineDetail = QStringLiteral("Changes are kept on this computer and sent when the connection returns.");
    struct Case {
        SettingsSync::Status status;
        SyncRow want;
    };
    // The syncing row alone has an empty symbol name and the two closing flags the other way
    // round. The failed row must carry its message through unchanged, tags included.
    const Case cases[] = {
        {{S::off, {}}, {QStringLiteral("pause.circle"), QStringLiteral("Off"), QStringLiteral("5 minutes ago"), Tint::tertiary, false, true}},
        {{S::syncing, {}}, {QString(), QStringLiteral("Syncing…"), QStringLiteral("5 minutes ago"), Tint::accent, true, false}},
        {{S::upToDate, {}}, {QStringLiteral("checkmark.icloud"), QStringLiteral("Synced"), QStringLiteral("5 minutes ago"), Tint::accent, false, true}},
        {{S::offline, {}}, {QStringLiteral("wifi.slash"), QStringLiteral("Offline"), offlineDetail, Tint::tertiary, false, true}},
        {{S::failed, QStringLiteral("Something <b>went</b> wrong.")},
         {QStringLiteral("exclamationmark.icloud"), QStringLiteral("Sync paused"), QStringLiteral("Something <b>went</b> wrong."), Tint::accent, false, true}},
    };
    for (const Case& c : cases) {
        const SyncRow row = syncRow(c.status, fiveMinutes, now, english);
        EXPECT_EQ(row, c.want) << int(c.status.state) << " " << row.title.toStdString() << " / " << row.detail.toStdString();
    }
    // Title and detail are joined with a comma and a blank: "Synced" and "Just now".
    EXPECT_EQ(accessibleValue(syncRow({S::upToDate, {}}, now, now, english)), QStringLiteral("Synced, Just now"));
}

TEST(AccountPaneTables, LastSyncedIsRelativeToNowInTheUsersLanguage)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        QDateTime last;
        QLocale locale;
        QString want;
    };
    // A null time means there was no sync yet. 310 seconds must read as 5 minutes, with the odd 10
    // seconds dropped, and 400 days before 14 March 2026 is 7 February 2025, hence "Last year".
    // The first letter is a capital in German too.
    const Case cases[] = {
        {QDateTime(), english, QStringLiteral("Not synced yet.")},
        {now.addSecs(-20), english, QStringLiteral("Just now")},
        {now.addSecs(30), english, QStringLiteral("Just now")},   // a clock set back a little
        {now.addSecs(-5 * 60 - 10), english, QStringLiteral("5 minutes ago")},
        {now.addSecs(-3 * 3600), english, QStringLiteral("3 hours ago")},
        {now.addDays(-1), english, QStringLiteral("Yesterday")},
        {now.addDays(-3), english, QStringLiteral("3 days ago")},
        {now.addDays(-400), english, QStringLiteral("Last year")},
        {now.addSecs(-5 * 60), german, QStringLiteral("Vor 5 Minuten")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lastSyncedText(c.last, now, c.locale), c.want) << c.last.toString().toStdString();
}

TEST(AccountPaneTables, SyncedGroupsAreOneLineInTheirFixedOrder)
{
    // The compiler joins the two literals, so the separator that ends the first one stands between
    // "Files & Operations" and "Indexing".
    EXPECT_EQ(syncedGroupsLine(), QStringLiteral("Appearance   ·   View & Sorting   ·   Search   ·   Files & Operations   ·   "
                                                 "Indexing   ·   Dashboard   ·   Activity & Storage"));
}
