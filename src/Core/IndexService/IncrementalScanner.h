#pragma once

// Between full scans the index brings single folders up to date: this is the scanner's side of it.
// It decides what a changed folder means for the index (refresh it, leave it to the pass over blocks
// measured whole, or ignore it), measures changed folders again against their previous records, and
// measures blocks (build output, packages) again. Pure functions of their arguments and the disk;
// they run on background threads.

#include "Core/Index/StorageScanner.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// The verdict on one changed folder.
struct EventDisposition {
    enum class Kind { ignore, refreshIfIndexed, refresh, collapsed };
    Kind kind = Kind::ignore;
    CollapsedRoot root;   // collapsed

    static EventDisposition ignore() { return {}; }
    static EventDisposition refreshIfIndexed() { return {Kind::refreshIfIndexed, {}}; }
    static EventDisposition refresh() { return {Kind::refresh, {}}; }
    static EventDisposition collapsed(CollapsedRoot root) { return {Kind::collapsed, std::move(root)}; }
    bool operator==(const EventDisposition&) const = default;
};

class IncrementalScanner {
public:
    using Records = DirectoryRecords;
    using Measured = QHash<QString, std::optional<DirectoryAggregate>>;

    static EventDisposition disposition(const QString& path, const ScanContext& context,
                                        const QSet<QString>& knownBuildRoots);

    // Whether a folder below an index root deserves a watch of its own: not for folders the walk
    // skips, hidden folders (unless hidden files are indexed) or folders inside a block measured whole.
    static bool deservesWatch(const QString& folder, const ScanContext& context);

    // Whether a measured folder keeps a record, as the full walk decides: it has a counted file or a
    // subfolder.
    static bool keepsRecord(const DirectoryAggregate& record);

    // Measures the changed folders again; new subfolders are measured too, vanished ones removed.
    // The folders are measured deepest first, in a fixed order; `measured`, when given, hears of each
    // changed folder once it has been measured (on the refresh's thread).
    static Refresh refresh(const QSet<QString>& folders, const ScanContext& context, const Records& previous,
                           CancelToken stop = {}, const std::function<void(const QString&)>& measured = {});

    // The topmost block between the owning root and the folder (the folder itself included).
    static std::optional<CollapsedRoot> probeCollapsed(const QString& folder, const IndexRoot* owner,
                                                       QHash<QString, bool>& packageCache);

    // Records strictly below each vanished folder, on the same root, are recorded as removed: the
    // previous ones and any this refresh measured there.
    static void evict(const QStringList& vanished, const Records& previous, const ScanContext& context,
                      Refresh& into);

    // Measures blocks again: build output as one record, packages through their parent's record.
    static Measured remeasure(const QSet<CollapsedRoot>& blocks, const ScanContext& context,
                              const Records& previous, CancelToken stop = {});
};

} // namespace qm
