#pragma once

#include "Core/Trash/TrashEmptier.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace qm {

// The age of items in the Trash and the size of items about to go there. An item's age is the
// DeletionDate of its info file; an item without a readable one is never deleted or counted as due.
class TrashPolicy {
public:
    struct QuickSize {
        bool needsWalk = false;   // something other than plain files: a size walk is needed
        qint64 bytes = 0;         // when !needsWalk
        bool operator==(const QuickSize&) const = default;
    };

    static constexpr int passIntervalSeconds = 86400;

    // Where the automatic emptying reads its setting (days, 0 = off); unset, it reads
    // AppSettings::trashAutoEmptyDays (tests set their own).
    static void setAutoEmptyDaysSource(std::function<int()> source);

    // Sweeps the info files left without their item once (on the pool), then runs one pass now and
    // one a day (main thread).
    static void startAutoEmptying();
    // The Trash folders this user's items may have been moved to: the home Trash and those of the
    // local file systems mounted now (network and FUSE ones are not touched: one may hang).
    static QStringList ownTrashFolders();
    // Trash::sweepOrphanInfo over `folders` (the start passes ownTrashFolders()); blocking. Returns
    // how many info files went.
    static int sweepOrphanInfo(const QStringList& folders, const QDateTime& now);
    // One pass over the home Trash; `done` (optional, main thread) gets the result after posting.
    static void runPass(std::function<void(const TrashEmptyResult&)> done = {});

    // Deletes the items of the Trash at `trashAt` deleted strictly before now - days. Only the
    // folders in `known` are accepted (default: the home Trash). Blocking.
    static TrashEmptyResult emptyOlderThan(int days, const QString& trashAt, const QDateTime& now);
    static TrashEmptyResult emptyOlderThan(int days, const QString& trashAt, const QDateTime& now,
                                           const QStringList& known);

    // How many items the automatic emptying after `ofEmptyingAfter` days deletes within `withinDays`.
    static int countDue(int withinDays, int ofEmptyingAfter, const QString& trashAt, const QDateTime& now);
    static int countDue(int withinDays, int ofEmptyingAfter, const QString& trashAt, const QDateTime& now,
                        const QStringList& known);

    // Sizes of items about to be trashed: plain files from their status only, else a bounded walk
    // that stops once `stopAfter` is reached (links count 0 and are not followed).
    static QuickSize quickSize(const QStringList& paths);
    static qint64 size(const QStringList& paths, qint64 stopAfter);
};

} // namespace qm
