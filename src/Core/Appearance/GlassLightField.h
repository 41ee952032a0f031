#pragma once

#include "Core/Appearance/GlassLight.h"

#include <QHash>
#include <QObject>
#include <QUuid>

namespace qm {

// The window-wide lights: each declaring view stores its light under its own token; `lights` is
// every stored light, strongest first, and is announced only when it really changed. Declared
// rectangles are snapped to a 16-point grid (gridded()) so small scrolls do not touch the field.
// Lights exist only while glass is drawn, which this platform never does, so in the program the
// field stays empty; it is kept for the glass logic. Main thread.
class GlassLightField : public QObject {
    Q_OBJECT
public:
    static GlassLightField& shared();

    const QList<GlassLightSource>& lights() const { return m_lights; }
    void set(const GlassLightSource& source, const QUuid& token);
    void remove(const QUuid& token);

    // x, y, width and height each rounded to the nearest multiple of 16, halves away from zero.
    static QRectF gridded(const QRectF& globalFrame);

Q_SIGNALS:
    void lightsChanged();

private:
    void republish();

    QHash<QUuid, GlassLightSource> m_entries;
    QList<QUuid> m_order; // insertion order, for a stable sort
    QList<GlassLightSource> m_lights;
};

} // namespace qm
