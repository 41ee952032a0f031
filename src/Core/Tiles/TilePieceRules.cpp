/*
 * Computes sizes, opacities and strings for small tile pieces, and the look of a provenance tag.
 * Numeric inputs of type double are first reduced to finite values, then limited to their range,
 * so the order of those two steps matters. Ring diameters are read from the full ring list, and
 * one name table serves both directions of the confidence lookup.
 */
#include "Core/Tiles/TilePieceRules.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// Infinity becomes 0 like NaN, not the upper limit: an infinite height yields no sheen and no foot
// band.
double tilePieceFinite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

namespace TilePieceRules {

bool captionOverflows(bool expands, double natural, double given)
{
    // The half point of slack keeps rounding in text measurement from counting as overflow: 100.4
    // in 100 still fits.
    return expands && tilePieceFinite(natural) > tilePieceFinite(given) + 0.5;
}

double bubbleTextWidth(double natural)
{
    const double n = tilePieceFinite(natural);
    // The extra point comes after the limit, so the widest frame is 341; a natural width of 1.5
    // gives 2.5.
    return n <= 1 ? 2 : std::min(n, 340.0) + 1;
}

double sheenDepth(double height)
{
    // A height of 100 gives 28 and one of 300 stops at 64. At height 3 the result, 0.84, is too
    // thin and becomes 0, as does a negative height.
    const double d = std::min(0.28 * tilePieceFinite(height), 64.0);
    return d > 1 ? d : 0;
}

QList<GhostRow> ghostRows(int count)
{
    QList<GhostRow> rows;
    const int n = std::clamp(count, 1, 64);
    // The first bars run 120, 102, 84 and so on; the eighth row would be at -6 and is held at 0.
    for (int i = 0; i < n; ++i)
        rows.append({QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), std::max(120.0 - 18 * i, 0.0), 70});
    return rows;
}

double ghostOpacity(double strength)
{
    // A strength of 0.35 maps to an opacity of 0.55; the limit of 1 is reached near 0.64.
    return std::clamp(tilePieceFinite(strength) / 0.35 * 0.55, 0.0, 1.0);
}

QString panelTitle(const QString& title)
{
    return title.toUpper();
}

double panelGlowAlpha(double glow)
{
    return 0.3 * std::clamp(tilePieceFinite(glow), 0.0, 1.0);
}

double footBandHeight(double height)
{
    return std::max(0.0, std::min(0.35 * tilePieceFinite(height), 120.0));
}

QList<RingStroke> rings(int count, double spacing)
{
    QList<RingStroke> out;
    const int n = std::clamp(count, 0, 64);
    // With a count of 0 the loop never runs, so the division by n is not reached. Four rings fade
    // 1, 0.75, 0.5, 0.25: the outermost one stays above 0.
    for (int i = 0; i < n; ++i)
        out.append({60 + 2 * tilePieceFinite(spacing) * i, 1 - double(i) / n});
    return out;
}

QList<double> ringDiameters(int count, double spacing)
{
    QList<double> out;
    for (const RingStroke& r : rings(count, spacing))
        out.append(r.diameter);
    return out;
}

std::optional<QPointF> cornerLight(const QString& ornament, QPointF point)
{
    if (ornament == QLatin1String("beam"))
        return point;
    if (ornament == QLatin1String("orb"))
        return QPointF(1, 0);
    if (ornament == QLatin1String("crosshair"))
        return QPointF(0, 0);
    return std::nullopt;
}

} // namespace TilePieceRules

namespace Provenance {

namespace {
// The names must stay unique, since both lookups return the first match; a Confidence value
// without a row here gets an empty name.
constexpr std::pair<const char*, Confidence> tilePieceRulesConfidenceNames[] = {
    {"exact", Confidence::exact},         {"observed", Confidence::observed},
    {"inferred", Confidence::inferred},   {"estimated", Confidence::estimated},
    {"guessed", Confidence::guessed},     {"computed", Confidence::computed},
};
} // namespace

std::optional<Confidence> confidenceNamed(const QString& name)
{
    for (const auto& [n, c] : tilePieceRulesConfidenceNames)
        if (name == QLatin1String(n))
            return c;
    return std::nullopt;
}

QString confidenceName(Confidence confidence)
{
    for (const auto& [n, c] : tilePieceRulesConfidenceNames)
        if (c == confidence)
            return QString::fromLatin1(n);
    return {};
}

Face face(Confidence confidence, const QString& note, bool compact)
{
    QString symbol;
    switch (confidence) {
    case Confidence::exact: symbol = QStringLiteral("checkmark.seal"); break;
    case Confidence::observed: symbol = QStringLiteral("eye"); break;
    case Confidence::inferred: symbol = QStringLiteral("wand.and.stars"); break;
    case Confidence::estimated:
    // These two share a symbol, so only the wording can tell them apart.
    case Confidence::computed: symbol = QStringLiteral("function"); break;
    case Confidence::guessed: symbol = QStringLiteral("questionmark.circle"); break;
    }
    const QString wording = note.isEmpty() ? confidenceLabel(confidence) : note;
    return {symbol, wording, compact ? wording : QString()};
}

} // namespace Provenance

} // namespace qm
