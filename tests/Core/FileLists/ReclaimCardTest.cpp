// The "You can free up" card without a view: row faces by status, the three selectors, row fitting
// per variant, the headline's cases and the glow's figures (in floating point, saturating).
#include "Core/FileLists/ReclaimCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qm;

namespace {

QString reclaimCardTestBytes(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" B");
}

// Starts from a plain row and then replaces its figures, so the notes, items and out-of-date flag
// are left for the test to set.
ReclaimRow reclaimCardTestRow(ReclaimCategory category, ReclaimStatus status, qint64 count = 0, qint64 bytes = 0)
{
    ReclaimRow row = ReclaimRow::plain(category, status);
    row.stat = {count, bytes};
    return row;
}

} // namespace

TEST(ReclaimCard, RowFaces)
{
    using C = ReclaimCategory;
    using S = ReclaimStatus;
    ReclaimRow duplicates = reclaimCardTestRow(C::duplicates, S::measured, 3, 900);
    duplicates.isOutOfDate = true;
    duplicates.notes = {ReclaimNote::matched(4, 0)};
    // Copied after the flag and the note are set, so this row still carries both. Only its figures
    // are cleared, which proves that an empty row hides its scan facts.
    ReclaimRow emptyDuplicates = duplicates;
    emptyDuplicates.stat = {};
    // Has the out-of-date flag on a category other than duplicates. Its notes must show, but not
    // the sentence about the duplicate scan.
    ReclaimRow outOfDateElsewhere = reclaimCardTestRow(C::installers, S::measured, 2, 50);
    outOfDateElsewhere.isOutOfDate = true;
    outOfDateElsewhere.notes = {ReclaimNote::matched(1, 2)};

    struct Case {
        const char* name;
        ReclaimRow row;
        bool compact;
        QString value;
        std::optional<QString> detail;
        QString pill;
        bool pressable;
        double opacity;
    };
    const QString dash = QStringLiteral("\u2013");
    // Only a measured row with nothing in it is dimmed to 0.55; a missing Downloads folder also
    // shows a dash but keeps full opacity. Rows with a pill cannot be pressed themselves. Empty
    // items show their count as the value, since their bytes are 0, and need no second line.
    // Compact rows drop the detail too.
    const Case cases[] = {
        {"not scanned", reclaimCardTestRow(C::duplicates, S::notScanned), false, "", "Not scanned yet", "Scan", false, 1},
        {"needs access", reclaimCardTestRow(C::oldDownloads, S::needsAccess), false, "", "Needs access to these folders", "Allow", false, 1},
        {"measured, nothing", reclaimCardTestRow(C::trash, S::measured), false, dash, "Nothing here", "", false, 0.55},
        {"empty duplicates keep no scan facts", emptyDuplicates, false, dash, "Nothing here", "", false, 0.55},
        {"filled bytes", reclaimCardTestRow(C::trash, S::measured, 12, 4096), false, "4096 B", "12 items", "", true, 1},
        {"filled, compact", reclaimCardTestRow(C::trash, S::measured, 12, 4096), true, "4096 B", std::nullopt, "", true, 1},
        {"empty items count", reclaimCardTestRow(C::emptyItems, S::measured, 7, 0), false, "7 items", std::nullopt, "", true, 1},
        {"one empty item", reclaimCardTestRow(C::emptyItems, S::measured, 1, 0), false, "1 item", std::nullopt, "", true, 1},
        {"duplicates subline", duplicates, false, "900 B", "Duplicate scan is out of date \u00B7 4 matched", "", true, 1},
        {"scan facts only on duplicates", outOfDateElsewhere, false, "50 B", "1 matched \u00B7 2 guessed", "", true, 1},
        {"no downloads folder", reclaimCardTestRow(C::oldDownloads, S::noDownloadsFolder), false, dash, "No Downloads folder on this disk", "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReclaimCard::RowFace face = ReclaimCard::face(c.row, true, c.compact, false, reclaimCardTestBytes);
        EXPECT_EQ(face.value, c.value);
        EXPECT_EQ(face.detail, c.detail);
        EXPECT_EQ(face.pill, c.pill);
        EXPECT_EQ(face.pressable, c.pressable);
        EXPECT_EQ(face.opacity, c.opacity);
        EXPECT_EQ(face.lit, c.opacity == 1) << "an empty measured row is never lit";
    }
    // The same row is filled and has a matched note, so it is the arguments of the call that
    // switch the confidence mark off here.
    EXPECT_FALSE(ReclaimCard::face(duplicates, false, false, true, reclaimCardTestBytes).showsConfidence);
    EXPECT_FALSE(ReclaimCard::face(reclaimCardTestRow(C::oldDownloads, S::measured), false, false, false,
                                   reclaimCardTestBytes).help.isEmpty());
}

TEST(ReclaimCard, SelectorsAndFitting)
{
    using C = ReclaimCategory;
    using S = ReclaimStatus;
    ReclaimableSnapshot snapshot;
    ReclaimRow withItems = reclaimCardTestRow(C::oldDownloads, S::measured, 1, 500);
    // Has the same 500 bytes as the duplicates row but also holds an item, so the two selectors
    // below must choose differently.
    withItems.items = {ReclaimItem{"/d/a.zip", 500, distantPast, false, Confidence::exact, std::nullopt}};
    snapshot.rows = {
        reclaimCardTestRow(C::duplicates, S::measured, 1, 500),   // ties the downloads, comes first
        reclaimCardTestRow(C::rebuildable, S::measured),          // measured, no bytes: not offered
        reclaimCardTestRow(C::trash, S::measured, 2, 100),
        withItems,
        reclaimCardTestRow(C::installers, S::notScanned),
    };
    // On equal bytes the earlier row wins, so the order of the snapshot's rows decides.
    EXPECT_EQ(ReclaimCard::largest(snapshot), C::duplicates);
    // The duplicates row has equal bytes but no items and is passed over. The assertion guards the
    // dereference that follows.
    ASSERT_TRUE(ReclaimCard::largestWithItems(snapshot));
    EXPECT_EQ(ReclaimCard::largestWithItems(snapshot)->category, C::oldDownloads);
    QList<C> medium;
    for (const ReclaimRow& row : ReclaimCard::mediumRows(snapshot))
        medium.append(row.category);
    // The row still to be scanned leads, followed by the measured ones by falling bytes, with the
    // tie at 500 kept in row order. The rebuildable row was measured at zero and is left out.
    EXPECT_EQ(medium, (QList<C>{C::installers, C::duplicates, C::oldDownloads, C::trash}));
    EXPECT_FALSE(ReclaimCard::largest(ReclaimableSnapshot{}));

    struct Case {
        const char* name;
        double h, minHeight, maxHeight;
        int cap, offered;
        ReclaimCard::Fit fit;
    };
    // The gaps are 6 high: four rows in 200 get (200 − 3 × 6) / 4 = 45.5. Two rows would get 97
    // each and are held at the maximum of 48. There is always at least one row, at the minimum
    // height when space is short and at the maximum when nothing is offered.
    const Case cases[] = {
        {"medium, four fit", 200, 42, 48, 4, 7, {4, 45.5}},
        {"medium, two offered", 200, 42, 48, 4, 2, {2, 48}},
        {"too low for one", 10, 44, 56, 7, 7, {1, 44}},
        {"none offered", 300, 46, 54, 7, 0, {1, 54}},
        {"large, cap", 1000, 44, 56, 7, 7, {7, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReclaimCard::fit(c.h, c.minHeight, c.maxHeight, c.cap, c.offered), c.fit);
    }
    // A cap of 0 means the small tile has no rows at all.
    EXPECT_EQ(ReclaimCard::rowSettings(snapshot, TileVariant::small).cap, 0);
    EXPECT_TRUE(ReclaimCard::rowSettings(snapshot, TileVariant::tall).narrow);
}

TEST(ReclaimCard, HeadlineAndGlow)
{
    // Without any rows nothing is known yet, so the headline is a dash and the card does not count
    // as empty. The empty state needs rows whose total is zero.
    ReclaimableSnapshot none;
    EXPECT_EQ(ReclaimCard::figure(none, reclaimCardTestBytes), "\u2013");
    EXPECT_FALSE(ReclaimCard::isEmptyState(none));

    ReclaimableSnapshot zero;
    zero.rows = {reclaimCardTestRow(ReclaimCategory::duplicates, ReclaimStatus::notScanned)};
    EXPECT_TRUE(ReclaimCard::isEmptyState(zero));
    // The wording depends on the rows: one that was never scanned promises a first scan, while
    // measured rows allow the statement that every category is empty.
    EXPECT_EQ(ReclaimCard::emptyLine(zero), "Nothing here yet \u2014 the first scan finds what can go.");
    zero.rows = {reclaimCardTestRow(ReclaimCategory::trash, ReclaimStatus::measured)};
    EXPECT_EQ(ReclaimCard::emptyLine(zero), "Nothing here yet \u2014 every category is empty.");

    ReclaimableSnapshot countOnly = zero;
    // Three items of 0 bytes are still something to free, so the count alone ends the empty state
    // and the headline reads "0 B" instead of a dash.
    countOnly.total = {3, 0};
    EXPECT_FALSE(ReclaimCard::isEmptyState(countOnly));
    EXPECT_EQ(ReclaimCard::figure(countOnly, reclaimCardTestBytes), "0 B");

    constexpr qint64 most = std::numeric_limits<qint64>::max();
    struct Case {
        const char* name;
        qint64 total;
        VolumeInfo disk;
        double glow;
    };
    // The height is 0.18 + 0.37 × min(1, 4 × total / used). With 25 of 1000 used bytes the factor
    // is 0.1; with 900 it would be 3.6 and is held at 1. A disk with nothing used, or more free
    // than its size, stays at 0.18. Multiplying the largest qint64 by 4 as an integer would
    // overflow, so the sum must be done in floating point.
    const Case cases[] = {
        {"nothing used", 100, {"d", 1000, 1000}, 0.18},
        {"a tenth of used", 25, {"d", 1000, 0}, 0.18 + 0.37 * 0.1},
        {"capped at 1", 900, {"d", 1000, 0}, 0.55},
        {"huge figures do not overflow", most, {"d", most, 0}, 0.55},
        {"free above total", 5, {"d", 10, most}, 0.18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ReclaimCard::glowHeight(c.total, c.disk), c.glow, 1e-9);
    }

    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these
    // values must be caught before the cast. Values in range lose their fraction without rounding,
    // so 41.9 gives 41.
    EXPECT_EQ(ReclaimCard::saturatingWhole(std::nan("")), 0);
    EXPECT_EQ(ReclaimCard::saturatingWhole(1e300), most);
    EXPECT_EQ(ReclaimCard::saturatingWhole(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ReclaimCard::saturatingWhole(41.9), 41);
}
