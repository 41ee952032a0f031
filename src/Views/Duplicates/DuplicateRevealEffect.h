#pragma once

// The ripple of light a duplicate group plays when it opens, once per trigger. The group row passes
// the opening point, the reach (how far the rings grow, and how far the drawing overflows the row
// left and right), the spread (how far it overflows above and below, which also sets the fade at
// those edges) and a token: every change of the token to a value above 0 after the item is made
// plays the ripple from the start; 0 means none. A play lasts `duration` plus 60 ms and draws a
// frame on every tick; at rest nothing is drawn or scheduled. It takes no input and is left out of
// accessibility (the QML says so). Interface animations off or reduce motion on: a trigger does
// nothing.
//
// Main thread. The clock and the motion switch are injected for tests; never fails.
//
// The item is the enlarged drawing area: the QML grows it by `reach` to either side and by `spread`
// above and below its row, so the opening point is drawn at origin + (reach, spread).

#include "Views/Duplicates/DuplicateRevealField.h"

#include <QPointF>
#include "Theme/PaintedImageItem.h"
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace qm {

class DuplicateRevealEffect : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF origin READ origin WRITE setOrigin NOTIFY shapeChanged)
    Q_PROPERTY(double reach READ reach WRITE setReach NOTIFY shapeChanged)
    Q_PROPERTY(double spread READ spread WRITE setSpread NOTIFY shapeChanged)
    Q_PROPERTY(int token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY shapeChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    explicit DuplicateRevealEffect(QQuickItem* parent = nullptr);

    QPointF origin() const { return m_origin; }
    void setOrigin(QPointF origin);
    double reach() const { return m_reach; }
    void setReach(double reach);
    double spread() const { return m_spread; }
    void setSpread(double spread);
    int token() const { return m_token; }
    void setToken(int token);
    double duration() const { return m_duration; }
    void setDuration(double seconds);

    bool playing() const { return m_started.has_value(); }
    // Seconds on the effect's clock when the play in progress began.
    std::optional<double> started() const { return m_started; }
    // The play's elapsed fraction now (0 at rest).
    double progress() const;

    // The fade of the top and bottom edges: the mask's inner stops (e, 1 - e) for a drawing `height` tall.
    static double maskEdge(double spread, double height);

    void setClock(std::function<double()> seconds) { m_clock = std::move(seconds); }
    void setMotionAllowed(std::function<bool()> allowed) { m_motionAllowed = std::move(allowed); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void shapeChanged();
    void tokenChanged();
    void playingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void fire();
    void rest();

    QPointF m_origin{90, 26};
    double m_reach = 0;
    double m_spread = 84;
    int m_token = 0;
    double m_duration = 0.78;
    std::optional<double> m_started;
    QTimer m_end;     // ends the play in progress
    QTimer m_frame;   // a frame per tick while playing
    std::function<double()> m_clock;
    std::function<bool()> m_motionAllowed;
};

} // namespace qm
