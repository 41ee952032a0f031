#pragma once

// FormatTagItem: the glass of a format row's extension tag: a document-shaped badge (three rounded corners, the
// top-right one folded over), filled and edged with gradients from white toward the palette's halo
// and lit tones, brighter when the format could be converted to save space. A cached tile-kit
// drawing; the extension's text is laid over it by the card. FormatsLettersItem ("formatletters"):
// the leading extension as large glyph outlines in the card's bottom-right corner, running past its
// edges, over a soft elliptic glow, with a lit rim along the letters' top-left sides. Main thread;
// neither takes input; an empty text draws nothing.

#include "ElementCanvas.h"

#include <QtQml/qqmlregistration.h>

namespace qm {

class FormatTagItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool convertible MEMBER m_convertible NOTIFY changed)
    Q_PROPERTY(double fold MEMBER m_fold NOTIFY changed)

public:
    explicit FormatTagItem(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("formattag"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    bool m_convertible = false;
    double m_fold = 6;
};

class FormatsLettersItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text NOTIFY changed)
    Q_PROPERTY(double letterSize MEMBER m_size NOTIFY changed)

public:
    explicit FormatsLettersItem(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("formatletters"); }
    QList<double> values() const override;
    QVariant extra() const override { return m_text; }
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    QString m_text;
    double m_size = 24;
};

} // namespace qm
