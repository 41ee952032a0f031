#pragma once

// The column model of the file list, shared by the column header and every row so that their slots
// line up: the width class of the list (`RowLayout`), the optional columns a user can hide
// (`ListColumn`, stored by raw value in the settings' hidden-column list) and the slot geometry
// computed from both. Plain values and pure functions; any thread. Unknown strings in a hidden set
// are kept by the caller and ignored here.

#include <QList>
#include <qnamespace.h>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

enum class RowLayout { compact, medium, full };

enum class ListColumn { kind, size, added, modified, bpm, duration };

namespace ListColumns {
// The six columns in their table order.
QList<ListColumn> allCases();
// "kind", "size", "added", "modified", "bpm", "duration": the stored identifiers.
QString rawValue(ListColumn column);
// Exact, case-sensitive: "Kind" or "Date Added" (titles) name no column.
std::optional<ListColumn> fromRawValue(const QString& raw);
// The localised title shown to the user ("Date Added"); never stored or parsed.
QString title(ListColumn column);
} // namespace ListColumns

namespace RowLayouts {
// `full` from 900 points, `medium` from 720 points, else `compact` (both bounds inclusive).
RowLayout forWidth(double width);
// The main pane starts with this layout before its first measurement.
constexpr RowLayout initial = RowLayout::full;
} // namespace RowLayouts

// One slot of a row or of the column header, left to right.
enum class RowSlot { leading, name, kind, size, added, modified, bpm, duration, heart, menu };

struct SlotSpec {
    RowSlot slot = RowSlot::leading;
    double width = 0;         // fixed width; for the name slot its minimum
    bool flexible = false;    // the name slot takes the remaining width
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool operator==(const SlotSpec&) const = default;
};

struct SlotFrame {
    RowSlot slot = RowSlot::leading;
    double x = 0;
    double width = 0;
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool operator==(const SlotFrame&) const = default;
};

namespace RowSlots {
constexpr double spacing = 12;
constexpr double endPadding = 10;

// "leading", "name", "kind", ... the names QML reads the frames by.
QString name(RowSlot slot);
// The optional column a slot shows, none for leading, name, heart and menu.
std::optional<ListColumn> column(RowSlot slot);
// The slots present for `layout` with the raw values in `hidden` hidden: a column shows only when the
// layout admits it and its raw value is not hidden; absent columns leave no gap.
QList<SlotSpec> visible(RowLayout layout, const QSet<QString>& hidden);
// The same slots placed in a row `width` points wide: 10 points at each end, 12 between slots, the
// name slot taking what is left (never below its minimum, so a too-narrow row overflows at the end).
QList<SlotFrame> frames(RowLayout layout, const QSet<QString>& hidden, double width);
// The smallest width that fits every slot of `layout` and `hidden`.
double minimumWidth(RowLayout layout, const QSet<QString>& hidden);
} // namespace RowSlots

} // namespace qm
