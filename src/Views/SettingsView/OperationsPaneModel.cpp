#include "OperationsPaneModel.h"

#include "FolderChooser.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"

#include <algorithm>

namespace qm {

OperationsPaneModel::OperationsPaneModel(QObject* parent) : QObject(parent)
{
    FileOperationQueue& queue = FileOperationQueue::shared();
    connect(&queue, &FileOperationQueue::jobsChanged, this, &OperationsPaneModel::figuresChanged);
    connect(&queue, &FileOperationQueue::historyChanged, this, &OperationsPaneModel::figuresChanged);
    connect(&FolderChooser::shared(), &FolderChooser::answered, this, [this](int ticket, const QStringList& folders) {
        if (ticket != m_ticket)
            return;
        m_ticket = -1;
        Q_EMIT choosingFolderChanged();
        if (!folders.isEmpty() && !folders.first().isEmpty())
            AppSettings::shared().setExtractFolder(folders.first());
    });
}

int OperationsPaneModel::recorded() const { return int(FileOperationQueue::shared().history().size()); }

int OperationsPaneModel::finishedJobs() const
{
    const QList<OperationJob>& jobs = FileOperationQueue::shared().jobs();
    return int(std::count_if(jobs.begin(), jobs.end(), [](const OperationJob& job) { return isDone(job.state); }));
}

void OperationsPaneModel::clearFinished() { FileOperationQueue::shared().clearFinished(); }

void OperationsPaneModel::chooseExtractFolder()
{
    if (m_ticket >= 0)
        return;
    const QString stored = AppSettings::shared().extractFolder();
    m_ticket = FolderChooser::shared().chooseOne(tr("Choose"), stored);
    Q_EMIT choosingFolderChanged();
}

} // namespace qm
