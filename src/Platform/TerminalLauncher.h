#pragma once

// Opens a folder in the desktop's terminal. The terminal is found once: $TERMINAL (a program name or
// path, never split or handed to a shell), then x-terminal-emulator, gnome-terminal, konsole,
// xfce4-terminal, xterm, kgx (GNOME Console), foot, kitty and alacritty on PATH. It is started through a ProcessStarter with the folder as its
// working directory; terminals that take the folder as an option get it as one argument of its own.
// A folder called "a;touch pwned" or "$(touch pwned)" is therefore only ever a directory name.
//
// Main thread. open() does nothing when the path does not exist or no terminal was found, and
// returns whether a terminal was started.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

class ProcessStarter;

class TerminalLauncher {
public:
    struct Environment {
        // The value of $TERMINAL (none: unset).
        std::function<std::optional<QString>()> preferred;
        // The full path of an executable found on PATH (or of an absolute path that is one), else "".
        std::function<QString(const QString& program)> findExecutable;
        ProcessStarter* starter = nullptr;
    };

    explicit TerminalLauncher(Environment environment);

    // The launcher of the running program (the real environment).
    static TerminalLauncher& shared();

    // The terminal's file name without its extension (links resolved, so x-terminal-emulator shows
    // the terminal it points to), or "Terminal" when none was found. Worked out once.
    QString name();
    // The program that open() starts, empty when none was found.
    QString program();

    // Opens `path` (a file's parent folder for a file) in the terminal.
    bool open(const QString& path);

    // The arguments that make `program` start in `folder` (beyond the working directory).
    static QStringList argumentsFor(const QString& program, const QString& folder);

private:
    void resolve();

    Environment m_environment;
    bool m_resolved = false;
    QString m_program;
    QString m_name;
};

} // namespace qm
