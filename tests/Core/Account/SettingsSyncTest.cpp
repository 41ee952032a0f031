#include "Core/Account/SettingsSync.h"
#include "Core/Account/UserSettingsRow.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"

#include "support/MemoryAccountBackend.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace qm;
using qmtest::MemoryAccountClient;
using qmtest::MemoryAccountServer;
using qmtest::MemorySyncAccount;

namespace {

const QString kSyncUser = QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff");

// One computer: its own settings store, its client of the shared server, its account and its engine.
// The clock is the test's; the debounce timer fires only when the test says so.
class SettingsSyncFixture : public ::testing::Test {
protected:
    void SetUp() override { useComputer(QStringLiteral("first")); }

    void TearDown() override
    {
        engine.reset();
        AppSettings::resetShared(nullptr);
    }

    void useComputer(const QString& name)
    {
        engine.reset();
        store = std::make_unique<Defaults>(qmtest::makeTempDir(name) + QStringLiteral("/defaults.plist"));
        AppSettings::resetShared(store.get());
        client = std::make_unique<MemoryAccountClient>(server);
        account = std::make_unique<MemorySyncAccount>(client.get());
    }

    void makeEngine()
    {
        SettingsSync::Environment environment;
        environment.settings = &AppSettings::shared();
        environment.store = store.get();
        environment.account = account.get();
        environment.now = [this] { return now; };
        environment.hostName = [this] { return hostName; };
        environment.network = [this](NetworkWatch::Report report) -> std::function<void()> {
            ++watchesStarted;
            networkReport = std::move(report);
            return [this] { networkReport = nullptr; };
        };
        environment.timer = [this](double seconds, std::function<void()> fire) -> std::function<void()> {
            auto slot = std::make_shared<std::function<void()>>(std::move(fire));
            timers.append({seconds, slot});
            return [slot] { *slot = nullptr; };
        };
        engine = std::make_unique<SettingsSync>(std::move(environment));
    }

    // Signs in and waits for the first run to end.
    void signedIn()
    {
        if (!engine)
            makeEngine();
        account->signIn(kSyncUser);
        ASSERT_TRUE(qmtest::waitUntil([this] { return engine->state() == SettingsSync::State::upToDate && server.fetches > 0; }));
        settle();
    }

    // Lets every queued answer and run end.
    void settle()
    {
        ASSERT_TRUE(qmtest::waitUntil([this] {
            qmtest::spin(std::chrono::milliseconds(5));
            return engine->state() != SettingsSync::State::syncing;
        }));
        qmtest::spin(std::chrono::milliseconds(20));
    }

    // Fires the debounce timers still armed.
    int fireTimers()
    {
        int fired = 0;
        const auto armed = std::exchange(timers, {});
        for (const auto& [seconds, slot] : armed)
            if (*slot) {
                EXPECT_EQ(seconds, SettingsSync::kDebounceSeconds);
                (*slot)();
                ++fired;
            }
        return fired;
    }

    SyncPayload storedPayload() const
    {
        const auto row = UserSettingsRow::decode(server.row(kSyncUser));
        return row ? SyncPayload::decode(row->payload) : SyncPayload();
    }

    // A row another computer wrote, with `entries` on top of what the server holds.
    void otherComputerWrites(const SyncEntries& entries)
    {
        SyncPayload payload = storedPayload();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            payload.entries.insert(it.key(), it.value());
        server.putRow(kSyncUser, UserSettingsRow{kSyncUser, payload.encode(), QStringLiteral("other")}.encode());
    }

    AppSettings& settings() { return AppSettings::shared(); }

    MemoryAccountServer server;
    std::unique_ptr<Defaults> store;
    std::unique_ptr<MemoryAccountClient> client;
    std::unique_ptr<MemorySyncAccount> account;
    std::unique_ptr<SettingsSync> engine;
    double now = 1'800'000'000;
    QString hostName = QStringLiteral("desk");
    QList<std::pair<double, std::shared_ptr<std::function<void()>>>> timers;
    NetworkWatch::Report networkReport;   // the watch the engine runs, while it runs one
    int watchesStarted = 0;
};

} // namespace

TEST_F(SettingsSyncFixture, SignedOutItStampsChangesAndNeverConnects)
{
    makeEngine();
    settings().setAccent(AccentChoice::green);
    engine->syncNow();
    engine->applicationBecameActive();
    qmtest::spin(std::chrono::milliseconds(50));

    EXPECT_EQ(engine->state(), SettingsSync::State::off);
    EXPECT_EQ(engine->stamps().value(QStringLiteral("accent")), now);
    EXPECT_TRUE(timers.isEmpty());
    EXPECT_EQ(server.fetches, 0);
    EXPECT_EQ(server.upserts, 0);
}

TEST_F(SettingsSyncFixture, TheFirstRunWritesEveryEntryAndAnEqualRowIsNotWrittenAgain)
{
    signedIn();
    ASSERT_EQ(server.upserts, 1);
    const auto row = UserSettingsRow::decode(server.row(kSyncUser));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->device, QStringLiteral("desk"));
    EXPECT_EQ(SyncPayload::decode(row->payload).entries.size(), AppSettings::syncedSettings().size());
    EXPECT_EQ(engine->lastSynced().toSecsSinceEpoch(), qint64(now));

    now += 60;
    engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([this] { return server.fetches == 2; }));
    settle();
    EXPECT_EQ(server.upserts, 1);
    EXPECT_EQ(engine->state(), SettingsSync::State::upToDate);
    EXPECT_EQ(engine->lastSynced().toSecsSinceEpoch(), qint64(now));
    EXPECT_EQ(store->value(SettingsSync::lastSyncedKey).toDateTime().toSecsSinceEpoch(), qint64(now));
}

TEST_F(SettingsSyncFixture, ABurstOfChangesIsOneUploadAfterTheLastOfThem)
{
    signedIn();
    const int fetchesBefore = server.fetches;
    settings().setAccent(AccentChoice::green);
    now += 0.5;
    settings().setDensity(Density::compact);
    now += 0.5;
    settings().setShowHiddenFiles(!settings().showHiddenFiles());
    // An equal value is no change: it restarts nothing.
    settings().setAccent(AccentChoice::green);
    EXPECT_EQ(timers.size(), 3);
    EXPECT_EQ(server.fetches, fetchesBefore);

    EXPECT_EQ(fireTimers(), 1);
    ASSERT_TRUE(qmtest::waitUntil([this] { return server.upserts == 2; }));
    settle();
    // The run, and the one the row's own change brings back through the channel, which finds the row
    // equal and writes nothing.
    ASSERT_TRUE(qmtest::waitUntil([&] { return server.fetches == fetchesBefore + 2; }));
    settle();
    EXPECT_EQ(server.upserts, 2);
    const SyncPayload payload = storedPayload();
    EXPECT_EQ(payload.entries.value(QStringLiteral("accent")).value, SyncValue(QStringLiteral("green")));
    EXPECT_EQ(payload.entries.value(QStringLiteral("accent")).changedAt, now - 1);
    EXPECT_EQ(payload.entries.value(QStringLiteral("density")).changedAt, now - 0.5);
}

TEST_F(SettingsSyncFixture, AChangeFromAnotherComputerReachesTheSettingThroughTheChannel)
{
    signedIn();
    ASSERT_NE(settings().accent(), AccentChoice::ember);
    otherComputerWrites({{QStringLiteral("accent"), {QStringLiteral("ember"), now + 10}},
                         // Another version's value this one cannot take: refused, and its stamp stays.
                         {QStringLiteral("showHiddenFiles"), {qint64(1), now + 10}}});
    const bool hiddenBefore = settings().showHiddenFiles();

    ASSERT_TRUE(qmtest::waitUntil([this] { return settings().accent() == AccentChoice::ember; }));
    settle();
    EXPECT_EQ(engine->stamps().value(QStringLiteral("accent")), now + 10);
    EXPECT_EQ(settings().showHiddenFiles(), hiddenBefore);
    EXPECT_EQ(engine->stamps().value(QStringLiteral("showHiddenFiles"), 0.0), 0.0);
    // Applying a remote value is not a local change: no new stamp, no debounce.
    EXPECT_TRUE(timers.isEmpty());
}

TEST_F(SettingsSyncFixture, OnEqualTimesTheAccountWinsAndANewerLocalChangeBeatsIt)
{
    signedIn();
    settings().setAccent(AccentChoice::forest);   // stamped `now`
    otherComputerWrites({{QStringLiteral("accent"), {QStringLiteral("slate"), now}},
                         {QStringLiteral("density"), {QStringLiteral("compact"), now - 100}}});
    now += 5;
    settings().setDensity(Density::comfortable);     // newer than the account's
    fireTimers();
    ASSERT_TRUE(qmtest::waitUntil([this] { return storedPayload().entries.value(QStringLiteral("density")).changedAt == now; }));
    settle();
    EXPECT_EQ(settings().accent(), AccentChoice::slate);
    EXPECT_EQ(settings().density(), Density::comfortable);
    EXPECT_EQ(storedPayload().entries.value(QStringLiteral("density")).value, SyncValue(QStringLiteral("comfortable")));
}

// Another computer's clock runs ahead of this one's (within the day a time may lie ahead): a change
// made here after its value arrived is the later one, here and in the row the other computer reads.
TEST_F(SettingsSyncFixture, AChangeMadeAfterAFastClocksValueArrivedIsNeverUndone)
{
    const double day = 86'400;
    signedIn();
    const struct {
        const char* name;
        double ahead;
    } clocks[] = {{"ten minutes ahead", 600}, {"twenty hours ahead", day - 4 * 3600}};
    for (const auto& clock : clocks) {
        SCOPED_TRACE(clock.name);
        settings().setAccent(AccentChoice::forest);
        fireTimers();
        settle();
        otherComputerWrites({{QStringLiteral("accent"), {QStringLiteral("slate"), now + clock.ahead}}});
        ASSERT_TRUE(qmtest::waitUntil([this] { return settings().accent() == AccentChoice::slate; }));
        settle();

        now += 30;
        const int fetches = server.fetches;
        settings().setAccent(AccentChoice::ember);
        fireTimers();
        ASSERT_TRUE(qmtest::waitUntil([&] { return server.fetches > fetches; }));
        settle();
        EXPECT_EQ(settings().accent(), AccentChoice::ember);
        EXPECT_EQ(storedPayload().entries.value(QStringLiteral("accent")).value, SyncValue(QStringLiteral("ember")));
        now += 60;
    }
}

// A computer whose clock runs a year ahead writes its own times back whenever the row holds others:
// cleaning them here is no reason to write the row, or the two computers would rewrite it in turn
// for as long as both run.
TEST_F(SettingsSyncFixture, AFarFastClocksRowIsTakenWithoutRewritingIt)
{
    const double year = 365 * 86'400.0;
    signedIn();
    const int upserts = server.upserts;
    for (int round = 0; round < 3; ++round) {
        const int fetches = server.fetches;
        otherComputerWrites({{QStringLiteral("accent"), {QStringLiteral("slate"), now + year}}});
        ASSERT_TRUE(qmtest::waitUntil([&] { return server.fetches > fetches; }));
        settle();
    }
    EXPECT_EQ(settings().accent(), AccentChoice::slate);
    EXPECT_EQ(server.upserts, upserts);
}

TEST_F(SettingsSyncFixture, RunsAskedForDuringARunGiveExactlyOneMore)
{
    signedIn();
    const int fetchesBefore = server.fetches;
    server.holdAnswers = true;
    engine->sync();
    ASSERT_TRUE(qmtest::waitUntil([this] { return server.heldAnswers() == 1; }));
    engine->sync();
    engine->applicationBecameActive();
    engine->syncNow();
    qmtest::spin(std::chrono::milliseconds(20));
    server.holdAnswers = false;
    server.releaseAnswers();
    ASSERT_TRUE(qmtest::waitUntil([this, fetchesBefore] { return server.fetches == fetchesBefore + 2; }));
    settle();
    qmtest::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(server.fetches, fetchesBefore + 2);
}

TEST_F(SettingsSyncFixture, SigningOutDuringAFetchChangesNoSettingAndForgetsTheStamps)
{
    signedIn();
    otherComputerWrites({{QStringLiteral("accent"), {QStringLiteral("lagoon"), now + 50}}});
    server.holdAnswers = true;
    ASSERT_TRUE(qmtest::waitUntil([this] { return server.heldAnswers() == 1; }));   // the channel's run
    const AccentChoice before = settings().accent();
    account->signOut();
    ASSERT_TRUE(qmtest::waitUntil([this] { return engine->state() == SettingsSync::State::off; }));
    server.holdAnswers = false;
    server.releaseAnswers();
    qmtest::spin(std::chrono::milliseconds(100));

    EXPECT_EQ(settings().accent(), before);
    EXPECT_EQ(engine->state(), SettingsSync::State::off);
    EXPECT_FALSE(engine->lastSynced().isValid());
    EXPECT_FALSE(store->contains(SettingsSync::lastSyncedKey));
    EXPECT_TRUE(engine->stamps().isEmpty());
    EXPECT_EQ(server.upserts, 1);
}

// Every way a run can fail: the status says how, and no setting and no row changes.
TEST_F(SettingsSyncFixture, AFailedRunSaysHowAndChangesNothing)
{
    const QByteArray foreignRow = UserSettingsRow{QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001"),
                                                  R"({"accent":{"v":"ember","t":9999999999}})", std::nullopt}.encode();
    QByteArray huge = R"([{"user_id":")" + kSyncUser.toUtf8() + R"(","payload":{"accent":{"v":"ember","t":1},"pad":")";
    huge += QByteArray(SettingsSync::kMaximumAnswerBytes, 'x') + R"("}}])";
    using BE = BackendError;
    const struct {
        const char* what;
        std::optional<BE> fetchError;
        std::optional<QByteArray> answer;
        SettingsSync::State state;
    } cases[] = {
        {"no connection", BE{BE::Kind::transport, BE::Transport::timedOut, {}}, {}, SettingsSync::State::offline},
        {"other transport failure", BE{BE::Kind::transport, BE::Transport::other, {}}, {}, SettingsSync::State::failed},
        {"backend error", BE{BE::Kind::backend, BE::Transport::other, QStringLiteral("PGRST301")}, {}, SettingsSync::State::failed},
        {"another user's row", {}, "[" + foreignRow + "]", SettingsSync::State::failed},
        {"answer over 1 MiB", {}, huge, SettingsSync::State::failed},
        {"not rows", {}, QByteArray(R"({"user_id":1})"), SettingsSync::State::failed},
        {"a row without payload", {}, "[{\"user_id\":\"" + kSyncUser.toUtf8() + "\"}]", SettingsSync::State::failed},
    };
    signedIn();
    const QByteArray rowBefore = server.row(kSyncUser);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AccentChoice before = settings().accent();
        const int fetchesBefore = server.fetches;
        server.failNextFetch = c.fetchError;
        server.nextFetchAnswer = c.answer;
        engine->syncNow();
        ASSERT_TRUE(qmtest::waitUntil([&] { return server.fetches == fetchesBefore + 1; }));
        settle();
        EXPECT_EQ(engine->state(), c.state);
        EXPECT_EQ(engine->failureText(),
                  c.state == SettingsSync::State::failed ? QStringLiteral("Something went wrong. Try again in a moment.") : QString());
        EXPECT_EQ(settings().accent(), before);
        EXPECT_EQ(server.row(kSyncUser), rowBefore);
    }
    // The next trigger runs again and succeeds.
    engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([this] { return engine->state() == SettingsSync::State::upToDate; }));
}

TEST_F(SettingsSyncFixture, TheAccentSetOnOneComputerAppearsOnTheOther)
{
    hostName = QString(120, QLatin1Char('n'));
    signedIn();
    settings().setAccent(AccentChoice::ocean);
    fireTimers();
    ASSERT_TRUE(qmtest::waitUntil([this] { return storedPayload().entries.value(QStringLiteral("accent")).value == SyncValue(QStringLiteral("ocean")); }));
    settle();
    EXPECT_EQ(UserSettingsRow::decode(server.row(kSyncUser))->device, QString(100, QLatin1Char('n')));

    // The second computer never changed its accent: it adopts the account's.
    useComputer(QStringLiteral("second"));
    hostName.clear();
    ASSERT_NE(settings().accent(), AccentChoice::ocean);
    signedIn();
    EXPECT_EQ(settings().accent(), AccentChoice::ocean);
    // Its own later change goes back, from a computer with no name to give.
    now += 30;
    settings().setAccent(AccentChoice::red);
    fireTimers();
    ASSERT_TRUE(qmtest::waitUntil([this] { return storedPayload().entries.value(QStringLiteral("accent")).value == SyncValue(QStringLiteral("red")); }));
    EXPECT_FALSE(UserSettingsRow::decode(server.row(kSyncUser))->device.has_value());
}

TEST_F(SettingsSyncFixture, ADroppedChannelIsReplacedAtTheNextRunAndAFailedSubscriptionLeavesTheStatus)
{
    server.failSubscriptions = true;
    signedIn();
    EXPECT_EQ(engine->state(), SettingsSync::State::upToDate);
    otherComputerWrites({{QStringLiteral("accent"), {QStringLiteral("ember"), now + 10}}});
    qmtest::spin(std::chrono::milliseconds(50));
    EXPECT_NE(settings().accent(), AccentChoice::ember);   // nobody listens

    server.failSubscriptions = false;
    engine->syncNow();   // applies it, and subscribes
    ASSERT_TRUE(qmtest::waitUntil([this] { return settings().accent() == AccentChoice::ember; }));
    settle();
    otherComputerWrites({{QStringLiteral("accent"), {QStringLiteral("forest"), now + 20}}});
    ASSERT_TRUE(qmtest::waitUntil([this] { return settings().accent() == AccentChoice::forest; }));
}

// The network coming back repeats a run that failed, and only such a run.
TEST_F(SettingsSyncFixture, TheNetworkComingBackRepeatsAFailedRunOnly)
{
    makeEngine();
    EXPECT_EQ(watchesStarted, 0);   // signed out: no watch
    signedIn();
    ASSERT_TRUE(networkReport);
    account->signIn(kSyncUser);     // signed in again without a stop: still one watch
    settle();
    EXPECT_EQ(watchesStarted, 1);

    const int fetches = server.fetches;
    networkReport(true);            // up to date: nothing to repeat
    qmtest::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(server.fetches, fetches);

    server.failNextFetch = BackendError{BackendError::Kind::transport, BackendError::Transport::cannotConnectToHost, {}};
    engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([this] { return engine->state() == SettingsSync::State::offline; }));
    networkReport(false);
    qmtest::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(engine->state(), SettingsSync::State::offline);
    networkReport(true);
    ASSERT_TRUE(qmtest::waitUntil([this] { return engine->state() == SettingsSync::State::upToDate; }));
    EXPECT_EQ(server.fetches, fetches + 2);

    account->signOut();
    ASSERT_TRUE(qmtest::waitUntil([this] { return engine->state() == SettingsSync::State::off; }));
    EXPECT_FALSE(networkReport);    // the watch ended with the sync
}

// Stamps kept on this computer are cleaned as the backend's times are. Uncleaned, a stamp `inf` is
// written as 0 and then wins again on every run, and one 30 days ahead wins over the row another
// computer cleaned to now + 1 day, which rewrites it in turn: the two would rewrite the row for ever.
TEST_F(SettingsSyncFixture, StoredStampsAreCleanedSoNoRowIsRewrittenForNothing)
{
    const double day = 86'400;
    settings().setAccent(AccentChoice::ember);
    settings().setDensity(Density::compact);
    const struct {
        const char* name;
        double stored;
        double kept;
    } stamps[] = {
        {"accent", std::numeric_limits<double>::infinity(), 0},
        {"density", now + 30 * day, now + day},
        {"showHiddenFiles", std::nan(""), 0},
        {"confirmTrash", -5, 0},
        {"animationsEnabled", now - 10, now - 10},
    };
    QVariantMap stored;
    for (const auto& stamp : stamps)
        stored.insert(QString::fromLatin1(stamp.name), stamp.stored);
    store->setValue(SettingsSync::stampsKey, stored);
    makeEngine();
    for (const auto& stamp : stamps)
        EXPECT_EQ(engine->stamps().value(QString::fromLatin1(stamp.name)), stamp.kept) << stamp.name;

    signedIn();
    ASSERT_EQ(server.upserts, 1);
    EXPECT_EQ(storedPayload().entries.value(QStringLiteral("density")).changedAt, now + day);
    // The row equals this computer's entries: runs find nothing to write.
    engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([this] { return server.fetches == 2; }));
    settle();
    EXPECT_EQ(server.upserts, 1);
    // A second computer, its clock a minute later, cleans the density's time to its own now + 1 day
    // and writes the row: this one adopts that time and writes nothing back.
    now += 60;
    otherComputerWrites({{QStringLiteral("density"), {QStringLiteral("compact"), now + day}}});
    ASSERT_TRUE(qmtest::waitUntil([this] { return server.fetches == 3; }));
    settle();
    EXPECT_EQ(engine->stamps().value(QStringLiteral("density")), now + day);
    EXPECT_EQ(server.upserts, 1);
}

// The row is read back on every computer, so it is never written above what a run reads: keys this
// version does not know go first, the largest first, and the log says so. A row too large even
// without them is not written at all.
TEST_F(SettingsSyncFixture, ARowTooLargeToReadBackLosesForeignKeysAndIsNeverWritten)
{
    QStringList logged;
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        sink->append(m);
    });
    signedIn();
    SyncPayload payload = storedPayload();
    payload.opaque.insert(QStringLiteral("bigger"), '"' + QByteArray(450'000, 'b') + '"');
    payload.opaque.insert(QStringLiteral("big"), '"' + QByteArray(300'000, 'c') + '"');
    payload.opaque.insert(QStringLiteral("small"), "[1,2]");
    payload.entries.insert(QStringLiteral("fromANewerVersion"), {QStringList(100, QString(100, u'n')), now});
    server.putRow(kSyncUser, UserSettingsRow{kSyncUser, payload.encode(), QStringLiteral("other")}.encode());
    ASSERT_LT(server.row(kSyncUser).size() + 2, SettingsSync::kMaximumAnswerBytes);
    ASSERT_GT(server.row(kSyncUser).size(), SettingsSync::kMaximumRowBytes);
    settle();

    now += 10;
    settings().setAccent(AccentChoice::slate);
    fireTimers();
    ASSERT_TRUE(qmtest::waitUntil([this] { return storedPayload().entries.value(QStringLiteral("accent")).changedAt == now; }));
    settle();
    EXPECT_LE(server.row(kSyncUser).size(), SettingsSync::kMaximumRowBytes);
    const SyncPayload written = storedPayload();
    EXPECT_EQ(written.opaque.keys(), QStringList({"big", "small"}));
    EXPECT_TRUE(written.entries.contains(QStringLiteral("fromANewerVersion")));
    EXPECT_EQ(written.entries.size(), AppSettings::syncedSettings().size() + 1);
    EXPECT_EQ(engine->state(), SettingsSync::State::upToDate);
    EXPECT_TRUE(logged.filter(QStringLiteral("left out of the synced settings: 1 (")).size() == 1) << logged.join(u'\n').toStdString();

    // This computer's own list is too long to be read back: nothing is written.
    const QByteArray rowBefore = server.row(kSyncUser);
    const int upserts = server.upserts;
    now += 10;
    settings().setActivityRulesDisabled(QStringList(8'000, QString(100, u'r')));
    fireTimers();
    ASSERT_TRUE(qmtest::waitUntil([this] { return engine->state() == SettingsSync::State::failed; }));
    EXPECT_EQ(server.upserts, upserts);
    EXPECT_EQ(server.row(kSyncUser), rowBefore);
    qInstallMessageHandler(previous);
}

TEST(UserSettingsRow, ReadsTheBackendsRowsAndRefusesMalformedOnes)
{
    const struct {
        const char* json;
        int rows;   // -1: refused
    } cases[] = {
        {"[]", 0},
        {R"([{"user_id":"u","payload":{"a":1},"device":"desk"}])", 1},
        {R"([{"user_id":"u","payload":null,"device":null}])", 1},
        {R"([{"user_id":"u","payload":[]}, {"user_id":"u","payload":{}}])", 2},
        {R"([{"payload":{}}])", -1},
        {R"([{"user_id":"u"}])", -1},
        {R"([{"user_id":7,"payload":{}}])", -1},
        {R"([{"user_id":"u","payload":{},"device":3}])", -1},
        {R"({"user_id":"u","payload":{}})", -1},
        {R"([{"user_id":"u","payload":{})", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto rows = UserSettingsRow::decodeList(QByteArray(c.json));
        EXPECT_EQ(rows ? int(rows->size()) : -1, c.rows);
    }
    // The payload comes back byte for byte, a number above 2^53 included.
    const QByteArray payload = R"({"x": 1152921504606846977, "accent": {"v":"red","t":1}})";
    const UserSettingsRow row{QStringLiteral("u"), payload, QStringLiteral("d\"esk")};
    const auto back = UserSettingsRow::decode(row.encode());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, row);
}
