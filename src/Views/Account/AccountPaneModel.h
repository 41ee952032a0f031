#pragma once

// What the account pane shows beside the sign-in form: its parts for the account's state
// (`AccountPaneRules::partsFor`) and the sync row and "Sync Now" button over the settings sync (the
// row of `AccountPaneRules::syncRow` for the current status, with the last-synced time written
// relative to the moment the pane asks: `refresh()`, called whenever it redraws; nothing refreshes
// on a timer).
//
// Main thread only. Fails never: the sync's own status carries every failure.

#include "Views/Account/AccountPaneRules.h"
#include "Views/Account/SignInForm.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

class AccountPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showsIntroduction READ showsIntroduction NOTIFY partsChanged)
    // "signIn", "signedIn" or "unavailable".
    Q_PROPERTY(QString card READ card NOTIFY partsChanged)
    Q_PROPERTY(bool showsGroups READ showsGroups NOTIFY partsChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    // The tint's name: "accent" or "tertiary".
    Q_PROPERTY(QString tint READ tint NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(bool canSyncNow READ canSyncNow NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)
    // Changes with the status alone (not with the relative text): what the row's animation keys on.
    Q_PROPERTY(int statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(QString groupsLine READ groupsLine CONSTANT)

public:
    explicit AccountPaneModel(QObject* parent = nullptr);

    // The sync the views show and drive: the program's own unless another is installed (the gallery's
    // samples, the view tests). Not owned; none goes back to the own.
    static SettingsSync& sync();
    static void install(SettingsSync* sync);
    // Where "now" comes from; empty: the system clock.
    static void installClock(std::function<QDateTime()> now);

    bool showsIntroduction() const { return m_parts.introduction; }
    QString card() const;
    bool showsGroups() const { return m_parts.groups; }
    QString symbol() const { return m_row.symbol; }
    QString title() const { return m_row.title; }
    QString detail() const { return m_row.detail; }
    QString tint() const;
    bool syncing() const { return m_row.spinner; }
    bool canSyncNow() const { return m_row.syncNowEnabled; }
    QString accessibleValue() const { return AccountPaneRules::accessibleValue(m_row); }
    int statusKey() const { return m_statusKey; }
    QString groupsLine() const { return AccountPaneRules::syncedGroupsLine(); }

    // Writes the last-synced time relative to now again.
    Q_INVOKABLE void refresh();
    // "Sync Now".
    Q_INVOKABLE void syncNow();

Q_SIGNALS:
    void changed();
    void partsChanged();

private:
    void followAccount();

    QPointer<Account> m_account;
    AccountPaneRules::Parts m_parts;
    QPointer<SettingsSync> m_sync;
    AccountPaneRules::SyncRow m_row;
    int m_statusKey = 0;
};

} // namespace qm
