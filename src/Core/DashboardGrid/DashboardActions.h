#pragma once

// What the dashboard's cards do to files, in one place so every card behaves the same: open a folder
// in the browser (a file is revealed in its folder instead), show a file in its folder, show it in the
// desktop's file manager, sort the folder view by age, open the duplicates review, open a volume's
// Trash in the browser. Every path is checked first, because the dashboard shows a snapshot older than the disk: a
// missing path beeps and changes nothing. The browser is held weakly (a closed window leaves none;
// the browser steps are then skipped). What acts on files (the preview, the Trash, the file manager)
// goes through the window's file actions, as the row menu does. Main thread.

#include "Core/Index/IndexRecords.h"
#include "Core/Time/AgeBucket.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace qm {

class Browser;
class FileActions;

class DashboardActions {
public:
    static DashboardActions& shared();

    QPointer<Browser> browser;
    std::function<void()> beep = [] {};
    // Brings the main window forward when the menu-bar panel shows (the application's wiring).
    std::function<void()> bringUpMainWindow = [] {};
    // Closes the menu-bar panel at once when it shows, for what leaves the program (the wiring).
    std::function<void()> closePanel = [] {};
    FileActions* files = nullptr;   // none: the application's (FileActions::shared())

    // A folder opens in the browser; a file is revealed in its folder; nothing there beeps.
    void open(const QString& path);
    void reveal(const QString& path);
    // The desktop's file manager shows the file (the file actions' Show in Files); the menu-bar panel
    // closes first.
    void revealInFileManager(const QString& path);
    // The window's preview sheet of the file (the main window comes forward; the dashboard stays).
    void preview(const QString& path);
    // The window's Move to Trash request for the items still there (it asks first where the user's
    // settings say so; the move is one undoable job). The main window comes forward first, so its
    // question is not asked behind the menu-bar panel.
    void trash(const QStringList& paths);
    void showAge(AgeBucket bucket);
    void openReview();
    // Shows the trashed items ("files" of the user's Trash folder of the volume) in the browser.
    // The Trash folder goes by the freedesktop rules: the home Trash for the startup volume; else
    // "$top/.Trash/$uid" under a real sticky ".Trash", or "$top/.Trash-$uid" owned by the user.
    // Anything else (a link, a file, someone else's folder, no "files" folder in it) opens nothing
    // and beeps.
    void openTrash(const VolumeIdentity& volume);
    static std::optional<QString> trashFolder(const VolumeIdentity& volume, const QString& homeTrash, uint uid);

private:
    FileActions& actions();
    void leaveDashboard();
};

} // namespace qm
