#pragma once

// The time-of-day card's clock dial as a QML item: it sits on the dial box of its `area` grown by 40
// points on every side (the card places it at `box` - 40) and draws through SunPathPainter, cached by
// the canvas under the tag "sunpath" (redrawn only when a value or the style changes). A change of
// `twelveHour` turns the dial to the other face over 1.1 s from wherever it stands (ClockTurn), or
// jumps when `animate` is off; only while a turn runs does the item ask its window for frames.
// `labels` are the hour labels in the area's coordinates. Main thread; nothing fails.

#include "CardArtItems.h"

#include "Core/DiskCards/HourlyCard.h"
#include "Core/DiskCards/SunPath.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace qm {

class SunPathItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int hour MEMBER m_hour NOTIFY changed)          // the busiest hour; -1: no sweep, no hand
    Q_PROPERTY(QList<double> hours MEMBER m_hours NOTIFY changed) // 24 counts; empty: no lit rays
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(bool raised MEMBER m_raised NOTIFY changed)
    Q_PROPERTY(QSizeF area MEMBER m_area NOTIFY changed)
    Q_PROPERTY(bool twelveHour READ twelveHour WRITE setTwelveHour NOTIFY morphChanged)
    Q_PROPERTY(bool animate MEMBER m_animate NOTIFY changed)
    Q_PROPERTY(double morph READ morph NOTIFY morphChanged)
    Q_PROPERTY(bool turning READ turning NOTIFY morphChanged)
    Q_PROPERTY(QRectF box READ box NOTIFY changed)
    Q_PROPERTY(QVariantList labels READ labels NOTIFY morphChanged)

public:
    explicit SunPathItem(QQuickItem* parent = nullptr);

    bool twelveHour() const { return m_twelve; }
    void setTwelveHour(bool twelve);
    double morph() const;
    bool turning() const { return m_turn.turning(); }
    QRectF box() const { return layout().box; }
    QVariantList labels() const;

Q_SIGNALS:
    void morphChanged();

protected:
    QString tag() const override { return QStringLiteral("sunpath"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    SunPath::Layout layout() const;
    double now() const { return m_clock.elapsed() / 1000.0; }
    void frame();

    int m_hour = -1;
    QList<double> m_hours;
    double m_strength = 1;
    bool m_raised = false, m_twelve = false, m_animate = true, m_complete = false;
    QSizeF m_area;
    ClockTurn m_turn;
    QElapsedTimer m_clock;
    QMetaObject::Connection m_frames;
};

} // namespace qm
