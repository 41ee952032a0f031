#pragma once

// What the copy-queue views need of the copy queue: its entries, removing, clearing and pruning
// them, the "keep after pasting" choice, the picking flag that presents the paste sheet, and the
// paste itself. The views read `current()` when they are made: the program's own copy queue
// (`CopyQueueAdapter`) unless another link was set (`setCurrent`: the gallery's and tests' own). Main thread only.
//
// A link reports nothing of its own: `paste` answers the submitted job's id, or none when nothing
// was submitted (no chosen file exists any longer, or the file-operation queue refused the job).

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace qm {

struct QueuedFile {
    QUuid id;
    QString path;
    QDateTime added;
    bool operator==(const QueuedFile&) const = default;
};

class CopyQueueLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<QueuedFile> entries() const = 0;
    // Empties the queue and stores the empty list.
    virtual void clear() = 0;
    virtual void remove(const QUuid& id) = 0;
    // Drops entries whose file is gone, keeping those on a drive that is not mounted.
    virtual void prune() = 0;
    virtual bool keepsAfterPaste() const = 0;
    virtual void setKeepsAfterPaste(bool keeps) = 0;
    virtual bool isPicking() const = 0;
    virtual void setPicking(bool picking) = 0;
    // Submits one copy job of the chosen entries whose file exists now, in queue order.
    virtual std::optional<QUuid> paste(const QSet<QUuid>& ids, const QString& folder) = 0;

    static CopyQueueLink* current();
    static void setCurrent(CopyQueueLink* link);

Q_SIGNALS:
    void entriesChanged();
    void keepsAfterPasteChanged();
    void isPickingChanged();
};

} // namespace qm
