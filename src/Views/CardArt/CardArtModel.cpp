/*
 * Copies the dashboard snapshot's figures into plain lists that QML can bind to. The constructor
 * ties one refresh to both index signals and runs it once itself. take() rebuilds the fields from
 * a snapshot and emits changed() after the last one, so bindings see a complete set.
 */
#include "CardArtModel.h"

#include "CardArtItems.h"
#include "Core/CardArt/ArtMeasures.h"
#include "Core/CardArt/ArtPlacement.h"
#include "Core/CardArt/HealthArt.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Format/ByteFormat.h"
#include "Core/IndexService/StorageIndex.h"

#include <QLocale>

namespace qm {

CardArtModel::CardArtModel(QObject* parent) : QObject(parent)
{
    StorageIndex& index = StorageIndex::shared();
    // Fetches the derived data anew at each call, so neither signal has to carry it.
    const auto refresh = [this] { take(DashboardPublication::snapshotOf(StorageIndex::shared().derived())); };
    connect(&index, &StorageIndex::derivedChanged, this, refresh);
    connect(&index, &StorageIndex::selectedVolumeChanged, this, refresh);
    // Fills the model at once instead of leaving it empty until the first signal.
    refresh();
}

void CardArtModel::take(const DashboardSnapshot& snapshot)
{
    m_health.clear();
    const QList<HealthPlate>& plates = snapshot.health.plates;
    const QList<HealthPlateArt> arts = HealthArt::arts(plates, snapshot);
    // arts is read by the plates' index, so it must hold one art per plate in the same order.
    for (int i = 0; i < plates.size(); ++i) {
        const HealthPlate& plate = plates[i];
        QString figure;
        // A plate without a stat keeps an empty figure. Zero-byte files and empty folders show how
        // many there are; other readings show their size.
        if (plate.stat)
            figure = plate.reading == HealthReading::zeroByte || plate.reading == HealthReading::emptyFolders
                         ? QLocale().toString(plate.stat->count)
                         : ByteFormat::string(plate.stat->bytes);
        m_health.append(QVariantMap{{QStringLiteral("mini"), HealthPlateItem::miniName(arts[i].mini)},
                                    {QStringLiteral("payload"), arts[i].payload},
                                    {QStringLiteral("strength"), arts[i].strength},
                                    {QStringLiteral("title"), HealthReadings::label(plate.reading, snapshot.thresholds)},
                                    {QStringLiteral("figure"), figure}});
    }

    QList<QPair<AgeBucket, qint64>> buckets;
    m_ageBytes.clear();
    qint64 total = 0;
    for (const AgeFigure& f : snapshot.ageBuckets) {
        buckets.append({f.bucket, f.stat.bytes});
        m_ageBytes.append(double(f.stat.bytes));
        total += f.stat.bytes;
    }
    // The total is the sum of these same buckets, not the volume's size.
    m_fresh = ArtMeasures::freshShare(buckets, total);

    m_projects.clear();
    for (const DetectedProject& p : snapshot.projects) {
        QVariantMap entry{{QStringLiteral("id"), p.path},
                          {QStringLiteral("name"), p.name},
                          {QStringLiteral("sizeText"), ByteFormat::string(p.bytes)},
                          {QStringLiteral("ageText"), p.lastActivityDay ? p.activityLabel(snapshot.today) : QString()},
                          {QStringLiteral("bytes"), double(p.bytes)}};
        // Without a known day the key is left out, which StarFieldItem reads as no age. A day
        // later than today is raised to 0, since a negative age would also read as none: today 100
        // and activity 102 give 0.
        if (p.lastActivityDay)
            entry.insert(QStringLiteral("ageDays"), double(std::max<qint64>(0, snapshot.today - *p.lastActivityDay)));
        m_projects.append(entry);
    }

    // The last thirty days, the newest last, with the bytes of bulk arrivals taken out.
    m_dayFiles.clear();
    m_dayBytes.clear();
    const auto month = snapshot.activity.constFind(DashRange::month);
    // A snapshot without a month range passes a null pointer. Files and bytes are appended
    // together, so both lists share their indexes.
    for (const ArtPlacement::TimelineDayFigure& day :
         ArtPlacement::timelineDays(month == snapshot.activity.cend() ? nullptr : &*month, snapshot.today)) {
        m_dayFiles.append(double(day.files));
        m_dayBytes.append(double(day.bytes));
    }

    m_chains.clear();
    for (const VersionFamily& family : snapshot.versionFamilies)
        m_chains.append(int(family.entries.size()));

    m_folders.clear();
    QList<qint64> sizes;
    for (const FolderNode& child : snapshot.folderTop.children)
        sizes.append(child.bytes);
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    // At least 1, so an empty volume does not divide by zero. With 1000 bytes in total, folders of
    // 100, 400 and 300 give 0.4, 0.3 and 0.1.
    const double whole = double(std::max<qint64>(1, snapshot.folderTop.bytes));
    for (qint64 bytes : sizes.mid(0, 4))
        m_folders.append(double(bytes) / whole);
    Q_EMIT changed();
}

} // namespace qm

#include "moc_CardArtModel.cpp"
