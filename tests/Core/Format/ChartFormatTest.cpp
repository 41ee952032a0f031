/*
 * Checks the texts shown on charts: percentages, signed byte amounts, rates per day or week, and
 * axis labels that share one unit. The results depend on the default locale and the current size
 * units, which belong to the whole process, so the fixture sets both before each test and resets
 * them after it. It also empties the axis cache, whose size the last test counts from zero.
 */
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace qm;

#include "support/QtPrinters.h"

namespace {

// The true minus sign, U+2212, and the em dash, U+2014, given by code point because they look much
// like a hyphen. Signed amounts and rates use this minus; the axis labels below expect a plain
// hyphen.
const QString minus(QChar(0x2212));
const QString dash(QChar(0x2014));

class ChartFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        setCurrentSizeUnits(SizeUnits::decimal);
        ChartFormat::clearAxisCache();
    }
    void TearDown() override
    {
        setCurrentSizeUnits(SizeUnits::decimal);
        QLocale::setDefault(QLocale::system());
    }
};

TEST_F(ChartFormatTest, PercentagesSignsAndRates)
{
    struct Case {
        QString got, want;
    };
    // Minus zero must lose its sign. Halves round away from zero, so -2.5 gives 3 where rounding
    // to even would give 2, and 0.4 rounds to a zero with no plus sign.
    const Case cases[] = {
        {ChartFormat::percent(0.1234), "12.3%"},
        {ChartFormat::wholePercent(0.1234), "12%"},
        {ChartFormat::percent(1.0), "100.0%"},
        {ChartFormat::percent(-0.0), "0.0%"},
        {ChartFormat::percent(std::nan("")), dash},
        {ChartFormat::signedBytes(0), ByteFormat::string(0)},
        {ChartFormat::signedBytes(1'200'000'000), "+1.2 GB"},
        {ChartFormat::signedBytes(-340'000'000), minus + "340 MB"},
        // 1.5 bytes per day over a week is 10.5, taken away from zero.
        {ChartFormat::rate(1.5, true), "+11 bytes / week"},
        {ChartFormat::rate(-2.5, false), minus + "3 bytes / day"},
        {ChartFormat::rate(0.4, false), ByteFormat::string(0) + " / day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.toStdString());
        EXPECT_EQ(c.got, c.want);
    }
}

// Extremes have no undefined behaviour (run under UBSan): unsigned magnitudes, saturation, a dash
// for non-finite amounts.
TEST_F(ChartFormatTest, ExtremeNumbersSaturateOrReadAsDash)
{
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    // The magnitude of the lowest value is 2^63, one more than a qint64 can hold, so it cannot
    // simply be negated. The text expected is that of the highest value.
    EXPECT_EQ(ChartFormat::signedBytes(lowest), minus + ByteFormat::string(highest));
    EXPECT_EQ(ChartFormat::signedBytes(highest), "+" + ByteFormat::string(highest));
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ChartFormat::rate(std::nan(""), false), dash + " / day");
    EXPECT_EQ(ChartFormat::rate(inf, true), dash + " / week");
    // The dash carries no sign, so minus infinity reads the same as infinity.
    EXPECT_EQ(ChartFormat::rate(-inf, false), dash + " / day");
    EXPECT_EQ(ChartFormat::rate(1e300, false), ChartFormat::signedBytes(highest) + " / day");
    EXPECT_EQ(ChartFormat::rate(-1e300, false), ChartFormat::signedBytes(lowest) + " / day");
    // 2^63 itself does not fit and saturates; seven times a large finite rate may overflow to inf.
    EXPECT_EQ(ChartFormat::rate(9223372036854775808.0, false), ChartFormat::signedBytes(highest) + " / day");
    // The daily rate is finite, but seven times 1.7e308 is beyond the largest double, about
    // 1.8e308. The product is infinite and gives a dash, not the saturated amount.
    EXPECT_EQ(ChartFormat::rate(1.7e308, true), dash + " / week");
    EXPECT_EQ(ChartFormat::percent(inf), dash);
}

TEST_F(ChartFormatTest, ZeroReadsAsDigitsOrWords)
{
    EXPECT_EQ(ByteFormat::string(0, SizeUnits::decimal, ByteFormat::Zero::digits), "0 bytes");
    EXPECT_EQ(ByteFormat::string(0, SizeUnits::decimal, ByteFormat::Zero::words), "Zero bytes");
    EXPECT_EQ(ByteFormat::string(5, SizeUnits::decimal, ByteFormat::Zero::words), "5 bytes");
}

TEST_F(ChartFormatTest, AxisLabelsShareOneUnitAndPrecision)
{
    struct Case {
        const char* name;
        SizeUnits units;
        QList<double> ticks;
        QList<QString> want;
    };
    // All labels of an axis take one unit and one number of digits: the fewest that show each tick
    // exactly, or two when two are not enough. 500 of 1000 is 0.5 and needs one digit; 512 of 1000
    // is 0.512 and would need three, so it is cut to 0.51.
    const Case cases[] = {
        {"all below 1000", SizeUnits::decimal, {0, 250, 500, 750}, {"0 B", "250 B", "500 B", "750 B"}},
        {"kilobytes, one digit", SizeUnits::decimal, {0, 500, 1000}, {"0.0 KB", "0.5 KB", "1.0 KB"}},
        {"megabytes, two digits", SizeUnits::decimal, {0, 1'250'000, 2'500'000}, {"0.00 MB", "1.25 MB", "2.50 MB"}},
        {"thirds fall back to two digits", SizeUnits::decimal, {0, 1'333'333.33}, {"0.00 MB", "1.33 MB"}},
        {"no lower unit than kilobytes", SizeUnits::decimal, {0, 333'333.33}, {"0.00 KB", "333.33 KB"}},
        {"binary kilobytes", SizeUnits::binary, {0, 512, 1024}, {"0.0 KB", "0.5 KB", "1.0 KB"}},
        {"decimal: no exact digits, so two", SizeUnits::decimal, {0, 512, 1024}, {"0.00 KB", "0.51 KB", "1.02 KB"}},
        {"negative keeps its sign", SizeUnits::decimal, {-2'000'000'000, 0, 2'000'000'000}, {"-2 GB", "0 GB", "2 GB"}},
        {"one gigabyte step", SizeUnits::decimal, {1e11, 1.5e11, 2e11}, {"100 GB", "150 GB", "200 GB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentSizeUnits(c.units);
        EXPECT_EQ(ChartFormat::axisBytes(c.ticks), c.want);
    }
    // The same ticks under the two unit systems were two different cache entries.
    setCurrentSizeUnits(SizeUnits::binary);
    EXPECT_EQ(ChartFormat::axisBytes({0, 512, 1024}).at(1), "0.5 KB");
    EXPECT_TRUE(ChartFormat::axisBytes({}).isEmpty());
}

TEST_F(ChartFormatTest, AxisCacheEmptiesWholeOnThe129thKey)
{
    // Adding one makes 129 different keys, {0, 1} to {0, 129}. The limit is tested before storing:
    // the 129th key finds 128 entries, which is not more than 128, and is added.
    for (int i = 0; i < 129; ++i)
        ChartFormat::axisBytes({0, double(i + 1)});
    EXPECT_EQ(ChartFormat::axisCacheSize(), 129);
    ChartFormat::axisBytes({0, 1000.0}); // a new key: the store held more than 128
    EXPECT_EQ(ChartFormat::axisCacheSize(), 1);
    ChartFormat::axisBytes({0, 1000.0}); // a hit stores nothing
    EXPECT_EQ(ChartFormat::axisCacheSize(), 1);
}

} // namespace
