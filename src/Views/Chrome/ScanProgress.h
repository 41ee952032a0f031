#pragma once

#include "ProgressGate.h"

#include <QObject>
#include <QPointer>

namespace qm {

class StorageIndex;

// Follows the storage index's scan for the frame's views: whether a scan runs and how many files
// it has walked. The count passes a ProgressGate, so a fast scan reaches the status bar and the
// disk card at most ten times a second; a scan that starts or ends is told at once and forgets any
// count still waiting. Main thread only; an index that goes away reads as not scanning.
class ScanProgress : public QObject {
    Q_OBJECT

public:
    ScanProgress(StorageIndex* index, ProgressGate::Clock clock, QObject* parent = nullptr);

    bool isScanning() const;
    qint64 scanned() const { return m_scanned; }

    // Milliseconds on a monotonic clock: the clock the views use outside tests.
    static qint64 monotonicMs();

Q_SIGNALS:
    void changed();

private:
    QPointer<StorageIndex> m_index;
    ProgressGate m_gate;
    qint64 m_scanned = 0;
};

} // namespace qm
