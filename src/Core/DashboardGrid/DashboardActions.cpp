/*
 * Carries out what the dashboard asks for on files and folders. Most actions check the path on
 * disk first and beep if it is gone, then switch the storage view off where the result shows in
 * the browser, bring the main window forward, and hand the work to the browser or to the file
 * actions. The browser pointer can be null, so it is tested before each use.
 */
#include "Core/DashboardGrid/DashboardActions.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Platform/Trash.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace qm {

namespace {

// A real directory (a link is not), owned by `uid` when one is asked for.
bool dashboardActionsRealFolder(const QString& path, std::optional<uint> owner = std::nullopt)
{
    // lstat looks at the link itself, where stat would follow it and accept a link to a directory.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return !owner || st.st_uid == *owner;
}

} // namespace

DashboardActions& DashboardActions::shared()
{
    static DashboardActions instance;
    return instance;
}

FileActions& DashboardActions::actions()
{
    return files ? *files : FileActions::shared();
}

void DashboardActions::leaveDashboard()
{
    if (browser)
        browser->setShowStorage(false);
}

void DashboardActions::open(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo follows links, so a link whose target is gone counts as missing and beeps.
    if (!info.exists()) {
        beep();
        return;
    }
    if (!info.isDir()) {
        reveal(path);
        return;
    }
    leaveDashboard();
    bringUpMainWindow();
    if (browser)
        browser->navigate(path, true);
}

void DashboardActions::reveal(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        beep();
        return;
    }
    leaveDashboard();
    bringUpMainWindow();
    if (browser)
        browser->revealInApp(path);
}

void DashboardActions::revealInFileManager(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        beep();
        return;
    }
    closePanel();
    actions().showInFiles(path);
}

void DashboardActions::preview(const QString& path)
{
    const std::optional<FileItem> item = FileItem::make(path);
    if (!item) {
        beep();
        return;
    }
    bringUpMainWindow();
    if (browser)
        actions().preview(*item);
}

void DashboardActions::trash(const QStringList& paths)
{
    QStringList present;
    // exists() is false for a link with a missing target, so the second test keeps such links
    // trashable.
    for (const QString& path : paths)
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            present.append(path);
    // Unlike the other actions, this one also beeps when there is no browser, before the window is
    // brought forward.
    if (present.isEmpty() || !browser) {
        beep();
        return;
    }
    bringUpMainWindow();
    actions().trash(present);
}

void DashboardActions::showAge(AgeBucket bucket)
{
    leaveDashboard();
    bringUpMainWindow();
    if (!browser)
        return;
    browser->setSort(SortField::modified);
    // The three oldest buckets sort ascending, which puts the oldest files at the top; any other
    // bucket puts the most recent first.
    browser->setAscending(bucket == AgeBucket::oneToTwoYears || bucket == AgeBucket::twoToFiveYears
                          || bucket == AgeBucket::older);
}

void DashboardActions::openReview()
{
    // The storage view is not switched off here, unlike in open and showAge.
    bringUpMainWindow();
    if (browser)
        browser->setShowDuplicates(true);
}

// Gives a path only when the folder exists as a real directory; it creates nothing. The startup
// volume uses homeTrash as passed in, and another volume needs a mount point.
std::optional<QString> DashboardActions::trashFolder(const VolumeIdentity& volume, const QString& homeTrash, uint uid)
{
    if (volume.isBoot)
        return dashboardActionsRealFolder(homeTrash) ? std::optional(homeTrash) : std::nullopt;
    if (volume.mountPoint.isEmpty())
        return std::nullopt;
    const QString folder = Trash::topdirTrash(volume.mountPoint, uid);
    // The folder's name tells which of the two layouts was chosen. For uid 1000, ".Trash-1000"
    // must also belong to that user, while "1000" inside ".Trash" is only checked for being a real
    // directory.
    const bool own = QFileInfo(folder).fileName().startsWith(QLatin1String(".Trash-"));
    if (!dashboardActionsRealFolder(folder, own ? std::optional(uid) : std::nullopt))
        return std::nullopt;
    return folder;
}

void DashboardActions::openTrash(const VolumeIdentity& volume)
{
    // The trashed items themselves, in this window's own browser: the desktop's opener may hand a
    // folder to any program that claims folders.
    const auto folder = trashFolder(volume, Trash::homeTrash(), Trash::realUid());
    // The "files" folder gets its own check, since a real Trash folder may lack it or hold a link
    // by that name.
    const QString items = folder ? *folder + QStringLiteral("/files") : QString();
    if (!folder || !dashboardActionsRealFolder(items)) {
        beep();
        return;
    }
    leaveDashboard();
    bringUpMainWindow();
    if (browser)
        browser->navigate(items, true);
}

} // namespace qm
