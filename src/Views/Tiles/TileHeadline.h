#pragma once

// The drawn parts of a card's headline and compact content. MiniBarsItem: a strip of little bars,
// one per value, scaled to the largest, with one lit in the dashboard's highlight and the rest in
// the accent colour, each fading toward its foot, and a slow sheen across the bars (the charts'
// BarSheens). FigureInkItem: one line of text filled with a diagonal gradient (the accent figure).
// Both redraw on a change of their inputs, the accent or the colour dial. Main thread; values that
// give no number draw 2-point stubs, an empty gradient draws the text in its first colour or nothing.

#include "Views/Charts/ChartPrimitives.h"

#include <QColor>
#include <QFont>
#include "Theme/PaintedImageItem.h"
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class MiniBarsItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY changed)
    // The bar to light; undefined (or null) lights the first largest value.
    Q_PROPERTY(QVariant lit READ lit WRITE setLit NOTIFY changed)
    Q_PROPERTY(int litIndex READ litIndex NOTIFY changed) // -1: none

public:
    explicit MiniBarsItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QVariantList values() const { return m_values; }
    void setValues(const QVariantList& values);
    QVariant lit() const { return m_lit; }
    void setLit(const QVariant& lit);
    int litIndex() const;
    // The colour at the top of bar `index` (its foot is the same at 0.35 of its opacity).
    Q_INVOKABLE QColor barColor(int index) const;
    Q_INVOKABLE QRectF barRect(int index) const;

Q_SIGNALS:
    void changed();

private:
    QList<double> numbers() const;
    std::optional<int> litBar() const;
    QVariantList m_values;
    QVariant m_lit;
    BarSheens m_sheens;
};

class FigureInkItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text NOTIFY changed)
    Q_PROPERTY(QFont font MEMBER m_font NOTIFY changed)
    Q_PROPERTY(QVariantList colors MEMBER m_colors NOTIFY changed) // top-leading to bottom-trailing

public:
    explicit FigureInkItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    QFont m_font;
    QVariantList m_colors;
};

} // namespace qm
