/*
 * Translates a queue record into the browser's own type, copying the destination and each landed
 * pair in order.
 */
#include "Core/Browser/FinishedOperation.h"

#include "Core/Operations/OperationRecord.h"

namespace qm {

FinishedOperation FinishedOperation::of(const OperationRecord& record)
{
    FinishedOperation finished;
    // Without a default case, compilers can warn when a new operation kind is not mapped;
    // unmapped, it would stay a copy.
    switch (record.kind) {
    case FileOperationKind::copy: finished.kind = Kind::copy; break;
    case FileOperationKind::move: finished.kind = Kind::move; break;
    case FileOperationKind::trash: finished.kind = Kind::trash; break;
    case FileOperationKind::rename: finished.kind = Kind::rename; break;
    case FileOperationKind::extract: finished.kind = Kind::extract; break;
    }
    finished.destination = record.destination;
    for (const LandedPair& pair : record.landed)
        finished.landed.append({pair.from, pair.to});
    return finished;
}

} // namespace qm
