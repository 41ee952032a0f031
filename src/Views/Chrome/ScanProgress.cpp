/*
 * Joins the index's scan signals to a ProgressGate: counts pass through the gate, while a change
 * of the scanning state goes round it and takes the index's count directly.
 */
#include "ScanProgress.h"

#include "Core/IndexService/StorageIndex.h"

#include <QElapsedTimer>

namespace qm {

ScanProgress::ScanProgress(StorageIndex* index, ProgressGate::Clock clock, QObject* parent)
    : QObject(parent), m_index(index), m_gate(100, std::move(clock))
{
    if (m_index) {
        connect(m_index, &StorageIndex::isScanningChanged, this, [this] {
            // The reset must come first: a count still parked in the gate would be delivered later
            // and overwrite the newer one read here.
            m_gate.reset();
            m_scanned = m_index->scanProgress();
            Q_EMIT changed();
        });
        connect(m_index, &StorageIndex::scanProgressChanged, this, [this] { m_gate.offer(m_index->scanProgress()); });
        m_scanned = m_index->scanProgress();
    }
    connect(&m_gate, &ProgressGate::deliver, this, [this](qint64 value) {
        m_scanned = value;
        Q_EMIT changed();
    });
}

bool ScanProgress::isScanning() const { return m_index && m_index->isScanning(); }

qint64 ScanProgress::monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace qm

#include "moc_ScanProgress.cpp"
