/*
 * Keeps a start and a target set of linear-light values and computes the blend for a given time
 * from them, so nothing is stepped from frame to frame. A retarget evaluates the blend at that
 * moment and makes the result the new start, which lets an interrupted fade go on from what was
 * showing. Drawing evaluates the same blend and encodes it back to bytes. The timer has no part in
 * the maths; it ends the moving state.
 */
#include "Core/Covers/BannerBlend.h"

#include <QTimer>

#include <cmath>

namespace qm {

namespace {

double toLinear(uchar byte)
{
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uchar toByte(float value)
{
    // The negated test also sends NaN to 0, which a plain `value < 0` would let through.
    if (!(value >= 0))
        return 0;
    if (value >= 1)
        return 255;
    const double v = value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(double(value), 1.0 / 2.4) - 0.055;
    return uchar(std::lround(v * 255.0));
}

} // namespace

BannerBlend::BannerBlend(int settleAfterMs, QObject* parent) : QObject(parent)
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleAfterMs);
    connect(m_settle, &QTimer::timeout, this, [this] { setMoving(false); });
}

std::vector<float> BannerBlend::linear(const QByteArray& rgba)
{
    const qsizetype cells = rgba.size() / 4;
    std::vector<float> out(cells * 3);
    for (qsizetype i = 0; i < cells; ++i) {
        for (int c = 0; c < 3; ++c)
            out[i * 3 + c] = float(toLinear(uchar(rgba[i * 4 + c])));
    }
    return out;
}

std::optional<BannerBlend::Mixed> BannerBlend::mixed(double time) const
{
    if (m_side == 0 || m_to.empty())
        return std::nullopt;
    double p = (time - m_started) / duration;
    // Catches NaN and times before the start; +infinity falls to the next check and gives the end
    // state.
    if (!(p >= 0))
        p = 0;
    if (p >= 1)
        p = 1;
    // p = 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375.
    const double e = p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    Mixed m;
    m.side = m_side;
    if (m_from.size() == m_to.size()) {
        m.values.resize(m_to.size());
        for (size_t i = 0; i < m_to.size(); ++i)
            m.values[i] = float(m_from[i] + (m_to[i] - m_from[i]) * e);
    } else {
        m.values = m_to;
    }
    m.presence = m_fromPresence + e * (m_toPresence - m_fromPresence);
    return m;
}

void BannerBlend::retarget(const std::optional<CoverField>& field, std::optional<quint32> tone, double now)
{
    const std::optional<Mixed> m = mixed(now);
    if (field && field->isUsable()) {
        std::vector<float> target = linear(field->rgba);
        // Blending cell by cell needs equal grids. Otherwise, or when almost nothing shows, the
        // new colours apply at once and only the presence moves.
        if (m && m->side == field->side && m->presence > 0.01) {
            m_from = m->values;
            m_fromPresence = m->presence;
        } else {
            m_from = target;
            m_fromPresence = m ? m->presence : 0.0;
        }
        m_to = std::move(target);
        m_toPresence = 1;
        m_side = field->side;
        if (tone)
            m_tone = *tone;
    } else {
        if (!m)
            return;
        // Fading out holds the colours still, with start and target equal, while the presence
        // falls to 0.
        m_from = m->values;
        m_to = m->values;
        m_side = m->side;
        m_fromPresence = m->presence;
        m_toPresence = 0;
    }
    m_started = now;
    setMoving(true);
    // Starting a running timer restarts it, so the wait counts from the latest retarget.
    m_settle->start();
}

std::optional<BannerBlend::Frame> BannerBlend::frame(double time) const
{
    const std::optional<Mixed> m = mixed(time);
    // After a fade-out the values stay stored; this cut makes them count as nothing to show.
    if (!m || m->presence <= 0.002)
        return std::nullopt;
    Frame f;
    f.side = m->side;
    f.presence = m->presence;
    f.tone = m_tone;
    const qsizetype cells = qsizetype(m->values.size()) / 3;
    f.rgba.resize(cells * 4);
    for (qsizetype i = 0; i < cells; ++i) {
        for (int c = 0; c < 3; ++c)
            f.rgba[i * 4 + c] = char(toByte(m->values[i * 3 + c]));
        f.rgba[i * 4 + 3] = char(0xFF);
    }
    return f;
}

void BannerBlend::setMoving(bool moving)
{
    if (m_isMoving == moving)
        return;
    m_isMoving = moving;
    Q_EMIT isMovingChanged();
}

} // namespace qm

#include "moc_BannerBlend.cpp"
