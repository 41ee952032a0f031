#pragma once

// The figures the storage screen draws with the chart kit, read from the storage index: the startup
// disk's meter (used share, segments per kind of file, capacity) and the same kinds as donut slices.
// (Used space over time and file activity have models of their own: GrowthCardModel, DiskCardsModel.)
// Main thread; missing readings give empty figures, never false zeros.

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class StorageIndex;

class StorageChartsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString volumeName READ volumeName NOTIFY diskChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY diskChanged)
    Q_PROPERTY(double total READ totalBytes NOTIFY diskChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY diskChanged)
    Q_PROPERTY(QString freeText READ freeText NOTIFY diskChanged)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY diskChanged)
    Q_PROPERTY(QVariantList slices READ slices NOTIFY diskChanged)
    Q_PROPERTY(QString sliceSummary READ usedText NOTIFY diskChanged)

public:
    explicit StorageChartsModel(QObject* parent = nullptr);
    explicit StorageChartsModel(StorageIndex* index, QObject* parent = nullptr);

    QString volumeName() const { return m_volumeName; }
    double fraction() const { return m_fraction; }
    qint64 total() const { return m_total; }
    double totalBytes() const { return double(m_total); }
    QString usedText() const { return m_usedText; }
    QString freeText() const { return m_freeText; }
    QVariantList segments() const { return m_segments; }
    QVariantList slices() const { return m_slices; }

Q_SIGNALS:
    void diskChanged();

private:
    QPointer<StorageIndex> m_index;
    QString m_volumeName, m_usedText, m_freeText;
    double m_fraction = 0;
    qint64 m_total = 0;
    QVariantList m_segments, m_slices;

    void refreshDisk();
};

} // namespace qm
