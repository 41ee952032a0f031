/*
 * Runs a probe over a copy of the queue's entries on a private two-thread pool and brings the
 * answers back through a mailbox. A generation number, raised by each check, decides whether an
 * answer is still wanted.
 */
#include "QueuedFileCheck.h"

#include "Core/Format/ByteFormat.h"
#include "Models/FileItem.h"
#include "Platform/Mailbox.h"

#include <QFile>
#include <QThreadPool>

#include <mutex>

#include <sys/stat.h>

namespace qm {

namespace {

std::mutex g_probeMutex;
QueuedFileCheck::Probe g_probe;

QueuedFileCheck::Probe currentProbe()
{
    // The probe is copied under the lock and called outside it, so a slow probe does not block
    // `setProbe`.
    std::lock_guard guard(g_probeMutex);
    return g_probe ? g_probe : QueuedFileCheck::Probe(&QueuedFileCheck::standardProbe);
}

// Checks of the queue wait on a hung mount without holding up the process's shared pool.
QThreadPool& checkPool()
{
    // Never deleted: a QThreadPool's destructor waits for its threads, which could hang on a
    // stalled mount.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setObjectName(QStringLiteral("queue-check"));
        return p;
    }();
    return *pool;
}

} // namespace

QueuedFileCheck::QueuedFileCheck(QObject* parent)
    : QObject(parent)
    , m_mailbox(std::make_shared<Mailbox>(this))
{
}

// The answer's handler captures `this`, so the mailbox is closed before the object goes.
QueuedFileCheck::~QueuedFileCheck() { m_mailbox->close(); }

void QueuedFileCheck::setProbe(Probe probe)
{
    std::lock_guard guard(g_probeMutex);
    g_probe = std::move(probe);
}

QueuedFileLook QueuedFileCheck::standardProbe(const QString& path)
{
    QueuedFileLook look;
    struct stat st {};
    // `stat` follows links, so a dangling link counts as missing, as does any other failure.
    look.exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!look.exists)
        return look;
    // A file can exist without a readable record; then `loaded` stays false.
    if (const std::optional<FileItem> item = FileItem::make(path)) {
        look.loaded = true;
        look.sizeLabel = qm::sizeLabel(*item);
        look.size = item->size;
        look.modified = item->modified;
        look.isDirectory = item->isDirectory;
        look.isPackage = item->isPackage;
        look.kind = int(item->kind);
    }
    return look;
}

void QueuedFileCheck::check(const QList<QueuedFile>& entries)
{
    const quint64 generation = ++m_generation;
    Probe probe = currentProbe();
    using Looks = QHash<QUuid, QueuedFileLook>;
    Mailbox::runThenPost<Looks>(
        checkPool(), std::weak_ptr<Mailbox>(m_mailbox),
        [entries, probe] {
            Looks looks;
            looks.reserve(entries.size());
            for (const QueuedFile& entry : entries)
                looks.insert(entry.id, probe(entry.path));
            return looks;
        },
        [this, generation](Looks looks) {
            // With checks 1 and 2 under way, answer 1 finds the generation at 2 and is dropped.
            if (generation == m_generation)
                Q_EMIT answered(looks);
        });
}

} // namespace qm

#include "moc_QueuedFileCheck.cpp"
