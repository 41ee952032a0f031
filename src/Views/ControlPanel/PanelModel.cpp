/*
 * Draws the counts of the active shelf, the file-operation queue and the copy queue together into
 * two tab badges and a busy mark, and hands tab clicks, stacked heights and shelf drops on to the
 * layout store, PanelRules and ShelfDrop. The constructor ties each source's change signal to one
 * refresh(), which works out all three values again and signals only when one differs. The sources
 * are held as weak pointers, so one that is null or already destroyed counts as nothing instead of
 * being dereferenced.
 */
#include "PanelModel.h"

#include "Chrome/ChromeSources.h"
#include "CopyQueue/CopyQueueLink.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Stores/ShelfStore.h"
#include "ShelfPanel/ShelfDrop.h"

namespace qm {

PanelModel::PanelModel(QObject* parent)
    : PanelModel(&ControlPanelStore::shared(), &ShelfStore::shared(), &ChromeSources::queue(), CopyQueueLink::current(),
                 parent)
{
}

PanelModel::PanelModel(ControlPanelStore* panel, ShelfStore* shelf, FileOperationQueue* queue, CopyQueueLink* copyQueue,
                       QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_shelf(shelf)
    , m_queue(queue)
    , m_copyQueue(copyQueue)
{
    if (m_shelf) {
        connect(m_shelf, &ShelfStore::shelvesChanged, this, &PanelModel::refresh);
        connect(m_shelf, &ShelfStore::activeIdChanged, this, &PanelModel::refresh);
    }
    if (m_queue)
        connect(m_queue, &FileOperationQueue::jobsChanged, this, &PanelModel::refresh);
    if (m_copyQueue)
        connect(m_copyQueue, &CopyQueueLink::entriesChanged, this, &PanelModel::refresh);
    // No source has signalled yet, so the first values are read here.
    refresh();
}

void PanelModel::refresh()
{
    // Stays empty without a shelf store or an active shelf; the badge rule treats that like a
    // shelf with no paths.
    std::optional<int> shelfPaths;
    if (m_shelf)
        if (const std::optional<Shelf> active = m_shelf->active())
            shelfPaths = int(active->paths.size());
    const int activeJobs = m_queue ? int(m_queue->active().size()) : 0;
    const int queued = m_copyQueue ? int(m_copyQueue->entries().size()) : 0;
    // No badge becomes -1, as the properties are plain ints. With 3 active jobs, 2 queued files
    // and an empty shelf, the shelf badge is -1 and the operations badge 5.
    const int shelf = PanelRules::badge(PanelRules::Section::shelf, shelfPaths, activeJobs, queued).value_or(-1);
    const int operations = PanelRules::badge(PanelRules::Section::operations, shelfPaths, activeJobs, queued).value_or(-1);
    // Follows the running job and not the counts: with only queued files the badge shows a number
    // while the mark stays off.
    const bool busy = m_queue && m_queue->running().has_value();
    if (shelf == m_shelfBadge && operations == m_operationsBadge && busy == m_busy)
        return;
    // All three are stored before the one signal, so a handler never reads a mix of old and new
    // values.
    m_shelfBadge = shelf;
    m_operationsBadge = operations;
    m_busy = busy;
    Q_EMIT badgesChanged();
}

void PanelModel::tapTab(const QString& name, int modifiers)
{
    // A name the store doesn't know gives no section, and the click is dropped.
    const std::optional<ControlPanelStore::Section> section = ControlPanelStore::section(name);
    if (!m_panel || !section)
        return;
    m_panel->tap(*section, PanelRules::additive(m_panel->isSplit(), Qt::KeyboardModifiers(modifiers)));
}

QVariantList PanelModel::stackHeights(const QStringList& names, double bodyHeight) const
{
    QList<ControlPanelStore::Section> sections;
    // Unknown names are skipped, so the answer can hold fewer heights than there were names.
    for (const QString& name : names)
        if (const auto section = ControlPanelStore::section(name))
            sections.append(*section);
    QVariantList out;
    if (!m_panel)
        return out;
    for (double height : PanelRules::stack(*m_panel, sections, bodyHeight).heights)
        out.append(height);
    return out;
}

double PanelModel::stackAvailable(int sections, double bodyHeight) const
{
    // Handles lie between sections: 3 sections in a body of 300 lose 2 handles of 9 and leave 282.
    // The inner max keeps 0 sections from adding a handle's height; the outer one keeps a tiny
    // body from going negative.
    return std::max(0.0, bodyHeight - PanelRules::handleHeight * std::max(0, sections - 1));
}

bool PanelModel::shelfTakes(const QList<QUrl>& urls) const
{
    return ShelfDrop::takes(m_shelf, urls);
}

bool PanelModel::dropOnShelf(const QList<QUrl>& urls)
{
    return ShelfDrop::drop(m_shelf, urls);
}

} // namespace qm

#include "moc_PanelModel.cpp"
