#pragma once

// The quiet light behind cards and panels. AtmosphereItem ("atmosphere"): ghost outlines of stacked
// cards at the top-right, a top sheen and, on an ordinary palette without increased contrast, the
// glass grain. PanelGlowItem ("panelglow"): the soft glow an inner panel spills around its plate (none
// on a solid palette). OrnamentLightItem: a card's ornament light (a corner light, a foot glow or
// concentric rings) in the accent's ambience; not cached, it is one gradient or a few strokes. All
// main thread; none takes hits.

#include "ElementCanvas.h"

#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace qm {

class AtmosphereItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int layers MEMBER m_layers NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(bool grain READ grain NOTIFY changed)

public:
    explicit AtmosphereItem(QQuickItem* parent = nullptr);
    bool grain() const;

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("atmosphere"); }
    QList<double> values() const override;
    QVariant extra() const override { return grain(); }
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    int m_layers = 3;
    double m_strength = 0.6;
};

class PanelGlowItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double corner MEMBER m_corner NOTIFY changed)
    Q_PROPERTY(double glow MEMBER m_glow NOTIFY changed)

public:
    explicit PanelGlowItem(QQuickItem* parent = nullptr);
    static constexpr double bleed = 30;

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("panelglow"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    double m_corner = 16, m_glow = 0.6;
};

class OrnamentLightItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    // "none", "beam", "rings", "orb", "footGlow", "crosshair"
    Q_PROPERTY(QString ornament MEMBER m_ornament NOTIFY changed)
    Q_PROPERTY(QPointF point MEMBER m_point NOTIFY changed) // unit point of beam, rings and orb
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)        // the ambience's fifth colour
    Q_PROPERTY(QColor tileTint READ tileTint NOTIFY changed) // the rings' symbol tile's second colour

public:
    explicit OrnamentLightItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    QColor tint() const;
    QColor tileTint() const;

Q_SIGNALS:
    void changed();

private:
    QString m_ornament = QStringLiteral("none");
    QPointF m_point;
};

} // namespace qm
