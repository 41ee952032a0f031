#pragma once

// A copy queue held in memory, for the view gallery, benchmarks and tests: its entries are the
// paths handed to `add`; a paste submits one copy job to the file-operation queue it was given
// (none: nothing is pasted), leaving out files that are gone, and, keep off, drops the pasted
// entries except a folder pasted into itself. Nothing is stored. Main thread.

#include "CopyQueueLink.h"

#include <QPointer>
#include <QStringList>

namespace qm {

class FileOperationQueue;

class MemoryCopyQueue : public CopyQueueLink {
public:
    explicit MemoryCopyQueue(FileOperationQueue* operations = nullptr, QObject* parent = nullptr);

    void add(const QStringList& paths);
    int prunes() const { return m_prunes; }

    QList<QueuedFile> entries() const override { return m_entries; }
    void clear() override;
    void remove(const QUuid& id) override;
    void prune() override { ++m_prunes; }
    bool keepsAfterPaste() const override { return m_keeps; }
    void setKeepsAfterPaste(bool keeps) override;
    bool isPicking() const override { return m_picking; }
    void setPicking(bool picking) override;
    std::optional<QUuid> paste(const QSet<QUuid>& ids, const QString& folder) override;

private:
    QPointer<FileOperationQueue> m_operations;
    QList<QueuedFile> m_entries;
    bool m_keeps = true;
    bool m_picking = false;
    int m_prunes = 0;
};

} // namespace qm
