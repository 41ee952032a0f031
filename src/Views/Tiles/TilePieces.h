#pragma once

// The drawn pieces of the tile kit, each an ElementCanvas keyed by its own inputs: the striped
// progress fill ("striped"), the neon pill's glowing face ("pill"), the glow dot ("glowdot"), the mini
// line ("miniline"), a word in letter shapes ("letters") and the giant figure's glow
// ("numeralfield"). The QML pieces (StripedProgress, NeonPill, GlowDot, MiniLine, GiantNumeral) put
// them together with their texts and growth. TileKit gives QML the kit's rules. Main thread only.

#include "ElementCanvas.h"

#include "Core/Appearance/AppearanceDial.h"

#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace qm {

class StripedFillItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction MEMBER m_fraction NOTIFY changed)
    Q_PROPERTY(double barHeight MEMBER m_height NOTIFY changed)
    Q_PROPERTY(double stripeWidth MEMBER m_stripeWidth NOTIFY changed)
    Q_PROPERTY(bool good MEMBER m_good NOTIFY changed)
    Q_PROPERTY(bool trackFadesOut MEMBER m_fades NOTIFY changed)

public:
    explicit StripedFillItem(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("striped"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    double m_fraction = 0, m_height = 8, m_stripeWidth = 6;
    bool m_good = false, m_fades = false;
};

class PillFaceItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double pillHeight MEMBER m_height NOTIFY changed)
    Q_PROPERTY(bool good MEMBER m_good NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed) // the caption's colour

public:
    explicit PillFaceItem(QQuickItem* parent = nullptr);
    QColor ink() const;
    static constexpr double overhang = 22;

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("pill"); }
    QList<double> values() const override { return {m_height, m_good ? 1.0 : 0.0}; }
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    double m_height = 26;
    bool m_good = false;
};

class GlowDotItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double diameter MEMBER m_diameter NOTIFY changed)
    Q_PROPERTY(QString tail MEMBER m_tail NOTIFY changed) // "", "up", "down", "angle"
    Q_PROPERTY(double tailAngle MEMBER m_angle NOTIFY changed)
    Q_PROPERTY(double tailLength MEMBER m_length NOTIFY changed)
    Q_PROPERTY(bool ring MEMBER m_ring NOTIFY changed)
    Q_PROPERTY(bool good MEMBER m_good NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(double overhang READ overhang NOTIFY changed) // how far the canvas reaches past the dot

public:
    explicit GlowDotItem(QQuickItem* parent = nullptr);
    double overhang() const;
    double direction() const;

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("glowdot"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    double m_diameter = 7, m_angle = 0, m_length = 0, m_strength = 1;
    QString m_tail;
    bool m_ring = false, m_good = false;
};

class MiniLineItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ valueList WRITE setValueList NOTIFY changed)
    Q_PROPERTY(int tintHex MEMBER m_tintHex NOTIFY changed) // 0: the accent
    Q_PROPERTY(int gridlines MEMBER m_gridlines NOTIFY changed)
    Q_PROPERTY(bool endDot MEMBER m_endDot NOTIFY changed)
    Q_PROPERTY(bool good MEMBER m_good NOTIFY changed)

public:
    explicit MiniLineItem(QQuickItem* parent = nullptr);
    QVariantList valueList() const;
    void setValueList(const QVariantList& list);

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("miniline"); }
    QList<double> values() const override;
    QVariant extra() const override { return m_tintHex; }
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    QList<double> m_values;
    int m_tintHex = 0, m_gridlines = 0;
    bool m_endDot = false, m_good = false;
};

class LettersItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text NOTIFY changed)
    Q_PROPERTY(double fontSize MEMBER m_size NOTIFY changed)
    Q_PROPERTY(QSizeF measured READ measured NOTIFY changed)

public:
    explicit LettersItem(QQuickItem* parent = nullptr);
    QSizeF measured() const;

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("letters"); }
    QList<double> values() const override;
    QVariant extra() const override { return m_text; }
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    QString m_text;
    double m_size = 48;
};

class NumeralFieldItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NumeralFieldItem(QQuickItem* parent = nullptr) : ElementCanvas(parent) {}

protected:
    QString tag() const override { return QStringLiteral("numeralfield"); }
    QList<double> values() const override { return {0}; }
    void draw(QPainter& p, const QSizeF& size) const override;
};

// Glyph outlines of a text in the bold system font, side by side from x 0, baseline at the cap height.
// draw(): the lettering at `origin` in a canvas: a soft elliptic glow behind it, a lit rim along the
// letters' top-left sides, and the letters filled with faint white.
namespace LetterShape {
QSizeF measure(const QString& text, double size);
QPainterPath path(const QString& text, double size);
void draw(QPainter& p, const QString& text, double size, QPointF origin, const QSizeF& canvas, const DashboardLight& light);
} // namespace LetterShape

class TileKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TileKit* create(QQmlEngine*, QJSEngine*);
    Q_INVOKABLE static QString rowNumber(int number);
    Q_INVOKABLE static double clampFraction(double fraction);
    Q_INVOKABLE static bool stripedCaptionShows(double fraction);
    // The plate rectangles of a grid ({x, y, width, height} each).
    Q_INVOKABLE static QVariantList plateRects(int count, double width, double height, double minWidth,
                                               double minHeight, double maxHeight, double spacing, double aspect);
    Q_INVOKABLE static QColor onLit();
};

} // namespace qm
