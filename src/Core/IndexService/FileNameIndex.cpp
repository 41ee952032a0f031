#include "Core/IndexService/FileNameIndex.h"

#include "Core/IndexService/StorageIndex.h"
#include "Platform/Mailbox.h"

#include <QFileInfo>
#include <QThreadPool>

namespace qm {

FileNameIndex::FileNameIndex(StorageIndex& index, NameTable::Fold fold)
    : QObject(&index), m_index(index), m_table(std::make_shared<NameTable>(std::move(fold))),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    m_save.setSingleShot(true);
    m_save.setInterval(5000);
    connect(&m_save, &QTimer::timeout, this, [this] {
        QThreadPool::globalInstance()->start([table = m_table, file = cacheFile(), stamp = stamp()] { table->save(file, stamp); });
    });
    connect(&index, &StorageIndex::loadedChanged, this, &FileNameIndex::indexLoaded);
    connect(&index, &StorageIndex::scanFinished, this, [this](bool partial) {
        if (!partial)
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
        *QThreadPool::globalInstance(), m_mailbox, [table = m_table, file, expected] { return table->load(file, expected); },
        [this](bool loaded) {
            m_busy = false;
            if (loaded)
                Q_EMIT changed();
            else
                m_rebuildQueued = true;
            runNext();
        });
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
        Mailbox::runThenPost<bool>(
            *QThreadPool::globalInstance(), m_mailbox,
            [table = m_table, roots, token = m_token] { return table->build(roots, token); },
            [this](bool built) {
                m_busy = false;
                if (built) {
                    Q_EMIT changed();
                    m_save.start();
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
        *QThreadPool::globalInstance(), m_mailbox,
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
