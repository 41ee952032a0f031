#pragma once

// The QML face of the "Worth a look" card: the snapshot's health plates with their numbers, lines,
// art and what a press does (FileHealthCard), following the index's publications. A press opens
// the plate's list in the file-list sheet (the card shows it), shows the Trash in the browser, or
// asks the card to explain which folders could not be read. Main thread; nothing fails: no
// snapshot is the quiet card.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class FileHealthCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY changed)
    Q_PROPERTY(QVariantList plates READ plates NOTIFY changed)
    Q_PROPERTY(int offered READ offered NOTIFY changed)
    Q_PROPERTY(bool quiet READ quiet NOTIFY changed)
    Q_PROPERTY(QString mini READ mini NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString quietLine READ quietLine CONSTANT)

public:
    explicit FileHealthCardModel(QObject* parent = nullptr);

    QString variant() const { return m_variant; }
    void setVariant(const QString& variant);
    QVariantList plates() const;
    int offered() const;
    bool quiet() const;
    QString mini() const;
    QString title() const;
    QString subtitle() const;
    QString quietLine() const;

    // The plate at `index` pressed: "list:<target>" when its list should open, "access" when the
    // card should explain the folders it could not read, "" when the press did its work or nothing.
    Q_INVOKABLE QString press(int index);
    // Which folders could not be read, and how to let the index in.
    Q_INVOKABLE QString accessHelp() const;
    // The cell height's flags of a plate: {detailed, foot, tall}.
    Q_INVOKABLE QVariantMap flags(double cellHeight) const;

Q_SIGNALS:
    void changed();

private:
    QString m_variant = QStringLiteral("large");
};

} // namespace qm
