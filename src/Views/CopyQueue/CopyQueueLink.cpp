/*
 * Chooses the link the copy-queue views use: one set by setCurrent() while it lives, otherwise an
 * adapter of the shared queue, made on first need.
 */
#include "CopyQueueLink.h"

#include "CopyQueueAdapter.h"
#include "Core/Operations/CopyQueue.h"

namespace qm {

namespace {
QPointer<CopyQueueLink> g_current;
// Weak, as the adapter belongs to its queue; once that is destroyed, this reads null and current()
// makes a new one.
QPointer<CopyQueueAdapter> g_program;
} // namespace

CopyQueueLink* CopyQueueLink::current()
{
    if (g_current)
        return g_current.data();
    CopyQueue& queue = CopyQueue::shared();
    if (!g_program || g_program->queue() != &queue)
        g_program = new CopyQueueAdapter(queue);
    return g_program.data();
}

// Takes no ownership; null brings back the program's own link.
void CopyQueueLink::setCurrent(CopyQueueLink* link) { g_current = link; }

} // namespace qm

#include "moc_CopyQueueLink.cpp"
