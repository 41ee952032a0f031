#pragma once

// Which entries of the copy queue the paste sheet will paste: the ticked ids (`chosen`) and those
// the last check did not find (`missing`). Every entry is ticked when the sheet opens; a missing
// entry is never ticked (neither by a click nor by Select All), and one that comes back is not
// ticked again by itself; a change of the queue only drops ids that left it. Plain value, any
// thread; nothing fails.

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace qm {

class PasteSelection {
public:
    // The sheet opens on these entries (queue order): all of them ticked.
    void open(const QList<QUuid>& ids);
    // The queue's entries changed: ticks of entries that left go.
    void entriesChanged(const QList<QUuid>& ids);
    // A check answered: these are missing now.
    void setMissing(const QSet<QUuid>& missing);

    void toggle(const QUuid& id);
    void selectAll();
    void selectNone() { m_chosen.clear(); }

    const QSet<QUuid>& chosen() const { return m_chosen; }
    const QSet<QUuid>& missing() const { return m_missing; }
    bool isChosen(const QUuid& id) const { return m_chosen.contains(id); }
    bool isMissing(const QUuid& id) const { return m_missing.contains(id); }
    // The entries that can be pasted, in queue order.
    QList<QUuid> pastable() const;

    bool canSelectAll() const { return m_chosen.size() != pastable().size(); }
    bool canSelectNone() const { return !m_chosen.isEmpty(); }
    bool canPaste(bool canReceiveFiles) const { return canReceiveFiles && !m_chosen.isEmpty(); }
    // "Paste Here", or "Paste 3 Items Here" for two or more.
    static QString pasteLabel(int chosen);

private:
    QList<QUuid> m_ids;
    QSet<QUuid> m_chosen;
    QSet<QUuid> m_missing;
};

} // namespace qm
