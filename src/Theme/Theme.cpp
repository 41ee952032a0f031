/*
 * Gathers the accent, dial, animation, glass and accessibility settings into one State and derives
 * from it the colours and flags that QML binds to. Changes in AppSettings or ContrastPreference
 * lead to recompute(), which compares the new State with the stored one, refreshes the groups of
 * values that depend on what moved, and then sends one signal for each group. The constructor
 * fills in the fixed tokens, connects the accessibility flags once and calls rebind(), which
 * connects the settings and does the first computation.
 */
#include "Theme/Theme.h"

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Appearance/CategoryTint.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/LiquidGlass.h"
#include "Core/Charts/DashboardTheme.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/KindStyle.h"

#include <QQmlEngine>

namespace qm {

namespace {

// Wraps each colour in a QVariant, keeping the order, so that QML can index the result as a list.
// An empty input gives an empty list.
QVariantList variants(const QList<QColor>& colours)
{
    QVariantList out;
    out.reserve(colours.size());
    for (const QColor& c : colours)
        out.append(QVariant::fromValue(c));
    return out;
}

} // namespace

Theme& Theme::shared()
{
    static Theme* instance = new Theme;
    return *instance;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    Theme* theme = &shared();
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

const Palette& Theme::p() { return Palette::dark(); }

Theme::Theme()
{
    // These depend on no setting or flag, so they are worked out once here and recompute() leaves
    // them alone.
    m_secondaryText = ThemeTokens::secondaryText();
    m_tertiaryText = ThemeTokens::tertiaryText();
    m_onDestructive = ThemeTokens::onDestructive();
    m_destructiveFill = variants(ThemeTokens::destructiveFill().colors);
    m_destructiveFillPressed = variants(ThemeTokens::destructiveFillPressed().colors);

    // The theme is first made when a window's views are loaded: from then on the accessibility
    // flags follow the desktop.
    ContrastPreference& contrast = ContrastPreference::shared();
    contrast.followDesktop();
    // These three links last as long as the theme. They are kept out of m_settingsLinks because
    // rebind() drops only the links to the settings object.
    connect(&contrast, &ContrastPreference::increasedChanged, this, &Theme::recompute);
    connect(&contrast, &ContrastPreference::reduceMotionChanged, this, &Theme::recompute);
    connect(&contrast, &ContrastPreference::reduceTransparencyChanged, this, &Theme::recompute);
    rebind();
}

void Theme::rebind()
{
    // The old links go first, so calling rebind() again on the same settings object does not make
    // each change run recompute() twice.
    for (const auto& link : std::as_const(m_settingsLinks))
        disconnect(link);
    m_settingsLinks.clear();
    AppSettings& s = AppSettings::shared();
    m_settingsLinks << connect(&s, &AppSettings::accentChanged, this, &Theme::recompute)
                    << connect(&s, &AppSettings::colorIntensityChanged, this, &Theme::recompute)
                    << connect(&s, &AppSettings::glassIntensityChanged, this, &Theme::recompute)
                    << connect(&s, &AppSettings::ambientLightChanged, this, &Theme::recompute)
                    << connect(&s, &AppSettings::animationsEnabledChanged, this, &Theme::recompute)
                    << connect(&s, &AppSettings::liquidGlassEnabledChanged, this, &Theme::recompute);
    // The settings object may hold other values than the last one did. If they all match,
    // recompute() returns early and no signal is sent.
    recompute();
}

void Theme::recompute()
{
    const AppSettings& s = AppSettings::shared();
    const ContrastPreference& c = ContrastPreference::shared();
    State next;
    next.accent = int(s.accent());
    next.colorStep = DialStep::fromSetting(s.colorIntensity());
    next.glassStep = DialStep::fromSetting(s.glassIntensity());
    next.ambientStep = DialStep::fromSetting(s.ambientLight());
    next.increased = c.increased();
    next.reduceMotion = c.reduceMotion();
    next.reduceTransparency = c.reduceTransparency();
    next.animate = MotionCurve::allowed(s.animationsEnabled(), c.reduceMotion());
    next.glass = LiquidGlass::enabled();
    // m_computed forces the first pass through even if the settings happen to equal the defaults
    // in State; otherwise the colours would stay unset.
    if (m_computed && next == m_state)
        return;

    const State before = m_state;
    const bool first = !m_computed;
    m_state = next;
    m_computed = true;

    // Contrast counts as an accent change because the focus ring and the selected-row colours also
    // depend on it. Turning increased contrast on therefore sends both accentChanged and
    // contrastChanged, while a new accent sends only accentChanged.
    const bool accentMoved = first || before.accent != next.accent || before.colorStep != next.colorStep
        || before.increased != next.increased;
    const bool contrastMoved = first || before.increased != next.increased;
    const bool motionMoved = first || before.animate != next.animate || before.reduceMotion != next.reduceMotion;
    const bool glassMoved = first || before.glass != next.glass || before.glassStep != next.glassStep
        || before.reduceTransparency != next.reduceTransparency;
    const bool ambientMoved = first || before.ambientStep != next.ambientStep;

    if (contrastMoved) {
        m_firmEdgeSubtle = ThemeTokens::firm(p().edgeSubtle, next.increased);
        m_firmEdgeDefault = ThemeTokens::firm(p().edgeDefault, next.increased);
        m_firmEdgeStrong = ThemeTokens::firm(p().edgeStrong, next.increased);
    }
    if (accentMoved) {
        const auto choice = AccentChoice(next.accent);
        m_palette = AccentPalette::resolve(choice, ColourDial{next.colorStep});
        m_accentName = rawValue(choice);
        m_accentBright = m_palette.bright();
        m_accentDeep = m_palette.deep();
        m_accentInk = ThemeTokens::accentInk(m_palette);
        m_accentSoft = qm::withAlpha(m_palette.color, 0.12);
        m_focusHalo = qm::withAlpha(m_palette.color, 0.16);
        // The keyboard's focus ring on buttons, rows and tabs: the accent's ink, strong enough to be
        // found at a glance on every ground (the faint halo stays for the glow around a focused field).
        m_focusRing = qm::withAlpha(m_accentInk, next.increased ? 1.0 : 0.8);
        m_resizeGlow = qm::withAlpha(m_palette.color, 0.35);
        m_accentGlow = qm::withAlpha(m_accentBright, 0.2);
        m_accentShadow = qm::withAlpha(m_accentDeep, 0.3);
        m_rowSelected = ThemeTokens::rowSelected(m_palette, next.increased);
        m_rowSelectedStroke = ThemeTokens::rowSelectedStroke(m_palette, next.increased);
        m_rowSelectedHoverStroke = ThemeTokens::rowSelectedHoverStroke(m_palette, next.increased);
        m_onAccent = ThemeTokens::onAccent(m_palette);
        // An accent without a gradient yields a list of one colour, so the list is not empty
        // merely because there is no ramp.
        m_accentStops = variants(m_palette.gradientStops.value_or(QList<QColor>{m_palette.color}));
        m_accentAmbience = variants(m_palette.ambienceRamp);
        m_accentFill = variants(ThemeTokens::accentFill(m_palette).colors);
        m_accentFillPressed = variants(ThemeTokens::accentFillPressed(m_palette).colors);
        m_accentBand = variants(ThemeTokens::band(m_palette, 1.0).colors);
        // Each stop is a pair, and only its colour is kept.
        QList<QColor> fade;
        for (const auto& stop : ThemeTokens::accentHeroFade(m_palette))
            fade.append(stop.second);
        m_accentHeroFade = variants(fade);
        m_accentFigure = variants(ThemeTokens::accentFigure(m_palette));
        m_accentProgress = variants(ThemeTokens::accentProgress(m_palette));
    }

    // Signals go out only after every stored value is up to date, so a handler for one group can
    // read another without seeing a mix of old and new. m_state is already replaced too, so a
    // nested recompute() compares against the new state.
    if (accentMoved)
        Q_EMIT accentChanged();
    if (contrastMoved)
        Q_EMIT contrastChanged();
    if (motionMoved)
        Q_EMIT motionChanged();
    if (glassMoved)
        Q_EMIT glassChanged();
    if (ambientMoved)
        Q_EMIT ambientChanged();
}

QVariantList Theme::backdrop() const { return variants(p().backdrop); }

QVariantList Theme::backdropLocations() const
{
    QVariantList out;
    for (const auto& stop : p().backdropGradient())
        out.append(stop.first);
    return out;
}

QVariantList Theme::brandTint() const
{
    return {QVariant::fromValue(QColor(0xEC, 0x9B, 0xF1)), QVariant::fromValue(QColor(0x9A, 0x7B, 0xFF))};
}

// Worked out on each read, but from ambientStep alone, so ambientChanged is enough to keep
// bindings current.
double Theme::ambientOffset() const { return AmbientDial{m_state.ambientStep}.offset(); }

QColor Theme::firm(const QColor& colour) const { return ThemeTokens::firm(colour, m_state.increased); }
QColor Theme::firm(const QColor& colour, bool increased) const { return ThemeTokens::firm(colour, increased); }
QColor Theme::mixTowardsPrimary(const QColor& colour, double t) const { return ThemeTokens::mixTowardsPrimary(colour, t); }
QColor Theme::tint(const QString& name) const { return ThemeTokens::tint(name); }

QColor Theme::categoryColor(int hex) const { return categoryColor(hex, m_state.colorStep); }

QColor Theme::categoryColor(int hex, int step) const
{
    // The OR fills the top byte with full alpha: a tone of 0x4CD07A becomes 0xFF4CD07A.
    return QColor::fromRgb(CategoryTint::tone(quint32(hex), step) | 0xFF000000u);
}

QColor Theme::categorySoft(int hex) const { return categorySoft(hex, m_state.colorStep); }

// The dial is applied first and the transparency after it, so the soft colour follows the same
// step as the solid one.
QColor Theme::categorySoft(int hex, int step) const { return qm::withAlpha(categoryColor(hex, step), 0.16); }

// The qm:: prefix is needed: inside the class a bare withAlpha would find this method and call
// itself without end.
QColor Theme::withAlpha(const QColor& colour, double alpha) const { return qm::withAlpha(colour, alpha); }

QColor Theme::dashboardHighlight() const { return QColor::fromRgb(DashboardTheme::highlightHex); }

QColor Theme::kindTint(const QString& kind) const
{
    return QColor::fromRgb(KindStyle::hex(FileKind::fromRawValue(kind).value_or(FileKind::other)));
}

} // namespace qm

#include "moc_Theme.cpp"
