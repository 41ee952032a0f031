/*
 * Turns the dashboard's current snapshot into the texts, numbers and row maps that a card of file
 * formats shows. Figures are not kept here: the getters that need them compute them from the
 * snapshot at each call. A new derivation, a change of size units or a new variant emits changed,
 * on which bindings read the getters again.
 */
#include "FormatsCardModel.h"

#include "Core/FileLists/FormatsCard.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/KindStyle.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainterPath>

namespace qm {

namespace {

const DashboardSnapshot& formatsCardSnapshot() { return DashboardPublication::snapshotOf(StorageIndex::shared().derived()); }

} // namespace

FormatsCardModel::FormatsCardModel(QObject* parent) : QObject(parent)
{
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &FormatsCardModel::changed);
    // Byte figures leave here as finished text, so a new unit setting has to make bindings fetch
    // them again.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &FormatsCardModel::changed);
}

void FormatsCardModel::setVariant(const QString& variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    Q_EMIT changed();
}

bool FormatsCardModel::hasData() const { return FormatsArt::of(formatsCardSnapshot()).hasData(); }

QString FormatsCardModel::leadingExt() const
{
    const FormatsArt art = FormatsArt::of(formatsCardSnapshot());
    return art.leading ? art.leading->ext : QString();
}

QString FormatsCardModel::leadingCaption() const
{
    const FormatsArt art = FormatsArt::of(formatsCardSnapshot());
    return art.leading ? FormatsCard::leadingCaption(art.leading->stat) : QString();
}

bool FormatsCardModel::showsSaving() const { return hasData() && !formatsCardSnapshot().conversions.isEmpty(); }

QString FormatsCardModel::savingText() const { return ByteFormat::string(formatsCardSnapshot().conversionTotalSaving); }

QString FormatsCardModel::emptyText() const { return FormatsCard::emptyText(); }

QVariantList FormatsCardModel::panels() const
{
    const DashboardSnapshot& snapshot = formatsCardSnapshot();
    const FormatsArt art = FormatsArt::of(snapshot);
    QVariantList out;
    if (!art.hasData())
        return out;
    const int n = FormatsCard::panelCount(m_variant);
    // mid stops at the end of the list, so two categories with room for four give two panels.
    for (const CategoryFigure& c : art.categories.mid(0, n))
        out.append(QVariantMap{{"kind", c.kind.rawValue()}, {"label", c.kind.label()}, {"symbol", KindStyle::symbol(c.kind)},
                               {"bytes", double(c.stat.bytes)}, {"glow", FormatsCard::panelGlow(c.stat.bytes, snapshot.indexed.bytes)}});
    return out;
}

QStringList FormatsCardModel::placeholders() const
{
    // panelCount must not exceed the six kinds here, since the loop indexes the array without a
    // check.
    static const FileKind order[] = {FileKind::video, FileKind::image, FileKind::audio, FileKind::document, FileKind::archive,
                                     FileKind::other};
    QStringList out;
    for (int i = 0; i < FormatsCard::panelCount(m_variant); ++i)
        out.append(order[i].label());
    return out;
}

QVariantList FormatsCardModel::rows(const QString& kind, double width, double height) const
{
    const DashboardSnapshot& snapshot = formatsCardSnapshot();
    const auto fileKind = FileKind::fromRawValue(kind);
    QVariantList out;
    if (!fileKind)
        return out;
    // Stays 0 when the snapshot has no figure for this kind, which makes each row's fraction 0
    // below.
    qint64 categoryBytes = 0;
    for (const CategoryFigure& c : snapshot.categories)
        if (c.kind == *fileKind)
            categoryBytes = c.stat.bytes;
    const QList<FormatFigure> all = snapshot.formats.value(*fileKind);
    // 48 of the panel's height is withheld from the rows: a height of 200 leaves 152 for fitting.
    for (const PlacedFormat& p : FormatsCard::fitting(all, height - 48, FormatsCard::detailedPanel(width))) {
        const qint64 saving = FormatsCard::saving(p.row);
        // A format with 250 of the category's 1000 bytes gets fraction 0.25, capped at 1. The
        // detailed form also needs a saving above 0, since the saving text is empty otherwise.
        out.append(QVariantMap{{"ext", p.row.ext}, {"count", QLocale().toString(p.row.stat.count)},
                               {"bytes", ByteFormat::string(p.row.stat.bytes)},
                               {"saving", saving > 0 ? ByteFormat::string(saving) : QString()},
                               {"fraction", categoryBytes < 1 ? 0.0 : std::min(double(p.row.stat.bytes) / double(categoryBytes), 1.0)},
                               {"convertible", saving > 0}, {"detailed", p.detailed && saving > 0}});
    }
    return out;
}

// Measures the leading extension's outline in bold at a fixed 100 pixels and hands that reference
// width to FormatsCard, which works out the size for the tile. With no leading format the path is
// empty and the width passed on is 0.
double FormatsCardModel::letterSize(double tileWidth, double tileHeight) const
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, leadingExt());
    return FormatsCard::letterSize(path.boundingRect().width(), tileWidth, tileHeight);
}

} // namespace qm

#include "moc_FormatsCardModel.cpp"
