#pragma once

#include "ScanProgress.h"
#include "Core/Index/IndexRecords.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;
class StorageIndex;
class FileKind;
struct VolumeInfo;

// The startup-disk card of the sidebar's foot: the volume's name, the share in use, the used space
// split by file kind (at most six segments, largest first), used and free bytes, and the scan count
// while the index walks. A click shows the storage dashboard. Reads the index and browser it was made
// with (ChromeSources); the scan count comes through ScanProgress. Main thread only.
class StorageIndicatorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString volumeName READ volumeName NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed)
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    Q_PROPERTY(QString scanText READ scanText NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segmentList NOTIFY changed)
    Q_PROPERTY(bool showStorage READ showStorage NOTIFY changed)

public:
    struct Segment {
        quint32 hex = 0;
        double fraction = 0;
        bool operator==(const Segment&) const = default;
    };

    explicit StorageIndicatorModel(QObject* parent = nullptr);
    StorageIndicatorModel(Browser* browser, StorageIndex* index, ProgressGate::Clock clock, QObject* parent = nullptr);

    QString volumeName() const { return m_name; }
    double fraction() const { return m_fraction; }
    QString percentText() const { return m_percent; }
    QString usedText() const { return m_used; }
    QString freeText() const { return m_free; }
    // Empty while no scan runs.
    QString scanText() const { return m_scan; }
    QVariantList segmentList() const;
    bool showStorage() const { return m_showStorage; }

    Q_INVOKABLE void showDashboard();

    // Used share of the volume: 0 for a total of 0; never below 0.
    static double usedFraction(const VolumeInfo& volume);
    // One segment per kind with files, largest first (the list from StorageIndex::categories), at
    // most six; each a share of the used bytes (at least 1).
    static QList<Segment> segments(const QList<QPair<QString, CategoryStat>>& categories, qint64 usedBytes);
    // "37 %" in the locale's way.
    static QString wholePercent(double fraction);

Q_SIGNALS:
    void changed();

private:
    QPointer<Browser> m_browser;
    QPointer<StorageIndex> m_index;
    ScanProgress m_scanProgress;
    QString m_name, m_percent, m_used, m_free, m_scan;
    double m_fraction = 0;
    QList<Segment> m_segments;
    bool m_showStorage = false;

    void refresh();
};

} // namespace qm
