#pragma once

#include <QColor>
#include "Theme/PaintedImageItem.h"

namespace qm {

// The mark of the command-palette button: a symbol filled with the brand gradient (top-trailing to
// bottom-leading), a violet glow around it (stronger while `lit`), and a white band turned 20 degrees
// that crosses it with `sweep` (-1.2 and 1.2 lie wholly outside) and is added to what lies beneath
// (QPainter's additive mode), all kept inside the symbol's shape. Main thread; an unknown symbol draws
// the neutral glyph.
class CommandGlyph : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol MEMBER m_symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(qreal glyphSize MEMBER m_size WRITE setGlyphSize NOTIFY changed)
    Q_PROPERTY(qreal sweep MEMBER m_sweep WRITE setSweep NOTIFY changed)
    Q_PROPERTY(bool lit MEMBER m_lit WRITE setLit NOTIFY changed)
    Q_PROPERTY(QVariantList tint MEMBER m_tint WRITE setTint NOTIFY changed) // two colours

public:
    explicit CommandGlyph(QQuickItem* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setGlyphSize(qreal size);
    void setSweep(qreal sweep);
    void setLit(bool lit);
    void setTint(const QVariantList& tint);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

protected:
    QString sharedLook() const override;

private:
    // Stores a property and repaints, only when its value really changed.
    template <typename T>
    void apply(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
        update();
    }

    QString m_symbol = QStringLiteral("command");
    qreal m_size = 12;
    qreal m_sweep = -1.2;
    bool m_lit = false;
    QVariantList m_tint;
};

} // namespace qm
