// The first run's account page over an account kept in memory: its form in each state of the
// account, what Return presses from the address field and from the code boxes, and "Use a Different
// Email" while a code check is on its way. The code boxes: typing, pasting, Backspace and focus.
#include "Core/Account/Account.h"
#include "support/MemoryAccountBackend.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

const QString kPageEmail = QStringLiteral("ada@example.com");

// Types `text` into `window` one key at a time, each key carrying its character (any script's).
void onboardingPagesType(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        const auto key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
    }
}

class OnboardingAccountPageView : public ::testing::Test {
protected:
    void show(Account* shown)
    {
        page = host.show("OnboardingAccountPage { }", {1200, 800});
        ASSERT_TRUE(page);
        page->setProperty("account", QVariant::fromValue<QObject*>(shown));
    }
    bool isShown(const char* name) const { return host.first(QString::fromLatin1(name)) != nullptr; }
    QObject* model() const { return page->property("model").value<QObject*>(); }
    void focus(const char* name)
    {
        QQuickItem* item = host.first(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        item->forceActiveFocus();
        ASSERT_TRUE(qmtest::waitUntil([&] { return item->hasActiveFocus(); }));
    }
    void type(const QString& text) { onboardingPagesType(&host.window, text); }
    void pressReturn() { QTest::keyClick(&host.window, Qt::Key_Return); }
    void waitForState(Account::State state)
    {
        ASSERT_TRUE(qmtest::waitUntil([&] { return account->state() == state; }, 10s)) << account->errorMessage().toStdString();
    }
    // Signed out, then a code sent to `kPageEmail` from the page itself.
    void sendFromThePage()
    {
        focus("accountEmailField");
        type(kPageEmail);
        pressReturn();
        waitForState(Account::State::codeSent);
    }

    qmtest::MemoryAccountServer server;
    qmtest::MemoryAccountClient client{server};
    std::unique_ptr<Account> account = std::make_unique<Account>(&client);
    qmtest::ViewHost host;
    QQuickItem* page = nullptr;
};

} // namespace

TEST_F(OnboardingAccountPageView, FormPerAccountState)
{
    struct Case {
        const char* state;
        std::vector<const char*> shown;
        const char* forward;
    };
    const char* const all[] = {"accountUnavailableCard", "accountSignedInCard", "accountEmailField",
                               "accountSendCode", "accountCodeField", "accountSignIn", "accountDifferentEmail"};
    const Case cases[] = {
        {"unavailable", {"accountUnavailableCard"}, "Continue without account"},
        {"signedOut", {"accountEmailField", "accountSendCode"}, "Continue without account"},
        {"codeSent", {"accountCodeField", "accountSignIn", "accountDifferentEmail"}, "Continue without account"},
        {"signedIn", {"accountSignedInCard"}, "Continue"},
    };
    Account unavailable(nullptr);
    for (const Case& c : cases) {
        const std::string state = c.state;
        if (state == "unavailable") {
            ASSERT_NO_FATAL_FAILURE(show(&unavailable));
        } else if (state == "signedOut") {
            ASSERT_NO_FATAL_FAILURE(show(account.get()));
        } else if (state == "codeSent") {
            ASSERT_NO_FATAL_FAILURE(sendFromThePage());
            EXPECT_EQ(host.first("accountCodeSentTo")->property("text").toString(),
                      QStringLiteral("Enter the code sent to %1.").arg(kPageEmail));
        } else {
            account->verify(client.lastCode);
            ASSERT_NO_FATAL_FAILURE(waitForState(Account::State::signedIn));
        }
        for (const char* name : all) {
            const bool want = std::find_if(c.shown.begin(), c.shown.end(),
                                           [&](const char* n) { return qstrcmp(n, name) == 0; }) != c.shown.end();
            EXPECT_TRUE(qmtest::waitUntil([&] { return isShown(name) == want; }, 5s)) << c.state << ": " << name;
        }
        EXPECT_EQ(model()->property("forwardTitle").toString().toStdString(), c.forward) << c.state;
    }
}

TEST_F(OnboardingAccountPageView, ReturnSendsFromTheAddressAndSignsInWithACompleteCode)
{
    ASSERT_NO_FATAL_FAILURE(show(account.get()));
    // An empty field: "Send Code" cannot be pressed, but Return still asks the account.
    EXPECT_FALSE(host.first("accountSendCode")->isEnabled());
    ASSERT_NO_FATAL_FAILURE(focus("accountEmailField"));
    pressReturn();
    EXPECT_EQ(account->errorMessage(), QStringLiteral("That does not look like an email address."));
    EXPECT_TRUE(isShown("accountError"));
    ASSERT_NO_FATAL_FAILURE(sendFromThePage());

    // The code boxes took the focus; seven digits and Return press nothing.
    ASSERT_TRUE(qmtest::waitUntil([&] { return host.first("otpBox0") && host.window.activeFocusItem()
                                                   && host.window.activeFocusItem()->parentItem() == host.first("otpBox0"); }));
    type(client.lastCode.left(7));
    pressReturn();
    EXPECT_EQ(account->state(), Account::State::codeSent);
    EXPECT_TRUE(account->errorMessage().isEmpty()) << "Return must not have asked to verify seven digits";
    EXPECT_FALSE(host.first("accountSignIn")->isEnabled());
    type(client.lastCode.right(1));
    EXPECT_TRUE(host.first("accountSignIn")->isEnabled());
    pressReturn();
    waitForState(Account::State::signedIn);
    EXPECT_TRUE(qmtest::waitUntil([&] { return isShown("accountSignedInCard"); }));
}

TEST_F(OnboardingAccountPageView, DifferentEmailWaitsForTheCodeCheckAndKeepsTheAddress)
{
    ASSERT_NO_FATAL_FAILURE(show(account.get()));
    ASSERT_NO_FATAL_FAILURE(sendFromThePage());
    server.holdAnswers = true;
    type(client.lastCode);
    QQuickItem* different = host.first("accountDifferentEmail");
    ASSERT_TRUE(different);
    EXPECT_TRUE(different->isEnabled());
    pressReturn();   // the code check goes out and waits
    ASSERT_TRUE(account->isBusy());
    EXPECT_FALSE(different->isEnabled());
    QTest::mouseClick(&host.window, Qt::LeftButton, {}, different->mapToScene(different->boundingRect().center()).toPoint());
    server.holdAnswers = false;
    server.releaseAnswers();
    waitForState(Account::State::signedIn);

    // Signed out again, a code sent, then the user turns away from it: the address stays typed.
    account->signOut();
    waitForState(Account::State::signedOut);
    page->setProperty("code", QString());
    ASSERT_NO_FATAL_FAILURE(focus("accountEmailField"));
    pressReturn();
    waitForState(Account::State::codeSent);
    type(QStringLiteral("1234"));
    QQuickItem* again = host.first("accountDifferentEmail");
    QTest::mouseClick(&host.window, Qt::LeftButton, {}, again->mapToScene(again->boundingRect().center()).toPoint());
    waitForState(Account::State::signedOut);
    EXPECT_EQ(host.first("accountEmailField")->property("text").toString(), kPageEmail);
    EXPECT_TRUE(page->property("code").toString().isEmpty());
}

TEST(OnboardingAccountPageDefault, ABuildWithoutAnAccountServiceShowsTheUnavailableForm)
{
    qmtest::ViewHost host;
    ASSERT_TRUE(host.show("OnboardingAccountPage { }", {1000, 700}));
    EXPECT_TRUE(host.first("accountUnavailableCard"));
    EXPECT_FALSE(host.first("accountEmailField"));
}

namespace {

class OtpCodeFieldView : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = host.show("OtpCodeField { onEdited: (text) => code = text }", {500, 80});
        ASSERT_TRUE(field);
        ASSERT_TRUE(qmtest::waitUntil([&] { return focused() == 0; }));
    }
    QString code() const { return field->property("code").toString(); }
    // The box that has the keyboard focus, or -1.
    int focused() const
    {
        for (int i = 0; i < 8; ++i) {
            QQuickItem* box = host.first(QStringLiteral("otpBox%1").arg(i));
            if (box && box->childItems().last()->hasActiveFocus())
                return i;
        }
        return -1;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&host.window, k, m); }
    void type(const QString& text) { onboardingPagesType(&host.window, text); }
    void click(int box)
    {
        QQuickItem* item = host.first(QStringLiteral("otpBox%1").arg(box));
        QTest::mouseClick(&host.window, Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
    }

    qmtest::ViewHost host;
    QQuickItem* field = nullptr;
};

} // namespace

TEST_F(OtpCodeFieldView, KeysPastesAndFocus)
{
    type("4");
    EXPECT_EQ(code(), "4");
    EXPECT_EQ(focused(), 1);
    type(QStringLiteral("x\u0662"));   // a letter changes nothing; an Arabic-Indic two is a 2
    EXPECT_EQ(code(), "42");
    EXPECT_EQ(focused(), 2);
    click(6);   // past the first empty box: the focus goes to it
    EXPECT_EQ(focused(), 2);

    QGuiApplication::clipboard()->setText(QStringLiteral("1234-5678"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(code(), "12345678");
    EXPECT_EQ(focused(), 7);

    key(Qt::Key_Backspace);   // the last box's own digit
    EXPECT_EQ(code(), "1234567");
    EXPECT_EQ(focused(), 7);
    key(Qt::Key_Backspace);   // an empty box clears the one before
    EXPECT_EQ(code(), "123456");
    EXPECT_EQ(focused(), 6);

    click(2);   // a filled box: its digit is overwritten
    type("9");
    EXPECT_EQ(code(), "129456");
    EXPECT_EQ(focused(), 3);

    field->setProperty("code", QStringLiteral("98"));   // the owner's code: the boxes follow
    EXPECT_EQ(host.first("otpBox1")->childItems().last()->property("text").toString(), "8");
    EXPECT_EQ(host.first("otpBox2")->childItems().last()->property("text").toString(), "");
}
