/*
 * Computes where a half-dome clock dial sits in its tile and where its hands, rays and labels
 * point. layout comes first; labels and polar work from its result, while the two angle functions
 * need only an hour and the morph. Angles run from pi at the left end to 0 at the right.
 */
#include "SunPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm::SunPath {

namespace {

double sunPathUnit(double v)
{
    // NaN is not equal to itself, so it becomes 0 here; clamp alone would let it through.
    return v == v ? std::clamp(v, 0.0, 1.0) : 0.0;
}

} // namespace

Layout layout(double W, double H, bool raised)
{
    Layout l;
    if (!(W > 0 && H > 0))
        return l;
    // With W = 400 and H = 200, not raised, this is min(272, 248) = 248. A tile under 40 high
    // would go negative, so it ends at 0 and the layout reads as empty.
    const double w = std::max(0.0, std::min((H - 40) * 1.7, W * (raised ? 0.5 : 0.62)));
    const double h = w / 1.7;
    l.box = QRectF(W - 16 - w, H - (raised ? 50 : 16) - h, w, h);
    l.radius = w / 2;
    // The radius is 0.85 h, so the horizon lies at 0.95 h, just above the box's bottom edge.
    l.centre = QPointF(l.box.center().x(), l.box.top() + 0.1 * h + l.radius);
    return l;
}

double hourAngle(int hour, double morph)
{
    const double m = sunPathUnit(morph);
    const double h = std::clamp(hour, 0, 23);
    const double a24 = std::numbers::pi - h / 24 * std::numbers::pi;
    const double a12 = std::numbers::pi - double(int(h) % 12) / 12 * std::numbers::pi;
    // Hour 18 stands at pi/4 on the 24-hour face and at pi/2 on the other; morph 0.5 gives 3/8 pi.
    return a24 + (a12 - a24) * m;
}

double rayAngle(int hour, double morph)
{
    const double m = sunPathUnit(morph);
    const int i = std::clamp(hour, 0, 23);
    const double u24 = (i + 0.5) / 24;
    // Hours 3 and 15 share a clock hour: they land at 3.3 / 12 and 3.7 / 12 of the arc, so neither
    // ray covers the other.
    const double u12 = ((i < 12 ? 0.3 : 0.7) + i % 12) / 12;
    return std::numbers::pi - (u24 + (u12 - u24) * m) * std::numbers::pi;
}

QPointF polar(const Layout& layout, double angle, double radius)
{
    // Screen y grows downwards, so the sine is subtracted to point up.
    return {layout.centre.x() + radius * std::cos(angle), layout.centre.y() - radius * std::sin(angle)};
}

QList<Label> labels(const Layout& layout, double morph, double strength)
{
    const double m = sunPathUnit(morph), s = sunPathUnit(strength);
    struct Entry {
        const char* id;
        const char* text;
        double at;
        bool twelve;
        bool end;
    };
    static constexpr Entry entries[] = {
        {"e24-0", "00", 0, false, true},   {"e24-1", "24", 1, false, true},   {"e12-0", "12", 0, true, true},
        {"e12-1", "12", 1, true, true},    {"q24-1", "06", 0.25, false, false}, {"q24-2", "12", 0.5, false, false},
        {"q24-3", "18", 0.75, false, false}, {"q12-1", "3", 0.25, true, false}, {"q12-2", "6", 0.5, true, false},
        {"q12-3", "9", 0.75, true, false},
    };
    QList<Label> out;
    for (const Entry& e : entries) {
        Label label{QString::fromLatin1(e.id), QString::fromLatin1(e.text), {}, 0};
        if (e.end)
            label.at = QPointF(e.at == 0 ? layout.box.left() : layout.box.right(), layout.centre.y() + 12);
        else
            label.at = polar(layout, std::numbers::pi - e.at * std::numbers::pi, 1.14 * layout.radius);
        const double fade = e.twelve ? std::max(2 * m - 1, 0.0) : std::max(1 - 2 * m, 0.0);
        // At strength 0 a fully faded-in end label keeps 0.4 and a quarter label 0.3; at strength
        // 1 they reach 1 and 0.8.
        label.opacity = fade * (e.end ? 0.6 * s + 0.4 : 0.5 * s + 0.3);
        out.append(label);
    }
    return out;
}

} // namespace qm::SunPath
