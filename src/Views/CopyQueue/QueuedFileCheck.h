#pragma once

// Looks at the files of the copy queue off the main thread: whether each is there (links followed)
// and, when it is, the facts its row shows (size text, kind, dates for the thumbnail). A stalled
// network mount therefore never holds up the window: rows show as present until the answer comes.
// Each `check` supersedes the one before: an answer for an older list (by generation) is dropped.
// Main-thread object; the probe runs on a small pool of its own, any thread. A probe that cannot
// look reports the file missing.

#include "CopyQueueLink.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class QThreadPool;

namespace qm {

class Mailbox;

struct QueuedFileLook {
    bool exists = true;      // found at its path (links followed)
    bool loaded = false;     // its record could be read
    QString sizeLabel;
    qint64 size = 0;
    QDateTime modified;
    bool isDirectory = false;
    bool isPackage = false;
    int kind = 0;
    bool operator==(const QueuedFileLook&) const = default;
};

class QueuedFileCheck : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<QueuedFileLook(const QString& path)>;

    explicit QueuedFileCheck(QObject* parent = nullptr);
    ~QueuedFileCheck() override;

    // The probe of every check made from now on (tests hand in a slow or failing one).
    static void setProbe(Probe probe);
    static QueuedFileLook standardProbe(const QString& path);

    void check(const QList<QueuedFile>& entries);
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    // The looks of the last list checked, by entry id.
    void answered(const QHash<QUuid, QueuedFileLook>& looks);

private:
    std::shared_ptr<Mailbox> m_mailbox;
    quint64 m_generation = 0;
};

} // namespace qm
