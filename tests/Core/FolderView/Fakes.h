/*
 * Replaces desktop calls in tests: each override appends its arguments to a public list and
 * reports success, so no file is opened and no process started. Nothing here empties the lists; a
 * test that checks several steps clears them in between.
 */
#pragma once

// Fakes of the desktop: a workspace and a process starter that record what they were asked.

#include "Platform/ProcessStarter.h"
#include "Platform/Workspace.h"

#include <QList>
#include <QStringList>

namespace foldertest {

class FakeWorkspace final : public qm::Workspace {
public:
    bool open(const QString& path) override
    {
        opened.append(path);
        return true;
    }
    bool showInFileManager(const QString& path) override
    {
        shown.append(path);
        return true;
    }
    QStringList opened;
    QStringList shown;
};

class FakeStarter final : public qm::ProcessStarter {
public:
    // One start request, its arguments in the order they were passed.
    struct Call {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override
    {
        calls.append({program, arguments, workingDirectory});
        return true;
    }
    QList<Call> calls;
};

} // namespace foldertest
