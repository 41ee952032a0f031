// The Account pane in each of its states: no account backend in this build, signed out, a code sent
// (with the account's message for a short code), and signed in with the sync up to date, syncing,
// offline and paused by a failure. The account and the sync are real ones over a backend kept in
// memory, installed for the views the way a test installs them.

#include "ViewRegistry.h"

#include "Core/Account/Account.h"
#include "Core/Account/SettingsSync.h"
#include "Core/Settings/AppSettings.h"
#include "Views/Account/AccountPaneModel.h"
#include "Views/Account/SignInForm.h"
#include "Views/Shell/Support.h"

#include "support/MemoryAccountBackend.h"

#include <QCoreApplication>
#include <QTimer>

using qm::viewshot::View;

namespace {

[[maybe_unused]] const bool settingsAccountTypes = (qm::registerShellQmlTypes(), true);

enum class Sample { unavailable, signedOut, codeSent, upToDate, syncing, offline, failed };

// One sample account with its backend; lives for the rest of the process, as the program's does.
struct AccountSample {
    qmtest::MemoryAccountServer server;
    qmtest::MemoryAccountClient client{server};
    qm::Account account;
    qm::SettingsSync sync;

    explicit AccountSample(bool available)
        : account(available ? &client : nullptr),
          sync(qm::SettingsSync::Environment{.account = &account,
                                             .network = [](qm::NetworkWatch::Report) { return std::function<void()>([] {}); }})
    {
    }
};

void spinUntil(const std::function<bool()>& done)
{
    for (int turn = 0; turn < 2000 && !done(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void show(Sample sample)
{
    qm::AppSettings::shared().setLastPane(QStringLiteral("account"));
    auto* s = new AccountSample(sample != Sample::unavailable);
    qm::SignInForm::install(&s->account);
    qm::AccountPaneModel::install(&s->sync);
    if (sample == Sample::unavailable || sample == Sample::signedOut)
        return;
    s->account.sendCode(QStringLiteral("ada@example.com"));
    spinUntil([s] { return s->account.state() == qm::Account::State::codeSent; });
    if (sample == Sample::codeSent) {
        s->account.verify(QStringLiteral("123456"));
        return;
    }
    s->account.verify(s->client.lastCode);
    spinUntil([s] { return s->sync.state() == qm::SettingsSync::State::upToDate && s->sync.lastSynced().isValid(); });
    using Error = qm::BackendError;
    switch (sample) {
    case Sample::syncing:
        s->server.holdAnswers = true;
        s->sync.syncNow();
        break;
    case Sample::offline:
        s->server.failNextFetch = Error{Error::Kind::transport, Error::Transport::notConnected, {}};
        s->sync.syncNow();
        break;
    case Sample::failed:
        s->server.failNextFetch = Error{Error::Kind::backend, Error::Transport::other, QStringLiteral("boom")};
        s->sync.syncNow();
        break;
    default:
        break;
    }
}

} // namespace

#define QM_ACCOUNT_VIEW(id, viewName, text, sample)                                                                  \
    QM_VIEWSHOT_VIEW(id, {.name = viewName,                                                                          \
                          .description = text,                                                                       \
                          .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",                                   \
                          .size = {820, 600},                                                                        \
                          .setup = [](qm::viewshot::Fixture&) { show(sample); },                                     \
                          .settleMs = 400})

QM_ACCOUNT_VIEW(settingsAccount, "settings.account", "The Account pane signed out", Sample::signedOut)
QM_ACCOUNT_VIEW(settingsAccountUnavailable, "settings.account.unavailable",
                "The Account pane in a build without an account backend", Sample::unavailable)
QM_ACCOUNT_VIEW(settingsAccountCode, "settings.account.code",
                "The Account pane after a code was sent, with the message for a short code", Sample::codeSent)
QM_ACCOUNT_VIEW(settingsAccountSignedIn, "settings.account.signedin", "The Account pane signed in, settings synced",
                Sample::upToDate)
QM_ACCOUNT_VIEW(settingsAccountSyncing, "settings.account.syncing", "The Account pane while a sync runs", Sample::syncing)
QM_ACCOUNT_VIEW(settingsAccountOffline, "settings.account.offline", "The Account pane with the backend out of reach",
                Sample::offline)
QM_ACCOUNT_VIEW(settingsAccountFailed, "settings.account.failed", "The Account pane with the sync paused by a failure",
                Sample::failed)
