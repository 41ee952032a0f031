#pragma once

// The review of a duplicate scan: one row per group of identical files, with the copy to keep and
// why, the copies the user marked to go, search, kind filter and five orders, keyboard focus, and the
// re-checked move of the marked copies to the Trash through the file-operation queue.
//
// Main thread only. The disk checks of a move (plan() and send()) run on the work pool and come back
// through the review's Mailbox, so a dead mount never freezes the window. A copy goes to the Trash only
// while lstat still shows the very file the scan read (device, inode, size, modification and change
// times), and only when its group keeps a copy that is still as scanned, is a regular file and is not
// the same inode as anything that goes. Nothing is stored: a relaunch starts an empty review (the
// dashboard then reads the remembered stamp).

#include "Core/Duplicates/DuplicateAdvisor.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Duplicates/DuplicateTypes.h"
#include "Core/Operations/OperationModel.h"
#include "Models/FileKind.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class DuplicateScanner;
class FileOperationQueue;
class Mailbox;

struct DuplicateCopy {
    FileEntry entry;
    FileIdentity seen;
    QString folder;           // the parent folder, home shown as "~"
    FilePlace place = FilePlace::ordinary;
    bool isKeeper = false;
    std::optional<KeepReason> reason;
    bool operator==(const DuplicateCopy&) const = default;
};

struct DuplicateRow {
    QString id;
    QString name;
    FileKind kind = FileKind::other;
    QList<DuplicateCopy> copies;
    qint64 bytes = 0;
    qint64 totalBytes = 0;
    qint64 reclaimable = 0;   // what moving every extra copy frees (a reflinked copy frees nothing)
    Instant newest = distantPast;
    QString keeper;
    std::optional<KeepAdvice> advice;
    QString haystack;
};

enum class DuplicateSort { savings, size, copies, name, modified };
QString duplicateSortRawValue(DuplicateSort sort);
std::optional<DuplicateSort> duplicateSortFromRawValue(const QString& raw);

struct DuplicateFocus {
    enum class Kind { group, copy };
    Kind kind = Kind::group;
    QString group;
    QString path;   // copy focus only

    static DuplicateFocus onGroup(const QString& id) { return {Kind::group, id, QString()}; }
    static DuplicateFocus onCopy(const QString& path, const QString& id) { return {Kind::copy, id, path}; }
    bool operator==(const DuplicateFocus&) const = default;
};

struct ScannedFile {
    FileEntry entry;
    FileIdentity seen;
    bool operator==(const ScannedFile&) const = default;
};

class DuplicateReview : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 reclaimable READ reclaimable NOTIFY rowsChanged)
    Q_PROPERTY(qint64 markedBytes READ markedBytes NOTIFY markedChanged)
    Q_PROPERTY(int markedCount READ markedCount NOTIFY markedChanged)
    Q_PROPERTY(bool hasPendingJob READ hasPendingJob NOTIFY outcomeChanged)

public:
    struct TrashPlan {
        QList<ScannedFile> ready;
        QList<ScannedFile> missing;
        QList<ScannedFile> changed;
        QList<QList<ScannedFile>> keepersByGroup;
        QList<qsizetype> groupOfReady;   // parallel to ready: its group's place in keepersByGroup
    };
    struct MarkedGroup {
        QList<ScannedFile> marked;
        QList<ScannedFile> keepers;
    };
    struct Outcome {
        qint64 reclaimed = 0;
        QStringList failures;
    };
    // What the review reads outside itself; tests inject their own.
    struct Environment {
        std::function<DuplicateScanner&()> scanner;
        std::function<FileOperationQueue&()> queue;
        std::function<QDateTime()> now;
        QString home;   // for the "~" of the folders; empty: the user's

        static Environment standard();
    };

    explicit DuplicateReview(Environment environment = Environment::standard(), QObject* parent = nullptr);
    ~DuplicateReview() override;

    // The shared review records freed bytes in DuplicateFreedStore (and gives them back there when
    // the move is undone) and reports withdrawals (and copies that came back) to the duplicate
    // coordinator.
    static DuplicateReview& shared();
    static DuplicateReview* existing();
    static void resetShared();

    // Chooses the index's large files that are not packages and starts a scan; false while one runs.
    static bool startScan(bool announce);

    std::function<void()> onWithdraw;
    // Bytes the review's move freed, at the moment it ended (the environment's clock).
    std::function<void(qint64 bytes, const QDateTime& on)> onFreed;
    // Bytes freed at `freedOn` that are in use again: a later job put the copies back (an undo).
    // A job that takes them away again (the redo) frees them again at their first moment.
    std::function<void(qint64 bytes, const QDateTime& freedOn)> onGivenBack;

    // --- bringing the rows up to date
    void sync(bool force, DuplicateScanner* scanner = nullptr);
    bool harvest();
    void rebuild(const QList<DuplicateGroup>& groups);
    void recount();
    std::optional<LiveDuplicateScan> liveScan(const DuplicateScanner& scanner) const;
    bool takeScanAnnouncement();

    // --- state
    const QList<DuplicateRow>& rows() const { return m_rows; }
    const QList<DuplicateRow>& visible() const { return m_visible; }
    qint64 reclaimable() const { return m_reclaimable; }
    qint64 duplicateFiles() const { return m_duplicateFiles; }
    const QHash<QString, qint64>& extraCopies() const { return m_extraCopies; }
    const QMap<FileKind::Value, qint64>& kindCounts() const { return m_kindCounts; }
    const QMap<FileKind::Value, qint64>& kindBytes() const { return m_kindBytes; }
    const QSet<QString>& marked() const { return m_marked; }
    qint64 markedBytes() const { return m_markedBytes; }
    int markedCount() const { return int(m_marked.size()); }
    const QSet<QString>& expanded() const { return m_expanded; }
    const std::optional<DuplicateFocus>& focus() const { return m_focus; }
    void setFocus(const std::optional<DuplicateFocus>& focus);
    qint64 reclaimed() const { return m_reclaimed; }
    const QStringList& lastFailures() const { return m_lastFailures; }
    const std::optional<QUuid>& pendingJob() const { return m_pendingJob; }
    bool hasPendingJob() const { return m_pendingJob.has_value(); }
    const std::optional<QString>& sendRefusal() const { return m_sendRefusal; }
    const std::optional<QDateTime>& scanAnnouncedAt() const { return m_scanAnnouncedAt; }
    void setScanAnnouncedAt(const std::optional<QDateTime>& at)
    {
        m_scanAnnouncedAt = at;
        if (at)
            Q_EMIT scanAnnounced();
    }

    // --- filtering and sorting
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);   // then refilter()
    const std::optional<FileKind>& kindFilter() const { return m_kindFilter; }
    void setKindFilter(const std::optional<FileKind>& kind);   // then refilter()
    DuplicateSort sort() const { return m_sort; }
    void setSort(DuplicateSort sort);
    void refilter();

    // --- marking
    bool canMark(const QString& path, const DuplicateRow& row) const;
    bool toggle(const QString& path, const DuplicateRow& row);
    bool isFullyMarked(const DuplicateRow& row) const;
    void markDuplicates(const DuplicateRow& row);
    void clearMarks(const DuplicateRow& row);
    void clearMarks();
    void markAllDuplicates();
    const DuplicateRow* row(const QString& id) const;

    // --- focus and expansion
    QList<DuplicateFocus> navigable() const;
    void moveFocus(int step);
    const DuplicateRow* focusedRow() const;
    std::optional<DuplicateCopy> focusedCopy() const;
    void expandFocus(bool open);
    void toggleFocused();
    void setExpanded(const QString& id, bool open);
    void setExpandedSet(QSet<QString> expanded);   // replaces every open group at once

    // --- moving marked copies to the Trash
    QList<MarkedGroup> markedGroups() const;
    // Re-checks the marked copies on the pool; `done` gets the plan on the main thread.
    void plan(std::function<void(TrashPlan)> done);
    static TrashPlan makePlan(const QList<MarkedGroup>& groups);
    // Re-checks the kept and the ready copies on the pool, then submits one Trash job for the ready
    // copies that still pass; `done` gets its id (none: refused, see sendRefusal, or nothing to move).
    void send(const TrashPlan& plan, std::function<void(std::optional<QUuid>)> done);
    struct SendCheck {
        bool refused = false;
        QStringList paths;   // the ready copies still as scanned, in plan order
        // Per path: the Trash job checks again, just before the copy goes, that it and one of its
        // group's keepers are still as scanned (the job may wait in the queue for minutes).
        QHash<QString, std::shared_ptr<const StepGuard>> guards;
    };
    static SendCheck checkSend(const TrashPlan& plan);
    void absorb(const QStringList& landed, const QStringList& failures);
    void withdraw(const QSet<QString>& paths);
    // Follows the jobs the queue ends that are not the review's own moves: a shown copy another job
    // took away (a redo, a move in the file manager) leaves its group; a copy the review moved out
    // that a job put back at its path (an undo) returns to its group once its content is read again
    // on the pool and is still the group's (see returnedAs).
    void followHistory();
    // The identity of the regular file now at `file`'s path when it has the recorded size and its
    // content's SHA-256 is `content` (the group's id). A move away and back sets a file's change
    // time, and a Trash on another disk makes a new inode, so only the content can tell.
    static std::optional<FileIdentity> returnedAs(const ScannedFile& file, const QString& content);
    std::optional<Outcome> takeOutcome();

    // A copy is as scanned when lstat shows a regular file of the recorded size whose modification
    // date lies less than 1 s from the recorded one and, where the scan saw it, the same inode with the
    // same size and times. Missing: nothing at the path (or a folder on the way gone).
    enum class DiskState { asScanned, changed, missing };
    static DiskState stateOf(const ScannedFile& file, FileIdentity* now = nullptr);

    static QString refusalText();
    // A copy the Trash job left because it, or every copy meant to stay, changed after the send.
    static QString keeperChangedText();

Q_SIGNALS:
    void rowsChanged();
    void visibleChanged();
    void markedChanged();
    void expandedChanged();
    void focusChanged();
    void filterChanged();
    void outcomeChanged();
    // A scan was started with an announcement: the dashboard shows where its results will appear.
    void scanAnnounced();
    // Copies the review had moved to the Trash are back in their groups (the move was undone).
    void copiesReturned();

private:
    void submit(const SendCheck& check, const std::function<void(std::optional<QUuid>)>& done);
    void takeBack(const QList<ScannedFile>& returned, std::optional<Instant> builtAt);
    // The copy at `path` as the scan read it, with its group's id.
    std::optional<QPair<ScannedFile, QString>> scanned(const QString& path) const;
    void setMarked(QSet<QString> marked);
    void setPendingJob(std::optional<QUuid> job);
    QString abbreviated(const QString& folder) const;
    DuplicateScanner& scanner() const;

    Environment m_env;
    std::shared_ptr<Mailbox> m_mailbox;
    QString m_search;
    std::optional<FileKind> m_kindFilter;
    DuplicateSort m_sort = DuplicateSort::savings;
    QSet<QString> m_expanded;
    bool m_autoExpanded = false;
    std::optional<DuplicateFocus> m_focus;
    QSet<QString> m_marked;
    qint64 m_markedBytes = 0;
    QList<DuplicateRow> m_rows;
    QList<DuplicateRow> m_visible;
    qint64 m_reclaimable = 0;
    qint64 m_duplicateFiles = 0;
    QHash<QString, qint64> m_extraCopies;
    QMap<FileKind::Value, qint64> m_kindCounts;
    QMap<FileKind::Value, qint64> m_kindBytes;
    qint64 m_reclaimed = 0;
    QStringList m_lastFailures;
    bool m_outcomeUnread = false;
    std::optional<QUuid> m_pendingJob;
    QStringList m_pendingPaths;   // what the pending job was given, for an outcome read from the disk
    std::optional<QDateTime> m_scanAnnouncedAt;
    QSet<QString> m_withdrawn;
    // Copies back from the Trash, by path, as the disk shows them now (their change time moved on).
    QHash<QString, FileIdentity> m_reseen;
    QSet<QUuid> m_ownJobs;                  // the moves this review submitted
    std::optional<QUuid> m_historySeen;     // the newest record of the queue's history looked at
    struct BuiltFrom {
        std::optional<Instant> finishedAt;
        qint64 groups = 0;
        bool operator==(const BuiltFrom&) const = default;
    };
    std::optional<BuiltFrom> m_builtFrom;
    QHash<QString, qint64> m_byPath;
    // What each copy the review moved out freed and when, while it is out (m_freed) and while a
    // later job has it back at its path (m_givenBack): kept across new scans, which a late undo
    // may follow.
    struct Freed {
        qint64 bytes = 0;
        QDateTime on;
    };
    QHash<QString, Freed> m_freed;
    QHash<QString, Freed> m_givenBack;
    std::optional<QString> m_sendRefusal;
};

} // namespace qm
