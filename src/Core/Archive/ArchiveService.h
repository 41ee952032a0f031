#pragma once

// Coordinates every extraction between the user's request and the file-operation queue: which files
// count as archives, the pending request for the extract sheet, reading an archive's directory off the
// main thread, planning each extraction and checking its room, the questions about items already in
// the way (first in, first out: a second conflict waits behind the first instead of dropping it), one
// extraction job per archive, the follow-up once a job ends (move the archive to the Trash, open the
// folder) and bringing replaced items back when an extraction after Replace did not fully succeed;
// at launch, the extractions a killed run left unfinished.
//
// Main thread; the only background work is reading directories and the restoration's trashing. Every
// failure becomes the queue's notice.

#include "Core/Archive/ArchiveError.h"
#include "Core/Archive/ExtractionPlan.h"
#include "Core/Archive/UnfinishedExtractions.h"
#include "Core/Archive/ZipExtractor.h"
#include "Core/Operations/OperationNotice.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace qm {

class FileOperationQueue;
class Mailbox;
struct OperationJob;

class ArchiveService : public QObject {
    Q_OBJECT
public:
    // The sheet's request: the archive it shows, and further archives extracted with it.
    struct Request {
        QString archive;
        QStringList others;
        bool operator==(const Request&) const = default;
    };

    struct Environment {
        FileOperationQueue* queue = nullptr;              // the shared queue when null
        ZipExtractor::Environment volumes = ZipExtractor::Environment::standard();
        std::function<void(const QString& folder)> openFolder;   // "open the folder after extracting"
        std::function<void(const QString& path)> trashItem;      // the restoration's trashing (worker)
        QThreadPool* pool = nullptr;                      // the work pool (`workPool`) when null
        static Environment standard();
    };

    explicit ArchiveService(Environment environment = Environment::standard(), QObject* parent = nullptr);
    ~ArchiveService() override;
    static ArchiveService& shared();
    // Where "open the folder after extracting" goes (the window's browser; set by the program's wiring).
    void setOpenFolder(std::function<void(const QString& folder)> open) { m_env.openFolder = std::move(open); }

    // --- recognising archives (no file is read)
    // The ten archive extensions, else a name whose type is exactly application/zip.
    static bool isExtractable(const QString& path);
    // The archives among `paths`, in order; folder paths (ending in "/") left out.
    static QStringList archives(const QStringList& paths);

    // --- the sheet's request
    const std::optional<Request>& picking() const { return m_picking; }
    void present(const QStringList& paths);
    void clearPicking();

    // Reads the archive's directory off the main thread; `done` runs on the main thread.
    void inspect(const QString& archive, std::function<void(const ArchiveResult<ArchiveInspection>&)> done);
    bool isInspecting() const { return m_inspecting > 0; }
    static ArchiveResult<ArchiveInspection> read(const QString& archive);

    // --- extracting
    // Extracts the archives among `paths` one after another; returns at once.
    void extract(const QStringList& paths, const ExtractionDestination& destination);

    // --- planning (read the disk, change nothing)
    static ExtractionDestination settled(const ExtractionDestination& destination);
    static ExtractionPlan plan(const ArchiveInspection& inspection, const ExtractionDestination& destination);
    std::optional<ArchiveError> spaceShortfall(const ExtractionPlan& plan) const;
    static constexpr std::int64_t roomMargin = 16 * 1024 * 1024;

    // --- conflicts: the first waiting one is asked
    std::optional<ExtractionConflict> conflict() const;
    int waitingConflicts() const { return int(m_conflicts.size()); }
    void resolve(ConflictResolution answer);
    // Cancel at the question: that archive and the ones after it in its request are dropped.
    void cancelConflict();

    // --- at launch
    // Tells (as the queue's notice) of extractions into existing folders that a previous run did not
    // finish (UnfinishedExtractions); the records are read off the main thread.
    void reportUnfinished();
    static std::optional<OperationNotice> unfinishedNotice(const QList<UnfinishedExtractions::Record>& records);

Q_SIGNALS:
    void pickingChanged();
    void conflictChanged();
    void isInspectingChanged();

private:
    FileOperationQueue& queue() const;
    void step(QStringList remaining, ExtractionDestination destination);
    void proceed(const QString& archive, const ArchiveResult<ArchiveInspection>& read, QStringList remaining,
                 const ExtractionDestination& destination);
    std::optional<QUuid> submit(const ExtractionPlan& plan);
    void follow(const ExtractionPlan& plan, const QUuid& id);
    void whenDone(const QUuid& id, std::function<void(const OperationJob* job)> done);
    void watchReplacement(const QUuid& trash, const QUuid& extraction);
    void restoreOriginals(const QUuid& trash, const OperationJob& extraction);
    void announce(const ArchiveError& error, const QString& archive);
    static ExtractionPlan keepingBoth(const ExtractionPlan& plan);
    static QStringList replaceable(const QStringList& items, const ExtractionPlan& plan);

    Environment m_env;
    std::shared_ptr<Mailbox> m_mailbox;
    std::optional<Request> m_picking;
    QList<ExtractionConflict> m_conflicts;
    int m_inspecting = 0;
};

} // namespace qm
