/*
 * Turns the state of a settings sync and of an account into values a view can bind to. Signals
 * from either source lead to a fresh result from AccountPaneRules, which is compared with the held
 * one so that listeners hear only of real differences. Both sources are picked at construction, so
 * a later install() reaches only models made after it.
 */
#include "AccountPaneModel.h"

namespace qm {

namespace {

QPointer<SettingsSync> g_installedSync;
std::function<QDateTime()> g_now;

} // namespace

AccountPaneModel::AccountPaneModel(QObject* parent) : QObject(parent), m_sync(&sync())
{
    connect(m_sync, &SettingsSync::statusChanged, this, &AccountPaneModel::refresh);
    connect(m_sync, &SettingsSync::lastSyncedChanged, this, &AccountPaneModel::refresh);
    refresh();
    m_account = &SignInForm::account();
    connect(m_account, &Account::stateChanged, this, &AccountPaneModel::followAccount);
    followAccount();
}

void AccountPaneModel::followAccount()
{
    if (!m_account)
        return;
    const AccountPaneRules::Parts parts = AccountPaneRules::partsFor(m_account->state());
    if (parts == m_parts)
        return;
    m_parts = parts;
    Q_EMIT partsChanged();
}

QString AccountPaneModel::card() const
{
    switch (m_parts.card) {
    case AccountPaneRules::Card::signIn:
        return QStringLiteral("signIn");
    case AccountPaneRules::Card::signedIn:
        return QStringLiteral("signedIn");
    case AccountPaneRules::Card::unavailableNote:
        break;
    }
    return QStringLiteral("unavailable");
}

// The installed sync is held by a QPointer, so once it is destroyed this falls back to the shared
// one.
SettingsSync& AccountPaneModel::sync() { return g_installedSync ? *g_installedSync : SettingsSync::shared(); }

void AccountPaneModel::install(SettingsSync* sync) { g_installedSync = sync; }

void AccountPaneModel::installClock(std::function<QDateTime()> now) { g_now = std::move(now); }

QString AccountPaneModel::tint() const
{
    return m_row.tint == AccountPaneRules::Tint::accent ? QStringLiteral("accent") : QStringLiteral("tertiary");
}

void AccountPaneModel::refresh()
{
    if (!m_sync)
        return;
    const QDateTime now = g_now ? g_now() : QDateTime::currentDateTime();
    AccountPaneRules::SyncRow row = AccountPaneRules::syncRow(m_sync->status(), m_sync->lastSynced(), now);
    const int key = int(m_sync->state());
    // The row can differ while the key stays the same: as time passes, "Just now" turns into a
    // count of minutes under an unchanged status.
    if (row == m_row && key == m_statusKey)
        return;
    m_row = std::move(row);
    m_statusKey = key;
    Q_EMIT changed();
}

void AccountPaneModel::syncNow()
{
    if (m_sync)
        m_sync->syncNow();
}

} // namespace qm

#include "moc_AccountPaneModel.cpp"
