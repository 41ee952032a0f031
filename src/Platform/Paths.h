#pragma once

#include <QString>

namespace qm {

// The folders the application keeps its files in, and the user's XDG folders.
// Every folder honours XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME (tests point them at a sandbox).
class Paths {
public:
    enum class UserFolder { Home, Desktop, Documents, Downloads, Music, Pictures, Videos };

    static QString home();
    static QString dataHome();      // $XDG_DATA_HOME, normally ~/.local/share
    static QString configHome();    // $XDG_CONFIG_HOME, normally ~/.config
    static QString cacheHome();     // $XDG_CACHE_HOME, normally ~/.cache

    static QString supportFolder(); // dataHome()/Quillmoor
    static QString cacheFolder();   // cacheHome()/Quillmoor
    static QString configFolder();  // configHome()/Quillmoor

    // The user's folder from the XDG user-dirs configuration, falling back to the home folder's
    // conventional English name. Never empty.
    static QString userFolder(UserFolder folder);

    // Creates `path` (and its parents) when missing; returns whether it exists afterwards.
    static bool ensureFolder(const QString& path);

    // The program's own helper program `name`: beside the program (a build), else in
    // ../libexec/quillmoor (installed); its canonical path, empty when neither is an executable file.
    static QString helperProgram(const QString& name);
};

} // namespace qm
