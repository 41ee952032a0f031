// The "Worth a look" card without a window: each plate's number, small line and press ("Unknown"
// cannot be pressed, a partial count reads "≥ 12,345"), the plates a medium tile offers, the height
// flags and the summary line.
#include "Core/FileLists/FileHealthCard.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qm;

namespace {

// A plate in one call. A stat of std::nullopt means the count is unknown, which the tests keep
// apart from CategoryStat{0, 0}, a count that came out as nothing.
HealthPlate fileHealthCardTestPlate(HealthReading reading, std::optional<CategoryStat> stat, bool partial = false,
                                    bool permission = false)
{
    HealthPlate plate;
    plate.reading = reading;
    plate.stat = stat;
    plate.isPartial = partial;
    plate.needsPermission = permission;
    return plate;
}

// Handed to detail() as its byte formatter. Plain digits keep the expected small lines free of
// unit rounding and of the locale: 9000 gives "9000 B", without a comma.
QString fileHealthCardTestBytes(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" B");
}

} // namespace

TEST(FileHealthCard, PlatesReadAndPress)
{
    // The expected "≥ 12,345" needs the comma as group separator, so the process-wide default
    // locale is fixed here. The checks below are EXPECT, not ASSERT, so a failed one still lets
    // the test reach the line that puts the locale back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using P = FileHealthCard::Press;
    // An unknown count still lights its plate; the one case that stays dark is a count of 0. Count
    // and bytes are judged apart: three zero-byte files open their list, but have no small line
    // because their total is 0.
    const struct {
        const char* name;
        HealthPlate plate;
        const char* value;
        std::optional<QString> detail;
        P press;
        bool lights;
    } cases[] = {
        {"unreadable Trash", fileHealthCardTestPlate(HealthReading::trash, std::nullopt, false, true), "Unknown",
         QStringLiteral("Could not be read"), P::explainAccess, true},
        {"no reading", fileHealthCardTestPlate(HealthReading::installers, std::nullopt), "Unknown", std::nullopt,
         P::nothing, true},
        {"partial Trash", fileHealthCardTestPlate(HealthReading::trash, CategoryStat{12345, 700}, true), "\u2265 12,345",
         QStringLiteral("At least 700 B"), P::showTrash, true},
        {"counted nothing", fileHealthCardTestPlate(HealthReading::hugeFiles, CategoryStat{0, 0}), "0", std::nullopt,
         P::nothing, false},
        {"zero-byte files", fileHealthCardTestPlate(HealthReading::zeroByte, CategoryStat{3, 0}), "3", std::nullopt,
         P::openList, true},
        {"huge files", fileHealthCardTestPlate(HealthReading::hugeFiles, CategoryStat{2, 9000}), "2",
         QStringLiteral("9000 B"), P::openList, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileHealthCard::value(c.plate), QString::fromUtf8(c.value));
        EXPECT_EQ(FileHealthCard::detail(c.plate, fileHealthCardTestBytes), c.detail);
        EXPECT_EQ(FileHealthCard::press(c.plate), c.press);
        EXPECT_EQ(FileHealthCard::lights(c.plate), c.lights);
    }
    EXPECT_EQ(FileHealthCard::target(HealthReading::hugeFiles), ListTarget::huge);
    EXPECT_EQ(FileHealthCard::target(HealthReading::untouched2y), ListTarget::stale);
    // Later tests in the same process would otherwise format their numbers the US way.
    QLocale::setDefault(QLocale::system());
}

TEST(FileHealthCard, GridOfferFlagsQuietAndSummary)
{
    // Of these tiles the medium one cuts the number of plates, at four: 8 become 4, while 3 stay
    // 3. The others hand back what they are given.
    const struct {
        TileVariant variant;
        int plates, offered;
    } offers[] = {{TileVariant::medium, 8, 4}, {TileVariant::medium, 3, 3}, {TileVariant::large, 8, 8},
                  {TileVariant::small, 8, 8}};
    for (const auto& o : offers)
        EXPECT_EQ(FileHealthCard::offered(o.variant, o.plates), o.offered) << int(o.variant) << " " << o.plates;

    using F = FileHealthCard::Flags;
    // The heights sit close to the steps: the first flag turns on between 104 and 105, the third
    // between 170 and 171. The second is off at 105 and on at 119.
    const struct {
        double height;
        F flags;
    } heights[] = {{104, {false, false, false}}, {105, {true, false, false}}, {119, {true, true, false}},
                   {170, {true, true, false}},   {171, {true, true, true}}};
    for (const auto& h : heights)
        EXPECT_EQ(FileHealthCard::flags(h.height), h.flags) << h.height;

    const HealthPlate none = fileHealthCardTestPlate(HealthReading::trash, std::nullopt);
    const HealthPlate zero = fileHealthCardTestPlate(HealthReading::zeroByte, CategoryStat{0, 0});
    const HealthPlate some = fileHealthCardTestPlate(HealthReading::emptyFolders, CategoryStat{4, 0});
    // Quiet means that no plate has a count above zero, so no plates at all, or an unknown reading
    // beside a 0, are quiet too.
    EXPECT_TRUE(FileHealthCard::isQuiet({}));
    EXPECT_TRUE(FileHealthCard::isQuiet({none, zero}));
    EXPECT_FALSE(FileHealthCard::isQuiet({none, some}));

    const IntelligenceThresholds thresholds;
    EXPECT_EQ(FileHealthCard::mini({some, zero}, thresholds, TileVariant::large), QString()) << "needs three plates";
    EXPECT_EQ(FileHealthCard::mini({some, zero, none}, thresholds, TileVariant::small), QString());
    // The unknown plate counts towards the three that the line needs but is left out of its text,
    // while a known 0 is printed.
    EXPECT_EQ(FileHealthCard::mini({some, zero, none}, thresholds, TileVariant::large),
              "4 " + HealthReadings::label(HealthReading::emptyFolders, thresholds) + " \u00B7 0 "
                  + HealthReadings::label(HealthReading::zeroByte, thresholds));
}
