#pragma once

// Keeps the storage index's name table (NameTable) for the palette's file-name search: read from its
// cache file beside the index file when the index has loaded, filled by every full scan's walk as it
// reads the folders (the disk is read once for both), and patched folder by folder as the index's
// change follower refreshes folders. A cache written for another full scan or other roots is stale:
// the next full scan fills the table, or, when none is running, a walk of its own. A whole table is
// saved as soon as it is filled; after each patch it says `changed` (the live search collects again)
// and, a few seconds later, saves the cache. The
// table's store, a mapping once saved or read back, is let go a few seconds after searches pause.
//
// Made by the application as a child of the index; main thread, the walks and patches run one at a
// time, in order: loads and patches on the work pool, the whole table's fill and saves on the
// lowered background pool (Platform/BackgroundWork.h). A table that cannot be saved stays in memory only.

#include "Core/Index/IndexRecords.h"
#include "Core/Index/NameTable.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

namespace qm {

class Mailbox;
class StorageIndex;

class FileNameIndex : public QObject {
    Q_OBJECT

public:
    FileNameIndex(StorageIndex& index, NameTable::Fold fold);
    ~FileNameIndex() override;

    // The table, for lookups on any thread (it outlives this object while a lookup holds it).
    std::shared_ptr<const NameTable> table() const { return m_table; }
    QString cacheFile() const;
    bool isBuilding() const { return m_busy; }
    // The change follower reads these folders again: so does the table, after the work before it.
    void refresh(const QSet<QString>& folders);

Q_SIGNALS:
    void changed();

private:
    void indexLoaded();
    void rebuild();
    FolderNamesObserver fullScanStarts(const QList<IndexRoot>& roots);
    void runNext();
    qint64 stamp() const;

    StorageIndex& m_index;
    NameTable::Fold m_fold;
    std::shared_ptr<NameTable> m_table;
    std::shared_ptr<Mailbox> m_mailbox;
    CancelToken m_token;
    // Work waits its turn: a full walk replaces every patch queued before it.
    bool m_busy = false;
    bool m_rebuildQueued = false;
    std::shared_ptr<NameTable::Feed> m_feed;     // the running full scan's
    std::shared_ptr<NameTable::Feed> m_fed;      // a finished scan's, waiting to be taken
    QSet<QString> m_refreshQueued;
    QTimer m_save;
    QTimer m_release;   // lets the table's mapped store go once searches pause
};

} // namespace qm
