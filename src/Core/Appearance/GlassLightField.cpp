/*
 * Keeps one light per token and publishes them as a sorted list. set() and remove() update the
 * token map and the order list together, then republish() rebuilds the list and signals if it
 * differs.
 */
#include "Core/Appearance/GlassLightField.h"

#include <algorithm>
#include <cmath>

namespace qm {

GlassLightField& GlassLightField::shared()
{
    // Allocated once and not deleted, so the reference stays valid while the program shuts down.
    static GlassLightField* field = new GlassLightField;
    return *field;
}

void GlassLightField::set(const GlassLightSource& source, const QUuid& token)
{
    auto it = m_entries.find(token);
    if (it != m_entries.end() && *it == source)
        return;
    // A token joins the order once; updating its light keeps its place among equals.
    if (it == m_entries.end())
        m_order.append(token);
    m_entries.insert(token, source);
    republish();
}

void GlassLightField::remove(const QUuid& token)
{
    if (m_entries.remove(token) == 0)
        return;
    m_order.removeOne(token);
    republish();
}

void GlassLightField::republish()
{
    QList<GlassLightSource> next;
    next.reserve(m_order.size());
    for (const QUuid& token : std::as_const(m_order))
        next.append(m_entries.value(token));
    std::stable_sort(next.begin(), next.end(),
                     [](const GlassLightSource& a, const GlassLightSource& b) { return a.intensity > b.intensity; });
    if (next == m_lights)
        return;
    m_lights = next;
    Q_EMIT lightsChanged();
}

QRectF GlassLightField::gridded(const QRectF& f)
{
    // 24 / 16 = 1.5 rounds to 2, giving 32, and -24 gives -32; a side below 8 becomes 0.
    auto snap = [](double v) { return std::round(v / 16.0) * 16.0; };
    return {snap(f.x()), snap(f.y()), snap(f.width()), snap(f.height())};
}

} // namespace qm

#include "moc_GlassLightField.cpp"
