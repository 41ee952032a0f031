#pragma once

// The duplicate finder's figures as the dashboard reads them, and how far the last scan is out of
// date against the files the index holds now.

#include "Core/Index/IndexRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

struct DuplicateFigures {
    enum class Source { none, live, remembered };

    Source source = Source::none;
    qint64 reclaimable = 0;
    qint64 groupCount = 0;
    qint64 extraFiles = 0;
    std::optional<Instant> finishedAt;
    qint64 filesAtScan = 0;
    qint64 candidateFloor = 0;
    QHash<QString, qint64> extraCopies;
    bool extraCopiesTruncated = false;
    QStringList excludedFolders;
    QStringList excludedExtensions;

    static DuplicateFigures none() { return {}; }
    bool operator==(const DuplicateFigures&) const = default;
};

struct DuplicateFreshness {
    std::optional<Instant> finishedAt;
    qint64 filesNow = 0;
    qint64 filesAtScan = 0;
    qint64 touchedSince = 0;
    double fraction = 0.05;

    static DuplicateFreshness none() { return {}; }
    // `candidates` must be the same population the scan counted (the whole index's large files, not
    // one volume's), or the counts differ from the start.
    static DuplicateFreshness measure(const QList<FileEntry>& candidates, const DuplicateFigures& figures,
                                      double fraction);
    bool isOutOfDate() const;
    bool operator==(const DuplicateFreshness&) const = default;
};

} // namespace qm
