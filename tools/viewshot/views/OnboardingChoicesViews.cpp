// The first run's accent page and its account page in each of the account's four forms.

#include "ViewRegistry.h"

#include "Core/Account/Account.h"
#include "support/MemoryAccountBackend.h"

#include <QCoreApplication>
#include <QEventLoop>

using qm::viewshot::View;

namespace {

// An account kept in memory brought to `state` (signed out, code sent or signed in); none for a
// build without an account service.
qm::Account* onboardingChoicesAccount(qm::viewshot::Fixture& f, qm::Account::State state)
{
    // The unavailable case returns before a server or client is made: the account gets a null
    // client, so there is nothing further to clean up, and `f.keep` owns the account.
    if (state == qm::Account::State::unavailable)
        return new qm::Account(nullptr, f.keep);
    auto* server = new qmtest::MemoryAccountServer;
    auto* client = new qmtest::MemoryAccountClient(*server);
    // Neither object is given a QObject parent here, so the end of `f.keep` is what frees them.
    // The client goes first because it was built on a reference to the server.
    QObject::connect(f.keep, &QObject::destroyed, [server, client] {
        delete client;
        delete server;
    });
    auto* account = new qm::Account(client, f.keep);
    // Pumps events until the account reports `wanted`, for at most 1000 passes of up to 10 ms
    // each, so about ten seconds at the longest. It gives up silently: after a timeout the caller
    // goes on with whatever state the account has.
    const auto until = [&](qm::Account::State wanted) {
        for (int i = 0; i < 1000 && account->state() != wanted; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // A new account over a client serves as the signed-out form, so no request is made.
    if (state == qm::Account::State::signedOut)
        return account;
    account->sendCode(QStringLiteral("ada.lovelace@example.com"));
    // The code is read from the client or refused only after this wait, because `verify` answers a
    // code that has been sent.
    until(qm::Account::State::codeSent);
    if (state == qm::Account::State::signedIn) {
        // The memory client keeps the code it was last sent, which lets the view sign in without a
        // fixed code.
        account->verify(client->lastCode);
        until(qm::Account::State::signedIn);
    } else {
        // Nothing waits after this call; what it sets off has the view's 300 ms settle time to
        // show.
        account->verify(QStringLiteral("1234"));   // the error line under the code
    }
    return account;
}

// The setup shared by the four account views: it picks the fixture's account page and hands it an
// account already driven to `state`, so the views differ only in the state they pass.
void onboardingChoicesOn(qm::viewshot::Fixture& f, qm::Account::State state)
{
    f.properties[QStringLiteral("which")] = QStringLiteral("account");
    // Stored as a plain `QObject*`, the pointer type QML reads from a variant without knowing the
    // class. The variant does not own the account; `f.keep` does.
    f.properties[QStringLiteral("account")] = QVariant::fromValue<QObject*>(onboardingChoicesAccount(f, state));
}

} // namespace

// This view has no setup, so the fixture's own value of `which` stands; the account views below
// set it to "account".
QM_VIEWSHOT_VIEW(onboardingPagePersonalize, {.name = "onboarding.page.personalize",
                                             .description = "The accent page: the twelve swatches, the chosen one ringed",
                                             .source = "qrc:/viewshot/views/OnboardingChoicesFixture.qml",
                                             .size = {1440, 900},
                                             .settleMs = 300,
                                             .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(onboardingPageAccountUnavailable,
                 {.name = "onboarding.page.account.unavailable",
                  .description = "The account page in a build without an account service",
                  .source = "qrc:/viewshot/views/OnboardingChoicesFixture.qml",
                  .size = {1440, 900},
                  .setup = [](qm::viewshot::Fixture& f) { onboardingChoicesOn(f, qm::Account::State::unavailable); },
                  .settleMs = 300})
QM_VIEWSHOT_VIEW(onboardingPageAccountSignedOut,
                 {.name = "onboarding.page.account.signedout",
                  .description = "The account page signed out: the address field and a preview of the code boxes",
                  .source = "qrc:/viewshot/views/OnboardingChoicesFixture.qml",
                  .size = {1440, 900},
                  .setup = [](qm::viewshot::Fixture& f) { onboardingChoicesOn(f, qm::Account::State::signedOut); },
                  .settleMs = 300})
QM_VIEWSHOT_VIEW(onboardingPageAccountCodeSent,
                 {.name = "onboarding.page.account.codesent",
                  .description = "The account page with a code sent, a short code refused under the boxes",
                  .source = "qrc:/viewshot/views/OnboardingChoicesFixture.qml",
                  .size = {1440, 900},
                  .setup = [](qm::viewshot::Fixture& f) { onboardingChoicesOn(f, qm::Account::State::codeSent); },
                  .settleMs = 300})
QM_VIEWSHOT_VIEW(onboardingPageAccountSignedIn,
                 {.name = "onboarding.page.account.signedin",
                  .description = "The account page signed in",
                  .source = "qrc:/viewshot/views/OnboardingChoicesFixture.qml",
                  .size = {1440, 900},
                  .setup = [](qm::viewshot::Fixture& f) { onboardingChoicesOn(f, qm::Account::State::signedIn); },
                  .settleMs = 300})
