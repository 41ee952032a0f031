#include "Platform/ProcessStarter.h"

#include <QProcess>

namespace qm {

namespace {

class SystemStarter final : public ProcessStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setWorkingDirectory(workingDirectory);
        process.setStandardInputFile(QProcess::nullDevice());
        return process.startDetached();
    }
};

} // namespace

ProcessStarter& ProcessStarter::system()
{
    static SystemStarter starter;
    return starter;
}

} // namespace qm
