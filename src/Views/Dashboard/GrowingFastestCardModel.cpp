/*
 * Answers the card's properties by working the figure out again from the storage index's current
 * snapshot on each read. A new snapshot, another size unit or another range emits one common
 * signal, after which QML reads the values again. The chosen range and the set of open paths are
 * the state each card holds itself; the picture's size is shared by all cards. Layout calls
 * combine the tile's size with that same figure.
 */
#include "GrowingFastestCardModel.h"

#include "Core/CardArt/CardPicture.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Charts/ChartGeometry.h"
#include "Core/Growth/GrowingFastest.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tiles/TilePieceRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRectF>

namespace qm {

namespace {

const DashboardSnapshot& growingFastestSnapshot() { return DashboardPublication::snapshotOf(StorageIndex::shared().derived()); }

// The context name has to match the one in the translation files, or the source text is shown.
QString growingFastestCardText(const char* text) { return QCoreApplication::translate("GrowingFastestCard", text); }

// Folds any number into one of four ranges: 7, 90 and 365 have their own, while 30, 14 or 0 all
// give the month.
DashRange growingFastestRange(int days)
{
    switch (days) {
    case 7: return DashRange::week;
    case 90: return DashRange::quarter;
    case 365: return DashRange::year;
    default: return DashRange::month;
    }
}

} // namespace

GrowingFastestCardModel::GrowingFastestCardModel(QObject* parent) : QObject(parent)
{
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &GrowingFastestCardModel::changed);
    // The texts hold formatted sizes, so a change of unit alters them even when the figure stays
    // the same.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &GrowingFastestCardModel::changed);
}

void GrowingFastestCardModel::setRange(int days)
{
    // The enumerator's number is stored and later passed through growingFastestRange() again as
    // days, so each DashRange value has to equal its day count. Asking for 14 while the month is
    // set changes nothing and emits nothing.
    const int next = int(growingFastestRange(days));
    if (next == m_range)
        return;
    m_range = next;
    Q_EMIT changed();
}

// Nothing is cached, so each call computes the whole figure. A method that needs several parts of
// it takes one local copy, which also keeps references into its entries valid.
GrowingFastestFigure GrowingFastestCardModel::current() const
{
    return GrowingFastest::figure(growingFastestSnapshot(), growingFastestRange(m_range));
}

bool GrowingFastestCardModel::empty() const { return current().entries.isEmpty(); }

QString GrowingFastestCardModel::figureValue() const
{
    const GrowingFastestFigure figure = current();
    // The first entry is the headline: caption() and facts() describe the same one, and rows()
    // marks it as lit.
    return figure.entries.isEmpty() ? QString() : ChartFormat::signedBytes(figure.entries.first().bytes);
}

QString GrowingFastestCardModel::caption() const
{
    const GrowingFastestFigure figure = current();
    return figure.entries.isEmpty() ? QString() : figure.entries.first().name;
}

QStringList GrowingFastestCardModel::facts() const
{
    const GrowingFastestFigure figure = current();
    return figure.entries.isEmpty() ? QStringList() : GrowingFastest::facts(figure.entries.first(), figure);
}

QString GrowingFastestCardModel::confidence() const { return Provenance::confidenceName(current().confidence); }

QString GrowingFastestCardModel::emptyText() const
{
    return growingFastestCardText("Nothing here yet \u2014 folders show up once files arrive in this period.");
}

bool GrowingFastestCardModel::hasPanelData() const { return GrowingFastest::hasPanelData(current()); }

QVariantList GrowingFastestCardModel::growth() const
{
    QVariantList out;
    for (double v : GrowingFastest::growth(current()))
        out.append(v);
    return out;
}

double GrowingFastestCardModel::rim() const
{
    // Sets the growth of the range against the size of all user content in the same snapshot.
    return GrowingFastest::rim(current().total, growingFastestSnapshot().userContent.bytes);
}

QSizeF GrowingFastestCardModel::pictureSize() const
{
    // Loaded once for the process: a picture added later shows from the next start.
    static const QSizeF size = [] {
        // A picture that fails to load gives an empty size, and plan() passes that on to
        // pictureRect() as it is.
        const QImage image = CardPicture::load(QStringLiteral("growing-fastest-art"));
        return image.isNull() ? QSizeF() : QSizeF(image.size());
    }();
    return size;
}

QVariantList GrowingFastestCardModel::rows() const
{
    const GrowingFastestFigure figure = current();
    const QString label = GrowingFastest::rangeLabel(figure.range);
    const QString home = QDir::homePath();
    QVariantList out;
    int number = 0;
    for (const GrowingFastestEntry& e : figure.entries) {
        ++number;
        QVariantList files;
        // A kind that FileKind does not know is passed on as "other", so QML receives only known
        // names.
        for (const FileEntry& f : e.topNewFiles)
            files.append(QVariantMap{{"path", f.path}, {"name", QFileInfo(f.path).fileName()},
                                     {"value", ByteFormat::string(f.bytes)},
                                     {"kind", FileKind::fromRawValue(f.kind) ? f.kind : QStringLiteral("other")}});
        // The number counts from 1 in the figure's order, so row 1 is the lit one. The tooltip
        // carries the exact byte count beside the formatted value.
        out.append(QVariantMap{
            {"path", e.path}, {"name", e.name}, {"number", number}, {"detail", GrowingFastest::detail(e, label)},
            {"value", QStringLiteral("+") + ByteFormat::string(e.bytes)},
            {"tooltip", e.path + QLatin1Char('\n') + exactBytes(e.bytes)},
            {"lit", number == 1}, {"files", files},
            {"note", GrowingFastest::bulkNote(e, home)}});
    }
    return out;
}

// The steps build on each other: the plan needs to know whether there is panel data, the picture's
// rectangle needs the plan, and the figure's width needs both. As with fit() and panel(), a QML
// binding that calls this is not run again by the changed signal alone; it must also read a
// property that signal covers.
QVariantMap GrowingFastestCardModel::plan(double tileWidth, double tileHeight) const
{
    const QSizeF tile(tileWidth, tileHeight);
    const TileVariant variant = resolveTileVariant(tile);
    const GrowingFastestPlan p = GrowingFastest::plan(variant, GrowingFastest::cardSize(tile), hasPanelData());
    const auto picture = GrowingFastest::pictureRect(p, variant, pictureSize());
    return {{"variant", rawValue(variant)}, {"figureHeight", p.figureHeight.value_or(-1)}, {"beams", p.beams},
            {"beamCount", p.beamCount}, {"panelLines", p.panelLines}, {"panelHeight", p.panelHeight},
            {"picture", picture ? QVariant(*picture) : QVariant()},
            {"figureMaxWidth", GrowingFastest::figureMaxWidth(p, variant, picture)},
            {"compact", GrowingFastest::compactTag(tile)}};
}

QVariantMap GrowingFastestCardModel::fit(double height) const
{
    // The entry count goes in with the height, so the fit can take account of a list shorter than
    // the space.
    const GrowingRowsFit f = GrowingFastest::fitRows(height, int(current().entries.size()));
    return {{"rows", f.rows}, {"height", f.height}};
}

QVariantList GrowingFastestCardModel::panel(int lines) const
{
    QVariantList out;
    for (const GrowingFastestEntry& e : GrowingFastest::panelEntries(current(), lines)) {
        QVariantList values;
        for (qint64 v : e.dailyBytes)
            values.append(double(v));
        out.append(QVariantMap{{"name", e.name}, {"values", values}, {"value", ChartFormat::signedBytes(e.bytes)}});
    }
    return out;
}

void GrowingFastestCardModel::toggle(const QString& path)
{
    // remove() reports whether the path was there, so an open row closes and a closed one opens
    // with a single lookup first. Paths stay in the set when the range changes: a folder that
    // leaves the rows and returns is still open.
    if (!m_expanded.remove(path))
        m_expanded.insert(path);
    Q_EMIT expandedChanged();
}

void GrowingFastestCardModel::revealFolder(const QString& path) { DashboardActions::shared().revealInFileManager(path); }

void GrowingFastestCardModel::reveal(const QString& path) { DashboardActions::shared().reveal(path); }

} // namespace qm

#include "moc_GrowingFastestCardModel.cpp"
