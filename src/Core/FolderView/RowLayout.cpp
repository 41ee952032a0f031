/*
 * Decides which columns a file list row shows at a given width and where each one lies. forWidth()
 * picks a layout, visible() filters the fixed slot table by that layout and the hidden columns,
 * and minimumWidth() and frames() both measure the filtered list, so they agree on the slots. The
 * hidden set holds the raw value texts of columns, which makes those texts the link between the
 * caller's set and the filter.
 */
#include "Core/FolderView/RowLayout.h"

#include <QCoreApplication>

namespace qm {

namespace ListColumns {

QList<ListColumn> allCases()
{
    // fromRawValue() searches this list, so a column missing here could not be read back from its
    // text.
    return {ListColumn::kind, ListColumn::size, ListColumn::added,
            ListColumn::modified, ListColumn::bpm, ListColumn::duration};
}

QString rawValue(ListColumn column)
{
    // These texts are compared with the hidden set and parsed by fromRawValue(), so they must stay
    // distinct and untranslated. What the user reads comes from title().
    switch (column) {
    case ListColumn::kind: return QStringLiteral("kind");
    case ListColumn::size: return QStringLiteral("size");
    case ListColumn::added: return QStringLiteral("added");
    case ListColumn::modified: return QStringLiteral("modified");
    case ListColumn::bpm: return QStringLiteral("bpm");
    case ListColumn::duration: return QStringLiteral("duration");
    }
    return {};
}

std::optional<ListColumn> fromRawValue(const QString& raw)
{
    // Going through rawValue() keeps the two directions in step without a second table. The
    // comparison is exact, so "Size" does not match "size".
    for (ListColumn column : allCases())
        if (rawValue(column) == raw)
            return column;
    return std::nullopt;
}

QString title(ListColumn column)
{
    switch (column) {
    case ListColumn::kind: return QCoreApplication::translate("ListColumn", "Kind");
    case ListColumn::size: return QCoreApplication::translate("ListColumn", "Size");
    case ListColumn::added: return QCoreApplication::translate("ListColumn", "Date Added");
    case ListColumn::modified: return QCoreApplication::translate("ListColumn", "Modified");
    case ListColumn::bpm: return QCoreApplication::translate("ListColumn", "BPM");
    case ListColumn::duration: return QCoreApplication::translate("ListColumn", "Duration");
    }
    return {};
}

} // namespace ListColumns

RowLayout RowLayouts::forWidth(double width)
{
    // The limits are inclusive and tested from the widest down: 900 gives full, 899 and 720 give
    // medium, 719 gives compact.
    if (width >= 900)
        return RowLayout::full;
    if (width >= 720)
        return RowLayout::medium;
    return RowLayout::compact;
}

namespace RowSlots {

QString name(RowSlot slot)
{
    switch (slot) {
    case RowSlot::leading: return QStringLiteral("leading");
    case RowSlot::name: return QStringLiteral("name");
    case RowSlot::kind: return QStringLiteral("kind");
    case RowSlot::size: return QStringLiteral("size");
    case RowSlot::added: return QStringLiteral("added");
    case RowSlot::modified: return QStringLiteral("modified");
    case RowSlot::bpm: return QStringLiteral("bpm");
    case RowSlot::duration: return QStringLiteral("duration");
    case RowSlot::heart: return QStringLiteral("heart");
    case RowSlot::menu: return QStringLiteral("menu");
    }
    return {};
}

std::optional<ListColumn> column(RowSlot slot)
{
    // Slots without a column of their own (leading, name, heart and menu) return none, and
    // visible() takes that to mean they can be neither hidden nor dropped by a layout.
    switch (slot) {
    case RowSlot::kind: return ListColumn::kind;
    case RowSlot::size: return ListColumn::size;
    case RowSlot::added: return ListColumn::added;
    case RowSlot::modified: return ListColumn::modified;
    case RowSlot::bpm: return ListColumn::bpm;
    case RowSlot::duration: return ListColumn::duration;
    default: return std::nullopt;
    }
}

namespace {

// Which layouts admit a column: size in every layout, kind, added and modified from medium on, BPM
// and duration in full only.
bool admits(RowLayout layout, ListColumn column)
{
    switch (column) {
    case ListColumn::size: return true;
    case ListColumn::kind:
    case ListColumn::added:
    case ListColumn::modified: return layout != RowLayout::compact;
    case ListColumn::bpm:
    case ListColumn::duration: return layout == RowLayout::full;
    }
    return false;
}

} // namespace

QList<SlotSpec> visible(RowLayout layout, const QSet<QString>& hidden)
{
    const auto leading = Qt::AlignLeft;
    const auto trailing = Qt::AlignRight;
    const auto centre = Qt::AlignHCenter;
    // The order of this table is the order of the slots from left to right. The name slot is the
    // only flexible one, and its width here is the least it gets: 104 in compact, 140 otherwise.
    const QList<SlotSpec> all = {
        {RowSlot::leading, 26, false, centre},
        {RowSlot::name, layout == RowLayout::compact ? 104.0 : 140.0, true, leading},
        {RowSlot::kind, 70, false, leading},
        {RowSlot::size, 82, false, trailing},
        {RowSlot::added, 100, false, trailing},
        {RowSlot::modified, 100, false, trailing},
        {RowSlot::bpm, 54, false, trailing},
        {RowSlot::duration, 48, false, trailing},
        {RowSlot::heart, 24, false, centre},
        {RowSlot::menu, 26, false, centre},
    };
    QList<SlotSpec> out;
    for (const SlotSpec& spec : all) {
        // Either reason is enough to drop a column: the layout has no room for it, or its raw
        // value is in the hidden set.
        if (const auto col = column(spec.slot)) {
            if (!admits(layout, *col) || hidden.contains(ListColumns::rawValue(*col)))
                continue;
        }
        out.append(spec);
    }
    return out;
}

double minimumWidth(RowLayout layout, const QSet<QString>& hidden)
{
    const QList<SlotSpec> specs = visible(layout, hidden);
    // There is one gap fewer than there are slots, plus padding at both ends. In compact with
    // nothing hidden the slots are 26 + 104 + 82 + 24 + 26 = 262, to which four gaps and two
    // paddings are added.
    double total = 2 * endPadding + spacing * double(qMax(0, int(specs.size()) - 1));
    for (const SlotSpec& spec : specs)
        total += spec.width;
    return total;
}

QList<SlotFrame> frames(RowLayout layout, const QSet<QString>& hidden, double width)
{
    const QList<SlotSpec> specs = visible(layout, hidden);
    // Never negative: below the minimum width the slots keep their sizes and the row runs past
    // `width` instead of shrinking.
    const double spare = qMax(0.0, width - minimumWidth(layout, hidden));
    QList<SlotFrame> out;
    double x = endPadding;
    for (const SlotSpec& spec : specs) {
        // The flexible slot takes all the spare width, which works because there is just one; a
        // second would get the full amount again and overrun the row. With 50 to spare in compact,
        // the name grows from 104 to 154 and the slots after it move right by 50.
        const double w = spec.flexible ? spec.width + spare : spec.width;
        out.append({spec.slot, x, w, spec.alignment});
        x += w + spacing;
    }
    return out;
}

} // namespace RowSlots

} // namespace qm
