// The version families card without a window: rows that fit and their height, orb diameters, the
// width rules at 430, 340 and 380 (each exactly on the edge is the narrower form), the wide tile's
// columns, the biggest family, the saving's share and the chain's names.
#include "Core/FileLists/VersionFamiliesCard.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The entries run from the oldest, v1, to the newest. At least one version is needed, because the
// newest is read from the end of the list. The bytes are shared out by whole-number division, so
// only the family's own figure is exact.
VersionFamily versionFamiliesCardTestFamily(qint64 bytes, int versions = 2)
{
    VersionFamily family;
    family.bytes = bytes;
    for (int i = 1; i <= versions; ++i)
        family.entries.append(FileEntry{QStringLiteral("/home/u/essay v%1.odt").arg(i), bytes / versions});
    family.newest = family.entries.last();
    return family;
}

} // namespace

TEST(VersionFamiliesCard, FittingAtTheWidthEdges)
{
    using V = TileVariant;
    // Where the saving row shows, it takes 56 of the height, and rows are 6 apart: 300 − 56 = 244,
    // less two gaps of 6, over 3 rows. With nothing to free, the tall tile divides the full 300. A
    // row's height stays between 64 and 96, and the orb diameter depends on the variant alone. The
    // wide tile has no saving row even with bytes to free, because the saving goes into its 360
    // column.
    const struct {
        const char* name;
        V variant;
        double width, height;
        int shown;
        qint64 couldFree;
        int rows;
        double rowHeight, diameter;
        bool detailed, stacked, savingRow, savingCompact;
    } cases[] = {
        {"430 is not detailed", V::large, 430, 300, 8, 5, 3, (244 - 12) / 3.0, 26, false, false, true, false},
        {"431 is", V::large, 431, 300, 8, 5, 3, (244 - 12) / 3.0, 26, true, false, true, false},
        {"340 is not stacked", V::tall, 340, 300, 8, 0, 4, (300 - 18) / 4.0, 22, false, false, false, true},
        {"339 is", V::tall, 339, 300, 8, 0, 4, (300 - 18) / 4.0, 22, false, true, false, true},
        {"380 is not compact", V::medium, 380, 140, 2, 1, 1, 84, 16, false, false, true, false},
        {"379 is", V::medium, 379, 140, 2, 1, 1, 84, 16, false, false, true, true},
        {"too short holds one row of 64", V::medium, 300, 50, 3, 1, 1, 64, 16, false, true, true, true},
        {"eight rows at most, 96 at most", V::tall, 500, 1000, 8, 1, 8, 96, 22, true, false, true, false},
        {"no families: one row", V::large, 500, 300, 0, 0, 1, 96, 26, true, false, false, false},
        {"wide: rows beside the 360 column", V::wide, 900, 250, 8, 7, 3, (250 - 12) / 3.0, 18, true, false, false, true},
        {"wide and narrow", V::wide, 700, 250, 8, 7, 3, (250 - 12) / 3.0, 18, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VersionFamiliesCard::Fit f = VersionFamiliesCard::fit(c.variant, c.width, c.height, c.shown, c.couldFree);
        EXPECT_EQ(f.rows, c.rows);
        // Row heights come from divisions by 3 or 4, so they are compared with a tolerance, while
        // the diameters are fixed numbers and must match exactly.
        EXPECT_NEAR(f.rowHeight, c.rowHeight, 1e-9);
        EXPECT_EQ(f.diameter, c.diameter);
        EXPECT_EQ(f.detailed, c.detailed);
        EXPECT_EQ(f.stacked, c.stacked);
        EXPECT_EQ(f.savingRow, c.savingRow);
        EXPECT_EQ(f.savingCompact, c.savingCompact);
    }
    // NaN fails every comparison, so limits alone may not catch it, and turning it into a whole
    // number of rows is undefined in C++. The answer must still be one row.
    EXPECT_EQ(VersionFamiliesCard::fit(V::large, std::nan(""), std::nan(""), 3, 1).rows, 1) << "not a number";
}

TEST(VersionFamiliesCard, BiggestShareAndChain)
{
    const QList<VersionFamily> families{versionFamiliesCardTestFamily(100), versionFamiliesCardTestFamily(300),
                                        versionFamiliesCardTestFamily(300)};
    EXPECT_EQ(VersionFamiliesCard::biggest(families), 1) << "the first of equals";
    EXPECT_EQ(VersionFamiliesCard::biggest({}), std::nullopt);
    // The three families hold 700 bytes: 350 of them is half, 7000 is cut to 1, and a family of 0
    // bytes gives 0 and not a division by zero.
    EXPECT_DOUBLE_EQ(VersionFamiliesCard::share(families, 350), 0.5);
    EXPECT_DOUBLE_EQ(VersionFamiliesCard::share(families, 7000), 1.0);
    EXPECT_DOUBLE_EQ(VersionFamiliesCard::share({versionFamiliesCardTestFamily(0)}, 10), 0.0);

    const VersionFamily nine = versionFamiliesCardTestFamily(900, 9);
    const QStringList names = VersionFamiliesCard::chainNames(nine, 6);
    ASSERT_EQ(names.size(), 6);
    // Six orbs for nine versions leave out the three oldest, so the names run from v4 to v9 with
    // the newest at the right end.
    EXPECT_EQ(names.first(), "essay v4.odt") << "the leftmost orb is the sixth-newest";
    EXPECT_EQ(VersionFamiliesCard::versions(int(nine.entries.size())), "9 versions");
    EXPECT_EQ(VersionFamiliesCard::newest(nine), "newest: essay v9.odt");
    // The width is one orb plus a step of 1.45 diameters for each further orb. Nine versions count
    // as six orbs, so 20 + 5 × 29 = 165, and no versions still take the width of one orb.
    EXPECT_DOUBLE_EQ(VersionFamiliesCard::chainWidth(20, 9), 20 + 1.45 * 20 * 5);
    EXPECT_DOUBLE_EQ(VersionFamiliesCard::chainWidth(20, 0), 20);
    const auto bytes = [](qint64 b) { return QString::number(b) + " B"; };
    // The sign is the real minus character (U+2212), not a hyphen, so a search for "-800 B" would
    // not find this text.
    EXPECT_EQ(VersionFamiliesCard::saving(800, bytes), "\u2212800 B if only the newest is kept");
}
