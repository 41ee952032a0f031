/*
 * Brings folder records up to date for a set of changed paths instead of walking whole roots. A
 * refresh sorts each path by the scope rules, measures the ordinary folders, and sets aside those
 * inside a build or package block, which remeasure can then handle as a whole. Both answer with a
 * map from path to record, where an empty value means the record is to be dropped and a path not
 * in the map is left as it was. The functions keep no state between calls: what they need comes in
 * through the context and the previous records.
 */
#include "Core/IndexService/IncrementalScanner.h"
#include "Platform/NativePath.h"

#include <QFile>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace qm {

namespace {

// The boot volume counts as mounted whatever its isMounted flag says.
bool volumeMounted(const IndexRoot& root)
{
    return root.volume.isBoot || root.volume.isMounted;
}

// Paths without an owning root give an empty value, so two of them compare as having the same
// owner in evict.
std::optional<QString> ownerPath(const IndexRoot* owner)
{
    if (!owner)
        return std::nullopt;
    return owner->path;
}

QString lastComponent(const QString& path)
{
    // "/a/b" gives "b", a path without a slash comes back whole, and one ending in a slash gives
    // an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool isFolderOnDisk(const QString& path)
{
    // lstat does not follow links, so a link to a folder is not a folder here. Any failed call, a
    // denied one included, also answers false.
    struct stat st {};
    return ::lstat(NativePath::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The block a scope verdict places the folder in, when it lies under the owning root.
std::optional<CollapsedRoot> verdictBlock(const IndexScope::DirectoryVerdict& verdict, const IndexRoot* owner)
{
    if (verdict.kind != IndexScope::DirectoryVerdict::Kind::collapsed)
        return std::nullopt;
    const QString& block = verdict.path;
    // A block above the root must not swallow it: with the root /w/build/x, a block at /w/build is
    // dropped and the folder is treated as ordinary. The added slash keeps /data from matching
    // /database.
    if (owner && owner->path != QLatin1String("/") && block != owner->path
        && !block.startsWith(owner->path + QLatin1Char('/')))
        return std::nullopt;
    const auto kind = verdict.rule == IndexScope::Rule::buildOutput ? CollapsedRoot::Kind::build
                                                                     : CollapsedRoot::Kind::package;
    return CollapsedRoot{block, kind};
}

} // namespace

bool IncrementalScanner::keepsRecord(const DirectoryAggregate& record)
{
    // Subfolders alone are enough to keep a record: 0 files and 2 subfolders stays, 0 and 0 goes.
    return record.totalFiles() > 0 || !record.subfolders.isEmpty();
}

// The order of the tests decides: an unmounted volume or a skipped path comes first, then hidden
// folders, and only then blocks, so a hidden verdict wins over a known build root.
EventDisposition IncrementalScanner::disposition(const QString& path, const ScanContext& context,
                                                 const QSet<QString>& knownBuildRoots)
{
    const IndexRoot* owner = context.ownership.owner(path);
    if (owner && !volumeMounted(*owner))
        return EventDisposition::ignore();
    if (StorageScanner::shouldSkip(path, ownerPath(owner), context))
        return EventDisposition::ignore();

    const auto verdict = IndexScope::verdict(path, context.configuration);
    if (verdict.kind == IndexScope::DirectoryVerdict::Kind::hidden)
        return EventDisposition::refreshIfIndexed();
    std::optional<CollapsedRoot> candidate = verdictBlock(verdict, owner);

    // Climbs from the path to the top-level folder and keeps the outermost block. For
    // /w/a/out/p.app/c with a package verdict at /w/a/out/p.app (14 characters) and a known build
    // root /w/a/out (8), the shorter one replaces the package.
    if (!knownBuildRoots.isEmpty() && path.size() > 1) {
        QString folder = path;
        for (;;) {
            if (knownBuildRoots.contains(folder) && (!candidate || folder.size() < candidate->path.size()))
                candidate = CollapsedRoot{folder, CollapsedRoot::Kind::build};
            const QString parent = IndexScope::parentPath(folder);
            // Stops before "/" itself is tested; a path that is its own parent would otherwise
            // loop forever.
            if (parent == folder || parent.size() <= 1)
                break;
            folder = parent;
        }
    }
    if (candidate)
        return EventDisposition::collapsed(*candidate);
    return EventDisposition::refresh();
}

bool IncrementalScanner::deservesWatch(const QString& folder, const ScanContext& context)
{
    // A root is watched even where the skip or hidden rules would turn the same path down.
    const IndexRoot* owner = context.ownership.owner(folder);
    if (owner && owner->path == folder)
        return true;
    if (StorageScanner::shouldSkip(folder, ownerPath(owner), context))
        return false;
    const auto verdict = IndexScope::verdict(folder, context.configuration);
    if (verdict.kind == IndexScope::DirectoryVerdict::Kind::hidden)
        return false;
    // A block is watched at its top only: changes there mark it for the pass over blocks.
    if (const auto block = verdictBlock(verdict, owner))
        return block->path == folder;
    return true;
}

// Walks down from the root one component at a time, so the first hit is the outermost block.
// Unlike a verdict on the path, it looks for project markers next to the folder. The root itself
// is never returned as a block.
std::optional<CollapsedRoot> IncrementalScanner::probeCollapsed(const QString& folder, const IndexRoot* owner,
                                                                QHash<QString, bool>& packageCache)
{
    const QString base = owner ? owner->path : QStringLiteral("/");
    if (!IndexScope::covers(base, folder) || folder == base)
        return std::nullopt;
    // For the base /home/u (7 characters) and /home/u/src/x the rest is "/src/x"; the empty part
    // before its first slash is skipped, leaving src and x.
    const QString rest = folder.mid(base == QLatin1String("/") ? 1 : base.size());
    const QStringList components = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto& derived = IndexScope::derivedDataNames();
    const auto& buildNames = IndexScope::buildFolderNames();
    const auto& conditional = IndexScope::conditionalBuildFolderNames();

    QString current = base;
    for (const QString& component : components) {
        const QString next = current == QLatin1String("/") ? QLatin1Char('/') + component
                                                           : current + QLatin1Char('/') + component;
        // A derived-data folder is not a build block itself; each child with another name is one.
        // For a derived name D, /w/D/p yields /w/D/p and not /w/D.
        if (!derived.contains(component)) {
            if (derived.contains(lastComponent(current)))
                return CollapsedRoot{next, CollapsedRoot::Kind::build};
            if (buildNames.contains(component))
                return CollapsedRoot{next, CollapsedRoot::Kind::build};
            // These names count only with a project marker, looked up in the folder that holds
            // them; otherwise the walk goes on below.
            if (conditional.contains(component.toLower()) && StorageScanner::hasProjectMarker(current, component))
                return CollapsedRoot{next, CollapsedRoot::Kind::build};
        }
        // Linux keeps no package flag: a bundle is known by its name alone.
        auto cached = packageCache.constFind(next);
        if (cached == packageCache.cend())
            cached = packageCache.insert(next, StorageScanner::isPackageName(component));
        if (cached.value())
            return CollapsedRoot{next, CollapsedRoot::Kind::package};
        current = next;
    }
    return std::nullopt;
}

// Marks records strictly below the vanished folders as dropped. The folders themselves are the
// caller's to mark, which lets a build block keep its own record while its contents go.
void IncrementalScanner::evict(const QStringList& vanished, const Records& previous, const ScanContext& context,
                               Refresh& into)
{
    if (vanished.isEmpty())
        return;
    struct Prefix {
        QString prefix;
        std::optional<QString> owner;
    };
    QList<Prefix> prefixes;
    QSet<QString> seen;
    for (const QString& path : vanished) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        // The closing slash limits the match to what lies below: "/a/b/" takes in /a/b/c, but
        // neither /a/b nor /a/bc.
        prefixes.append({path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'),
                         ownerPath(context.ownership.owner(path))});
    }
    // Whatever lies below a vanished folder is gone with it, also a record this refresh measured there
    // before the folder went: a folder moved away in the middle of a refresh would otherwise be counted
    // at its old place and its new one.
    QStringList gone;
    const auto below = [&](const QString& path) {
        for (const Prefix& prefix : prefixes) {
            // The owners must agree, so the records of another root that lies inside a vanished
            // folder stay.
            if (path.startsWith(prefix.prefix))
                return ownerPath(context.ownership.owner(path)) == prefix.owner;
        }
        return false;
    };
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        if (below(it.key()))
            gone.append(it.key());
    }
    for (auto it = into.measured.cbegin(); it != into.measured.cend(); ++it) {
        if (it.value() && below(it.key()))
            gone.append(it.key());
    }
    // Paths are collected first and marked here, so that the map is not changed while it is being
    // walked.
    for (const QString& path : std::as_const(gone))
        into.measured.insert(path, std::nullopt);
}

// When stopped, it leaves the remaining folders out of the result but still tidies up and evicts
// for those already handled.
Refresh IncrementalScanner::refresh(const QSet<QString>& changed, const ScanContext& context,
                                    const Records& previous, CancelToken stop,
                                    const std::function<void(const QString&)>& measured)
{
    // Children before their parents: the outcome never depends on it (a parent's listing decides
    // about its children), but a fixed order makes every run of the same changes alike.
    QStringList folders(changed.cbegin(), changed.cend());
    std::sort(folders.begin(), folders.end(), std::greater<QString>());
    Refresh result;
    QStringList vanished;
    QSet<QString> missing;   // subfolders their parent no longer lists
    QSet<QString> adopted;
    QHash<QString, bool> packageCache;
    StorageScanner::Pace pace({}, std::move(stop));
    const Instant now = context.wall.reference();
    const qint64 today = StorageScanner::todayIndex(now, context.clock);
    const bool indexHidden = context.configuration.indexHidden;

    for (const QString& raw : folders) {
        if (pace.stopped())
            break;
        const QString folder = IndexScope::normalise(raw);
        if (adopted.contains(folder))
            continue;
        const IndexRoot* owner = context.ownership.owner(folder);
        // This has to come before disposition, which answers ignore for an unmounted volume and
        // would drop the record. Skipping here leaves it untouched until the volume is back.
        if (owner && !volumeMounted(*owner))
            continue;
        // The raw spelling is dropped so that one folder is not recorded under two keys.
        if (raw != folder)
            result.measured.insert(raw, std::nullopt);

        // No known build roots are passed: blocks that only a project marker reveals are looked up
        // on disk by the probe below.
        const EventDisposition d = disposition(folder, context, {});
        switch (d.kind) {
        case EventDisposition::Kind::ignore:
            result.measured.insert(folder, std::nullopt);
            continue;
        case EventDisposition::Kind::refreshIfIndexed:
            result.measured.insert(folder, std::nullopt);
            // Hidden folders take everything below them along, whereas an ignored one loses only
            // its own record.
            vanished.append(folder);
            continue;
        case EventDisposition::Kind::collapsed:
            result.collapsed.insert(d.root);
            // Only the top of a build block keeps its record. A package has none of its own:
            // remeasure puts it into its parent's.
            if (!(folder == d.root.path && d.root.kind == CollapsedRoot::Kind::build))
                result.measured.insert(folder, std::nullopt);
            vanished.append(d.root.path);
            continue;
        case EventDisposition::Kind::refresh:
            break;
        }

        // Roots are exempt, and so are build and derived-data names, which must reach the probe
        // even when they count as hidden.
        if (!indexHidden && !(owner && owner->path == folder)) {
            const QString name = lastComponent(folder);
            if (IndexScope::isHiddenName(name) && !IndexScope::buildFolderNames().contains(name)
                && !IndexScope::derivedDataNames().contains(name)) {
                result.measured.insert(folder, std::nullopt);
                vanished.append(folder);
                continue;
            }
        }

        if (const auto probe = probeCollapsed(folder, owner, packageCache)) {
            result.collapsed.insert(*probe);
            if (!(folder == probe->path && probe->kind == CollapsedRoot::Kind::build))
                result.measured.insert(folder, std::nullopt);
            vanished.append(probe->path);
            continue;
        }

        const auto was = previous.constFind(folder);
        const DirectoryAggregate* previousRecord = was == previous.cend() ? nullptr : &was.value();
        std::optional<DirectoryAggregate> fresh =
            StorageScanner::measureDirectory(folder, ownerPath(owner), {context, now, today, pace}, previousRecord);
        result.measured.insert(folder, fresh);
        if (measured)
            measured(folder);
        if (fresh) {
            // Entries added from here on are subfolders the new listing lacks. They go into
            // missing too, since evict clears only what lies below a vanished path.
            const qsizetype before = vanished.size();
            StorageScanner::adoptSubfolders(folder, *fresh, previousRecord, previous, {context, now, today, pace},
                                            {result, vanished, adopted});
            for (qsizetype i = before; i < vanished.size(); ++i)
                missing.insert(vanished.at(i));
        } else if (!isFolderOnDisk(folder)) {
            // A folder that is still on disk but gave no record loses only its own entry; the
            // records below it stay.
            vanished.append(folder);
        }
    }
    // A folder missing from its parent's new listing is gone, whether this refresh measured it before
    // or after that listing: the listing decides, so the outcome does not hang on the order of work.
    for (const QString& path : std::as_const(missing))
        result.measured.insert(path, std::nullopt);
    // The full walk keeps no record for a folder with neither counted files nor subfolders: neither
    // does a refresh, so the same folder gives the same records whichever way it was measured.
    for (auto it = result.measured.begin(); it != result.measured.end(); ++it) {
        if (it.value() && !keepsRecord(*it.value()))
            it.value().reset();
    }
    // Runs last because it must see every record measured above, including those below a folder
    // found missing later.
    evict(vanished, previous, context, result);
    return result;
}

// A build block gets one record for its whole tree at its own path; a package is counted by
// measuring its parent folder. If stopped during the first loop, it returns the build blocks done
// so far and no packages.
IncrementalScanner::Measured IncrementalScanner::remeasure(const QSet<CollapsedRoot>& blocks,
                                                           const ScanContext& context, const Records& previous,
                                                           CancelToken stop)
{
    Measured result;
    QHash<QString, QSet<QString>> packagesByParent;
    StorageScanner::Pace pace({}, std::move(stop));
    const Instant now = context.wall.reference();
    const qint64 today = StorageScanner::todayIndex(now, context.clock);

    for (const CollapsedRoot& block : blocks) {
        if (pace.stopped())
            return result;
        const IndexRoot* owner = context.ownership.owner(block.path);
        if (owner && !volumeMounted(*owner))
            continue;
        if (block.kind == CollapsedRoot::Kind::package) {
            // Grouping saves work: /a/x.app and /a/y.app lead to one measurement of /a that is
            // given both.
            packagesByParent[IndexScope::parentPath(block.path)].insert(block.path);
            continue;
        }
        // A build block no longer on disk gets an empty value, which drops its record.
        if (isFolderOnDisk(block.path))
            result.insert(block.path, StorageScanner::collapsedAggregate(block.path, context, now, today, &pace));
        else
            result.insert(block.path, std::nullopt);
    }
    for (auto it = packagesByParent.cbegin(); it != packagesByParent.cend(); ++it) {
        const QString& parent = it.key();
        const auto was = previous.constFind(parent);
        result.insert(parent, StorageScanner::measureDirectory(parent, ownerPath(context.ownership.owner(parent)),
                                                               {context, now, today, pace},
                                                               was == previous.cend() ? nullptr : &was.value(),
                                                               it.value()));
    }
    return result;
}

} // namespace qm
