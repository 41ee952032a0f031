#include "Core/Sources/HealthReadings.h"

#include "Core/Time/DayIndex.h"

namespace qm {

namespace {

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString lowerExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

void count(RawReadings::Reading& reading, const FileEntry& entry, int limit)
{
    reading.stat.add(1, entry.bytes);
    if (reading.entries.size() < limit)
        reading.entries.append(entry);
}

} // namespace

const QSet<QString>& RawReadings::installerExtensions()
{
    // The installer formats of other systems, and the package formats of this one.
    static const QSet<QString> set{QStringLiteral("dmg"),      QStringLiteral("pkg"),  QStringLiteral("mpkg"),
                                   QStringLiteral("zip"),      QStringLiteral("deb"),  QStringLiteral("rpm"),
                                   QStringLiteral("appimage"), QStringLiteral("snap"), QStringLiteral("flatpakref")};
    return set;
}

const QStringList& RawReadings::screenRecordingPrefixes()
{
    // GNOME names its recordings "Screencast from <date>".
    static const QStringList list{QStringLiteral("screen recording"), QStringLiteral("skärminspelning"),
                                  QStringLiteral("screencast from ")};
    return list;
}

RawReadings RawReadings::compute(const QList<FileEntry>& userSizable, const std::optional<QString>& downloads,
                                 const InstalledAppsCatalog* installedApps, const IntelligenceThresholds& thresholds,
                                 Instant now, int limit)
{
    RawReadings out;
    // One zone for the whole list: asking the system for it costs a file status each time.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 today = DayIndex::index(DayIndex::dateFromReference(now), zone);
    const qint64 oldCut = today - thresholds.oldDownloadDays;
    const qint64 recordingCut = today - thresholds.screenRecordingDays;
    const QString prefix = downloads ? *downloads + QLatin1Char('/') : QString();

    for (const FileEntry& e : userSizable) {
        const bool inDownloads = downloads && e.path.startsWith(prefix);
        const bool video = e.kind == QLatin1String("video");
        // Most files are neither: their day and name (a zone lookup and a copy each) are not made.
        if (!inDownloads && !video)
            continue;
        const qint64 day = DayIndex::index(DayIndex::dateFromReference(e.touch()), zone);
        const QString name = lastComponent(e.path);
        if (inDownloads && day <= oldCut)
            count(out.oldDownloads, e, limit);
        if (video && day <= recordingCut) {
            const QString lower = name.toLower();
            for (const QString& p : screenRecordingPrefixes()) {
                if (lower.startsWith(p)) {
                    count(out.screenRecordings, e, limit);
                    break;
                }
            }
        }
        if (inDownloads && installedApps && installerExtensions().contains(lowerExtension(name))
            && installedApps->match(name))
            count(out.installers, e, limit);
    }
    return out;
}

} // namespace qm
