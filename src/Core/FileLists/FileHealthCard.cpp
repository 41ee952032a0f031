/*
 * Turns health plates into the texts, press actions and layout choices of a card, with no state
 * kept between calls. The per-plate functions each test the plate's stat, partial mark and
 * permission mark for themselves, so a new kind of plate has to be considered in each one. A
 * missing stat and a count of zero differ in value() and lights(), while isQuiet() treats them
 * alike. mini() builds its line from value(), so both show a count the same way.
 */
#include "Core/FileLists/FileHealthCard.h"

#include <QCoreApplication>
#include <QLocale>

namespace qm {

namespace {

QString fileHealthCardText(const char* text)
{
    // Without a matching translation, translate() gives the source text back.
    return QCoreApplication::translate("FileHealthCard", text);
}

} // namespace

ListTarget FileHealthCard::target(HealthReading reading)
{
    switch (reading) {
    case HealthReading::untouched2y: return ListTarget::stale;
    case HealthReading::zeroByte: return ListTarget::zeroByte;
    case HealthReading::emptyFolders: return ListTarget::emptyFolders;
    case HealthReading::hugeFiles: return ListTarget::huge;
    case HealthReading::screenRecordings: return ListTarget::screenRecordings;
    case HealthReading::oldDownloads: return ListTarget::oldDownloads;
    case HealthReading::installers: return ListTarget::installers;
    case HealthReading::trash: return ListTarget::trash;
    }
    // Reached only by a value outside the cases above; with no default label, a compiler's switch
    // warning can still point out a newly added reading.
    return ListTarget::stale;
}

QString FileHealthCard::symbol(HealthReading reading)
{
    switch (reading) {
    case HealthReading::untouched2y: return QStringLiteral("clock.arrow.circlepath");
    case HealthReading::zeroByte: return QStringLiteral("doc");
    case HealthReading::emptyFolders: return QStringLiteral("folder");
    case HealthReading::hugeFiles: return QStringLiteral("arrow.down.to.line");
    case HealthReading::screenRecordings: return QStringLiteral("record.circle");
    case HealthReading::oldDownloads: return QStringLiteral("arrow.down.circle");
    case HealthReading::installers: return QStringLiteral("shippingbox");
    case HealthReading::trash: return QStringLiteral("trash");
    }
    return {};
}

QString FileHealthCard::value(const HealthPlate& plate)
{
    if (!plate.stat)
        return fileHealthCardText("Unknown");
    const QString count = QLocale().toString(plate.stat->count);
    return plate.isPartial ? QStringLiteral("\u2265 ") + count : count;
}

std::optional<QString> FileHealthCard::detail(const HealthPlate& plate, const std::function<QString(qint64)>& format)
{
    if (!plate.stat) {
        if (plate.needsPermission)
            return fileHealthCardText("Could not be read");
        return std::nullopt;
    }
    // An empty `format` would throw when called, so the plain number stands in.
    const QString bytes = format ? format(plate.stat->bytes) : QString::number(plate.stat->bytes);
    // Tested before the zero check: a partial plate with 0 bytes still gets its "At least" line,
    // since more may exist. A translation has to keep %1 or the size is lost.
    if (plate.isPartial)
        return fileHealthCardText("At least %1").arg(bytes);
    if (plate.stat->bytes < 1)
        return std::nullopt;
    return bytes;
}

FileHealthCard::Press FileHealthCard::press(const HealthPlate& plate)
{
    // Comes first, so a plate that needs access explains that even when it has a stat.
    if (plate.needsPermission)
        return Press::explainAccess;
    if (!plate.stat || plate.stat->count == 0)
        return Press::nothing;
    return plate.reading == HealthReading::trash ? Press::showTrash : Press::openList;
}

bool FileHealthCard::lights(const HealthPlate& plate)
{
    // A plate without a stat lights up, even where press() gives nothing.
    return !(plate.stat && plate.stat->count == 0);
}

bool FileHealthCard::isQuiet(const QList<HealthPlate>& plates)
{
    for (const HealthPlate& plate : plates)
        if (plate.stat && plate.stat->count != 0)
            return false;
    return true;
}

int FileHealthCard::offered(TileVariant variant, int plates)
{
    return variant == TileVariant::medium && plates > 3 ? 4 : plates;
}

FileHealthCard::Flags FileHealthCard::flags(double cellHeight)
{
    // The limits are strict and rise, so each flag implies those before it: 118 gives only
    // `detailed`, 120 adds `foot`, 171 sets all three.
    return {cellHeight > 104, cellHeight > 118, cellHeight > 170};
}

QString FileHealthCard::mini(const QList<HealthPlate>& plates, const IntelligenceThresholds& thresholds, TileVariant variant)
{
    // Three plates are required though two are shown; this also keeps both indexes below in range.
    if (variant == TileVariant::small || plates.size() < 3)
        return {};
    const auto part = [&](const HealthPlate& plate) {
        return value(plate) + QLatin1Char(' ') + HealthReadings::label(plate.reading, thresholds);
    };
    return part(plates[0]) + QStringLiteral(" \u00B7 ") + part(plates[1]);
}

QString FileHealthCard::title()
{
    return fileHealthCardText("Worth a look");
}

QString FileHealthCard::subtitle()
{
    return fileHealthCardText("Press one to see what it counted");
}

QString FileHealthCard::quietLine()
{
    return fileHealthCardText("Nothing here yet \u2014 nothing stood out in the index.");
}

QString FileHealthCard::accessHelp()
{
    return fileHealthCardText("Quillmoor could not read this folder. Press to see which folders and how to let it in.");
}

} // namespace qm
