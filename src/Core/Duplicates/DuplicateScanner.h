#pragma once

// The one object that runs a duplicate scan and holds its result. scan() takes the candidate files
// (the index's large files, see DuplicateReview::startScan), drops the user's excluded folders and
// extensions and every file below the floor the run records, keeps the sizes two or more files
// share and hands those to ContentMatcher on a thread of its own ("qm-duplicates": idle I/O priority,
// nice 10). Progress reaches the main thread at most every 0.125 s and the result once, each tagged
// with its run: cancel() and every new run advance the run counter, so a stopped or superseded run
// publishes nothing.
//
// Main thread only; the scan thread touches none of the members, it posts copies through the
// scanner's Mailbox. Nothing is reported to the user here: unreadable files simply join no group.

#include "Core/Duplicates/ContentMatcher.h"
#include "Core/Duplicates/DuplicateTypes.h"
#include "Platform/CancelToken.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Mailbox;

class DuplicateScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(qint64 groupCount READ groupCount NOTIFY groupsChanged)
    Q_PROPERTY(bool hasFinished READ hasFinished NOTIFY finishedAtChanged)

public:
    using Resolve = std::function<QList<DuplicateGroup>(const QList<FileEntry>&, const ContentMatcher::Report&,
                                                        const CancelToken&)>;
    // What the scanner reads and tells outside itself; tests inject their own.
    struct Environment {
        std::function<QStringList()> excludedFolders;
        std::function<QStringList()> excludedExtensions;
        std::function<qint64()> floor;                 // the duplicate floor in bytes, read under the scanner lock
        std::function<Instant()> now;                  // reference seconds
        Resolve resolve;                               // on the scan thread
        std::function<void()> syncReview;              // the review takes up a new result
        std::function<void()> resultsChanged;          // the duplicate coordinator
        std::function<void(qint64 groups, qint64 reclaimable)> scanEnded;   // the scan's notice

        static Environment standard();
    };

    // Linux keeps 15 characters of a thread's name.
    static constexpr const char* threadName = "qm-duplicates";

    explicit DuplicateScanner(Environment environment = Environment::standard(), QObject* parent = nullptr);
    ~DuplicateScanner() override;

    static DuplicateScanner& shared();
    static DuplicateScanner* existing();
    static void resetShared();

    void scan(const QList<FileEntry>& candidates);
    void cancel();

    bool isRunning() const { return m_isRunning; }
    const QList<DuplicateGroup>& groups() const { return m_groups; }
    qint64 groupCount() const { return m_groups.size(); }
    const DuplicateProgress& progress() const { return m_progress; }
    qint64 totalCandidates() const { return m_totalCandidates; }
    std::optional<Instant> finishedAt() const { return m_finishedAt; }
    bool hasFinished() const { return m_finishedAt.has_value(); }
    double lastDuration() const { return m_lastDuration; }
    qint64 scannedFloor() const { return m_scannedFloor; }
    qint64 scannedFiles() const { return m_scannedFiles; }

    // Scan threads still working, stopped ones included (they end at their next check).
    static int threadsAlive();

Q_SIGNALS:
    void isRunningChanged();
    void groupsChanged();
    void progressChanged();
    void finishedAtChanged();
    void figuresChanged();   // totalCandidates, lastDuration, scannedFloor, scannedFiles

private:
    void finish(QList<DuplicateGroup> groups, qint64 run);
    void applyProgress(const DuplicateProgress& progress, qint64 run);
    void setRunning(bool on);
    void setGroups(QList<DuplicateGroup> groups);
    void setProgress(const DuplicateProgress& progress);
    void setFinishedAt(std::optional<Instant> at);

    Environment m_env;
    std::shared_ptr<Mailbox> m_mailbox;
    bool m_isRunning = false;
    QList<DuplicateGroup> m_groups;
    DuplicateProgress m_progress;
    qint64 m_totalCandidates = 0;
    std::optional<Instant> m_finishedAt;
    double m_lastDuration = 0;
    qint64 m_scannedFloor = 0;
    qint64 m_scannedFiles = 0;
    CancelToken m_thread;
    qint64 m_generation = 0;
    std::optional<Instant> m_startedAt;
};

} // namespace qm
