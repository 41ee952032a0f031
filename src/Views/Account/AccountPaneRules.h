#pragma once

// What the account pane shows, as plain values under its thin QML: the parts of the pane for each
// account state, the sync row for each sync status (symbol, title, detail, tint, spinner, whether
// "Sync Now" answers), the last-synced time written relative to now in the user's language (ICU's
// relative formatter), and the fixed line of synced setting groups.
//
// Pure functions, any thread. Nothing fails: a locale ICU cannot format falls back to its root
// texts.

#include "Core/Account/Account.h"
#include "Core/Account/SettingsSync.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qm::AccountPaneRules {

// The card the pane shows.
enum class Card { signIn, signedIn, unavailableNote };

struct Parts {
    bool introduction = false;
    Card card = Card::unavailableNote;
    // "Synced settings" and "Privacy".
    bool groups = false;
    friend bool operator==(const Parts&, const Parts&) = default;
};

Parts partsFor(Account::State state);

// The colour a row's symbol takes.
enum class Tint { tertiary, accent };

struct SyncRow {
    QString symbol;   // empty while syncing: the spinner stands there
    QString title;
    QString detail;
    Tint tint = Tint::tertiary;
    bool spinner = false;
    bool syncNowEnabled = true;
    friend bool operator==(const SyncRow&, const SyncRow&) = default;
};

// The row for `status`; `lastSynced` (invalid: never) is written relative to `now`.
SyncRow syncRow(const SettingsSync::Status& status, const QDateTime& lastSynced, const QDateTime& now,
                const QLocale& locale = QLocale());

// "Not synced yet." without a date; "Just now" within a minute; otherwise the named relative form in
// wide units ("5 minutes ago", "yesterday", "last week").
QString lastSyncedText(const QDateTime& lastSynced, const QDateTime& now, const QLocale& locale = QLocale());

// The accessible value of the sync row: the title, a comma, a space and the detail.
QString accessibleValue(const SyncRow& row);

// The seven groups of synced settings, joined by spaced middle dots.
QString syncedGroupsLine();

} // namespace qm::AccountPaneRules
