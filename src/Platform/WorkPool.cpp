#include "Platform/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace qm {

namespace {

Q_GLOBAL_STATIC(QThreadPool, programPool)

void waitForProgramPool()
{
    programPool()->waitForDone();
}

QThreadPool* makeProgramPool()
{
    // Waited for as the application object goes, as Qt waits for its own pool there: a task still
    // running then may use what the program tears down next.
    qAddPostRoutine(waitForProgramPool);
    return programPool();
}

} // namespace

QThreadPool& workPool()
{
    static QThreadPool* const pool = makeProgramPool();
    return *pool;
}

} // namespace qm
