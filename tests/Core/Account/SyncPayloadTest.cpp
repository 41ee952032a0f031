/*
 * Pins how settings text splits into typed entries and raw leftovers, and how two sets of entries
 * become one. Decoding puts a name into `entries` when its value and time have a usable shape and
 * into `opaque` as raw text otherwise; encoding joins both maps into one object again. Entries
 * from the backend go through `sanitised` before `merge` weighs their times against the local
 * ones. The clock is an argument, so the tests use a fixed `now`.
 */
#include "Core/Account/SettingsMerge.h"
#include "Core/Account/SyncPayload.h"
#include "Core/Account/UserSettingsRow.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace qm;

namespace {

// The type of the argument decides which kind of value the entry holds, so callers spell out
// `qint64(1)` or `QStringLiteral(...)` instead of leaving it to a conversion.
SyncEntry syncPayloadEntry(SyncValue value, double t)
{
    return SyncEntry{std::move(value), t};
}

// Calls `item` with 0 to count - 1. It is a plain function pointer, so a lambda passed here cannot
// capture anything.
QStringList syncPayloadList(int count, QString (*item)(int))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(item(i));
    return list;
}

} // namespace

TEST(SyncPayload, DecodesEntriesKeepsEverythingElseVerbatimAndWritesItBack)
{
    // 2^60 + 1 has no exact double: held as a number it would come back as ...976.
    const QByteArray json = R"({
        "accent": {"v": "blue", "t": 1700000000.5},
        "showHiddenFiles": {"v": true, "t": 0},
        "deepSearchLimit": {"v": 1, "t": 12, "note": "ignored"},
        "largeFileGB": {"v": 3.5, "t": 5},
        "density": {"v": "compact", "t": "yesterday"},
        "activityRulesDisabled": {"v": ["trash", 7], "t": 5},
        "fromANewerVersion": {"v": ["a", "b"], "t": 9},
        "futureCounter": 1152921504606846977,
        "futureMap": {"nested": [1, {"x": null}], "big": -1152921504606846977},
        "futureFlag": null
    })";
    // Ten names go in: four come out as entries and six as opaque text.
    const SyncPayload payload = SyncPayload::decode(json);

    // The shape decides, not the name: `fromANewerVersion` is an entry because it has a list of
    // texts and a numeric time. Left out are `largeFileGB` (3.5 is not whole), `density` (its time
    // is text) and `activityRulesDisabled` (its list mixes text and a number). The extra "note"
    // does not spoil `deepSearchLimit`, but it is not part of the entry.
    const SyncEntries expected = {
        {"accent", syncPayloadEntry(QStringLiteral("blue"), 1700000000.5)},
        {"showHiddenFiles", syncPayloadEntry(true, 0)},
        {"deepSearchLimit", syncPayloadEntry(qint64(1), 12)}, // 1 stays an integer
        {"fromANewerVersion", syncPayloadEntry(QStringList{"a", "b"}, 9)},
    };
    EXPECT_EQ(payload.entries, expected);
    // The lists are compared in order, so the expected names must stand sorted.
    EXPECT_EQ(payload.opaque.keys(), QStringList({"activityRulesDisabled", "density", "futureCounter", "futureFlag",
                                                  "futureMap", "largeFileGB"}));
    EXPECT_EQ(payload.opaque.value("futureCounter"), "1152921504606846977");

    const QByteArray written = payload.encode();
    EXPECT_TRUE(written.contains(R"("futureCounter":1152921504606846977)")) << written.toStdString();
    // The space after the colon comes from the source text, which shows that nested values are
    // copied as written. The top-level name above has no space because `encode` writes that part
    // itself.
    EXPECT_TRUE(written.contains(R"("big": -1152921504606846977)")) << written.toStdString();
    EXPECT_EQ(SyncPayload::decode(written), payload);
    EXPECT_TRUE(QJsonDocument::fromJson(written).isObject());

    // An entry and an opaque value under one name: the entry is written.
    SyncPayload both = payload;
    // The raw `largeFileGB` object with 3.5 is still in `opaque` at this point, so the name exists
    // in both maps.
    both.entries.insert("largeFileGB", syncPayloadEntry(qint64(10), 20));
    const QJsonObject object = QJsonDocument::fromJson(both.encode()).object();
    EXPECT_EQ(object.value("largeFileGB").toObject().value("v").toInteger(), 10);
    // Five entries and six opaque values share one name, which makes ten. Eleven would mean that
    // the shared name was written twice.
    EXPECT_EQ(object.size(), 10);
}

TEST(SyncPayload, AnythingButAnObjectReadsAsEmpty)
{
    // The last two texts hold a complete member before the point where they break, and nothing of
    // it is rescued: decoding takes the whole text or none of it.
    for (const char* text : {"null", "[]", "[{\"accent\": {\"v\": \"red\", \"t\": 1}}]", "12", "\"text\"", "",
                             "{\"accent\": {\"v\": \"red\", \"t\": 1}", "{\"a\": 1} trailing"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SyncPayload::decode(QByteArray(text)), SyncPayload());
    }
    // An empty payload is still an object, not an empty text.
    EXPECT_EQ(SyncPayload().encode(), "{}");
}

TEST(SettingsMerge, SanitisingClampsTimesAndDropsOverlongTexts)
{
    const double now = 1'700'000'000;
    const double inf = std::numeric_limits<double>::infinity();
    const QString long129 = QString(129, u'x');
    // 128 user-perceived characters, 256 code units: an e with a combining acute accent each.
    QString combining;
    for (int i = 0; i < 128; ++i)
        combining += QStringLiteral("e\u0301");
    // Items 3, 40, 99 and 120 are too long. 99 is the last index inside the first hundred and 120
    // lies beyond it, so both sides of the cut are covered.
    QStringList list150 = syncPayloadList(150, [](int i) { return QString::number(i); });
    for (int i : {3, 40, 99, 120})
        list150[i] = QString(129, u'y');
    // The cut to 100 comes before the long items are removed, which leaves 100 - 3 = 97. Filtering
    // first would leave 146 items and then a full hundred.
    QStringList kept97 = list150.mid(0, 100);
    kept97.removeAll(QString(129, u'y'));
    ASSERT_EQ(kept97.size(), 97);

    // An empty `kept` means that the entry must vanish altogether, not stay with a shortened
    // value.
    struct Case {
        const char* what;
        SyncEntry received;
        std::optional<SyncEntry> kept;
    } cases[] = {
        {"t = -5", syncPayloadEntry(true, -5), syncPayloadEntry(true, 0)},
        {"t not a number", syncPayloadEntry(true, std::nan("")), syncPayloadEntry(true, 0)},
        {"t infinite", syncPayloadEntry(true, inf), syncPayloadEntry(true, 0)},
        {"t a week ahead", syncPayloadEntry(true, now + 7 * 86'400), syncPayloadEntry(true, now + 86'400)},
        {"t an hour ahead", syncPayloadEntry(true, now + 3600), syncPayloadEntry(true, now + 3600)},
        {"129 characters", syncPayloadEntry(long129, 5), std::nullopt},
        {"128 characters in 256 units", syncPayloadEntry(combining, 5), syncPayloadEntry(combining, 5)},
        {"150 items, 3 long among the first 100", syncPayloadEntry(list150, 5), syncPayloadEntry(kept97, 5)},
        {"numbers are not clamped", syncPayloadEntry(qint64(-70000), 5), syncPayloadEntry(qint64(-70000), 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Infinity goes to 0 like the other unusable times, not to the upper bound. Only a finite
        // time too far ahead is pulled back to now + 86400, and anything below that bound, such as
        // now + 3600, is untouched.
        const SyncEntries clean = SettingsMerge::sanitised({{"name", c.received}}, now);
        if (c.kept) {
            ASSERT_TRUE(clean.contains("name"));
            EXPECT_EQ(clean.value("name"), *c.kept);
        } else {
            EXPECT_TRUE(clean.isEmpty());
        }
    }
}

TEST(SettingsMerge, LaterChangeWinsTiesGoToTheBackendAndNoNameIsLost)
{
    const SyncEntries local = {
        {"accent", syncPayloadEntry(QStringLiteral("red"), 200)},       // newer here
        {"density", syncPayloadEntry(QStringLiteral("compact"), 100)},  // a tie
        {"largeFileGB", syncPayloadEntry(qint64(20), 0)},               // never changed here
        {"confirmTrash", syncPayloadEntry(false, 50)},                  // the backend lacks it
    };
    const SyncEntries remote = {
        {"accent", syncPayloadEntry(QStringLiteral("blue"), 150)},
        {"density", syncPayloadEntry(QStringLiteral("comfortable"), 100)},
        {"largeFileGB", syncPayloadEntry(qint64(50), 0)},
        {"fromANewerVersion", syncPayloadEntry(QStringList{"x"}, 10)}, // unknown here
    };
    // `largeFileGB` has time 0 on both sides, which is an ordinary tie, so the backend's 50
    // replaces the local 20.
    const SyncEntries expected = {
        {"accent", local.value("accent")},
        {"density", remote.value("density")},
        {"largeFileGB", remote.value("largeFileGB")},
        {"confirmTrash", local.value("confirmTrash")},
        {"fromANewerVersion", remote.value("fromANewerVersion")},
    };
    EXPECT_EQ(SettingsMerge::merge(local, remote), expected);

    // A week-ahead time from the backend counts as one day ahead: a change two days later wins.
    const double now = 1'700'000'000;
    // The clamp turns now + 7 days into now + 1 day, which is less than the local now + 2 days.
    // Merging the raw time would let the backend's "blue" win.
    const SyncEntries ahead = SettingsMerge::sanitised(
        {{"accent", syncPayloadEntry(QStringLiteral("blue"), now + 7 * 86'400)}}, now);
    const SyncEntries later = {{"accent", syncPayloadEntry(QStringLiteral("red"), now + 2 * 86'400)}};
    EXPECT_EQ(SettingsMerge::merge(later, ahead).value("accent"), later.value("accent"));
}

// A number beyond the range of a double is judged with the value it belongs to: its entry becomes a
// foreign key kept verbatim, and the rest of the row reads as ever. Broken numbers still break the text.
TEST(SyncPayload, ANumberBeyondDoubleRangeSpoilsOnlyItsOwnEntry)
{
    // Covers the huge number as a time, as a value, with a capital E and a signed exponent, and
    // inside an unknown list. `density` sits among them to show that its neighbours do no harm.
    const QByteArray json = R"({
        "accent": {"v": "red", "t": 1e400},
        "largeFileGB": {"v": 1e400, "t": 5},
        "activityRulesDisabled": {"v": ["trash"], "t": -1E+400},
        "density": {"v": "compact", "t": 5},
        "futureHuge": [1e400, -1e400, 0.0e-0]
    })";
    const SyncPayload payload = SyncPayload::decode(json);
    EXPECT_EQ(payload.entries, (SyncEntries{{"density", syncPayloadEntry(QStringLiteral("compact"), 5)}}));
    EXPECT_EQ(payload.opaque.keys(), QStringList({"accent", "activityRulesDisabled", "futureHuge", "largeFileGB"}));
    // Even `0.0e-0`, which a double can hold, must keep its spelling, since the list is carried as
    // text.
    EXPECT_EQ(payload.opaque.value("futureHuge"), "[1e400, -1e400, 0.0e-0]");
    EXPECT_TRUE(payload.encode().contains(R"("futureHuge":[1e400, -1e400, 0.0e-0])"));

    // The same object now sits one level deeper, inside a row of a list. The row decoder has to
    // hand on the payload without losing the huge numbers, so decoding it must give the same
    // result as before.
    const QByteArray rows = "[{\"user_id\":\"u\",\"payload\":" + json + ",\"device\":\"desk\"}]";
    const auto decoded = UserSettingsRow::decodeList(rows);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->size(), 1);
    EXPECT_EQ(SyncPayload::decode(decoded->first().payload), payload);

    // Accepting huge numbers must not loosen the grammar: a leading zero, an exponent without
    // digits, a lone minus, a plus sign, letters after `1e400` and an unclosed string each empty
    // the whole payload.
    for (const char* text : {R"({"a": 01})", R"({"a": 1e})", R"({"a": -})",
                             R"({"a": +1})", R"({"a": 1e400x})", R"({"a": "open)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SyncPayload::decode(QByteArray(text)), SyncPayload());
    }
}
