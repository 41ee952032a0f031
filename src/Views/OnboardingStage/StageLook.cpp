/*
 * Turns an element's stage state, its four inputs and the accent ramp into values QML can bind to.
 * recompute() stores the StageMotion results and announces them, while the colour getters join the
 * stored opacities with the ramp at each read. The stage context is looked up only once the
 * component is complete; until then the default state stands in.
 */
#include "StageLook.h"

#include "StageContext.h"
#include "Theme/Theme.h"

#include <algorithm>
#include <numbers>


namespace qm {

StageRamp StageLook::currentRamp()
{
    return StageRamp::of(Theme::shared().palette().ambienceRamp);
}

StageLook::StageLook(QObject* parent)
    : QObject(parent)
    , m_ramp(currentRamp())
{
    // The ramp is replaced before the signals because bindings read it straight away. Both signals
    // are needed: borders and rings notify through lookChanged, the palette values through
    // rampChanged. No motion result depends on the accent, so nothing is recomputed.
    connect(&Theme::shared(), &Theme::accentChanged, this, [this] {
        m_ramp = currentRamp();
        Q_EMIT rampChanged();
        Q_EMIT lookChanged();
    });
    recompute();
}

// Declared inside an item, the object has that item as its parent once the item is made.
void StageLook::componentComplete()
{
    attach();
}

void StageLook::attach()
{
    // A second call must not connect again, or each stage change would recompute twice.
    if (m_context)
        return;
    auto* item = qobject_cast<QQuickItem*>(parent());
    if (!item)
        return;
    m_context = StageContext::of(item);
    connect(m_context, &StageContextAttached::changed, this, &StageLook::recompute);
    recompute();
}

void StageLook::setKind(int kind)
{
    // Clamping keeps the cast within the four kinds: -1 becomes 0 and 7 becomes 3.
    const auto k = OnboardingEntrance(std::clamp(kind, 0, 3));
    if (k == m_kind)
        return;
    m_kind = k;
    Q_EMIT inputsChanged();
    recompute();
}

void StageLook::setY(double v) { if (v != m_y) { m_y = v; Q_EMIT inputsChanged(); recompute(); } }
void StageLook::setDelay(double v) { if (v != m_delay) { m_delay = v; Q_EMIT inputsChanged(); recompute(); } }
void StageLook::setX(double v) { if (v != m_x) { m_x = v; Q_EMIT inputsChanged(); recompute(); } }

void StageLook::recompute()
{
    // One copy of the state feeds all four results, so they describe the same scroll position.
    m_state = m_context ? m_context->state() : StageState{};
    m_entrance = StageMotion::scrub(m_kind, m_state, m_y, m_delay, m_x);
    m_pill = StageMotion::pill(m_state, m_y);
    m_glass = StageMotion::glass(m_state, m_y);
    m_headingActive = StageMotion::headingActive(m_state);
    Q_EMIT lookChanged();
}

QColor StageLook::pillBorder() const { return m_ramp.at(4, m_pill.borderOpacity); }
QColor StageLook::glassBorder() const { return m_ramp.at(4, m_glass.borderOpacity); }
QVariantList StageLook::pillGlow() const { return ringsOf(m_pill.glow); }
QVariantList StageLook::glassRings() const { return ringsOf(m_glass.rings); }

// The keys `width` and `color` are the ones StagePlate::paint() reads from its rings, so they have
// to change together.
QVariantList StageLook::ringsOf(const QList<StageRing>& rings) const
{
    QVariantList out;
    for (const StageRing& r : rings)
        out.append(QVariantMap{{QStringLiteral("width"), r.width}, {QStringLiteral("color"), m_ramp.at(3, r.opacity)}});
    return out;
}

namespace {

// A run without `text` gives an empty string and one without `accent` counts as not accented.
QList<StageMotion::HeadingRun> stageRunsOf(const QVariantList& runs)
{
    QList<StageMotion::HeadingRun> out;
    for (const QVariant& v : runs) {
        const QVariantMap run = v.toMap();
        out.append({run.value(QStringLiteral("text")).toString(), run.value(QStringLiteral("accent")).toBool()});
    }
    return out;
}

} // namespace

QVariantList StageLook::words(const QVariantList& runs) const
{
    QVariantList out;
    for (const StageMotion::HeadingWord& w : StageMotion::words(stageRunsOf(runs)))
        out.append(QVariantMap{{QStringLiteral("text"), w.text}, {QStringLiteral("accent"), w.accent}});
    return out;
}

QString StageLook::headingLabel(const QVariantList& runs) const
{
    return StageMotion::headingLabel(stageRunsOf(runs));
}

QVariantList StageLook::ambience() const
{
    QVariantList out;
    // The mask drops the top byte: 0xFF123456 is handed out as 0x123456.
    for (quint32 hex : Theme::shared().palette().ambience)
        out.append(hex & 0xFFFFFFu);
    return out;
}

double StageLook::pictureHue() const
{
    // The palette's shift is in radians; 0.5 comes out as about 28.6 degrees.
    return Theme::shared().palette().clipTint().hueShift * 180 / std::numbers::pi;
}

double StageLook::pictureSaturation() const
{
    // Only the upper end is limited: 1.3 becomes 1.1, while 0.8 stays.
    return std::min(Theme::shared().palette().clipTint().saturation, 1.1);
}

QVariantList StageLook::ramp() const
{
    QVariantList out;
    for (const QColor& c : m_ramp.colours())
        out.append(c);
    return out;
}

} // namespace qm

#include "moc_StageLook.cpp"
