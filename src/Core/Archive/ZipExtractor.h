#pragma once

// Writes the entries of one ZIP archive under a destination folder, on the calling (background)
// thread. Careful rather than fast: names are kept inside the destination, every write walks from a
// descriptor of the destination without following links that lead out, each entry's bytes must lie in
// a range of the archive no other entry used, sizes and CRC-32 are checked while streaming, a file
// gets its name only once it is complete (so a crash leaves nothing under an entry's name), nothing
// existing is ever replaced, symbolic links are written last under hidden names and given theirs
// only once all of them have been judged together, and the archive's origin attributes are carried
// onto what was created. A root the run makes is written as a copy's hidden temporary folder and
// renamed in at the end, so a killed run leaves no folder that looks complete; a run into a folder
// that exists notes itself as unfinished until it ends (UnfinishedExtractions).
//
// An entry that cannot be written is left out with a sentence; only a permission or disk-space failure
// stops the run (`aborted` once something was created, else the error), and only a run that wrote
// nothing and had failures returns an error. Cancellation is the job's CancelToken, checked per entry
// and per chunk.

#include "Core/Archive/ArchiveError.h"
#include "Core/Archive/ZipArchive.h"
#include "Core/Operations/OperationModel.h"
#include "Platform/CancelToken.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace qm {

struct ExtractionRequest {
    QString archive;
    QString destinationRoot;            // may not exist yet
    QHash<QString, QString> renames;    // top-level name -> replacement (Keep Both)
    bool createdDestination = false;    // the plan made the root: the run may remove it again
};

struct ExtractionResult {
    std::int64_t filesWritten = 0;
    std::int64_t bytesWritten = 0;
    QStringList createdTopLevel;        // what undo removes, in order of creation
    QStringList skipped;                // one sentence per entry left out
    bool cancelled = false;
    std::optional<ArchiveError> aborted;
};

// The byte ranges of the archive already used by entries: half-open, never overlapping. A set, so a
// claim costs one lookup whatever order the entries come in.
class ClaimedRanges {
public:
    bool claim(std::int64_t start, std::int64_t end);

private:
    std::set<std::pair<std::int64_t, std::int64_t>> m_ranges;
};

struct ZipExtractor {
    using Progress = std::function<void(const ExtractionProgress&)>;

    struct Environment {
        // Bytes free to an unprivileged writer on the volume holding `path`; none when unknown.
        std::function<std::optional<std::int64_t>(const QString& path)> freeSpace;
        // Progress is reported at most this often while data streams (a run's start and end always).
        std::chrono::milliseconds progressInterval{50};
        // Files are made unnamed (O_TMPFILE) where the file system can; off, always under a hidden name.
        bool unnamedFiles = true;
        // Where a run into a folder that already exists notes that it is under way
        // (UnfinishedExtractions); none when empty.
        QString unfinishedRecords;
        static Environment standard();
    };

    static ArchiveResult<ExtractionResult> extract(const ExtractionRequest& request, const ZipSummary& summary,
                                                   const CancelToken& cancel, const Progress& progress,
                                                   const Environment& environment = Environment::standard());

    // insufficientDiskSpace when the volume of `near` (or its nearest existing ancestor) has less than
    // `needed` bytes free; none when it has room or cannot tell.
    static std::optional<ArchiveError> roomShortfall(std::int64_t needed, const QString& near,
                                                     const Environment& environment = Environment::standard());
    // statvfs's f_bavail of the volume holding `path` (or its nearest existing ancestor).
    static std::optional<std::int64_t> volumeFree(const QString& path);

    // The sentence of a file that could not be created, by errno.
    static QString notWrittenReason(const QString& name, int code);
    // "its data is damaged" / "couldn’t be extracted".
    static QString errorText(const ArchiveError& error);
    // errno of a failed create or write: permission, space or unknown.
    static ArchiveError permissionOrUnknown(int code, const QString& path);
    // The permissions a written file gets from its stored mode: no set-id or sticky bits, never
    // writable by group or others, always readable and writable by its owner.
    static unsigned fileMode(std::uint16_t stored) { return (stored & 0155u) | 0600u; }

    // The extended attributes carried from an archive onto what is extracted from it.
    static const char* const originAttributes[2];
};

} // namespace qm
