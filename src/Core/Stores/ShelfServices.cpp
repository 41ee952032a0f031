/*
 * Fills the table of functions through which the shelf store reaches the operation queue and the
 * settings. Most entries look up the shared service when they are called, not when the table is
 * built.
 */
#include "Core/Stores/ShelfServices.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"


namespace qm {

ShelfServices ShelfServices::standard()
{
    ShelfServices services;
    // The queue's own measure (bounded to its first 20,000 entries per folder), so that the shelf
    // and the operations agree on sizes.
    services.sizeOf = [](const QString& path, const CancelToken&) { return qint64(FileOperationQueue::size(path)); };
    services.submitMove = [](const QStringList& paths, const QString& folder) {
        return FileOperationQueue::shared().submit(FileOperationKind::move, paths, folder);
    };
    // Copies each job's identity and landed pairs into plain records, in the queue's order, so the
    // shelf store needs none of the queue's own types.
    services.history = [] {
        QList<LandedRecord> records;
        for (const OperationRecord& record : FileOperationQueue::shared().history()) {
            LandedRecord r{record.id, {}};
            for (const LandedPair& pair : record.landed)
                r.landed.append({pair.from, pair.to});
            records.append(r);
        }
        return records;
    };
    services.confirmClear = [] { return AppSettings::shared().confirmShelfClear(); };
    services.setConfirmClear = [](bool on) { AppSettings::shared().setConfirmShelfClear(on); };
    services.roots = &VanishedPaths::Mounts::current;
    return services;
}

ShelfServices& ShelfServices::shared()
{
    // Built on first use and returned by reference, so entries can be replaced. The shelf store
    // takes its table by value: a replacement made after that store exists does not reach it.
    static ShelfServices services = standard();
    return services;
}

} // namespace qm
