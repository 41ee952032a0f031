/*
 * Works through the table of synced settings, whose rows read a setting as a typed SyncValue and
 * write one back or refuse it. The first test offers the whole table values of foreign types and
 * then its own readings; the second gives chosen rows values to refuse, clamp, snap or bring up to
 * date. Both judge a write by three things together: the row's next reading, the raw value in the
 * store and the keys posted. A refusal must leave all three untouched.
 */
#include "SettingsFixture.h"

#include <limits>

using namespace qm;

namespace {

// A reference must be returned even for an unknown name, so the first row stands in. ADD_FAILURE
// marks the test as failed without stopping it, and the caller carries on with that row.
const AppSettings::SyncedSetting& syncedRowNamed(const QString& name)
{
    for (const auto& row : AppSettings::syncedSettings())
        if (row.name == name)
            return row;
    ADD_FAILURE() << "no synced row " << name.toStdString();
    return AppSettings::syncedSettings().first();
}

// Gives distinct texts to values of different types: the number 1 becomes 1, the text "1" keeps
// its quotes and a list gets brackets. Comparing two of these texts therefore still notices a
// wrong type. The last branch takes whatever type is left and needs a join(), so a new alternative
// in SyncValue calls for a branch of its own.
std::string syncedValueText(const SyncValue& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, qint64>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, QString>)
                return '"' + v.toStdString() + '"';
            else
                return '[' + v.join(',').toStdString() + ']';
        },
        value);
}

} // namespace

TEST_F(SettingsFixture, SyncedRowsRefuseEveryOtherKindAndTakeTheirOwnReadingSilently)
{
    const auto& rows = AppSettings::syncedSettings();
    // A fatal check, since first() and last() below need a table with rows. The count is fixed on
    // purpose of the comparison: adding or dropping a synced row means changing it here and where
    // syncedKeys() is counted in the thresholds tests.
    ASSERT_EQ(rows.size(), 34);
    EXPECT_EQ(rows.first().key, "QVR.settings.openDashboard");
    EXPECT_EQ(rows.first().name, "openDashboardOnLaunch");
    EXPECT_EQ(rows.last().name, "screenRecordingDays");

    AppSettings& s = settings();
    // One sample per type. The explicit qint64 picks the integer alternative of the variant, which
    // a plain int would leave open.
    const SyncValue samples[] = {true, qint64(1), QStringLiteral("blue"), QStringList{"growth"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_TRUE(AppSettings::synced().contains(row.key));
        const SyncValue before = row.read(s);
        // May be an invalid QVariant when nothing is stored under the key. Comparing against it
        // later also shows that writing back the present reading does not store a default.
        const QVariant storedBefore = store().value(row.key);
        for (const SyncValue& sample : samples) {
            // The sample of the row's own type is left out, because the row may accept it and
            // change. A flag row, for instance, is offered the number, the text and the list, but
            // not true.
            if (sample.index() == before.index())
                continue;
            SCOPED_TRACE(syncedValueText(sample));
            EXPECT_FALSE(row.write(s, sample));
            EXPECT_EQ(row.read(s), before);
        }
        // Taking back what it reads is accepted and is no change: nothing written, nothing posted.
        EXPECT_TRUE(row.write(s, before));
        EXPECT_EQ(row.read(s), before);
        EXPECT_EQ(store().value(row.key), storedBefore);
        // The store alone would not reveal a write that has been queued but not yet carried out,
        // so the queue is asked as well.
        EXPECT_FALSE(s.hasPendingWrite(row.key));
    }
    // Checked once after the loop, so a single notification from any row, whether after a refusal
    // or an accepted no-op, fails the test.
    EXPECT_EQ(posted, QStringList());
}

// The cases run in order over one store, so what an accepted case saves can be what the next one
// starts from. That is why the refusals for a setting stand before its accepted values:
// "dashboardRange" must still read 30 after 60 and 0 were refused, and only then is moved to 365.
TEST_F(SettingsFixture, SyncedRowsClampSnapAndRefuseForeignChoices)
{
    // The ends of the integer range catch arithmetic that wraps: clamping or measuring a distance
    // from them must still land on the nearest limit, such as 100 and 1 for "largeFileGB".
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    constexpr qint64 tiny = std::numeric_limits<qint64>::min();
    struct Case {
        const char* name;
        SyncValue received;
        bool accepted;
        SyncValue after; // the row's reading afterwards
    } cases[] = {
        // Choices: exact raw values only, case and all; a refusal leaves the choice as it was.
        {"accent", QStringLiteral("Blue"), false, QStringLiteral("purple")},
        {"accent", QStringLiteral("violet"), false, QStringLiteral("purple")},
        {"accent", QStringLiteral("blue"), true, QStringLiteral("blue")},
        {"density", QStringLiteral("Compact"), false, QStringLiteral("standard")},
        {"density", QStringLiteral("compact"), true, QStringLiteral("compact")},
        {"defaultSort", QStringLiteral("dateAdded"), false, QStringLiteral("Name")},
        {"defaultSort", QStringLiteral("Date Added"), true, QStringLiteral("Date Added")},
        {"defaultViewMode", QStringLiteral("grid"), true, QStringLiteral("grid")},
        // Flags take only flags.
        {"showHiddenFiles", qint64(1), false, false},
        {"showHiddenFiles", true, true, true},
        // The range takes its four day counts and refuses any other.
        {"dashboardRange", qint64(60), false, qint64(30)},
        {"dashboardRange", qint64(0), false, qint64(30)},
        {"dashboardRange", qint64(365), true, qint64(365)},
        // Clamped numbers.
        {"topBarWashBrightness", qint64(5), true, qint64(20)},
        {"topBarWashBrightness", qint64(250), true, qint64(100)},
        {"deepSearchLimit", huge, true, qint64(50000)},
        {"historyRetentionDays", tiny, true, qint64(7)},
        // Snapped numbers: the nearest member, a tie to the smaller one.
        {"largeFileGB", qint64(15), true, qint64(10)},
        {"largeFileGB", qint64(7), true, qint64(5)},
        {"largeFileGB", huge, true, qint64(100)},
        {"largeFileGB", tiny, true, qint64(1)},
        {"oldDownloadDays", qint64(45), true, qint64(30)},
        {"screenRecordingDays", qint64(10), true, qint64(7)},
        // Lists: rule identifiers pass as they are; cards are brought up to the current ids.
        {"activityRulesDisabled", QStringList{"trash", "fromANewerVersion"}, true,
         QStringList{"trash", "fromANewerVersion"}},
        {"dashboardCards", QStringList{"growth", "recentFiles", "age"}, true,
         QStringList{"reclaimable", "growth", "age"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " <- " + syncedValueText(c.received));
        reload();
        // Cleared after the reload, so that only what the write below posts is compared.
        posted.clear();
        AppSettings& s = settings();
        const auto& row = syncedRowNamed(QString::fromLatin1(c.name));
        const SyncValue before = row.read(s);
        const QVariant storedBefore = store().value(row.key);
        EXPECT_EQ(row.write(s, c.received), c.accepted);
        EXPECT_EQ(syncedValueText(row.read(s)), syncedValueText(c.after));
        // Accepted does not mean changed: a value may be clamped or snapped onto the present
        // reading, and then no key may be posted. A real change posts the row's key exactly once.
        const bool changed = row.read(s) != before;
        EXPECT_EQ(posted, changed ? QStringList{row.key} : QStringList());
        if (!c.accepted) {
            EXPECT_EQ(store().value(row.key), storedBefore);
        }
    }
}
