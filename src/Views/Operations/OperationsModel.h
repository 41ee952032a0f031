#pragma once

// What the operations section of the control panel shows of the file-operation queue: the status
// line and its one button, the unfinished jobs and the newest history, and the calls its controls
// make (pause, resume, clear finished, cancel a job, undo or redo a record). It follows the queue
// the window's frame reads (ChromeSources), so the gallery and tests hand in their own. Main thread;
// it reports nothing itself (the queue's notice does).

#include "HistoryListModel.h"
#include "JobListModel.h"
#include "OperationsRules.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

class FileOperationQueue;

class OperationsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY statusChanged)   // running, paused, waiting, recent, idle
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY statusChanged)
    Q_PROPERTY(QString button READ button NOTIFY statusChanged)           // "", pause, resume, clearFinished
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY statusChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY statusChanged)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY statusChanged)
    Q_PROPERTY(QObject* jobs READ jobs CONSTANT)
    Q_PROPERTY(QObject* history READ history CONSTANT)

public:
    explicit OperationsModel(QObject* parent = nullptr);
    OperationsModel(FileOperationQueue* queue, QObject* parent = nullptr);

    const OperationsStatus& status() const { return m_status; }
    QString statusKind() const;
    QString statusText() const { return m_status.text; }
    double fraction() const { return m_status.fraction; }
    QString button() const;
    QString buttonText() const;
    int activeCount() const { return m_activeCount; }
    int historyCount() const { return m_historyCount; }
    JobListModel* jobs() { return &m_jobs; }
    HistoryListModel* history() { return &m_history; }

    // The status line's button: Pause, Resume (clears the flag and starts the queue) or Clear Finished.
    Q_INVOKABLE void pressButton();
    Q_INVOKABLE void cancel(const QString& jobId);
    Q_INVOKABLE void undo(const QString& recordId);

Q_SIGNALS:
    void statusChanged();

private:
    void refresh();
    void refreshHistory();

    QPointer<FileOperationQueue> m_queue;
    OperationsStatus m_status;
    int m_activeCount = 0;
    int m_historyCount = 0;
    JobListModel m_jobs;
    HistoryListModel m_history;
};

} // namespace qm
