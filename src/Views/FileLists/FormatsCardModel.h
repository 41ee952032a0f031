#pragma once

// The "File formats" card's model: reads the storage index's current dashboard snapshot at every
// question (it keeps no copy) and answers with FormatsCard's figures as the card's QML needs them:
// the leading format, the saving figure, the category panels and the rows fitted to one panel's
// size. Main thread; an empty snapshot is the card's empty state.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class FormatsCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY changed)
    Q_PROPERTY(bool hasData READ hasData NOTIFY changed)
    Q_PROPERTY(QString leadingExt READ leadingExt NOTIFY changed)
    Q_PROPERTY(QString leadingCaption READ leadingCaption NOTIFY changed)
    Q_PROPERTY(bool showsSaving READ showsSaving NOTIFY changed)
    Q_PROPERTY(QString savingText READ savingText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // [{kind, label, symbol, bytes, glow}], one per panel the variant shows.
    Q_PROPERTY(QVariantList panels READ panels NOTIFY changed)
    // Placeholder titles of the empty state, one per panel the variant shows.
    Q_PROPERTY(QStringList placeholders READ placeholders NOTIFY changed)

public:
    explicit FormatsCardModel(QObject* parent = nullptr);

    QString variant() const { return m_variant; }
    void setVariant(const QString& variant);
    bool hasData() const;
    QString leadingExt() const;
    QString leadingCaption() const;
    bool showsSaving() const;
    QString savingText() const;
    QString emptyText() const;
    QVariantList panels() const;
    QStringList placeholders() const;
    // The rows of the panel of `kind` in a plate of `width` × `height`:
    // [{ext, count, bytes, saving, fraction, convertible, detailed}].
    Q_INVOKABLE QVariantList rows(const QString& kind, double width, double height) const;
    // The backdrop lettering's size for the leading extension over a tile.
    Q_INVOKABLE double letterSize(double tileWidth, double tileHeight) const;

Q_SIGNALS:
    void changed();

private:
    QString m_variant = QStringLiteral("large");
};

} // namespace qm
