/*
 * Pins down the setting enumerations and the accent colour arithmetic. Helper templates walk over
 * the cases of an enumeration, turn each into its raw string and parse it back, so that a changed
 * spelling or order shows up as a failure. The colour tests check mixing, luminance, the choice of
 * ink on a fill, and the agreement between gradient ramps and swatches.
 */
#include "Core/Settings/AccentColors.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Settings/SettingEnums.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace qm;

namespace {

// Lists the raw strings in the order allCases() gives them, so the comparisons below fail on a
// reordered case as well as on a renamed one.
template <typename E> QStringList raws()
{
    QStringList list;
    for (E value : allCases<E>())
        list.append(rawValue(value));
    return list;
}

// Each raw string must parse back to the case it came from, which also rules out two cases sharing
// one string. A null string must give no value and not fall back to a default case.
template <typename E> void expectRoundTrip()
{
    for (E value : allCases<E>()) {
        SCOPED_TRACE(rawValue(value).toStdString());
        EXPECT_EQ(fromRaw<E>(rawValue(value)), value);
    }
    EXPECT_FALSE(fromRaw<E>(QString()).has_value());
}

} // namespace

TEST(SettingEnums, RawValuesAreExactAndInDeclarationOrder)
{
    EXPECT_EQ(raws<AccentChoice>(), QStringList({"red", "orange", "green", "blue", "purple", "graphite", "aurora",
                                                 "ocean", "ember", "forest", "slate", "lagoon"}));
    EXPECT_EQ(raws<SortField>(),
              QStringList({"Name", "Kind", "Size", "Date Added", "Modified", "Duration", "BPM"}));
    EXPECT_EQ(raws<DoubleClickAction>(), QStringList({"open", "quickLook", "inspect"}));
    EXPECT_EQ(raws<Density>(), QStringList({"comfortable", "standard", "compact"}));
    EXPECT_EQ(raws<IndexIntensity>(), QStringList({"gentle", "balanced", "fast"}));
    EXPECT_EQ(raws<DashboardCard>(),
              QStringList({"reclaimable", "growth", "activity", "hourly", "projects", "breakdown", "treemap",
                           "growingFastest", "largestFiles", "fileTypes", "age", "duplicates", "versions",
                           "health", "insights"}));
    expectRoundTrip<AccentChoice>();
    expectRoundTrip<SizeUnits>();
    expectRoundTrip<DateStyle>();
    expectRoundTrip<DoubleClickAction>();
    expectRoundTrip<ExtractLocation>();
    expectRoundTrip<Density>();
    expectRoundTrip<IndexIntensity>();
    expectRoundTrip<ViewMode>();
    expectRoundTrip<SortField>();
    expectRoundTrip<DashboardCard>();

    // Near misses are no value: no trimming, no case folding.
    EXPECT_FALSE(fromRaw<SizeUnits>("Binary"));
    EXPECT_FALSE(fromRaw<SizeUnits>("binary "));
    EXPECT_FALSE(fromRaw<SortField>("date added"));
    EXPECT_FALSE(fromRaw<SortField>("name"));
    EXPECT_FALSE(fromRaw<ViewMode>("Grid"));
    EXPECT_EQ(fromRaw<SortField>("Date Added"), SortField::dateAdded);

    // Only exact day counts are mapped: 90 gives a range, while 14 is not rounded to a
    // neighbouring one.
    EXPECT_EQ(dashRangeFromDays(90), DashRange::quarter);
    EXPECT_FALSE(dashRangeFromDays(14));
    EXPECT_FALSE(dashRangeFromDays(0));
}

TEST(SettingEnums, LabelsDetailsAndPauses)
{
    EXPECT_EQ(label(SortField::dateAdded), "Date Added");
    EXPECT_EQ(label(DashboardCard::reclaimable), "You can free up");
    EXPECT_EQ(detail(IndexIntensity::balanced), "Roughly half the time is spent resting. The default.");
    EXPECT_DOUBLE_EQ(pauseSeconds(IndexIntensity::gentle), 0.05);
    EXPECT_DOUBLE_EQ(pauseSeconds(IndexIntensity::balanced), 0.025);
    EXPECT_DOUBLE_EQ(pauseSeconds(IndexIntensity::fast), 0.005);

    IntelligenceThresholds thresholds;
    for (DashboardCard card : allCases<DashboardCard>()) {
        SCOPED_TRACE(rawValue(card).toStdString());
        // Versions is the only card with a note. The number 3 in the text below comes from the
        // default thresholds.
        EXPECT_EQ(presenceNote(card, thresholds).has_value(), card == DashboardCard::versions);
    }
    EXPECT_EQ(presenceNote(DashboardCard::versions, thresholds),
              QStringLiteral("Shown once at least 3 version families are found."));
}

TEST(AccentColors, MixRoundsHalvesAwayFromZero)
{
    // Each colour channel is mixed on its own as a + (b - a) * t and then rounded. At t = 0.25 red
    // falls from 255 to 191.25, giving 0xBF, and blue rises from 0 to 63.75, giving 0x40. The
    // factor is not clamped: t = 2 yields 510, or 0x1FE, of which 0xFE remains without spilling
    // into the next channel.
    struct Case {
        quint32 a, b;
        double t;
        quint32 expected;
    } cases[] = {
        {0x000000, 0xFFFFFF, 0.5, 0x808080}, // 127.5 -> 128
        {0x000000, 0xFFFFFF, 0.0, 0x000000},
        {0x000000, 0xFFFFFF, 1.0, 0xFFFFFF},
        {0xFF0000, 0x0000FF, 0.25, 0xBF0040}, // 191.25 -> 191, 63.75 -> 64
        {0x102030, 0x102030, 0.7, 0x102030},
        {0x000000, 0x000001, 0.5, 0x000001}, // 0.5 -> 1
        {0x000000, 0xFF0000, 2.0, 0xFE0000}, // 510 keeps its low 8 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b << " t=" << c.t);
        EXPECT_EQ(AccentColors::mix(c.a, c.b, c.t), c.expected);
    }
}

TEST(AccentColors, LuminanceAndInkOnFills)
{
    EXPECT_DOUBLE_EQ(AccentColors::luminance(0x000000), 0.0);
    EXPECT_NEAR(AccentColors::luminance(0xFFFFFF), 1.0, 1e-12);
    // The luminance of the dark ink is also kept as a constant; this ties the two together, so
    // changing the ink alone fails here.
    EXPECT_NEAR(AccentColors::luminance(AccentColors::darkInk), AccentColors::darkInkLuminance, 1e-12);

    // Orange is light: dark ink. Purple is dark: white.
    EXPECT_EQ(AccentColors::onColor(0xF5A032, false), AccentColors::darkInk);
    EXPECT_EQ(AccentColors::onColor(0x8A66FF, false), AccentColors::white);
    EXPECT_EQ(AccentColors::onColor(0xFFFFFF, true), AccentColors::darkInk);
    EXPECT_EQ(AccentColors::onColor(0x000000, true), AccentColors::white);

    // The solid threshold is strict: find a grey at or just under 0.3 and one above.
    quint32 under = 0, over = 0;
    for (quint32 g = 0; g < 256; ++g) {
        // Repeats one byte in all three channels, so 0x80 becomes 0x808080.
        const quint32 grey = g * 0x010101;
        if (AccentColors::luminance(grey) <= 0.3)
            under = grey;
        else if (!over)
            over = grey;
    }
    EXPECT_EQ(AccentColors::onColor(under, false), AccentColors::white);
    EXPECT_EQ(AccentColors::onColor(over, false), AccentColors::darkInk);
}

TEST(AccentColors, RampsAndSwatches)
{
    int withRamp = 0;
    for (AccentChoice accent : allCases<AccentChoice>()) {
        SCOPED_TRACE(rawValue(accent).toStdString());
        const auto stops = AccentColors::gradientStops(accent);
        const AccentSwatch swatch = AccentColors::swatch(accent);
        // The swatch must agree with the ramp data: an accent is drawn as a gradient exactly when
        // it has stops.
        EXPECT_EQ(swatch.isGradient, stops.has_value());
        if (stops) {
            ++withRamp;
            // This assertion stops the test before index 3 is read from a list that is too short.
            // Index 3 is the middle of the seven stops and must equal the accent's plain swatch
            // colour.
            ASSERT_EQ(stops->size(), 7);
            EXPECT_EQ(stops->at(3), AccentColors::swatchColor(accent));
            EXPECT_EQ(swatch.stops.size(), 7);
            // The gradient runs diagonally from one corner of the unit square to the opposite one.
            EXPECT_EQ(swatch.start, QPointF(0, 0));
            EXPECT_EQ(swatch.end, QPointF(1, 1));
        } else {
            ASSERT_EQ(swatch.stops.size(), 1);
            // QColor's rgb() carries alpha in its top byte, so the mask leaves only the three
            // colour channels for the comparison.
            EXPECT_EQ(swatch.stops.first().rgb() & 0xFFFFFF, AccentColors::swatchColor(accent));
        }
    }
    // Six of the twelve accents have a ramp. The count also proves that both branches of the loop
    // were taken.
    EXPECT_EQ(withRamp, 6);
    EXPECT_EQ(AccentColors::swatchColor(AccentChoice::purple), 0x8A66FFu);
    EXPECT_EQ(AccentColors::gradientStops(AccentChoice::ocean)->first(), 0x347F75u);
    EXPECT_EQ(AccentColors::ambienceHexes(AccentChoice::lagoon).back(), 0x9DB7F5u);
    EXPECT_EQ(AccentColors::ambienceHexes(AccentChoice::red).front(), 0x8C2620u);
}
