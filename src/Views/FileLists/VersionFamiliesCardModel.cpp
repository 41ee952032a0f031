/*
 * Supplies the card with the version families of the index's current snapshot, already formatted
 * as text and maps. QML sets the variant and the size of the main area; fit() turns these into a
 * row layout, while rows() delivers the families to fill it. Both stop at
 * VersionFamiliesCard::shownLimit, so they must keep using the same limit. Nothing from the
 * snapshot is stored, and a new publication, variant or size emits the one signal that refreshes
 * all the changing properties.
 */
#include "VersionFamiliesCardModel.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/FileLists/VersionFamiliesCard.h"
#include "Core/Format/ByteFormat.h"
#include "Core/IndexService/StorageIndex.h"

#include <QLocale>

namespace qm {

namespace {

// Stands in the empty snapshot when none is published, so the getters below see an empty list of
// families instead of a null.
const DashboardSnapshot& versionFamiliesCardModelSnapshot()
{
    const auto& snapshot = StorageIndex::shared().derived().dashboard;
    return snapshot ? *snapshot : DashboardSnapshot::empty();
}

// A plain function, so that it can also be handed to VersionFamiliesCard::saving and keepNewest as
// their size formatter.
QString versionFamiliesCardModelBytes(qint64 bytes)
{
    return ByteFormat::string(bytes);
}

// Builds the map that rows() and biggest() share, so a family has the same keys in a row and in
// the panel.
QVariantMap versionFamiliesCardModelFamily(const VersionFamily& family, int orbs)
{
    QStringList paths;
    // Takes the last entries, at most as many as there are orbs. With 9 entries and 6 orbs it
    // starts at 3 and takes 3 to 8; with 4 entries, 4 - 6 is negative and is raised to 0, so all
    // four are taken. This relies on the signed qsizetype.
    for (qsizetype i = std::max<qsizetype>(0, family.entries.size() - orbs); i < family.entries.size(); ++i)
        paths.append(family.entries[i].path);
    // The versions text counts the whole family, whereas "orbs" is the number of paths collected
    // above and may be smaller. The saving stays empty when less than one byte could be freed.
    return {
        {QStringLiteral("id"), family.id},
        {QStringLiteral("stem"), family.stem},
        {QStringLiteral("directory"), family.directory},
        {QStringLiteral("versions"), VersionFamiliesCard::versions(int(family.entries.size()))},
        {QStringLiteral("bytes"), versionFamiliesCardModelBytes(family.bytes)},
        {QStringLiteral("saving"), family.couldFree >= 1
                                       ? VersionFamiliesCard::saving(family.couldFree, versionFamiliesCardModelBytes)
                                       : QString()},
        {QStringLiteral("newest"), VersionFamiliesCard::newest(family)},
        {QStringLiteral("names"), VersionFamiliesCard::chainNames(family, orbs)},
        {QStringLiteral("paths"), paths},
        {QStringLiteral("orbs"), int(paths.size())},
    };
}

} // namespace

VersionFamiliesCardModel::VersionFamiliesCardModel(QObject* parent) : QObject(parent)
{
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &VersionFamiliesCardModel::changed);
}

void VersionFamiliesCardModel::setVariant(const QString& variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    Q_EMIT changed();
}

void VersionFamiliesCardModel::setMainSize(QSizeF size)
{
    // QSizeF compares with a small tolerance, so rounding noise from the layout does not emit
    // changed. This also stops a needless round when the layout that depends on fit() reports the
    // same size again.
    if (m_size == size)
        return;
    m_size = size;
    Q_EMIT changed();
}

bool VersionFamiliesCardModel::hasFamilies() const
{
    return !versionFamiliesCardModelSnapshot().versionFamilies.isEmpty();
}

QString VersionFamiliesCardModel::figure() const
{
    // The full number of families, not limited to those the card can show.
    return QLocale().toString(versionFamiliesCardModelSnapshot().versionFamilies.size());
}

QVariantMap VersionFamiliesCardModel::fit() const
{
    const DashboardSnapshot& snapshot = versionFamiliesCardModelSnapshot();
    const int shown = int(std::min<qsizetype>(snapshot.versionFamilies.size(), VersionFamiliesCard::shownLimit));
    // Until QML sets a size, m_size is the default QSizeF of -1 by -1 and is passed on as such. An
    // unrecognised variant counts as large.
    const VersionFamiliesCard::Fit f =
        VersionFamiliesCard::fit(tileVariantFromRaw(m_variant).value_or(TileVariant::large), m_size.width(),
                                 m_size.height(), shown, snapshot.versionFamiliesCouldFree);
    // The row count is forced to 0 when there is no family, whatever the fit says; the other
    // figures are passed through unchanged.
    return {{QStringLiteral("rows"), shown == 0 ? 0 : f.rows},
            {QStringLiteral("rowHeight"), f.rowHeight},
            {QStringLiteral("diameter"), f.diameter},
            {QStringLiteral("rowsWidth"), f.rowsWidth},
            {QStringLiteral("detailed"), f.detailed},
            {QStringLiteral("stacked"), f.stacked},
            {QStringLiteral("savingRow"), f.savingRow},
            {QStringLiteral("savingCompact"), f.savingCompact}};
}

QVariantList VersionFamiliesCardModel::rows() const
{
    const QList<VersionFamily>& families = versionFamiliesCardModelSnapshot().versionFamilies;
    QVariantList out;
    // Delivers the families up to the shared limit, not just those that fit; how many rows have
    // room is the answer of fit(). Each family carries at most six orbs.
    for (qsizetype i = 0; i < std::min<qsizetype>(families.size(), VersionFamiliesCard::shownLimit); ++i)
        out.append(versionFamiliesCardModelFamily(families[i], 6));
    return out;
}

QVariantMap VersionFamiliesCardModel::biggest() const
{
    const QList<VersionFamily>& families = versionFamiliesCardModelSnapshot().versionFamilies;
    // An index into the list, unset when there is no biggest family; QML then gets an empty map.
    const auto at = VersionFamiliesCard::biggest(families);
    return at ? versionFamiliesCardModelFamily(families[*at], 6) : QVariantMap();
}

QString VersionFamiliesCardModel::saving() const
{
    const qint64 couldFree = versionFamiliesCardModelSnapshot().versionFamiliesCouldFree;
    // Below one byte there is nothing to offer, so the line is empty. savingValue() uses the same
    // threshold, which keeps the sentence and the bare figure appearing together.
    return couldFree < 1 ? QString() : VersionFamiliesCard::keepNewest(couldFree, versionFamiliesCardModelBytes);
}

QString VersionFamiliesCardModel::savingValue() const
{
    const qint64 couldFree = versionFamiliesCardModelSnapshot().versionFamiliesCouldFree;
    return couldFree < 1 ? QString() : versionFamiliesCardModelBytes(couldFree);
}

double VersionFamiliesCardModel::share() const
{
    const DashboardSnapshot& snapshot = versionFamiliesCardModelSnapshot();
    return VersionFamiliesCard::share(snapshot.versionFamilies, snapshot.versionFamiliesCouldFree);
}

QString VersionFamiliesCardModel::title() const { return VersionFamiliesCard::title(); }
QString VersionFamiliesCardModel::subtitle() const { return VersionFamiliesCard::subtitle(); }
QString VersionFamiliesCardModel::caption() const { return VersionFamiliesCard::caption(); }
QString VersionFamiliesCardModel::emptyLine() const { return VersionFamiliesCard::emptyLine(); }

QString VersionFamiliesCardModel::presenceNote() const
{
    // The minimum comes from the snapshot's thresholds, which is why this text follows changed
    // while the other fixed texts are constant.
    return VersionFamiliesCard::presenceNote(int(versionFamiliesCardModelSnapshot().thresholds.versionFamiliesMinimum));
}

void VersionFamiliesCardModel::reveal(const QString& path)
{
    DashboardActions::shared().reveal(path);
}

} // namespace qm

#include "moc_VersionFamiliesCardModel.cpp"
