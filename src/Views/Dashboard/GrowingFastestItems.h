#pragma once

// The "Growing fastest" card's drawn backdrop. GrowingFastestArtItem ("growingfastest") is the still
// drawing: two stacked tile outlines, a top sheen, the grain on an ordinary palette and, when the
// card picture is missing, the growth sliders (a glass panel, one track and glowing capsule per
// folder, a level line from the first capsule); it is cached by its inputs and repaints only when
// they change. GrowingLifeItem is the light that rises through the capsules and the pulse on the
// first: it repaints at most 24 times a second, and only while it is visible, the card is not
// dimmed, motion is allowed and the palette is not solid; otherwise its clock stands still.
// Main thread; no input is taken. Empty or hostile values draw nothing, never fail.

#include "ElementCanvas.h"

#include <QElapsedTimer>
#include "Theme/PaintedImageItem.h"
#include <QRectF>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class GrowingFastestArtItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList growth READ growth WRITE setGrowth NOTIFY changed)
    Q_PROPERTY(double rim MEMBER m_rim NOTIFY changed)
    Q_PROPERTY(bool dimmed MEMBER m_dimmed NOTIFY changed)
    Q_PROPERTY(QRectF beams MEMBER m_beams NOTIFY changed)
    Q_PROPERTY(int beamCount MEMBER m_beamCount NOTIFY changed)
    Q_PROPERTY(QString variant MEMBER m_variant NOTIFY changed)
    Q_PROPERTY(bool sliders MEMBER m_sliders NOTIFY changed) // false when the card picture stands instead

public:
    explicit GrowingFastestArtItem(QQuickItem* parent = nullptr);
    QVariantList growth() const;
    void setGrowth(const QVariantList& growth);
    bool glow() const;

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("growingfastest"); }
    QList<double> values() const override;
    QVariant extra() const override;
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    QList<double> m_growth;
    double m_rim = 0.3;
    bool m_dimmed = false;
    QRectF m_beams;
    int m_beamCount = 0;
    QString m_variant = QStringLiteral("large");
    bool m_sliders = true;
};

class GrowingLifeItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList growth READ growth WRITE setGrowth NOTIFY changed)
    Q_PROPERTY(QRectF beams MEMBER m_beams NOTIFY changed)
    Q_PROPERTY(int beamCount MEMBER m_beamCount NOTIFY changed)
    Q_PROPERTY(bool dimmed MEMBER m_dimmed NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int paints READ paints NOTIFY painted)

public:
    explicit GrowingLifeItem(QQuickItem* parent = nullptr);
    QVariantList growth() const;
    void setGrowth(const QVariantList& growth);
    bool running() const { return m_timer.isActive(); }
    int paints() const { return m_paints; }
    void paint(QPainter* painter) override;

    static constexpr int frameMs = 42; // at most 24 frames a second

Q_SIGNALS:
    void changed();
    void runningChanged();
    void painted();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void follow();

    QList<double> m_growth;
    QRectF m_beams;
    int m_beamCount = 0;
    bool m_dimmed = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_paints = 0;
};

} // namespace qm
