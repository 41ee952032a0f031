#pragma once

#include "Core/Appearance/Palette.h"
#include "Core/Appearance/ThemeTokens.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qm {

// A shadow level as QML reads it: Theme.elevationRaised.radius.
class ElevationValue {
    Q_GADGET
    QML_VALUE_TYPE(elevation)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double y MEMBER y CONSTANT)
public:
    QColor color;
    double radius = 0;
    double y = 0;
};

// The design tokens as the views read them: the dark palette, the accent colours and fills of the
// chosen accent at the chosen colour intensity, the edges firmed for the contrast preference, the
// shadow levels, the motion durations with the switch that stops animation, and the glass switch.
// Every token is a stored property: the values are worked out once whenever the accent, a dial, the
// animation or glass setting or an accessibility flag changes (and a signal is sent only when one
// of them really changed), so list rows read plain properties, never a computation. One instance,
// shared by every QML engine; main thread.
//
// Gradients are handed out as lists of colours (spread evenly) with their direction; SurfaceShape
// draws them. Calls (firm, mixTowardsPrimary, tint, categoryColor) are for the rare colour that is
// not a token; inside a binding pass the flag or step they depend on (Theme.firm(c,
// Theme.increasedContrast), Theme.categoryColor(hex, Theme.colorStep)) so the binding follows it.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // ---- palette (fixed)
    Q_PROPERTY(QColor base READ base CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor panelDeep READ panelDeep CONSTANT)
    Q_PROPERTY(QColor sidebar READ sidebar CONSTANT)
    Q_PROPERTY(QColor sidebarDeep READ sidebarDeep CONSTANT)
    Q_PROPERTY(QColor inspector READ inspector CONSTANT)
    Q_PROPERTY(QColor inspectorDeep READ inspectorDeep CONSTANT)
    Q_PROPERTY(QColor panelRaised READ panelRaised CONSTANT)
    Q_PROPERTY(QColor panelHover READ panelHover CONSTANT)
    Q_PROPERTY(QColor canvas READ canvas CONSTANT)
    Q_PROPERTY(QColor floating READ floating CONSTANT)
    Q_PROPERTY(QColor bar READ bar CONSTANT)
    Q_PROPERTY(QColor wash READ wash CONSTANT)
    Q_PROPERTY(QColor control READ control CONSTANT)
    Q_PROPERTY(QColor controlHover READ controlHover CONSTANT)
    Q_PROPERTY(QColor hover READ hover CONSTANT)
    Q_PROPERTY(QColor pressed READ pressed CONSTANT)
    Q_PROPERTY(QColor edgeSubtle READ edgeSubtle CONSTANT)
    Q_PROPERTY(QColor edgeDefault READ edgeDefault CONSTANT)
    Q_PROPERTY(QColor edgeStrong READ edgeStrong CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecond READ textSecond CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor textQuaternary READ textQuaternary CONSTANT)
    Q_PROPERTY(QColor cardTone READ cardTone CONSTANT)
    Q_PROPERTY(double chartCardWash READ chartCardWash CONSTANT)
    Q_PROPERTY(QColor textDisabled READ textDisabled CONSTANT)
    Q_PROPERTY(QVariantList backdrop READ backdrop CONSTANT)
    Q_PROPERTY(QVariantList backdropLocations READ backdropLocations CONSTANT)
    Q_PROPERTY(QColor glow READ glow CONSTANT)
    Q_PROPERTY(double glowOpacity READ glowOpacity CONSTANT)
    Q_PROPERTY(QColor headerPeak READ headerPeak CONSTANT)
    Q_PROPERTY(QColor headerShoulder READ headerShoulder CONSTANT)
    // Text lifted toward the primary colour (secondary 0.45, tertiary 0.5).
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText CONSTANT)
    // Fixed colours.
    Q_PROPERTY(QColor violetGlow READ violetGlow CONSTANT)
    Q_PROPERTY(QColor surfaceMedia READ surfaceMedia CONSTANT)
    Q_PROPERTY(QColor textOnMedia READ textOnMedia CONSTANT)
    Q_PROPERTY(QColor textOnMediaSecond READ textOnMediaSecond CONSTANT)
    Q_PROPERTY(QColor destructiveTint READ destructiveTint CONSTANT)
    Q_PROPERTY(QColor onDestructive READ onDestructive CONSTANT)
    Q_PROPERTY(QVariantList destructiveFill READ destructiveFill CONSTANT)        // top to bottom
    Q_PROPERTY(QVariantList destructiveFillPressed READ destructiveFillPressed CONSTANT)
    Q_PROPERTY(QVariantList brandTint READ brandTint CONSTANT) // top-trailing to bottom-leading
    // Roles the palette has no field for. Black for shadows and for the dimming behind sheets, drawn
    // at the opacity each wants (Theme.withAlpha(Theme.shade, 0.45)); the red of a mark that sends a
    // file to the Trash; the amber of warnings, stale and paused states; the green of a good outcome;
    // the dashboard's highlight green. The same under increased contrast.
    Q_PROPERTY(QColor shade READ shade CONSTANT)
    Q_PROPERTY(QColor dangerTint READ dangerTint CONSTANT)                 // #FF453A
    Q_PROPERTY(QColor warningTint READ warningTint CONSTANT)               // #F2B544
    Q_PROPERTY(QColor successTint READ successTint CONSTANT)               // #4CD07A
    Q_PROPERTY(QColor dashboardHighlight READ dashboardHighlight CONSTANT) // #5EE3A1
    // Shadow levels.
    Q_PROPERTY(qm::ElevationValue elevationNone READ elevationNone CONSTANT)
    Q_PROPERTY(qm::ElevationValue elevationCard READ elevationCard CONSTANT)
    Q_PROPERTY(qm::ElevationValue elevationRaised READ elevationRaised CONSTANT)
    Q_PROPERTY(qm::ElevationValue elevationFloatingSmall READ elevationFloatingSmall CONSTANT)
    Q_PROPERTY(qm::ElevationValue elevationDragging READ elevationDragging CONSTANT)
    Q_PROPERTY(qm::ElevationValue elevationFloating READ elevationFloating CONSTANT)
    // Motion: durations in ms of the curves (ease-out unless named), the bezier lists for
    // Easing.Bezier, and whether anything may animate at all.
    Q_PROPERTY(int motionHover READ motionHover CONSTANT)
    Q_PROPERTY(int motionPress READ motionPress CONSTANT)
    Q_PROPERTY(int motionSelect READ motionSelect CONSTANT)
    Q_PROPERTY(int motionResize READ motionResize CONSTANT)
    Q_PROPERTY(int motionState READ motionState CONSTANT)  // ease-in-out
    Q_PROPERTY(int motionPanel READ motionPanel CONSTANT)  // spring, response 0.34 s, damping 0.84
    // Type scale: the text sizes in pixels, by role. Lines of rows and controls are body; a size
    // off the scale is a deliberate one-off and says why where it is written.
    Q_PROPERTY(int fontCaption READ fontCaption CONSTANT)         // badges, counts, tiny labels
    Q_PROPERTY(int fontFootnote READ fontFootnote CONSTANT)       // secondary lines, section labels
    Q_PROPERTY(int fontBody READ fontBody CONSTANT)               // rows, controls, body text
    Q_PROPERTY(int fontCallout READ fontCallout CONSTANT)         // emphasised lines, row titles
    Q_PROPERTY(int fontSubheadline READ fontSubheadline CONSTANT) // card and pane titles
    Q_PROPERTY(int fontHeadline READ fontHeadline CONSTANT)       // sheet titles
    Q_PROPERTY(int fontTitle3 READ fontTitle3 CONSTANT)           // figures on cards
    Q_PROPERTY(int fontTitle2 READ fontTitle2 CONSTANT)           // figures in sheets
    Q_PROPERTY(int fontTitle1 READ fontTitle1 CONSTANT)           // window titles
    Q_PROPERTY(int fontLargeTitle READ fontLargeTitle CONSTANT)   // the disk's figure
    Q_PROPERTY(int fontHero READ fontHero CONSTANT)               // a page's one hero figure
    // Weights (QFont::Weight values, as Font.Medium etc.).
    Q_PROPERTY(int weightRegular READ weightRegular CONSTANT)
    Q_PROPERTY(int weightMedium READ weightMedium CONSTANT)
    Q_PROPERTY(int weightSemibold READ weightSemibold CONSTANT)
    Q_PROPERTY(int weightBold READ weightBold CONSTANT)
    // Spacing: the steps of gaps, margins and paddings in pixels, smallest to largest.
    Q_PROPERTY(int spaceXXS READ spaceXXS CONSTANT) // 2
    Q_PROPERTY(int spaceXS READ spaceXS CONSTANT)   // 4
    Q_PROPERTY(int spaceS READ spaceS CONSTANT)     // 6
    Q_PROPERTY(int spaceM READ spaceM CONSTANT)     // 8
    Q_PROPERTY(int spaceL READ spaceL CONSTANT)     // 12
    Q_PROPERTY(int spaceXL READ spaceXL CONSTANT)   // 16
    Q_PROPERTY(int spaceXXL READ spaceXXL CONSTANT) // 20
    Q_PROPERTY(int space3XL READ space3XL CONSTANT) // 24
    Q_PROPERTY(QVariantList easeOut READ easeOut CONSTANT)
    Q_PROPERTY(QVariantList easeInOut READ easeInOut CONSTANT)
    Q_PROPERTY(bool animate READ animate NOTIFY motionChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY motionChanged)

    // ---- contrast
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY contrastChanged)
    Q_PROPERTY(QColor firmEdgeSubtle READ firmEdgeSubtle NOTIFY contrastChanged)
    Q_PROPERTY(QColor firmEdgeDefault READ firmEdgeDefault NOTIFY contrastChanged)
    Q_PROPERTY(QColor firmEdgeStrong READ firmEdgeStrong NOTIFY contrastChanged)

    // ---- glass and dials
    Q_PROPERTY(bool glass READ glass NOTIFY glassChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY glassChanged)
    Q_PROPERTY(int glassStep READ glassStep NOTIFY glassChanged)
    Q_PROPERTY(int colorStep READ colorStep NOTIFY accentChanged)
    Q_PROPERTY(int ambientStep READ ambientStep NOTIFY ambientChanged)
    Q_PROPERTY(double ambientOffset READ ambientOffset NOTIFY ambientChanged)

    // ---- accent (the current accent palette)
    Q_PROPERTY(QString accentName READ accentName NOTIFY accentChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
    Q_PROPERTY(QColor accentDim READ accentDim NOTIFY accentChanged)
    Q_PROPERTY(QColor accentBright READ accentBright NOTIFY accentChanged)
    Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY accentChanged)
    Q_PROPERTY(QColor accentInk READ accentInk NOTIFY accentChanged)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY accentChanged)
    Q_PROPERTY(QColor focusHalo READ focusHalo NOTIFY accentChanged)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY accentChanged)
    Q_PROPERTY(QColor resizeGlow READ resizeGlow NOTIFY accentChanged)
    Q_PROPERTY(QColor accentGlow READ accentGlow NOTIFY accentChanged)
    Q_PROPERTY(QColor accentShadow READ accentShadow NOTIFY accentChanged)
    Q_PROPERTY(QColor rowSelected READ rowSelected NOTIFY accentChanged)
    Q_PROPERTY(QColor accentTint READ rowSelected NOTIFY accentChanged)
    Q_PROPERTY(QColor rowSelectedStroke READ rowSelectedStroke NOTIFY accentChanged)
    Q_PROPERTY(QColor rowSelectedHoverStroke READ rowSelectedHoverStroke NOTIFY accentChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY accentChanged)
    Q_PROPERTY(QColor accentContrast READ onAccent NOTIFY accentChanged)
    Q_PROPERTY(bool accentHasGradient READ accentHasGradient NOTIFY accentChanged)
    Q_PROPERTY(QVariantList accentStops READ accentStops NOTIFY accentChanged)       // ramp, or [accent]
    Q_PROPERTY(QVariantList accentAmbience READ accentAmbience NOTIFY accentChanged) // seven colours
    Q_PROPERTY(QVariantList accentFill READ accentFill NOTIFY accentChanged)
    Q_PROPERTY(bool accentFillDiagonal READ accentHasGradient NOTIFY accentChanged)
    Q_PROPERTY(QVariantList accentFillPressed READ accentFillPressed NOTIFY accentChanged)
    Q_PROPERTY(bool accentFillPressedInnerShadow READ accentHasGradient NOTIFY accentChanged)
    // band(opacity:) at opacity 1, leading to trailing: draw it at the wanted opacity.
    Q_PROPERTY(QVariantList accentBand READ accentBand NOTIFY accentChanged)
    Q_PROPERTY(QVariantList accentHeroFade READ accentHeroFade NOTIFY accentChanged) // at 0, 0.55, 1
    Q_PROPERTY(QVariantList accentFigure READ accentFigure NOTIFY accentChanged)     // diagonal
    Q_PROPERTY(QVariantList accentProgress READ accentProgress NOTIFY accentChanged) // horizontal

public:
    static Theme& shared();
    static Theme* create(QQmlEngine*, QJSEngine*);

    // Reconnects to the current settings object (tests replace it) and recomputes.
    void rebind();

    QColor base() const { return p().base; }
    QColor panel() const { return p().panel; }
    QColor panelDeep() const { return p().panelDeep; }
    QColor sidebar() const { return p().sidebar; }
    QColor sidebarDeep() const { return p().sidebarDeep; }
    QColor inspector() const { return p().inspector; }
    QColor inspectorDeep() const { return p().inspectorDeep; }
    QColor panelRaised() const { return p().panelRaised; }
    QColor panelHover() const { return p().panelHover; }
    QColor canvas() const { return p().canvas; }
    QColor floating() const { return p().floating; }
    QColor bar() const { return p().bar; }
    QColor wash() const { return p().wash; }
    QColor control() const { return p().control; }
    QColor controlHover() const { return p().controlHover; }
    QColor hover() const { return p().hover; }
    QColor pressed() const { return p().pressed; }
    QColor edgeSubtle() const { return p().edgeSubtle; }
    QColor edgeDefault() const { return p().edgeDefault; }
    QColor edgeStrong() const { return p().edgeStrong; }
    QColor textPrimary() const { return p().textPrimary; }
    QColor textSecond() const { return p().textSecond; }
    QColor textTertiary() const { return p().textTertiary; }
    QColor textQuaternary() const { return p().textQuaternary; }
    QColor cardTone() const { return p().cardTone; }
    double chartCardWash() const { return p().chartCardWash; }
    QColor textDisabled() const { return p().textDisabled; }
    QVariantList backdrop() const;
    QVariantList backdropLocations() const;
    QColor glow() const { return p().glow; }
    double glowOpacity() const { return p().glowOpacity; }
    QColor headerPeak() const { return p().headerPeak; }
    QColor headerShoulder() const { return p().headerShoulder; }
    QColor secondaryText() const { return m_secondaryText; }
    QColor tertiaryText() const { return m_tertiaryText; }
    QColor violetGlow() const { return ThemeTokens::violetGlow(); }
    QColor surfaceMedia() const { return ThemeTokens::surfaceMedia(); }
    QColor textOnMedia() const { return ThemeTokens::textOnMedia(); }
    QColor textOnMediaSecond() const { return ThemeTokens::textOnMediaSecond(); }
    QColor destructiveTint() const { return ThemeTokens::destructiveTint(); }
    QColor onDestructive() const { return m_onDestructive; }
    QVariantList destructiveFill() const { return m_destructiveFill; }
    QVariantList destructiveFillPressed() const { return m_destructiveFillPressed; }
    QVariantList brandTint() const;
    QColor shade() const { return QColor::fromRgb(0x000000); }
    QColor dangerTint() const { return QColor::fromRgb(0xFF453A); }
    QColor warningTint() const { return QColor::fromRgb(0xF2B544); }
    QColor successTint() const { return QColor::fromRgb(0x4CD07A); }
    QColor dashboardHighlight() const;
    ElevationValue elevationNone() const { return value(Elevation::none()); }
    ElevationValue elevationCard() const { return value(Elevation::card()); }
    ElevationValue elevationRaised() const { return value(Elevation::raised()); }
    ElevationValue elevationFloatingSmall() const { return value(Elevation::floatingSmall()); }
    ElevationValue elevationDragging() const { return value(Elevation::dragging()); }
    ElevationValue elevationFloating() const { return value(Elevation::floating()); }
    int motionHover() const { return MotionCurve::hover().durationMs; }
    int motionPress() const { return MotionCurve::press().durationMs; }
    int motionSelect() const { return MotionCurve::select().durationMs; }
    int motionResize() const { return MotionCurve::resize().durationMs; }
    int motionState() const { return MotionCurve::state().durationMs; }
    int motionPanel() const { return MotionCurve::panel().durationMs; }
    int fontCaption() const { return 10; }
    int fontFootnote() const { return 11; }
    int fontBody() const { return 12; }
    int fontCallout() const { return 13; }
    int fontSubheadline() const { return 14; }
    int fontHeadline() const { return 15; }
    int fontTitle3() const { return 17; }
    int fontTitle2() const { return 20; }
    int fontTitle1() const { return 22; }
    int fontLargeTitle() const { return 30; }
    int fontHero() const { return 38; }
    int weightRegular() const { return QFont::Normal; }
    int weightMedium() const { return QFont::Medium; }
    int weightSemibold() const { return QFont::DemiBold; }
    int weightBold() const { return QFont::Bold; }
    int spaceXXS() const { return 2; }
    int spaceXS() const { return 4; }
    int spaceS() const { return 6; }
    int spaceM() const { return 8; }
    int spaceL() const { return 12; }
    int spaceXL() const { return 16; }
    int spaceXXL() const { return 20; }
    int space3XL() const { return 24; }
    QVariantList easeOut() const { return {0.0, 0.0, 0.58, 1.0, 1.0, 1.0}; }
    QVariantList easeInOut() const { return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0}; }
    bool animate() const { return m_state.animate; }
    bool reduceMotion() const { return m_state.reduceMotion; }

    bool increasedContrast() const { return m_state.increased; }
    QColor firmEdgeSubtle() const { return m_firmEdgeSubtle; }
    QColor firmEdgeDefault() const { return m_firmEdgeDefault; }
    QColor firmEdgeStrong() const { return m_firmEdgeStrong; }

    bool glass() const { return m_state.glass; }
    bool reduceTransparency() const { return m_state.reduceTransparency; }
    int glassStep() const { return m_state.glassStep; }
    int colorStep() const { return m_state.colorStep; }
    int ambientStep() const { return m_state.ambientStep; }
    double ambientOffset() const;

    QString accentName() const { return m_accentName; }
    QColor accent() const { return m_palette.color; }
    QColor accentDim() const { return m_palette.dim; }
    QColor accentBright() const { return m_accentBright; }
    QColor accentDeep() const { return m_accentDeep; }
    QColor accentInk() const { return m_accentInk; }
    QColor accentSoft() const { return m_accentSoft; }
    QColor focusHalo() const { return m_focusHalo; }
    QColor focusRing() const { return m_focusRing; }
    QColor resizeGlow() const { return m_resizeGlow; }
    QColor accentGlow() const { return m_accentGlow; }
    QColor accentShadow() const { return m_accentShadow; }
    QColor rowSelected() const { return m_rowSelected; }
    QColor rowSelectedStroke() const { return m_rowSelectedStroke; }
    QColor rowSelectedHoverStroke() const { return m_rowSelectedHoverStroke; }
    QColor onAccent() const { return m_onAccent; }
    bool accentHasGradient() const { return m_palette.gradientStops.has_value(); }
    QVariantList accentStops() const { return m_accentStops; }
    QVariantList accentAmbience() const { return m_accentAmbience; }
    QVariantList accentFill() const { return m_accentFill; }
    QVariantList accentFillPressed() const { return m_accentFillPressed; }
    QVariantList accentBand() const { return m_accentBand; }
    QVariantList accentHeroFade() const { return m_accentHeroFade; }
    QVariantList accentFigure() const { return m_accentFigure; }
    QVariantList accentProgress() const { return m_accentProgress; }

    const AccentPalette& palette() const { return m_palette; }

    Q_INVOKABLE QColor firm(const QColor& colour) const;
    Q_INVOKABLE QColor firm(const QColor& colour, bool increased) const;
    Q_INVOKABLE QColor mixTowardsPrimary(const QColor& colour, double t) const;
    Q_INVOKABLE QColor tint(const QString& name) const;
    Q_INVOKABLE QColor categoryColor(int hex) const;
    Q_INVOKABLE QColor categoryColor(int hex, int step) const;
    Q_INVOKABLE QColor categorySoft(int hex) const;
    Q_INVOKABLE QColor categorySoft(int hex, int step) const;
    Q_INVOKABLE QColor withAlpha(const QColor& colour, double alpha) const;
    // A file kind's own colour by its stored name ("audio"); other's for a name that is no kind.
    Q_INVOKABLE QColor kindTint(const QString& kind) const;

Q_SIGNALS:
    void accentChanged();
    void contrastChanged();
    void motionChanged();
    void glassChanged();
    void ambientChanged();

private:
    Theme();
    static const Palette& p();
    static ElevationValue value(const Elevation& e) { return {e.color, e.radius, e.y}; }
    void recompute();

    struct State {
        int accent = -1;
        int colorStep = 10;
        int glassStep = 10;
        int ambientStep = 10;
        bool increased = false;
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool animate = true;
        bool glass = false;
        bool operator==(const State&) const = default;
    };
    State m_state;
    bool m_computed = false;
    QList<QMetaObject::Connection> m_settingsLinks;

    AccentPalette m_palette;
    QString m_accentName;
    QColor m_secondaryText, m_tertiaryText, m_onDestructive;
    QVariantList m_destructiveFill, m_destructiveFillPressed;
    QColor m_firmEdgeSubtle, m_firmEdgeDefault, m_firmEdgeStrong;
    QColor m_accentBright, m_accentDeep, m_accentInk, m_accentSoft, m_focusHalo, m_focusRing, m_resizeGlow,
        m_accentGlow, m_accentShadow, m_rowSelected, m_rowSelectedStroke, m_rowSelectedHoverStroke,
        m_onAccent;
    QVariantList m_accentStops, m_accentAmbience, m_accentFill, m_accentFillPressed, m_accentBand,
        m_accentHeroFade, m_accentFigure, m_accentProgress;
};

} // namespace qm
