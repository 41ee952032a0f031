/*
 * Turns a scroll position into looks for entrances, pills, glass and headings. For the first
 * three, an element's distance from a line in the view is divided by a travel length and passed
 * through smoothstep, and the 0 to 1 result drives scales, offsets, opacities and ring strengths.
 * Headings skip that path: they compare positions in pages and scale their gaps by the given size.
 */
#include "Core/OnboardingStage/StageMotion.h"

#include <algorithm>
#include <cmath>

namespace qm::StageMotion {

namespace {

double clamp01(double v)
{
    // std::clamp would hand NaN straight back, so it is caught first; a stage of height 0 divides
    // 0 by 0 in scrub and so ends at 0.
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

struct EntranceKind {
    double baseScale;
    double scaleGain;
    double drop;
    double startOffset;   // horizontal, + from the right
};

EntranceKind kindOf(OnboardingEntrance kind, double x)
{
    switch (kind) {
    case OnboardingEntrance::rise: return {0.90, 0.10, 190, 0};
    case OnboardingEntrance::right: return {0.96, 0.04, 20, 90};
    case OnboardingEntrance::up: return {0.95, 0.05, 70, 0};
    case OnboardingEntrance::sides: return {0.92, 0.08, 84, x < 0.4 ? -90.0 : x > 0.6 ? 90.0 : 0.0};
    }
    return {1, 0, 0, 0};
}

QList<StageRing> rings(std::initializer_list<StageRing> table, double strength)
{
    QList<StageRing> out;
    for (const StageRing& r : table)
        out.append({r.width, r.opacity * strength});
    return out;
}

} // namespace

double smoothstep(double r)
{
    r = clamp01(r);
    return r * r * (3 - 2 * r);
}

EntranceLook scrub(OnboardingEntrance kind, const StageState& stage, double y, double delay, double x)
{
    const double h = stage.size.height();
    double f = 1;
    if (stage.motion)
        f = smoothstep((h * (1.02 + 0.25 * delay) - h * (stage.page - stage.pos + y)) / (0.5 * h));
    const EntranceKind k = kindOf(kind, x);
    EntranceLook look;
    look.progress = f;
    look.scale = k.baseScale + k.scaleGain * f;
    look.dx = k.startOffset * (1 - f);
    look.dy = k.drop * (1 - f);
    // Reaches 1 at f of about 0.59, so the element is opaque before it stops moving.
    look.opacity = std::clamp(1.7 * f, 0.0, 1.0);
    look.tilt = stage.motion ? std::clamp(stage.velocity / 3.2, -1.0, 1.0) * 4 : 0;
    if (std::isnan(look.tilt))
        look.tilt = 0;
    look.interactive = f > 0.92;
    return look;
}

PillLook pill(const StageState& stage, double y)
{
    const double h = stage.size.height();
    PillLook look;
    // Lights up over the 60 points above the reading line: on a 700 point stage the line is at
    // 434, and a pill at 404 gets 0.5, not yet enough for lightTitle.
    look.light = smoothstep((readingLine * h - (stage.page + y - stage.pos) * h) / 60);
    look.lightTitle = look.light > 0.5;
    look.borderOpacity = 0.085 + 0.55 * look.light;
    if (look.light > 0.01)
        look.glow = rings({{18, 0.06}, {11, 0.10}, {6, 0.16}, {3, 0.26}}, look.light);
    return look;
}

GlassLook glass(const StageState& stage, double y)
{
    const double h = stage.size.height();
    GlassLook look;
    look.reveal = smoothstep((stage.pos + readingLine - stage.page - y) * h / 220);
    look.borderOpacity = look.reveal * 0.5 + 0.07;
    if (look.reveal > 0.01)
        look.rings = rings({{16, 0.05}, {10, 0.08}, {6, 0.13}, {3, 0.2}}, look.reveal);
    return look;
}

QPointF sheenCentre(QPointF hover, QSizeF panel)
{
    return {hover.x() / std::max(panel.width(), 1.0), hover.y() / std::max(panel.height(), 1.0)};
}

QList<HeadingWord> words(const QList<HeadingRun>& runs)
{
    QList<HeadingWord> out;
    for (const HeadingRun& run : runs)
        for (const QString& piece : run.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            out.append({piece, run.accent});
    return out;
}

QString headingLabel(const QList<HeadingRun>& runs)
{
    QStringList texts;
    for (const HeadingRun& run : runs)
        texts.append(run.text);
    return texts.join(QLatin1Char(' '));
}

bool headingActive(const StageState& stage)
{
    // Strict, so exactly halfway between two pages neither heading is active.
    return std::abs(stage.pos - stage.page) < 0.5;
}

double wordSpacing(double size) { return 0.24 * size; }
double lineSpacing(double size) { return 0.02 * size; }
double wordWindow(double size) { return 1.2 * size; }
double hiddenDrop(double size) { return 1.25 * size; }
double riseDelay(int index) { return index * 0.062; }

} // namespace qm::StageMotion
