// The browser's selection: the selected set, the focused row and the anchor of a range, clicks
// with Shift and Ctrl, the arrow keys, Select All, and the scroll targets. Main thread; nothing
// here fails (an id no longer listed is simply not selected).
#include "Core/Browser/Browser.h"

#include "Core/Browser/ObservedValue.h"

namespace qm {

// ---------------------------------------------------------------- selection and scroll targets

void Browser::setSelected(const QSet<QString>& selected)
{
    // Copied before the store, because selectedDidChange works out what was added from the
    // difference.
    const QSet<QString> old = m_selected;
    storeObserved(this, m_selected, selected, &Browser::selectedChanged);
    selectedDidChange(old);
}

// Brings the focused row, the anchor and the has-selection flag in line with a changed set.
// Callers that want another focus or anchor must set them after this has run, since it can
// overwrite both.
void Browser::selectedDidChange(const QSet<QString>& old)
{
    const QSet<QString>& now = m_selected;
    storeObserved(this, m_hasSelection, !now.isEmpty(), &Browser::hasSelectionChanged);
    bool focused = false;
    // Focus moves only when exactly one id is new. Going from {a, b} to {a, b, c} or to {c}
    // focuses c; going to {c, d, e} passes the size test but adds three ids, so it does not.
    if (now.size() == old.size() + 1 || now.size() == 1) {
        QSet<QString> added = now;
        added.subtract(old);
        if (added.size() == 1) {
            setSelection(*added.cbegin());
            focused = true;
        }
    }
    // Focus may not stay on a row that has left the set, so {a, b} with b focused, reduced to {a},
    // ends with no focus.
    if (!focused && m_selection && !now.contains(*m_selection))
        setSelection(std::nullopt);
    if (now.size() == 1)
        storeObserved(this, m_selectionAnchor, std::optional<QString>(*now.cbegin()), &Browser::selectionAnchorChanged);
}

void Browser::setSelection(const std::optional<QString>& id) { storeObserved(this, m_selection, id, &Browser::selectionChanged); }
void Browser::setScrollTarget(const std::optional<QString>& id) { storeObserved(this, m_scrollTarget, id, &Browser::scrollTargetChanged); }
void Browser::setScrollTargetAnchor(const std::optional<QPointF>& anchor)
{
    storeObserved(this, m_scrollTargetAnchor, anchor, &Browser::scrollTargetAnchorChanged);
}
void Browser::setShelfPick(const std::optional<FileItem>& item) { storeObserved(this, m_shelfPick, item, &Browser::shelfPickChanged); }

// Toggling takes precedence over extending. A range that has no listed start or end falls through
// to a plain click that selects this row alone.
void Browser::select(const FileItem& item, bool extending, bool toggling)
{
    const QString& r = item.path;
    const auto setAnchor = [this](const std::optional<QString>& id) {
        storeObserved(this, m_selectionAnchor, id, &Browser::selectionAnchorChanged);
    };
    if (toggling) {
        // The set is edited in place here, so the old copy, the signal and the follow-up that
        // setSelected would handle are done by hand.
        const QSet<QString> old = m_selected;
        if (m_selected.contains(r)) {
            m_selected.remove(r);
            Q_EMIT selectedChanged();
            selectedDidChange(old);
            if (m_selection == r)
                setSelection(std::nullopt);
        } else {
            m_selected.insert(r);
            Q_EMIT selectedChanged();
            selectedDidChange(old);
            setSelection(r);
        }
        // Comes last because selectedDidChange may have put the anchor on a lone remaining row.
        // Toggling b out of {a, b} leaves a selected but the anchor on b.
        setAnchor(r);
        return;
    }
    if (extending) {
        std::optional<QString> start;
        std::optional<int> p;
        // The range starts at the anchor if it is still listed, otherwise at the focused row. The
        // test also leaves that row's number in p.
        for (const auto& candidate : {m_selectionAnchor, m_selection}) {
            if (candidate && (p = visibleRow(*candidate))) {
                start = candidate;
                break;
            }
        }
        if (const std::optional<int> q = visibleRow(r); start && q) {
            QSet<QString> range;
            // Works in either direction: with the start on row 5, a click on row 2 selects rows 2
            // to 5.
            for (int i = qMin(*p, *q); i <= qMax(*p, *q); ++i)
                range.insert(m_visibleItems.at(i).path);
            setSelected(range);
            setSelection(r);
            // The start stays the anchor, so the next range turns around the same row: from 5, a
            // click on 8 gives 5 to 8 and then one on 3 gives 3 to 5.
            setAnchor(start);
            return;
        }
    }
    setSelected({r});
    setSelection(r);
    setAnchor(r);
}

// Selects one item that may not be among the visible rows. An unlisted item gets the focus while
// the selected set stays empty, and selectedItems then falls back to that focus.
void Browser::pick(const FileItem& item)
{
    if (m_visibleIndex.contains(item.path)) {
        setSelected({item.path});
        setSelection(item.path);
        storeObserved(this, m_selectionAnchor, std::optional<QString>(item.path), &Browser::selectionAnchorChanged);
    } else {
        setSelected({});
        storeObserved(this, m_selectionAnchor, std::optional<QString>(), &Browser::selectionAnchorChanged);
        // Must follow setSelected, which drops a focus that is not in the set.
        setSelection(item.path);
    }
}

void Browser::moveSelection(int offset, bool extending)
{
    if (m_visibleItems.isEmpty())
        return;
    // First and last visible rows of the selection; selected ids that are not shown are ignored.
    std::optional<int> lo;
    std::optional<int> hi;
    for (const QString& id : std::as_const(m_selected)) {
        if (const std::optional<int> at = visibleRow(id)) {
            lo = lo ? qMin(*lo, *at) : *at;
            hi = hi ? qMax(*hi, *at) : *at;
        }
    }
    const auto rowOf = [this](const std::optional<QString>& id) { return id ? visibleRow(*id) : std::nullopt; };
    const int last = int(m_visibleItems.size()) - 1;
    int target = 0;
    if (const auto anchor = rowOf(m_selectionAnchor); extending && anchor && lo && hi) {
        // The end farther from the anchor moves. With the anchor on 5 and rows 5 to 8 selected, a
        // step of +1 goes to 9 and grows the range; with rows 3 to 5 it goes to 4 and shrinks it.
        const int moving = (*anchor - *lo < *hi - *anchor) ? *hi : *lo;
        target = moving + offset;
    } else if (const auto focus = rowOf(m_selection)) {
        target = *focus + offset;
    } else if (lo && hi) {
        // Without a focused row, an upward move leaves from the first selected row and a downward
        // one from the last.
        target = offset <= 0 ? *lo + offset : *hi + offset;
    } else {
        // Nothing selected: a move starts just outside the rows on the side it comes from, below
        // the last for an upward one and above the first for a downward one. A step of one (Up,
        // Down) lands on the last or first row; a jump to the end (Home, End) on the far end it
        // names, never the near one.
        target = offset <= 0 ? last + 1 + offset : offset - 1;
    }
    // Oversized offsets are allowed and stop at the first or last row.
    target = qBound(0, target, last);
    // A copy, because select emits signals while it still uses the item, and a reference into the
    // list would depend on no listener changing it.
    const FileItem row = m_visibleItems.at(target);
    select(row, extending, false);
    setScrollTarget(row.path);
}

void Browser::selectAllVisible()
{
    QSet<QString> all;
    all.reserve(m_visibleItems.size());
    for (const FileItem& row : std::as_const(m_visibleItems))
        all.insert(row.path);
    setSelected(all);
    // Set after the selection so that the focus ends on the first row, or on none when the list is
    // empty.
    setSelection(m_visibleItems.isEmpty() ? std::nullopt : std::optional<QString>(m_visibleItems.constFirst().path));
}

// The indexed position is checked against the row itself, so an index that lags behind the list
// gives none instead of another file's row.
std::optional<int> Browser::visibleRow(const QString& id) const
{
    const auto at = m_visibleIndex.constFind(id);
    if (at == m_visibleIndex.constEnd() || *at < 0 || *at >= m_visibleItems.size() || m_visibleItems[*at].path != id)
        return std::nullopt;
    return *at;
}

// Looks in the visible rows first, then among the folder's items, then in the deep search results,
// with the same position and path check each time.
std::optional<FileItem> Browser::itemFor(const QString& path) const
{
    if (const std::optional<int> row = visibleRow(path))
        return m_visibleItems[*row];
    if (const auto at = m_itemIndex.constFind(path);
        at != m_itemIndex.constEnd() && *at >= 0 && *at < m_items.size() && m_items[*at].path == path)
        return m_items[*at];
    // A deep search's result a filter hides (a kind chip) is still listed.
    if (const auto at = m_deepIndex.constFind(path); m_deepResults && at != m_deepIndex.constEnd() && *at >= 0
        && *at < m_deepResults->size() && (*m_deepResults)[*at].path == path)
        return (*m_deepResults)[*at];
    return std::nullopt;
}

std::optional<FileItem> Browser::selectedItem() const
{
    if (!m_selection)
        return std::nullopt;
    if (std::optional<FileItem> item = itemFor(*m_selection))
        return item;
    // The shelf pick counts only while its path is still the focused one.
    if (m_shelfPick && m_shelfPick->path == *m_selection)
        return m_shelfPick;
    return std::nullopt;
}

// With nothing in the set, the focused item alone is returned. Otherwise selected ids that are not
// visible are left out.
QList<FileItem> Browser::selectedItems() const
{
    if (m_selected.isEmpty()) {
        if (auto item = selectedItem())
            return {*item};
        return {};
    }
    QList<int> rows;
    for (const QString& id : m_selected)
        if (const std::optional<int> row = visibleRow(id))
            rows.append(*row);
    // A QSet has no defined order, so the rows are sorted to give the items in list order.
    std::sort(rows.begin(), rows.end());
    QList<FileItem> out;
    out.reserve(rows.size());
    for (int row : std::as_const(rows))
        out.append(m_visibleItems[row]);
    return out;
}

QStringList Browser::selectedURLs() const
{
    QStringList out;
    for (const FileItem& item : selectedItems())
        out.append(item.path);
    return out;
}

// An action on a row inside a multiple selection covers the whole selection, and on any other row
// just that row. With a and b selected, acting on a gives both and acting on c gives only c.
QStringList Browser::actionTargets(const FileItem& including) const
{
    if (m_selected.contains(including.path) && m_selected.size() > 1)
        return selectedURLs();
    return {including.path};
}

} // namespace qm
