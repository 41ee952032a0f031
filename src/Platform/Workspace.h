#pragma once

// The desktop's workspace: open a file with its default application and show a file in the file
// manager. Opening goes through the desktop's opener (QDesktopServices, which starts xdg-open or asks
// the portal with the URL as one argument), never a shell. Showing uses the
// org.freedesktop.FileManager1 D-Bus call, else opens the folder that holds the file.
//
// `isProgram` tells the files that would run code when opened: executables (any execute bit on a
// regular file), scripts, AppImages, desktop entries and other systems' programs; callers ask the user
// before opening one.
//
// Main thread. A failure to open is reported by the return value only.

#include <QString>

namespace qm {

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual bool open(const QString& path) = 0;
    virtual bool showInFileManager(const QString& path) = 0;

    // The desktop's workspace.
    static Workspace& system();

    // Whether opening `path` runs a program. Folders never do.
    static bool isProgram(const QString& path);
};

} // namespace qm
