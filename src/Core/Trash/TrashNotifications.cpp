/*
 * Builds the notification names on one shared prefix and posts the pair that announces an emptied
 * Trash.
 */
#include "Core/Trash/TrashNotifications.h"

#include "Platform/NotificationCenter.h"

#include <QFileInfo>
#include <QStringList>

namespace qm {

QString TrashNotifications::applicationIdentifier()
{
    return QStringLiteral("app.quillmoor.Quillmoor");
}

QString TrashNotifications::trashMayHaveChanged()
{
    return applicationIdentifier() + QStringLiteral(".trashMayHaveChanged");
}

QString TrashNotifications::fileOperationsChangedPaths()
{
    return applicationIdentifier() + QStringLiteral(".fileOperationsChangedPaths");
}

void TrashNotifications::postEmptied(const QString& trashPath)
{
    auto& center = NotificationCenter::shared();
    center.post(trashMayHaveChanged());
    // QFileInfo::path() works on the text alone, without reading the disk, so "/a/Trash" gives
    // "/a" and both go into the list.
    const QStringList paths{trashPath, QFileInfo(trashPath).path()};
    center.post(fileOperationsChangedPaths(), {{QStringLiteral("paths"), paths}});
}

} // namespace qm
