/*
 * Presents the shared operation queue's counts and passes the clearing of ended jobs on to it.
 * Nothing is cached: both figures are read from the queue each time, and its two change signals
 * are merged into figuresChanged. The extraction folder goes through a OneFolderChoice, whose
 * answer is written to the settings.
 */
#include "OperationsPaneModel.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"

#include <algorithm>

namespace qm {

OperationsPaneModel::OperationsPaneModel(QObject* parent)
    : QObject(parent),
      m_folderChoice(this, [this] { Q_EMIT choosingFolderChanged(); },
                     [](const QString& folder) { AppSettings::shared().setExtractFolder(folder); })
{
    FileOperationQueue& queue = FileOperationQueue::shared();
    connect(&queue, &FileOperationQueue::jobsChanged, this, &OperationsPaneModel::figuresChanged);
    connect(&queue, &FileOperationQueue::historyChanged, this, &OperationsPaneModel::figuresChanged);
}

int OperationsPaneModel::recorded() const { return int(FileOperationQueue::shared().history().size()); }

int OperationsPaneModel::finishedJobs() const
{
    const QList<OperationJob>& jobs = FileOperationQueue::shared().jobs();
    // Counts by state on every read, so jobs not yet done are left out.
    return int(std::count_if(jobs.begin(), jobs.end(), [](const OperationJob& job) { return isDone(job.state); }));
}

void OperationsPaneModel::clearFinished() { FileOperationQueue::shared().clearFinished(); }

void OperationsPaneModel::chooseExtractFolder()
{
    m_folderChoice.ask(tr("Choose"), AppSettings::shared().extractFolder());
}

} // namespace qm

#include "moc_OperationsPaneModel.cpp"
