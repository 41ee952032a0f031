#include "OperationsModel.h"

#include "Chrome/ChromeSources.h"
#include "Core/Operations/FileOperationQueue.h"

#include <QCoreApplication>

namespace qm {

OperationsModel::OperationsModel(QObject* parent)
    : OperationsModel(&ChromeSources::queue(), parent)
{
}

OperationsModel::OperationsModel(FileOperationQueue* queue, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
{
    if (m_queue) {
        connect(m_queue, &FileOperationQueue::jobsChanged, this, &OperationsModel::refresh);
        connect(m_queue, &FileOperationQueue::isPausedChanged, this, &OperationsModel::refresh);
        connect(m_queue, &FileOperationQueue::historyChanged, this, &OperationsModel::refreshHistory);
    }
    refreshHistory();
}

QString OperationsModel::statusKind() const
{
    switch (m_status.kind) {
    case OperationsStatus::Kind::running: return QStringLiteral("running");
    case OperationsStatus::Kind::paused: return QStringLiteral("paused");
    case OperationsStatus::Kind::waiting: return QStringLiteral("waiting");
    case OperationsStatus::Kind::recent: return QStringLiteral("recent");
    case OperationsStatus::Kind::idle: return QStringLiteral("idle");
    }
    return {};
}

QString OperationsModel::button() const
{
    switch (m_status.button) {
    case OperationsStatus::Button::none: return {};
    case OperationsStatus::Button::pause: return QStringLiteral("pause");
    case OperationsStatus::Button::resume: return QStringLiteral("resume");
    case OperationsStatus::Button::clearFinished: return QStringLiteral("clearFinished");
    }
    return {};
}

QString OperationsModel::buttonText() const
{
    switch (m_status.button) {
    case OperationsStatus::Button::none: return {};
    case OperationsStatus::Button::pause: return QCoreApplication::translate("Operations", "Pause");
    case OperationsStatus::Button::resume: return QCoreApplication::translate("Operations", "Resume");
    case OperationsStatus::Button::clearFinished: return QCoreApplication::translate("Operations", "Clear Finished");
    }
    return {};
}

void OperationsModel::refresh()
{
    OperationsInput input;
    QList<OperationJob> active;
    if (m_queue) {
        active = m_queue->active();
        input.running = m_queue->running();
        input.activeCount = int(active.size());
        input.jobCount = int(m_queue->jobs().size());
        input.historyCount = int(m_queue->history().size());
        input.isPaused = m_queue->isPaused();
    }
    m_jobs.refresh(active, QDateTime::currentDateTime());
    const OperationsStatus next = OperationsRules::status(input);
    if (next == m_status && input.activeCount == m_activeCount && input.historyCount == m_historyCount)
        return;
    m_status = next;
    m_activeCount = input.activeCount;
    m_historyCount = input.historyCount;
    Q_EMIT statusChanged();
}

void OperationsModel::refreshHistory()
{
    m_history.refresh(m_queue ? m_queue->history() : QList<OperationRecord>{});
    refresh();
}

void OperationsModel::pressButton()
{
    if (!m_queue)
        return;
    switch (m_status.button) {
    case OperationsStatus::Button::none: break;
    case OperationsStatus::Button::pause: m_queue->setPaused(true); break;
    case OperationsStatus::Button::resume: m_queue->resume(); break;
    case OperationsStatus::Button::clearFinished: m_queue->clearFinished(); break;
    }
}

void OperationsModel::cancel(const QString& jobId)
{
    if (m_queue)
        m_queue->cancel(QUuid(jobId));
}

void OperationsModel::undo(const QString& recordId)
{
    if (m_queue)
        m_queue->undo(QUuid(recordId));
}

} // namespace qm

#include "moc_OperationsModel.cpp"
