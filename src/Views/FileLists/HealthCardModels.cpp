/*
 * Presents the health plates of the index's current dashboard snapshot as values that QML can bind
 * to. The only state kept here is the variant: the plate getters fetch the snapshot again on each
 * call and leave the wording, symbols and choices to the FileHealthCard, HealthReadings and
 * HealthArt helpers. A new publication of the index is passed on as changed, which makes the
 * bindings read again. A press comes back as an index into the plates and is resolved against the
 * snapshot current at that moment.
 */
#include "HealthCardModels.h"

#include "Core/CardArt/HealthArt.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/FileLists/FileHealthCard.h"
#include "Core/FileLists/HealthLists.h"
#include "Core/Format/ByteFormat.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Tiles/TilePieceRules.h"
#include "CardArtItems.h"
#include "FileListModels.h"

#include <QVariantMap>

namespace qm {

namespace {

// Falls back to the empty snapshot when none is published, so callers need no null test. They
// fetch the reference in each call and do not keep it between calls.
const DashboardSnapshot& healthCardModelsSnapshot()
{
    const auto& snapshot = StorageIndex::shared().derived().dashboard;
    return snapshot ? *snapshot : DashboardSnapshot::empty();
}

// The keys describe what a press would do, for display. FileHealthCardModel::press acts instead,
// so showTrash is "trash" here but returns an empty string there.
QString healthCardModelsPress(FileHealthCard::Press press)
{
    switch (press) {
    case FileHealthCard::Press::explainAccess: return QStringLiteral("access");
    case FileHealthCard::Press::nothing: return QString();
    case FileHealthCard::Press::showTrash: return QStringLiteral("trash");
    case FileHealthCard::Press::openList: return QStringLiteral("list");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when an enumerator is added without a key.
    return {};
}

} // namespace

FileHealthCardModel::FileHealthCardModel(QObject* parent) : QObject(parent)
{
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &FileHealthCardModel::changed);
}

void FileHealthCardModel::setVariant(const QString& variant)
{
    // Without this test, setting the same value again would make QML rebuild every bound value for
    // nothing.
    if (m_variant == variant)
        return;
    m_variant = variant;
    Q_EMIT changed();
}

QVariantList FileHealthCardModel::plates() const
{
    const DashboardSnapshot& snapshot = healthCardModelsSnapshot();
    const QList<HealthPlate>& plates = snapshot.health.plates;
    // Arts are matched to plates by position. The loop reads them with value(i), which yields a
    // default art if this list is the shorter one.
    const QList<HealthPlateArt> arts = HealthArt::arts(plates, snapshot);
    const auto bytes = [](qint64 b) { return ByteFormat::string(b); };
    QVariantList out;
    for (int i = 0; i < plates.size(); ++i) {
        const HealthPlate& plate = plates[i];
        const FileHealthCard::Press press = FileHealthCard::press(plate);
        // Optional parts become empty strings, so QML tests for emptiness rather than undefined.
        // An exact confidence is also left empty, and help is filled only for plates that need
        // permission.
        out.append(QVariantMap{
            {QStringLiteral("reading"), HealthReadings::rawValue(plate.reading)},
            {QStringLiteral("target"), HealthLists::rawValue(FileHealthCard::target(plate.reading))},
            {QStringLiteral("symbol"), FileHealthCard::symbol(plate.reading)},
            {QStringLiteral("value"), FileHealthCard::value(plate)},
            {QStringLiteral("label"), HealthReadings::label(plate.reading, snapshot.thresholds)},
            {QStringLiteral("detail"), FileHealthCard::detail(plate, bytes).value_or(QString())},
            {QStringLiteral("press"), healthCardModelsPress(press)},
            {QStringLiteral("pressable"), press != FileHealthCard::Press::nothing},
            {QStringLiteral("lights"), FileHealthCard::lights(plate)},
            {QStringLiteral("hasStat"), plate.stat.has_value()},
            {QStringLiteral("confidence"),
             plate.confidence == Confidence::exact ? QString() : Provenance::confidenceName(plate.confidence)},
            {QStringLiteral("help"), plate.needsPermission ? FileHealthCard::accessHelp() : QString()},
            {QStringLiteral("mini"), HealthPlateItem::miniName(arts.value(i).mini)},
            {QStringLiteral("payload"), arts.value(i).payload},
            {QStringLiteral("strength"), arts.value(i).strength},
        });
    }
    return out;
}

int FileHealthCardModel::offered() const
{
    // A variant name that is not recognised counts as large, here and in mini().
    return FileHealthCard::offered(tileVariantFromRaw(m_variant).value_or(TileVariant::large),
                                   int(healthCardModelsSnapshot().health.plates.size()));
}

bool FileHealthCardModel::quiet() const
{
    return FileHealthCard::isQuiet(healthCardModelsSnapshot().health.plates);
}

QString FileHealthCardModel::mini() const
{
    const DashboardSnapshot& snapshot = healthCardModelsSnapshot();
    return FileHealthCard::mini(snapshot.health.plates, snapshot.thresholds,
                                tileVariantFromRaw(m_variant).value_or(TileVariant::large));
}

QString FileHealthCardModel::title() const { return FileHealthCard::title(); }
QString FileHealthCardModel::subtitle() const { return FileHealthCard::subtitle(); }
QString FileHealthCardModel::quietLine() const { return FileHealthCard::quietLine(); }

QString FileHealthCardModel::press(int index)
{
    const DashboardSnapshot& snapshot = healthCardModelsSnapshot();
    // QML may hold an index from an earlier, longer list of plates, so it is checked against the
    // current one. Out of range reads the same as a press that does nothing.
    if (index < 0 || index >= snapshot.health.plates.size())
        return {};
    const HealthPlate& plate = snapshot.health.plates[index];
    switch (FileHealthCard::press(plate)) {
    case FileHealthCard::Press::explainAccess: return QStringLiteral("access");
    case FileHealthCard::Press::nothing: return {};
    // The Trash is opened here for the snapshot's volume, and the empty result tells the card that
    // nothing is left to do.
    case FileHealthCard::Press::showTrash: DashboardActions::shared().openTrash(snapshot.volume); return {};
    case FileHealthCard::Press::openList:
        return QStringLiteral("list:health.") + HealthLists::rawValue(FileHealthCard::target(plate.reading));
    }
    return {};
}

QString FileHealthCardModel::accessHelp() const
{
    return ReclaimCardModel::blockedFoldersHelp();
}

QVariantMap FileHealthCardModel::flags(double cellHeight) const
{
    const FileHealthCard::Flags f = FileHealthCard::flags(cellHeight);
    return {{QStringLiteral("detailed"), f.detailed}, {QStringLiteral("foot"), f.foot}, {QStringLiteral("tall"), f.tall}};
}

} // namespace qm

#include "moc_HealthCardModels.cpp"
