#pragma once

#include "ScanProgress.h"
#include "Core/Operations/OperationModel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class Browser;
class StorageIndex;
class FileOperationQueue;
struct VolumeInfo;

// The texts of the status bar along the window's foot: files in the index, used and free bytes of
// the startup volume, what the program is busy with (reading a folder, indexing), the running file
// operation ("Copying 2/5") and the age of the last index. It reads the browser, the index and the
// operation queue it was made with (ChromeSources) and changes nothing but the control panel, whose
// operations section the chip reveals. The scan count reaches it through ScanProgress (at most ten
// times a second). Main thread only.
class StatusBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filesValue READ filesValue NOTIFY changed)
    Q_PROPERTY(QString filesLabel READ filesLabel NOTIFY changed)
    Q_PROPERTY(QString usedValue READ usedValue NOTIFY changed)
    Q_PROPERTY(QString freeValue READ freeValue NOTIFY changed)
    Q_PROPERTY(QString activityText READ activityText NOTIFY changed)
    Q_PROPERTY(QString operationText READ operationText NOTIFY changed)
    Q_PROPERTY(double operationFraction READ operationFraction NOTIFY changed)
    Q_PROPERTY(QString lastIndexedText READ lastIndexedText NOTIFY changed)

public:
    explicit StatusBarModel(QObject* parent = nullptr);
    StatusBarModel(Browser* browser, StorageIndex* index, FileOperationQueue* queue, ProgressGate::Clock clock,
                   QObject* parent = nullptr);

    QString filesValue() const { return m_files; }
    // The noun beside the count: "file" for exactly one, "files" otherwise (and before a count).
    QString filesLabel() const { return m_filesLabel; }
    static QString filesNoun(std::optional<qint64> count);
    // Both empty until the startup volume has been read.
    QString usedValue() const { return m_used; }
    QString freeValue() const { return m_free; }
    // Empty while nothing is read or indexed.
    QString activityText() const { return m_activity; }
    // Empty while no job runs.
    QString operationText() const { return m_operation; }
    double operationFraction() const { return m_fraction; }
    QString lastIndexedText() const { return m_lastIndexed; }

    // The chip's click: the control panel opens on its operations section.
    Q_INVOKABLE void revealOperations();

    // "Indexing 12,345 files…" during a scan (it wins over a folder read), "Reading folder…" while
    // a folder is read, else empty.
    static QString activityText(bool isScanning, qint64 scanned, bool isLoading);
    // "Copying 2/5": the verb, the items done and the total (an extraction counts its plan's files).
    static QString operationText(FileOperationKind kind, qint64 completed, qint64 total);
    // Used bytes of a volume reading, never below zero.
    static qint64 usedBytes(const VolumeInfo& volume);

Q_SIGNALS:
    void changed();

private:
    QPointer<Browser> m_browser;
    QPointer<StorageIndex> m_index;
    QPointer<FileOperationQueue> m_queue;
    ScanProgress m_scan;
    QTimer m_ageTimer;
    QString m_files, m_filesLabel, m_used, m_free, m_activity, m_operation, m_lastIndexed;
    double m_fraction = 0;

    void refresh();
};

} // namespace qm
