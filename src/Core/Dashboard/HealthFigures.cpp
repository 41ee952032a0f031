/*
 * Gives each health reading its stored name and its display text, and puts the health plates in
 * display order. The raw names are fixed and untranslated, and parsing goes back through the same
 * table, so the two directions cannot disagree. Labels are translated and take their numbers from
 * the thresholds passed in.
 */
#include "Core/Format/CountText.h"
#include "Core/Dashboard/HealthFigures.h"

#include <QCoreApplication>

#include <algorithm>

namespace qm {

QString HealthReadings::rawValue(HealthReading reading)
{
    switch (reading) {
    case HealthReading::untouched2y: return QStringLiteral("untouched2y");
    case HealthReading::zeroByte: return QStringLiteral("zeroByte");
    case HealthReading::emptyFolders: return QStringLiteral("emptyFolders");
    case HealthReading::hugeFiles: return QStringLiteral("hugeFiles");
    case HealthReading::screenRecordings: return QStringLiteral("screenRecordings");
    case HealthReading::oldDownloads: return QStringLiteral("oldDownloads");
    case HealthReading::installers: return QStringLiteral("installers");
    case HealthReading::trash: return QStringLiteral("trash");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new reading lacks a case.
    return {};
}

std::optional<HealthReading> HealthReadings::fromRawValue(const QString& raw)
{
    // Only readings listed in `all` can be found, so a new one must be added there too. The match
    // is exact and case-sensitive.
    for (HealthReading reading : all) {
        if (rawValue(reading) == raw)
            return reading;
    }
    return std::nullopt;
}

QString HealthReadings::label(HealthReading reading, const IntelligenceThresholds& t)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("HealthReading", text); };
    switch (reading) {
    case HealthReading::untouched2y: return tr("untouched %1+ years").arg(t.staleAfterYears);
    case HealthReading::zeroByte: return tr("zero-byte files");
    case HealthReading::emptyFolders: return tr("empty folders");
    // Decimal gigabytes in whole numbers: 2,500,000,000 bytes reads as 2 GB.
    case HealthReading::hugeFiles: return tr("files over %1 GB").arg(t.largeFileBytes / 1'000'000'000);
    case HealthReading::screenRecordings:
        return countText(t.screenRecordingDays, tr("screen recordings over %n day"), tr("screen recordings over %n days"));
    case HealthReading::oldDownloads: return tr("downloads untouched %1+ days").arg(t.oldDownloadDays);
    case HealthReading::installers: return tr("installers already installed");
    case HealthReading::trash: return tr("in the Trash");
    }
    return {};
}

QList<HealthPlate> FileHealth::ordered(QList<HealthPlate> plates)
{
    std::stable_sort(plates.begin(), plates.end(), [](const HealthPlate& a, const HealthPlate& b) {
        if (a.stat.has_value() != b.stat.has_value())
            return a.stat.has_value();
        // Two plates without a stat count as equal and keep their incoming order; this also guards
        // the dereferences below.
        if (!a.stat)
            return false;
        if (a.stat->bytes != b.stat->bytes)
            return a.stat->bytes > b.stat->bytes;
        return a.stat->count > b.stat->count;
    });
    return plates;
}

} // namespace qm
