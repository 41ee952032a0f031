#pragma once

// Starts a program detached from this one: a program path and an argument list, never a shell
// string, so no character of a file name can change what runs. The real starter is QProcess; tests
// hand in one that records the calls.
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

    // QProcess::startDetached.
    static ProcessStarter& system();
};

} // namespace qm
