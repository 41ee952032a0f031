// Measuring single folders for the refreshes: StorageScanner::measureDirectory and adoptSubfolders.

#include "Core/Index/StorageScanner.h"

#include "Core/Index/FolderReading.h"

#include <algorithm>

namespace qm {

using namespace folders;

// Reads single folders again and carries the changes down to the folders below them. The first
// method lists one folder and builds its record from the entries it keeps: regular files and
// packages are added with their bytes, and subfolders only by name. The second compares such a
// record's subfolder names with those of the earlier record, reports the names that are gone, and
// calls the first for each new one that is neither a package, a build root nor already measured,
// going down until no new folders are left. Both take the clock, pace and scan context from the
// same Measuring.
std::optional<DirectoryAggregate> StorageScanner::measureDirectory(const QString& path, const std::optional<QString>& root,
                                                                   const Measuring& measuring,
                                                                   const DirectoryAggregate* previous,
                                                                   const QSet<QString>& remeasure)
{
    const ScanContext& context = measuring.context;
    const Instant now = measuring.now;
    const qint64 todayIndex = measuring.today;
    Pace* pace = &measuring.pace;
    // Done before any entry is looked at: the facts made below point into this thread's table, so
    // emptying it midway would leave them dangling.
    KnownExtensions::here().forgetIfMany();
    const int fd = openPath(path, isRootPath(context, path));
    if (fd < 0)
        return std::nullopt;
    Listing listing;
    // A listing cut short by an error is dropped whole, since adoptSubfolders would take the names
    // missing from it for deleted folders.
    if (!readListing(fd, listing)) {
        ::close(fd);
        return std::nullopt;
    }
    const dev_t device = deviceOf(fd);
    // Looked for in the raw listing, before the skip tests below can drop the entry.
    const bool repository = std::any_of(listing.items.begin(), listing.items.end(),
                                        [](const Listing::Item& i) { return i.name == u".git"; });
    DirectoryAggregate record = openRecord(path, context, repository);
    const bool indexHidden = context.configuration.indexHidden;
    const bool transientCounts = context.configuration.isDisabled(IndexScope::Rule::transientFiles);
    for (const auto& item : listing.items) {
        const QString entryPath = childPath(path, item.name);
        if (shouldSkip(entryPath, root, context))
            continue;
        const Status s = statusAt(fd, listing.raw(item));
        if (!s.ok)
            continue;
        // With hidden entries not indexed, a dot file is dropped, but a dot folder stays if its
        // name is a build or derived data one.
        if (!indexHidden && isHidden(item.name) && (!s.isDirectory || !keptWhenHidden(item.name)))
            continue;
        const bool userContent =
            record.scope.isUser() && (transientCounts || !IndexScope::isTransientName(item.name));
        if (s.isDirectory) {
            // A bind mount can have the same device number as its parent, so the mount points are
            // asked too. An index root is kept even on another device.
            if ((s.device != device || context.isMountPoint(entryPath)) && !isRootPath(context, entryPath))
                continue;
            // Copied because the name points into the listing's buffer, which the record outlives.
            record.subfolders.append(owned(item.name));
            if (!isPackageName(item.name))
                continue;
            qint64 bytes = 0;
            const bool known = previous && previous->seldom().packages.contains(item.name);
            // Summing a package walks its whole tree, so a known sum is reused unless a new one is
            // asked for: one recorded at 5000 bytes stays 5000. A package that cannot be opened
            // counts as 0 bytes.
            if (remeasure.contains(entryPath) || !known) {
                const int child = openChild(fd, listing.raw(item));
                if (child >= 0) {
                    bytes = packageSumAt(child, entryPath, pace, &context.mountPoints);
                    ::close(child);
                }
            } else {
                bytes = previous->seldom().packages.value(item.name);
            }
            record.add(factsFor(item.name, s, bytes, true), now, todayIndex, userContent, &context.clock);
        } else if (s.isRegular) {
            record.add(factsFor(item.name, s, onDiskBytes(s), false), now, todayIndex, userContent, &context.clock);
        }
    }
    ::close(fd);
    return record;
}

void StorageScanner::adoptSubfolders(const QString& path, const DirectoryAggregate& record, const DirectoryAggregate* was,
                                     const DirectoryRecords& previous, const Measuring& measuring,
                                     const Adoption& into)
{
    const ScanContext& context = measuring.context;
    Refresh& result = into.result;
    QStringList& vanished = into.vanished;
    QSet<QString>& adopted = into.adopted;
    struct Item {
        QString path;
        DirectoryAggregate now;
        std::optional<DirectoryAggregate> was;
    };
    std::vector<Item> stack;
    stack.push_back(Item{path, record, was ? std::optional<DirectoryAggregate>(*was) : std::nullopt});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        // If the folder held a and b and now holds b and c, a is reported gone, b is left alone
        // and c is measured.
        const QSet<QString> fresh(item.now.subfolders.begin(), item.now.subfolders.end());
        QSet<QString> old;
        if (item.was)
            old = QSet<QString>(item.was->subfolders.begin(), item.was->subfolders.end());
        for (const QString& name : old) {
            if (fresh.contains(name))
                continue;
            // Gone from the listing: its record goes, even one measured earlier in this refresh
            // (it was moved away since).
            const QString p = childPath(item.path, name);
            vanished.append(p);
            result.measured.insert(p, std::nullopt);
        }
        QStringList added;
        for (const QString& name : fresh)
            if (!item.was || !old.contains(name))
                added.append(name);
        std::sort(added.begin(), added.end());
        for (const QString& name : added) {
            // Its bytes are already in this folder's record as one sum.
            if (item.now.seldom().packages.contains(name))
                continue;
            const QString p = childPath(item.path, name);
            if (result.measured.contains(p))
                continue;
            if (isBuildRoot(name, item.path)) {
                result.collapsed.insert(CollapsedRoot{p, CollapsedRoot::Kind::build});
                continue;
            }
            measuring.pace.tick(p);
            const IndexRoot* owner = context.ownership.owner(p);
            const auto prev = previous.constFind(p);
            const DirectoryAggregate* prevRecord = prev == previous.constEnd() ? nullptr : &prev.value();
            auto measured =
                measureDirectory(p, owner ? std::optional<QString>(owner->path) : std::nullopt, measuring, prevRecord);
            // Stored even when empty, so a folder that could not be read is not tried again in
            // this refresh; only a readable one is descended into.
            result.measured.insert(p, measured);
            adopted.insert(p);
            if (measured)
                stack.push_back(Item{p, *measured,
                                     prevRecord ? std::optional<DirectoryAggregate>(*prevRecord) : std::nullopt});
        }
    }
}

} // namespace qm
