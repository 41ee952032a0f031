/*
 * Answers QML's questions about tile measures, light tones and small display data by handing them
 * to the core rule classes and turning the results into types QML can read: strings, numbers,
 * colors, maps and lists. Variant names pass through one shared lookup before they reach a rule,
 * so an unknown name is handled the same way everywhere. The only state kept is a revision
 * counter, raised when the accent, the color intensity or the reduced transparency preference
 * changes. Bindings that read it run again and fetch their tones anew.
 */
#include "TileRules.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tiles/DashboardLight.h"
#include "Core/Tiles/TileFigureRules.h"
#include "Core/Tiles/TileFrame.h"
#include "Core/Tiles/TilePieceRules.h"

#include <QQmlEngine>

namespace qm {

namespace {
TileVariant tileRulesVariant(const QString& name)
{
    // The lookup gives an optional, so a name it can't match falls back here and callers need no
    // error path.
    return tileVariantFromRaw(name).value_or(TileVariant::large);
}
} // namespace

TileRules::TileRules()
{
    // The counter grows before the signal goes out, so a binding woken by the signal already reads
    // the new number.
    const auto bump = [this] {
        ++m_revision;
        Q_EMIT revisionChanged();
    };
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::accentChanged, this, bump);
    connect(&settings, &AppSettings::colorIntensityChanged, this, bump);
    connect(&ContrastPreference::shared(), &ContrastPreference::reduceTransparencyChanged, this, bump);
}

// The last argument is unnamed because its value has no effect on the color. Passing the revision
// makes a QML binding depend on it, which is what repaints the item after a palette change.
QColor TileRules::tone(const QString& name, double alpha, int)
{
    // Read afresh on each call; a palette cached here would go stale when the settings change.
    const DashboardLight l = ElementStyle::current().light;
    const std::pair<const char*, LightTone> tones[] = {
        {"deep", l.deep}, {"ember", l.ember}, {"atmosphere", l.atmosphere}, {"halo", l.halo},
        {"lit", l.lit},   {"core", l.core},   {"edge", l.edge},             {"good", l.good},
    };
    // The match is exact and case-sensitive: "halo" at 0.5 paints l.halo.at(0.5), while "Halo"
    // runs through the whole table and ends up transparent.
    for (const auto& [n, t] : tones)
        if (name == QLatin1String(n))
            return l.paint(t.at(alpha));
    return Qt::transparent;
}

TileRules* TileRules::create(QQmlEngine*, QJSEngine*)
{
    // Built on the first call and handed out again on later ones, so the signals are connected
    // once.
    static TileRules* instance = new TileRules;
    // Without this the QML engine would own the singleton and delete it on shutdown, leaving the
    // static pointer dangling for a later engine.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

double TileRules::figureSize(const QString& variant)
{
    return TileFigureRules::figureSize(tileRulesVariant(variant));
}

double TileRules::figureCaptionSize(const QString& variant)
{
    return TileFigureRules::captionSize(tileRulesVariant(variant));
}

double TileRules::fitScale(double natural, double available) { return TileFigureRules::fitScale(natural, available); }

QVariantMap TileRules::pillCapsule(bool tinted)
{
    const TileFigureRules::PillCapsule c = TileFigureRules::pillCapsule(tinted);
    return {{QStringLiteral("fill"), c.fillOpacity}, {QStringLiteral("edge"), c.edgeOpacity}};
}

double TileRules::inset(const QString& variant) { return TileFrame::inset(tileRulesVariant(variant)); }
double TileRules::sideWidth(double tileWidth, double inset) { return TileFrame::sideWidth(tileWidth, inset); }

QString TileRules::layout(const QString& variant, bool hasSide)
{
    switch (TileFrame::layout(tileRulesVariant(variant), hasSide)) {
    case TileFrame::Layout::small: return QStringLiteral("small");
    case TileFrame::Layout::column: return QStringLiteral("column");
    case TileFrame::Layout::sideBySide: return QStringLiteral("side");
    }
    // Reached only for a value outside the three enumerators. A new layout needs its own case
    // above, or QML is told "column".
    return QStringLiteral("column");
}

double TileRules::headingSize(const QString& variant) { return TileFrame::headingSize(tileRulesVariant(variant)); }
double TileRules::spacing(const QString& variant) { return TileFrame::spacing(tileRulesVariant(variant)); }
bool TileRules::showsSubtitle(const QString& variant) { return TileFrame::showsSubtitle(tileRulesVariant(variant)); }
bool TileRules::showsTrailing(const QString& variant, double tileWidth)
{
    return TileFrame::showsTrailing(tileRulesVariant(variant), tileWidth);
}
bool TileRules::mainShowsMini(double mainHeight) { return TileFrame::mainShowsMini(mainHeight); }

bool TileRules::captionOverflows(bool expands, double natural, double given)
{
    return TilePieceRules::captionOverflows(expands, natural, given);
}
double TileRules::bubbleTextWidth(double natural) { return TilePieceRules::bubbleTextWidth(natural); }
int TileRules::hoverDelay() { return TilePieceRules::hoverDelayMs; }

QVariantList TileRules::ghostRows(int count)
{
    QVariantList out;
    // Rows keep the order the rule gives them, one map each.
    for (const auto& row : TilePieceRules::ghostRows(count))
        out.append(QVariantMap{{"number", row.number}, {"firstBar", row.firstBar}, {"secondBar", row.secondBar}});
    return out;
}

double TileRules::ghostOpacity(double strength) { return TilePieceRules::ghostOpacity(strength); }
QString TileRules::panelTitle(const QString& title) { return TilePieceRules::panelTitle(title); }
double TileRules::footBandHeight(double height) { return TilePieceRules::footBandHeight(height); }

QVariantMap TileRules::provenance(const QString& confidence, const QString& note, bool compact)
{
    const auto c = Provenance::confidenceNamed(confidence);
    // Must come before the dereference below, as an unknown confidence leaves the optional empty.
    if (!c)
        return {};
    const Provenance::Face f = Provenance::face(*c, note, compact);
    return {{"symbol", f.symbol}, {"wording", f.wording}, {"tooltip", f.tooltip}};
}

} // namespace qm

#include "moc_TileRules.cpp"
