// The page's messages, the pushes back into it and the configuration it is loaded with.
#include "OnboardingWebFixture.h"

#include "Core/OnboardingWeb/OnboardingWebStrings.h"

#include "Core/Settings/AccentColors.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

using namespace qm;
using qmtest::OnboardingWebFixture;

namespace {

// Both classes are empty: TEST_F takes the suite's name from the fixture class, so they split the
// tests into two suites on one shared fixture.
class OnboardingWebMessages : public OnboardingWebFixture {};
class OnboardingWebConfig : public OnboardingWebFixture {};

} // namespace

TEST_F(OnboardingWebMessages, EachMessageActsOnlyWhenWellFormed)
{
    struct Case {
        const char* name;
        const char* body;
        bool mainFrame;
        QList<int> landed;
        AccentChoice accent;
        QStringList chosen;
        int finished;
    };
    const AccentChoice start = AccentChoice::purple;
    // A step must be a whole number from within the page range, and names and codes match only in
    // their exact case. A message from a subframe is dropped even when the same body from the main
    // frame would act. Rows that expect nothing still list the starting accent, so a stray change
    // shows.
    const Case cases[] = {
        {"a body that is a string", R"("finish")", true, {}, start, {}, 0},
        {"no t", R"({"i": 1})", true, {}, start, {}, 0},
        {"a t that is a number", R"({"t": 4, "i": 1})", true, {}, start, {}, 0},
        {"an unknown t", R"({"t": "explode"})", true, {}, start, {}, 0},
        {"step 5", R"({"t": "step", "i": 5})", true, {}, start, {}, 0},
        {"step -1", R"({"t": "step", "i": -1})", true, {}, start, {}, 0},
        {"step as text", R"({"t": "step", "i": "3"})", true, {}, start, {}, 0},
        {"step not whole", R"({"t": "step", "i": 2.5})", true, {}, start, {}, 0},
        {"step 3 after step 4 goes back", R"({"t": "step", "i": 3})", true, {3}, start, {}, 0},
        {"accent lagoon", R"({"t": "accent", "name": "lagoon"})", true, {}, AccentChoice::lagoon, {}, 0},
        {"an unknown accent", R"({"t": "accent", "name": "teal"})", true, {}, start, {}, 0},
        {"an accent in another case", R"({"t": "accent", "name": "Lagoon"})", true, {}, start, {}, 0},
        {"language zh-Hans", R"({"t": "language", "code": "zh-Hans"})", true, {}, start, {"zh-Hans"}, 0},
        {"language ZH-HANS", R"({"t": "language", "code": "ZH-HANS"})", true, {}, start, {}, 0},
        {"language as a number", R"({"t": "language", "code": 7})", true, {}, start, {}, 0},
        {"finish", R"({"t": "finish"})", true, {}, start, {}, 1},
        {"a subframe's finish", R"({"t": "finish"})", false, {}, start, {}, 0},
        {"a subframe's step", R"({"t": "step", "i": 1})", false, {}, start, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are shared by the whole program and the recorders belong to the fixture, so
        // each row puts them back before its bridge is built. Starting at step 4 makes the row for
        // step 3 a move backwards.
        AppSettings::shared().setAccent(start);
        step = 4;
        landed.clear();
        chosen.clear();
        finished = 0;
        makeBridge();
        bridge->start();
        post(c.body, c.mainFrame);
        EXPECT_EQ(landed, c.landed);
        EXPECT_EQ(AppSettings::shared().accent(), c.accent);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(finished, c.finished);
    }
}

TEST_F(OnboardingWebMessages, StartOverLeavesOnlyAWaitingCode)
{
    // The page's way back from the code to the address: a signed-in session stays, and a build
    // without accounts never becomes "signed out" (which would offer sign-in fields).
    Account unavailable(nullptr);
    struct Case {
        const char* name;
        Account* account;
        Account::State before;
        Account::State after;
    };
    // The rows below build on one another through the same account, so the first needs it signed
    // out.
    ASSERT_EQ(account->state(), Account::State::signedOut);
    // The order matters: the code sent in the second row is given up by startOver, which leaves
    // the account signed out again, and the third row then signs in from there with a new code.
    // The last row uses the account that was built without a client.
    const Case cases[] = {
        {"signed out", account.get(), Account::State::signedOut, Account::State::signedOut},
        {"code sent", account.get(), Account::State::codeSent, Account::State::signedOut},
        {"signed in", account.get(), Account::State::signedIn, Account::State::signedIn},
        {"unavailable", &unavailable, Account::State::unavailable, Account::State::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in goes through the code as well, so both states send one first; only the
        // signed-in row goes on to verify it. Each request has to settle before the next step
        // reads the state or the code.
        if (c.before == Account::State::codeSent || c.before == Account::State::signedIn) {
            c.account->sendCode(QStringLiteral("someone@example.com"));
            settleAccount(*c.account);
        }
        if (c.before == Account::State::signedIn) {
            c.account->verify(client.lastCode);
            settleAccount(*c.account);
        }
        ASSERT_EQ(c.account->state(), c.before);
        bridge.reset();
        // This bridge is built by hand because it needs the other account. It gets an empty Host,
        // and as in the other branch start() is not called: startOver works without it.
        if (c.account == &unavailable) {
            qm::OnboardingWebBridge::Options options;
            bridge = std::make_unique<OnboardingWebBridge>(std::make_unique<qmtest::FakePageView>(page), OnboardingWebBridge::Host{},
                                                           AppSettings::shared(), unavailable, options);
        } else {
            makeBridge();
        }
        post(R"({"t": "startOver"})");
        EXPECT_EQ(c.account->state(), c.after);
        if (c.after == Account::State::signedIn) {
            EXPECT_EQ(c.account->email(), QStringLiteral("someone@example.com"));
        }
    }
    bridge.reset();   // it holds the account that ends here
}

TEST_F(OnboardingWebMessages, AccountMessagesReachTheAccountAndComeBackAsPushes)
{
    AppSettings::shared().setAccent(AccentChoice::purple);
    makeBridge();
    bridge->start();
    // A state change before "ready" sends nothing.
    post(R"({"t": "sendCode", "email": 42})");
    // The number sent as an address before this is ignored. This address is trimmed and put in
    // lower case, as the pushed state further down shows.
    post(R"({"t": "sendCode", "email": " Someone@Example.com "})");
    settleAccount(*account);
    EXPECT_EQ(account->state(), Account::State::codeSent);
    // The account has changed by now, but the page has not said it is ready, so the change is held
    // back; "ready" then sends the state as it stands at that moment.
    EXPECT_TRUE(page->scripts.isEmpty());

    post(R"({"t": "ready"})");
    ASSERT_EQ(page->scripts.size(), 1);
    // The whole text is compared, so the keys must stay in alphabetical order, which is how Qt
    // writes a JSON object.
    EXPECT_EQ(page->scripts[0],
              QStringLiteral(R"(QM.accountState({"address":"someone@example.com","busy":false,"codeLength":8,"error":"","state":"codeSent"}))"));
    // "ready" twice pushes the account twice; the accent the page was loaded with is not sent.
    post(R"({"t": "ready"})");
    ASSERT_EQ(page->scripts.size(), 2);
    EXPECT_EQ(page->scripts[1], page->scripts[0]);

    // The code is accepted with a blank in the middle, the way a person may type it.
    post(R"({"t": "verify", "code": "1234 5678"})");
    settleAccount(*account);
    EXPECT_EQ(account->state(), Account::State::signedIn);
    // The push may arrive after the account has settled, hence the wait. Reading last() is fine
    // here because the two "ready" messages have already left scripts in the list.
    ASSERT_TRUE(qmtest::waitUntil([&] { return page->scripts.last().contains(QLatin1String("signedIn")); }));
    EXPECT_FALSE(page->scripts.join(QLatin1Char('\n')).contains(QLatin1String("setAccent")));
}

TEST_F(OnboardingWebMessages, AnAccentIsSentOnlyWhenThePageDoesNotShowItAlready)
{
    AppSettings::shared().setAccent(AccentChoice::purple);
    makeBridge();
    bridge->start();
    post(R"({"t": "ready"})");
    // Drops the push that "ready" caused, so that the counts below cover only what the accent
    // change sends.
    page->scripts.clear();

    // Chosen in the page: the setting follows, the push that follows sends the account only.
    post(R"({"t": "accent", "name": "lagoon"})");
    EXPECT_EQ(AppSettings::shared().accent(), AccentChoice::lagoon);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !page->scripts.isEmpty(); }));
    // The wait above ends at the first script; these further 20 ms give an unwanted second one
    // time to show up before the count is taken.
    qmtest::spin(std::chrono::milliseconds(20));
    ASSERT_EQ(page->scripts.size(), 1);
    EXPECT_TRUE(page->scripts[0].startsWith(QLatin1String("QM.accountState(")));

    // Chosen elsewhere (the settings window): exactly one call with the new value.
    page->scripts.clear();
    AppSettings::shared().setAccent(AccentChoice::ember);
    // A change from outside sends at least two scripts, the accent among them. Filtering by name
    // then proves that the accent came once, whatever else was pushed.
    ASSERT_TRUE(qmtest::waitUntil([&] { return page->scripts.size() >= 2; }));
    qmtest::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(page->scripts.filter(QStringLiteral("QM.setAccent")), QStringList{QStringLiteral(R"(QM.setAccent("ember", true))")});
}

TEST_F(OnboardingWebMessages, PerfLinesAreAskedForSortedAndBounded)
{
    // Ten thousand letters push the line past its limit, and the two-byte ü after them lies beyond
    // the cut. The line must therefore end in "a" and its newline.
    const QByteArray big(10000, 'a');
    const QByteArray body = R"({"t": "perf", "z": 1, "a": ")" + big + R"(ü"})";
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        environment = QProcessEnvironment();
        // An empty value is enough: the variable only has to be present for the lines to be
        // written.
        if (asked)
            environment.insert(QStringLiteral("QUILLMOOR_ONBOARDING_PERF"), QString());
        errors.clear();
        makeBridge();
        post(R"({"t": "perf", "z": 1, "a": 2})");
        post(body.constData());
        if (!asked) {
            EXPECT_TRUE(errors.isEmpty());
            continue;
        }
        ASSERT_EQ(errors.size(), 2);
        // The message began with "t", yet the line lists a, t, z: the keys are sorted before it is
        // written.
        EXPECT_EQ(errors[0], QByteArray(R"(onboarding-perf {"a":2,"t":"perf","z":1})" "\n"));
        // The limit covers the entire line, with its prefix and the closing newline, so a
        // shortened line is exactly this long.
        EXPECT_EQ(errors[1].size(), OnboardingWebBridge::kPerfLineBytes);
        EXPECT_TRUE(errors[1].startsWith(R"(onboarding-perf {"a":"aaa)"));
        EXPECT_TRUE(errors[1].endsWith("a\n"));
    }
}

TEST_F(OnboardingWebConfig, CarriesTheAccentsTextsLanguagesShotsAndAccount)
{
    AppSettings::shared().setAccent(AccentChoice::ember);
    // The folders are made in the order en, de and the config must list them as de, en. The two
    // plain files beside them, one of them hidden, must not appear as shots. All of this has to
    // exist before the config is read.
    ASSERT_TRUE(QDir().mkpath(pageDir + QStringLiteral("/shots/en")));
    ASSERT_TRUE(QDir().mkpath(pageDir + QStringLiteral("/shots/de")));
    ASSERT_TRUE(qmtest::writeFile(pageDir + QStringLiteral("/shots/.hidden"), "h"));
    ASSERT_TRUE(qmtest::writeFile(pageDir + QStringLiteral("/shots/notes.txt"), "n"));
    step = 2;
    makeBridge();
    const QJsonObject c = config();

    EXPECT_EQ(c.keys().size(), 12);
    EXPECT_EQ(c.value("accent").toString(), QStringLiteral("ember"));
    const QStringList order{"aurora", "ocean", "ember", "forest", "slate", "lagoon",
                            "red", "orange", "green", "blue", "purple", "graphite"};
    QStringList got;
    for (const QJsonValue& v : c.value("order").toArray())
        got.append(v.toString());
    EXPECT_EQ(got, order);
    EXPECT_EQ(c.value("ramps").toObject().size(), 12);
    EXPECT_EQ(c.value("swatches").toObject().size(), 6);
    // Each colour is six digits in upper case without a leading #; the page gets text, not
    // numbers.
    for (const QJsonValue& ramp : c.value("ramps").toObject())
        for (const QJsonValue& colour : ramp.toArray())
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{6}$")).match(colour.toString()).hasMatch()) << colour.toString().toStdString();
    EXPECT_TRUE(c.value("motion").toBool());
    EXPECT_EQ(c.value("codeLength").toInt(), 8);
    EXPECT_EQ(c.value("step").toInt(), 2);
    EXPECT_EQ(c.value("language").toString(), QStringLiteral("en"));
    EXPECT_EQ(c.value("languages").toArray().at(1).toObject(),
              (QJsonObject{{"code", "zh-Hans"}, {"name", "简体中文"}, {"flag", "C"}}));
    EXPECT_EQ(c.value("shots").toArray(), (QJsonArray{"de", "en"}));
    // Signed out: no address, not busy, no error.
    EXPECT_EQ(c.value("account").toObject(),
              (QJsonObject{{"state", "signedOut"}, {"busy", false}, {"error", ""}, {"codeLength", 8}}));
    // With no translation every text is its own key.
    const QJsonObject strings = c.value("strings").toObject();
    // The two counts and the loop work together: each key has its text, and the equal sizes leave
    // no room for an extra one.
    EXPECT_EQ(strings.size(), 75);
    EXPECT_EQ(OnboardingWebStrings::keys().size(), 75);
    for (const QString& key : OnboardingWebStrings::keys())
        EXPECT_EQ(strings.value(key).toString(), key);
}

TEST_F(OnboardingWebConfig, ColoursAreSixUpperCaseDigits)
{
    // Zeros are kept in front to fill six digits, and anything above the lower 24 bits is cut off:
    // 0x12fe0a0b becomes FE0A0B.
    EXPECT_EQ(OnboardingWebBridge::colourText(0x00ABCD), QStringLiteral("00ABCD"));
    EXPECT_EQ(OnboardingWebBridge::colourText(0x12fe0a0b), QStringLiteral("FE0A0B"));
    // Single values are written too, not only objects and arrays. JSON has no undefined, so that
    // value is written as null.
    EXPECT_EQ(OnboardingWebBridge::json(QStringLiteral("x")), QStringLiteral(R"("x")"));
    EXPECT_EQ(OnboardingWebBridge::json(QJsonValue(0.5)), QStringLiteral("0.5"));
    EXPECT_EQ(OnboardingWebBridge::json(QJsonValue(QJsonValue::Undefined)), QStringLiteral("null"));
    makeBridge();
    // Every accent's ramp as written, leading zeros kept.
    const QJsonObject ramps = config().value("ramps").toObject();
    for (const QString& name : ramps.keys()) {
        const auto accent = fromRaw<AccentChoice>(name);
        ASSERT_TRUE(accent);
        const auto hexes = AccentColors::ambienceHexes(*accent);
        const QJsonArray written = ramps.value(name).toArray();
        // Stops the test when the lengths differ, since the loop below uses the same index in both
        // lists.
        ASSERT_EQ(written.size(), int(hexes.size()));
        for (int i = 0; i < written.size(); ++i)
            EXPECT_EQ(written[i].toString().toUInt(nullptr, 16), hexes[size_t(i)]);
    }
}

TEST_F(OnboardingWebConfig, DevelopmentSwitches)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> variables;
        QJsonObject added;
    };
    // Perf, demo accents and the scroll test go by presence, so even "0" or an empty value turns
    // them on, and the scroll test brings perf with it. Glide and autoplay need a finite number
    // with nothing around it: " 0.5", "0.5s" and "inf" are dropped, and so is 1e999, which is too
    // large for a double.
    const Case cases[] = {
        {"none", {}, {}},
        {"perf", {{"QUILLMOOR_ONBOARDING_PERF", ""}}, {{"perf", true}}},
        {"demo accents", {{"QUILLMOOR_ONBOARDING_DEMOACCENTS", "0"}}, {{"demoAccents", true}}},
        {"exp", {{"QUILLMOOR_ONBOARDING_EXP", "b"}}, {{"exp", "b"}}},
        {"scroll test, empty", {{"QUILLMOOR_ONBOARDING_SCROLLTEST", ""}}, {{"scrolltest", true}, {"perf", true}}},
        {"glide 0.5", {{"QUILLMOOR_ONBOARDING_GLIDE", "0.5"}}, {{"glide", 0.5}}},
        {"glide with a blank", {{"QUILLMOOR_ONBOARDING_GLIDE", " 0.5"}}, {}},
        {"glide of letters", {{"QUILLMOOR_ONBOARDING_GLIDE", "abc"}}, {}},
        {"glide trailing letters", {{"QUILLMOOR_ONBOARDING_GLIDE", "0.5s"}}, {}},
        {"glide empty", {{"QUILLMOOR_ONBOARDING_GLIDE", ""}}, {}},
        {"glide not finite, autoplay kept", {{"QUILLMOOR_ONBOARDING_GLIDE", "inf"}, {"QUILLMOOR_ONBOARDING_AUTOPLAY", "3"}}, {{"autoplay", 3}}},
        {"autoplay not a number", {{"QUILLMOOR_ONBOARDING_AUTOPLAY", "nan"}}, {}},
        {"autoplay huge", {{"QUILLMOOR_ONBOARDING_AUTOPLAY", "1e999"}}, {}},
    };
    AppSettings::shared().setAccent(AccentChoice::purple);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment = QProcessEnvironment();
        for (const auto& [name, value] : c.variables)
            environment.insert(name, value);
        makeBridge();
        const QJsonObject got = config();
        // The twelve keys are always there: a bad switch drops only its own key.
        EXPECT_EQ(got.size(), 12 + c.added.size());
        EXPECT_EQ(got.value("accent").toString(), QStringLiteral("purple"));
        for (auto it = c.added.begin(); it != c.added.end(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(OnboardingWebConfig, LineSeparatorsReachTheScriptEscaped)
{
    // The value of this switch goes into the config as free text, which makes it a way to bring
    // both separators in. JSON allows them unescaped in a string, but older JavaScript treats them
    // as line ends there, and the script would break.
    environment.insert(QStringLiteral("QUILLMOOR_ONBOARDING_EXP"), QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029));
    makeBridge();
    const QString text = bridge->configJSON();
    EXPECT_FALSE(text.contains(QChar(0x2028)));
    EXPECT_FALSE(text.contains(QChar(0x2029)));
    // The raw string holds a backslash and the letters after it, not the separators themselves;
    // reading the config back below turns them into the original characters.
    EXPECT_TRUE(text.contains(QLatin1String(R"("exp":"a\u2028b\u2029")")));
    EXPECT_EQ(config().value("exp").toString(), environment.value(QStringLiteral("QUILLMOOR_ONBOARDING_EXP")));
    // The load injects it before the page's scripts.
    bridge->start();
    // start() loads the page once, and the script given with it is one complete assignment, closed
    // by its semicolon.
    ASSERT_EQ(page->loads.size(), 1);
    EXPECT_TRUE(page->loads[0].startsWith(QLatin1String("window.QM_CONFIG = {")));
    EXPECT_TRUE(page->loads[0].endsWith(QLatin1String("};")));
}
