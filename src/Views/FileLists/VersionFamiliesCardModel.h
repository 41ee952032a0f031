#pragma once

// The QML face of the "Version families" card: the families of the index's current dashboard
// snapshot, the rows that fit the main area (VersionFamiliesCard), the biggest family for the mini
// view and the wide panel, and the saving. Clicking an orb reveals that version in the browser (a
// file gone since the snapshot beeps). Main thread; nothing fails: no families is the empty state.

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qm {

class VersionFamiliesCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY changed)
    Q_PROPERTY(QSizeF mainSize READ mainSize WRITE setMainSize NOTIFY changed)
    Q_PROPERTY(bool hasFamilies READ hasFamilies NOTIFY changed)
    Q_PROPERTY(QString figure READ figure NOTIFY changed)
    Q_PROPERTY(QVariantMap fit READ fit NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantMap biggest READ biggest NOTIFY changed)
    Q_PROPERTY(QString saving READ saving NOTIFY changed)
    Q_PROPERTY(QString savingValue READ savingValue NOTIFY changed)
    Q_PROPERTY(double share READ share NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString emptyLine READ emptyLine CONSTANT)
    Q_PROPERTY(QString presenceNote READ presenceNote NOTIFY changed)

public:
    explicit VersionFamiliesCardModel(QObject* parent = nullptr);

    QString variant() const { return m_variant; }
    void setVariant(const QString& variant);
    QSizeF mainSize() const { return m_size; }
    void setMainSize(QSizeF size);
    bool hasFamilies() const;
    QString figure() const;
    // {rows, rowHeight, diameter, rowsWidth, detailed, stacked, savingRow, savingCompact}
    QVariantMap fit() const;
    QVariantList rows() const;
    QVariantMap biggest() const;
    QString saving() const;        // "Keep newest, 1.2 GB could be freed", or empty
    QString savingValue() const;   // "1.2 GB", or empty
    double share() const;
    QString title() const;
    QString subtitle() const;
    QString caption() const;
    QString emptyLine() const;
    QString presenceNote() const;

    // Reveals a version in the browser.
    Q_INVOKABLE void reveal(const QString& path);

Q_SIGNALS:
    void changed();

private:
    QString m_variant = QStringLiteral("large");
    QSizeF m_size;
};

} // namespace qm
