/*
 * Turns folder requests into change notifications on the model. A refresh cancels the read before
 * it and queues a new one, GitReader loads the snapshot on the serial queue, and the mailbox
 * carries it back to publish, which compares it with the stored values. The cancel token cuts old
 * work short, while the generation number rejects a result that was already on its way.
 */
#include "GitStatus.h"

#include "GitReader.h"

#include "Platform/Mailbox.h"
#include "Platform/SerialQueue.h"

namespace qm {

GitStatus::Setup GitStatus::defaultSetup()
{
    return Setup{GitReader::findExecutable(), GitReader::allowedRoots(), nullptr};
}

GitStatus::GitStatus(Setup setup, QObject* parent)
    : QObject(parent),
      m_setup(std::move(setup)),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("Quillmoor.git"))),
      m_mailbox(std::make_shared<Mailbox>(this))
{
}

GitStatus::~GitStatus()
{
    m_mailbox->close();
    if (m_cancel)
        m_cancel->cancel();
    // The queued job holds a raw `this` and a reference to the cache, so the queue has to go while
    // the object still exists.
    m_queue.reset(); // waits for the read in hand, which the cancellation cuts short
}

GitStatus& GitStatus::shared()
{
    static GitStatus* instance = new GitStatus();
    return *instance;
}

void GitStatus::refresh(const QString& folder, bool force)
{
    // m_lastFolder starts unset, so the first request passes even for an empty folder name.
    if (!force && m_lastFolder == folder)
        return;
    m_lastFolder = folder;
    GitSnapshotCache& cache = m_setup.cache ? *m_setup.cache : GitSnapshotCache::shared();
    if (force)
        cache.clear();
    if (m_cancel)
        m_cancel->cancel();
    const quint64 generation = ++m_generation;
    if (!m_setup.executable) {
        publish(std::nullopt);
        setReading(false);
        return;
    }
    setReading(true);
    m_cancel = makeCancelToken();
    const CancelToken cancel = m_cancel;
    const QString executable = *m_setup.executable;
    const QStringList roots = m_setup.roots;
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    m_queue->async([this, folder, executable, roots, &cache, cancel, generation, mailbox] {
        std::optional<GitSnapshot> snapshot = GitReader::load(folder, executable, cache, cancel, roots);
        // A cancelled read leaves isReading alone, because the refresh that cancelled it sets the
        // flag itself.
        if (isCancelled(cancel))
            return;
        if (auto box = mailbox.lock()) {
            box->post([this, generation, snapshot = std::move(snapshot)] {
                // Catches a read that finished before its cancellation: read 1 posts, a refresh
                // raises m_generation to 2, and 1 is then dropped here.
                if (generation != m_generation)
                    return; // a newer request owns the model now
                publish(snapshot);
                setReading(false);
            });
        }
    });
}

std::optional<GitState> GitStatus::state(const QString& path) const
{
    const auto it = m_states.constFind(path);
    if (it == m_states.constEnd())
        return std::nullopt;
    return *it;
}

void GitStatus::publish(const std::optional<GitSnapshot>& snapshot)
{
    const std::optional<QString> root = snapshot ? std::optional<QString>(snapshot->root) : std::nullopt;
    const std::optional<QString> branch = snapshot ? snapshot->branch : std::nullopt;
    const QHash<QString, GitState> states = snapshot ? snapshot->states : QHash<QString, GitState>();
    const bool known = snapshot ? snapshot->statusKnown : true;
    // Each value is stored before its signal, but a slot on rootChanged still sees the previous
    // branch, states and count.
    if (root != m_root) {
        m_root = root;
        Q_EMIT rootChanged();
    }
    if (branch != m_branch) {
        m_branch = branch;
        Q_EMIT branchChanged();
    }
    if (states != m_states || known != m_statusKnown) {
        m_states = states;
        m_statusKnown = known;
        Q_EMIT statesChanged();
    }
    // Counts the stored states, so it has to follow their update.
    const int count = GitReader::reportedCount(m_states);
    if (count != m_changeCount) {
        m_changeCount = count;
        Q_EMIT changeCountChanged();
    }
}

void GitStatus::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    Q_EMIT isReadingChanged();
}

} // namespace qm

#include "moc_GitStatus.cpp"
