/*
 * Supplies the queue's notification names; two are forwarded from TrashNotifications, so both
 * classes yield the same string, and the third is built on the application identifier.
 */
#include "Core/Operations/OperationBroadcasts.h"

#include "Core/Trash/TrashNotifications.h"

namespace qm {

QString OperationBroadcasts::fileOperationsChangedPaths()
{
    return TrashNotifications::fileOperationsChangedPaths();
}

QString OperationBroadcasts::trashMayHaveChanged()
{
    return TrashNotifications::trashMayHaveChanged();
}

QString OperationBroadcasts::pathsRelocated()
{
    return TrashNotifications::applicationIdentifier() + QStringLiteral(".pathsRelocated");
}

} // namespace qm
