#pragma once

// The value types of the file-operation queue: what kind of work a job does, the steps it is made
// of, its state and counters, and the result of one step. Plain values without behaviour beyond
// the derived figures below; they live on the main thread inside the queue's job list and are
// copied freely.

#include "Platform/CancelToken.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

enum class FileOperationKind { copy, move, trash, rename, extract };

QString rawValue(FileOperationKind kind);
std::optional<FileOperationKind> fileOperationKind(const QString& raw);
// "Copying", "Moving", "Moving to Trash", "Renaming", "Extracting".
QString verb(FileOperationKind kind);
// "Undo Copy" ... and "Redo Copy" ...
QString undoMenuTitle(FileOperationKind kind);
QString redoMenuTitle(FileOperationKind kind);

// `paused` exists for readers of stored or foreign values; the queue never assigns it (pausing is
// the queue-wide flag).
enum class OperationState { waiting, running, paused, finished, failed, cancelled };

QString rawValue(OperationState state);
std::optional<OperationState> operationState(const QString& raw);
bool isDone(OperationState state);

// A condition a Trash step's item must still meet when the step runs, checked on the worker thread
// just before the item goes (a job may wait in the queue for minutes after it was asked for). The
// submitter supplies it; it reads the disk and must not change it.
class StepGuard {
public:
    virtual ~StepGuard() = default;
    // Why the item at `source` must stay where it is now; none when it may go.
    virtual std::optional<QString> refusal(const QString& source) const = 0;
};

// One item of a job. Paths are absolute.
struct OperationStep {
    QString source;
    // Where the item is meant to go: the destination folder joined with the source's name (copy,
    // move), the source's folder joined with the new name (rename), the destination root
    // (extraction); absent for the Trash.
    std::optional<QString> destination;
    std::int64_t bytes = 0; // measured size of the source; 0 until measured
    // Trash only: the item goes only while it is still empty (a zero-byte file, or a folder holding
    // nothing but ".DS_Store"); one that gained content meanwhile is left where it is.
    bool onlyIfEmpty = false;
    // Trash only: the item goes only while the guard lets it (shared by the steps it guards).
    std::shared_ptr<const StepGuard> guard;
    // Copy and move into a folder the user chose (a paste, a drop): the folder must still be there.
    // One that went meanwhile (trashed while shown) is never made again around the item; an undo's
    // steps may make the folders an item came from.
    bool intoStandingFolder = false;

    bool operator==(const OperationStep&) const = default;
};

// An item the job placed: where it was and where it now lies.
struct LandedPair {
    QString from;
    QString to;
    bool operator==(const LandedPair&) const = default;
};

// What an extraction job hands the queue when it ends (the archive area fills it in).
struct ExtractionOutcome {
    // An error that stopped the extraction: its message for the user, extra details shown on
    // request, and a recovery action that offers another destination.
    struct Error {
        QString message;
        std::optional<QString> details;
        std::function<void()> recover; // empty: no recovery
    };
    std::int64_t filesWritten = 0;
    std::int64_t bytesWritten = 0;
    QStringList createdTopLevel;
    QStringList skipped;          // one sentence per entry left out
    bool cancelled = false;
    std::optional<Error> aborted; // stopped after writing had begun
    std::optional<Error> failed;  // nothing could be done (the archive could not be read)
};

// Progress of a running extraction, reported from its thread.
struct ExtractionProgress {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    QString currentName;
};

// The extraction an `extract` job carries out. The archive area supplies it when it submits the
// job; `run` is called once on a worker thread and must check `cancel` as it goes and call
// `progress` (from its own thread) as often as it likes.
class ExtractionWork {
public:
    virtual ~ExtractionWork() = default;
    virtual QString archive() const = 0;
    virtual QString destinationRoot() const = 0;
    virtual QString container() const = 0;
    virtual std::int64_t fileCount() const = 0;
    virtual std::int64_t uncompressedBytes() const = 0;
    virtual ExtractionOutcome run(const CancelToken& cancel,
                                  const std::function<void(const ExtractionProgress&)>& progress) const = 0;
};

struct OperationJob {
    QUuid id;
    FileOperationKind kind = FileOperationKind::copy;
    QList<OperationStep> steps;
    std::optional<QString> destinationFolder;
    OperationState state = OperationState::waiting;
    std::int64_t completed = 0;
    std::int64_t bytesDone = 0;
    // Bytes of file data the running step has copied so far (reported about ten times a second);
    // 0 between steps. Lets a long copy move its bar before the step ends.
    std::int64_t stepBytes = 0;
    std::optional<QString> currentName;
    QStringList failures;
    QList<LandedPair> landed;
    QSet<QString> succeededSources;
    std::optional<QUuid> reverses;
    std::shared_ptr<const ExtractionWork> extraction;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> finishedAt;

    // Progress between 0 and 1: bytes once any size is known, else files of an extraction, else steps.
    double fraction() const;
    // What `completed` counts towards: the plan's files of an extraction, else the steps.
    std::int64_t total() const;
    // The item's name for one step (or the archive's), else "%lld items".
    QString title() const;
};

// The result of one step.
struct StepOutcome {
    enum class Kind { success, failure, cancelled };
    Kind kind = Kind::success;
    std::optional<QString> landed; // success: where the item now lies, when it moved
    QString reason;                // failure: the user-facing reason

    static StepOutcome success(std::optional<QString> landed = std::nullopt) { return {Kind::success, std::move(landed), {}}; }
    static StepOutcome failure(const QString& reason) { return {Kind::failure, std::nullopt, reason}; }
    static StepOutcome cancelled() { return {Kind::cancelled, std::nullopt, {}}; }
    bool operator==(const StepOutcome&) const = default;
};

// Additions that stop at the largest 64-bit value instead of wrapping.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

} // namespace qm
