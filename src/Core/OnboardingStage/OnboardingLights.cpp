/*
 * Computes the lights behind the onboarding pages: six placed sources, their colours, the drawing
 * size and frame rate, and eight lights that follow the pointer. All but LightPointer::step are
 * plain functions of their arguments. step carries presence, smoothed position and recent history
 * from call to call, so it has to be called with a `now` that moves forward, also while the
 * pointer is away, for the light to fade.
 */
#include "Core/OnboardingStage/OnboardingLights.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm::OnboardingLights {

namespace {

double smooth(double x) { return x * x * (3 - 2 * x); }
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
constexpr QVector4D kViolet{0.56f, 0.40f, 0.92f, 0.f};

} // namespace

std::array<Source, 6> layout(double pos, QSizeF size, double time, double intro, double boost)
{
    const double W = size.width();
    const double H = size.height();
    // 1 for a 1280 x 720 view; taking the larger measure keeps the lights wide enough in tall or
    // narrow views.
    const double B = std::max(16.0 / 9.0 * H, W) / 1280.0;
    const double cx = W / 2;
    const double top = -40 * B;
    // The flicker dies away within a few seconds and leaves a steady 0.9 of the intro.
    const double F = intro * (0.9 + 0.1 * std::sin(41 * time) * std::exp(-1.1 * time));
    const double glowY = std::min(2.85 * H, std::max(pos * H + 0.5 * H, 2.15 * H));
    // Zero up to pos 1, strongest at pos 2 and zero again from pos 3.
    const double glow = (1 - smooth(clamp01(pos - 2))) * smooth(clamp01(pos - 1)) * 0.34 * (0.85 + 0.15 * std::sin(0.5 * time));
    const double rise = 0.9 * smooth(clamp01((pos - 3) / 0.95));
    const auto f = [](double v) { return float(v); };
    std::array<Source, 6> s{{
        {f(cx), f(top), f(F), f(640 * B), 0.f, 0.4f, 0.3f},
        {f(cx - 30 * B), f(top), f(0.5 * F), f(560 * B), -0.52f, 0.2f, 0.42f},
        {f(cx + 30 * B), f(top), f(0.42 * F), f(560 * B), 0.48f, 0.2f, 0.2f},
        {f(cx), f(glowY), f(glow), f(620 * B), 0.f, 0.f, 0.32f},
        {f(cx), f(4.62 * H + 260 * B), f(rise), f(640 * B), float(std::numbers::pi), 0.44f, 0.28f},
        {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f},
    }};
    for (Source& source : s)
        source.intensity = float(source.intensity * boost);
    return s;
}

double intro(double elapsed)
{
    // Stays 0 for the first 0.15 s and reaches 1 at 2.3 s.
    return smooth(clamp01((elapsed - 0.15) / 2.15));
}

std::array<QVector4D, 3> colours(const QList<quint32>& ambience)
{
    // Index 5 is read below, so five colours are not enough here.
    if (ambience.size() < 6)
        return {kViolet, kViolet, kViolet};
    const auto of = [](quint32 h) {
        return QVector4D(float((h >> 16) & 255) / 255.f, float((h >> 8) & 255) / 255.f, float(h & 255) / 255.f, 0.f);
    };
    return {of(ambience[3]), of(ambience[5]), of(ambience[4])};
}

QSizeF drawableSize(QSizeF size, double cap)
{
    const double w = size.width();
    const double h = size.height();
    // Limits the area to about 520000 pixels: 1920 x 1080 is scaled by 0.501 to about 961 x 541.
    // `cap` keeps small views from being enlarged beyond it, and the inner maximum avoids dividing
    // by an empty area.
    const double scale = std::min(std::sqrt(520000.0 / std::max(w * h, 1.0)), cap);
    return {std::max(w * scale, 2.0), std::max(h * scale, 2.0)};
}

int frameRate(double pos, double lastPos, double now, double pointerMovedAt, double boost)
{
    return std::abs(pos - lastPos) > 0.0001 || now - pointerMovedAt < 1.0 || boost > 1.02 ? 60 : 24;
}

std::array<QVector4D, 8> LightPointer::step(double now, float dt, bool present, QPointF at, QSizeF size)
{
    float target = 0;
    float rate = 3;
    if (present) {
        // A pointer that comes back after its light has faded starts afresh where it is, without a
        // streak from where it left.
        if (m_presence < 0.01f) {
            m_smooth = at;
            m_history.clear();
        }
        if (QLineF(at, m_last).length() > 0.5)
            m_movedAt = now;
        m_last = at;
        // Covers about 35 % of the remaining distance per frame at 60 frames a second, whatever
        // the actual rate.
        const double k = 1 - std::exp(-26.0 * dt);
        m_smooth += (at - m_smooth) * k;
        target = 1;
        rate = 9;
    }
    m_presence += (target - m_presence) * (1 - std::exp(-dt * rate));
    m_history.append({now, m_smooth});
    m_history.removeIf([now](const Past& p) { return now - p.time > 0.7; });

    std::array<QVector4D, 8> lights;
    lights.fill(QVector4D(0, 0, 0, 1));
    if (m_presence <= 0.004f)
        return lights;
    const double s = std::max(size.width(), size.height() * 16.0 / 9.0) / 1280.0;
    QPointF from = m_smooth;
    // The history runs oldest first, so this finds the oldest sample of the last 0.12 s. A move of
    // 84 pixels since then is 700 a second, so v = 0.5.
    for (const Past& p : m_history)
        if (now - p.time <= 0.12) {
            from = p.at;
            break;
        }
    const double v = std::min(QLineF(from, m_smooth).length() / 0.12 / 1400.0, 1.0);
    const auto light = [](QPointF p, double intensity, double radius) {
        return QVector4D(float(p.x()), float(p.y()), float(intensity), float(radius));
    };
    lights[0] = light(m_smooth, m_presence * (0.17 + 0.12 * v), s * (200 + 90 * v));
    lights[1] = light(m_smooth, m_presence * (0.62 + 0.3 * v), 34 * s);
    const double ages[6] = {0.045, 0.09, 0.14, 0.2, 0.27, 0.35};
    for (int i = 0; i < 6; ++i) {
        QPointF p = m_history.isEmpty() ? m_smooth : m_history.first().at;
        // Takes the newest sample at least ages[i] old, or the oldest one while the history is
        // still too short. The factor v below makes the trail vanish when the pointer rests.
        for (qsizetype j = m_history.size() - 1; j >= 0; --j)
            if (m_history[j].time <= now - ages[i]) {
                p = m_history[j].at;
                break;
            }
        lights[2 + i] = light(p, 0.5 * v * m_presence * std::pow(0.62, i), (60 - 6 * i) * s);
    }
    return lights;
}

} // namespace qm::OnboardingLights
