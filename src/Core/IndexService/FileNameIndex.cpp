#include "Core/IndexService/FileNameIndex.h"

#include "Core/IndexService/StorageIndex.h"
#include "Platform/BackgroundWork.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QFileInfo>
#include <QThreadPool>

namespace qm {

FileNameIndex::FileNameIndex(StorageIndex& index, NameTable::Fold fold)
    : QObject(&index), m_index(index), m_fold(fold), m_table(std::make_shared<NameTable>(std::move(fold))),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    index.setWalkObserver([self = QPointer<FileNameIndex>(this)](const QList<IndexRoot>& roots) {
        return self ? self->fullScanStarts(roots) : FolderNamesObserver{};
    });
    m_table->setSearched([box = std::weak_ptr<Mailbox>(m_mailbox), this] {
        if (const auto mailbox = box.lock())
            mailbox->post([this] { m_release.start(); });
    });
    m_release.setSingleShot(true);
    m_release.setInterval(5000);
    connect(&m_release, &QTimer::timeout, this, [this] { m_table->releaseStore(); });
    m_save.setSingleShot(true);
    m_save.setInterval(5000);
    connect(&m_save, &QTimer::timeout, this, [this] {
        BackgroundWork::pool().start([table = m_table, file = cacheFile(), stamp = stamp()] {
            BackgroundWork::lowerThisThread();
            table->save(file, stamp);
        });
    });
    connect(&index, &StorageIndex::loadedChanged, this, &FileNameIndex::indexLoaded);
    connect(&index, &StorageIndex::scanFinished, this, [this](bool partial) {
        if (partial)
            return;
        m_fed = std::exchange(m_feed, {});
        rebuild();
    });
    if (index.isLoaded())
        indexLoaded();
}

FileNameIndex::~FileNameIndex()
{
    m_mailbox->close();
    if (m_token)
        m_token->cancel();
}

QString FileNameIndex::cacheFile() const
{
    return QFileInfo(m_index.storeFile()).absolutePath() + QStringLiteral("/file-names.cache");
}

// The full scan and the roots the table was walked for: a cache of any other is stale.
qint64 FileNameIndex::stamp() const
{
    QStringList roots;
    for (const IndexRoot& root : m_index.roots())
        roots.append(root.path);
    return qint64(m_index.snapshot().fullyScannedAt * 1000) ^ qint64(qHash(roots.join(u'\n')) & 0x7fffffffffffffffLL);
}

void FileNameIndex::indexLoaded()
{
    if (!m_index.isLoaded())
        return;
    const QString file = cacheFile();
    const qint64 expected = stamp();
    m_busy = true;
    Mailbox::runThenPost<bool>(
        workPool(), m_mailbox, [table = m_table, file, expected] { return table->load(file, expected); },
        [this](bool loaded) {
            m_busy = false;
            if (loaded)
                Q_EMIT changed();
            else if (!m_feed && !m_index.fullScanComing())
                m_rebuildQueued = true;   // no full scan under way or coming to fill it
            runNext();
        });
}

// The scan's walk fills a table of its own; a walk of ours still running is no longer needed.
FolderNamesObserver FileNameIndex::fullScanStarts(const QList<IndexRoot>& roots)
{
    QStringList paths;
    for (const IndexRoot& root : roots)
        if (!root.collapsed)
            paths.append(root.path);
    m_feed = std::make_shared<NameTable::Feed>(paths, m_fold);
    if (m_busy && m_token)
        m_token->cancel();
    m_rebuildQueued = false;
    return [feed = m_feed](const QString& folder, const std::vector<ListedName>& names) { feed->folderRead(folder, names); };
}

void FileNameIndex::rebuild()
{
    m_rebuildQueued = true;
    m_refreshQueued.clear();
    if (m_busy && m_token)
        m_token->cancel();
    runNext();
}

void FileNameIndex::refresh(const QSet<QString>& folders)
{
    m_refreshQueued.unite(folders);
    runNext();
}

void FileNameIndex::runNext()
{
    if (m_busy || !m_index.isLoaded())
        return;
    if (m_rebuildQueued) {
        m_rebuildQueued = false;
        m_busy = true;
        m_token = makeCancelToken();
        QStringList roots;
        for (const IndexRoot& root : m_index.roots())
            roots.append(root.path);
        // Filling and saving the whole table is work nobody waits for: below the dashboard build
        // that follows a scan.
        Mailbox::runThenPost<bool>(
            BackgroundWork::pool(), m_mailbox,
            [table = m_table, roots, token = m_token, fed = std::exchange(m_fed, {}), file = cacheFile(), stamp = stamp()] {
                BackgroundWork::lowerThisThread();
                if (fed)
                    table->adopt(*fed);
                else if (!table->build(roots, token))
                    return false;
                // A whole table is saved with it: its ordered store (tens of MiB at a million
                // names) then leaves the heap for a mapping at once instead of after the save's
                // pause, when the program has long gone quiet holding it.
                table->save(file, stamp);
                return true;
            },
            [this](bool built) {
                m_busy = false;
                if (built) {
                    m_save.stop();
                    Q_EMIT changed();
                }
                runNext();
            });
        return;
    }
    if (m_refreshQueued.isEmpty())
        return;
    const QSet<QString> folders = std::exchange(m_refreshQueued, {});
    m_busy = true;
    Mailbox::runThenPost<bool>(
        workPool(), m_mailbox,
        [table = m_table, folders] {
            for (const QString& folder : folders)
                table->refreshFolder(folder);
            return true;
        },
        [this](bool) {
            m_busy = false;
            Q_EMIT changed();
            m_save.start();
            runNext();
        });
}

} // namespace qm

#include "moc_FileNameIndex.cpp"
