#pragma once

// The state and actions of the file-list sheet: which rows are ticked, which left the disk, the
// outcome of the last move, and the move itself. A move drops ticked items that vanished (lstat: a
// link is itself, never its target), holds back items of an empty-item list that gained content,
// and hands the rest to the file-operation queue as one Trash job whose empty items carry the
// queue's "only if still empty" condition, so one that fills up between this check and its step is
// left alone too. The job is followed through the queue's jobsChanged signal; when it has ended the
// disk decides what moved. Moved and vanished paths are hidden from every list built from the same
// snapshot (ReclaimLists).
//
// Main thread only. Failures are outcomes, not errors: items still on the disk after the job count
// as not moved, a refused submission says so, and a job still running reads "still in progress".
// A sheet closed while its job runs leaves a small watcher behind that still hides what moved.

#include "Core/FileLists/FileList.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qm {

class FileOperationQueue;
class ReclaimLists;

class FileListSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool confirming READ confirming WRITE setConfirming NOTIFY changed)
    Q_PROPERTY(bool isMoving READ isMoving NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY changed)
    Q_PROPERTY(QStringList notes READ notes NOTIFY changed)
    Q_PROPERTY(QString confirmQuestion READ confirmQuestion NOTIFY changed)

public:
    FileListSheet(FileOperationQueue& queue, ReclaimLists& lists, QObject* parent = nullptr);
    ~FileListSheet() override;

    // A newer list keeps the ticks, the gone paths and the outcome.
    void setList(const FilteredFileList& list);
    const FilteredFileList& list() const { return m_list; }

    // The items still shown (not gone), in the list's order; the ticked paths among them.
    QList<FilteredFile> items() const;
    QSet<QString> selection() const;
    const QSet<QString>& gone() const { return m_gone; }
    std::optional<int> moved() const { return m_moved; }
    int leftAlone() const { return m_leftAlone; }
    int notMoved() const { return m_notMoved; }
    bool refused() const { return m_refused; }
    bool confirming() const { return m_confirming; }
    bool isMoving() const { return m_job.has_value(); }
    int selectedCount() const { return int(selection().size()); }
    int shownCount() const { return int(items().size()); }
    bool allSelected() const;
    bool isMarked(const QString& path) const { return m_marked.contains(path); }

    Q_INVOKABLE void toggle(const QString& path);
    Q_INVOKABLE void selectAllOrNone();
    void setConfirming(bool confirming);
    Q_INVOKABLE void cancelConfirm() { setConfirming(false); }
    // Moves the ticked items to the Trash (see the type's comment).
    Q_INVOKABLE void trash();

    // "Showing the 497 largest of 1,201", or empty when the list is complete.
    QString countLine() const;
    // The outcome lines the footer shows while nothing is ticked: the amber ones (refused, left
    // alone, not moved), then the plain ones (still in progress, moved).
    QStringList warnings() const;
    QStringList notes() const;
    QString confirmQuestion() const;

Q_SIGNALS:
    void changed();

private:
    void clearOutcome();
    void watch();
    void finishMove();

    FileOperationQueue& m_queue;
    ReclaimLists& m_lists;
    FilteredFileList m_list;
    QSet<QString> m_marked;
    QSet<QString> m_gone;
    bool m_confirming = false;
    std::optional<int> m_moved;
    int m_leftAlone = 0;
    int m_notMoved = 0;
    bool m_refused = false;
    std::optional<QUuid> m_job;
    QList<FilteredFile> m_moving;
    QSet<QString> m_movingOnlyIfEmpty;
};

} // namespace qm
