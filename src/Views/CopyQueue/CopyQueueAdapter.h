#pragma once

// The link of the program's own copy queue (`CopyQueue`) for the copy-queue views: the views'
// calls go straight to the queue and its signals come through. Made by `CopyQueueLink::current()`
// when no other link was set, as a child of the queue (it goes with it). Main thread.

#include "CopyQueueLink.h"

#include <QPointer>

namespace qm {

class CopyQueue;

class CopyQueueAdapter final : public CopyQueueLink {
public:
    explicit CopyQueueAdapter(CopyQueue& queue);

    CopyQueue* queue() const { return m_queue.data(); }

    QList<QueuedFile> entries() const override;
    void clear() override;
    void remove(const QUuid& id) override;
    void prune() override;
    bool keepsAfterPaste() const override;
    void setKeepsAfterPaste(bool keeps) override;
    bool isPicking() const override;
    void setPicking(bool picking) override;
    std::optional<QUuid> paste(const QSet<QUuid>& ids, const QString& folder) override;

private:
    QPointer<CopyQueue> m_queue;
};

} // namespace qm
