#pragma once

#include "Platform/CancelToken.h"
#include "Core/Settings/SettingEnums.h"
#include "Models/FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// Figures of the folder header. folders/files/audio/video and totalBytes (the files' bytes) describe
// the rows, so that the header's count and size agree; hidden the whole source.
struct FolderStats {
    int folders = 0;
    int files = 0;
    int audio = 0;
    int video = 0;
    int hidden = 0;
    qint64 totalBytes = 0;

    bool operator==(const FolderStats&) const = default;
};

// The plan of one arrangement: filter, search text and order.
struct Arrangement {
    QString query; // trimmed and folded; empty means no text filter
    bool showHidden = false;
    std::optional<FileKind> kindFilter;
    SortField sort = SortField::name;
    bool ascending = true;
    bool isDeep = false; // the source is deep-search results, already matched by name

    bool operator==(const Arrangement&) const = default;
};

// The result of one arrangement.
struct Arranged {
    QList<FileItem> rows;       // filtered, sorted and numbered from 1
    QHash<QString, int> index;  // id -> row position
    FolderStats stats;
    QList<FileItem> audio;      // rows of kind audio, in row order
    QList<FileItem> covers;     // rows that may serve as folder-cover pictures
};

namespace Arranging {

// Filters and sorts `source` by `plan`. Pure; runs on any thread. Once `abandon` is set the work
// stops early and returns an unusable partial result, for callers that will discard it anyway.
Arranged arrange(const QList<FileItem>& source, const Arrangement& plan, const CancelFlag* abandon = nullptr);
// The same for a source held in parts (the records of every part, in order), so that a growing
// listing can be handed over without copying it into one list.
Arranged arrange(const QList<QList<FileItem>>& parts, const Arrangement& plan, const CancelFlag* abandon = nullptr);

// Whether `a` sorts before `b` under `plan`: folders first, then the sort key, then name and path.
bool precedes(const FileItem& a, const FileItem& b, const Arrangement& plan);

// Whether the record matches an already folded search text (name, extension, artist, title).
bool matches(const FileItem& item, const QString& foldedQuery);

// Packages and records of kind image, video, audio or document, at most 600, in order.
QList<FileItem> coverCandidates(const QList<FileItem>& rows);

// The first rows a folder that is not shown would show: at most 3,000 entries are read. A folder
// refused by `mayPersist` or that cannot be read gives nothing.
QList<FileItem> firstRows(const QString& folder, const Arrangement& plan, int limit,
                          const std::function<bool(const QString&)>& mayPersist = {});

inline constexpr int maxCoverCandidates = 600;
inline constexpr int firstRowsEntryLimit = 3000;

} // namespace Arranging

} // namespace qm
