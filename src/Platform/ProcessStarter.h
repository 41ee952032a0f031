#pragma once

// Starts a program detached from this one: a program path and an argument list, never a shell
// string, so no character of a file name can change what runs. The real starter passes the program,
// the arguments and the working directory as their own bytes (NativePath), so a folder whose name is
// not UTF-8 is the folder the program starts in; tests hand in one that records the calls.
//
// Any thread. A program that cannot be started gives false.

#include <QString>
#include <QStringList>

namespace qm {

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) = 0;

    // Starts the program through a double fork (it is never this process's child to wait for),
    // with stdin on /dev/null and this process's environment.
    static ProcessStarter& system();
};

} // namespace qm
