/*
 * Turns the flow's steps into what the overlay draws. showStep stages the new stop and records it;
 * relayout then rereads the anchors, stores the hole, chips cut-out and card place, and hands over
 * to followDemonstration, which starts or cancels the stop's script. Drawn frames, resizes and
 * changed inputs all lead to relayout, so it compares before it signals. The flow alone holds the
 * step: keys, card actions and the expired wait ask it to move, and its signals bring the change
 * back here.
 */
#include "TourLayout.h"

#include "Core/Browser/Browser.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/TourDemonstrations.h"
#include "TourChipsFrame.h"

#include <QAccessible>
#include <QQuickWindow>

namespace qm {

TourLayout::TourLayout(QQuickItem* parent)
    : QQuickItem(parent)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &TourLayout::anchorWaitEnded);
    connect(&TourChipsFrame::shared(), &TourChipsFrame::frameChanged, this, &TourLayout::relayout);
}

TourLayout::~TourLayout()
{
    // The overlay going away ends the tour it showed (a second finish does nothing).
    if (m_staging)
        flow().finish();
}

void TourLayout::setContext(WindowContext* context)
{
    if (context == m_context)
        return;
    if (m_context)
        disconnect(m_context, nullptr, this, nullptr);
    m_context = context;
    if (m_context)
        connect(m_context, &WindowContext::anchorsChanged, this, &TourLayout::relayout);
    Q_EMIT contextChanged();
    relayout();
}

QObject* TourLayout::browserObject() const { return m_browser.data(); }

void TourLayout::setBrowserObject(QObject* browser)
{
    if (browser == m_browser)
        return;
    m_browser = browser;
    Q_EMIT contextChanged();
}

void TourLayout::setCardHeight(double height)
{
    // A card not yet measured may report 0; the last usable height stays then.
    if (height <= 0 || qFuzzyCompare(height, m_cardHeight))
        return;
    m_cardHeight = height;
    relayout();
}

void TourLayout::setAnchorPatience(int ms)
{
    if (ms == m_patience)
        return;
    m_patience = ms;
    if (m_wait.isActive())
        m_wait.start(m_patience);   // a wait under way takes the new patience from now
    Q_EMIT contextChanged();
}

void TourLayout::setAnimate(bool animate)
{
    if (animate == m_animate)
        return;
    m_animate = animate;
    Q_EMIT contextChanged();
}

void TourLayout::setSpotlightMoved(bool moved)
{
    if (moved == m_spotlightMoved)
        return;
    m_spotlightMoved = moved;
    relayout();
}

QString TourLayout::stepLabel() const
{
    // Steps count from 0 and the label from 1, so step 0 is shown as 1.
    return m_displayed ? tourStepLabel(rawValue(*m_displayed) + 1, kTourStepCount) : QString();
}

bool TourLayout::screenReaderActive() { return QAccessible::isActive(); }

QString TourLayout::cardEdge() const
{
    // A card inside the target has no side to name, so this goes before the edge.
    if (m_callout.placement.inside)
        return QStringLiteral("inside");
    switch (m_callout.placement.edge) {
    case TourEdge::top: return QStringLiteral("top");
    case TourEdge::bottom: return QStringLiteral("bottom");
    case TourEdge::leading: return QStringLiteral("leading");
    case TourEdge::trailing: return QStringLiteral("trailing");
    }
    return {};
}

void TourLayout::componentComplete()
{
    QQuickItem::componentComplete();
    connect(&flow(), &ProductTourFlow::stepChanged, this, &TourLayout::showStep);
    // The tour ended (Escape, Done, the window closing): nothing of a demonstration runs after it.
    connect(&flow(), &ProductTourFlow::isActiveChanged, this, [this] {
        if (!flow().isActive())
            stopDemonstration();
    });
    // The only call of begin: the browser must be set by the time the item is complete, or no tour
    // is staged.
    begin();
}

void TourLayout::begin()
{
    auto* browser = qobject_cast<Browser*>(m_browser.data());
    // m_staging doubles as the mark that this overlay showed a tour, which the destructor reads;
    // it also keeps a second call from staging twice.
    if (m_staging || !browser || !flow().isActive())
        return;
    m_staging = std::make_unique<TourStaging>(*browser, ControlPanelStore::shared(), flow());
    m_runner = std::make_unique<TourScriptRunner>(m_pointer, flow().makeTimer());
    showStep();
}

void TourLayout::showStep()
{
    if (!m_staging || !flow().isActive())
        return;
    const TourStep step = flow().step();
    // The old stop's demonstration stops before its revert runs; the pointer vanishes at once.
    stopDemonstration();
    m_staging->transition(step);
    m_spotlightMoved = false;
    m_displayed = step;
    m_stop = tourStop(step);
    // relayout leaves a running wait alone, so the previous stop's wait must end here for the new
    // stop to get its full patience.
    m_wait.stop();
    Q_EMIT stepShown();
    relayout();
}

std::optional<QRectF> TourLayout::frameOf(const QString& anchor) const
{
    if (!m_context || anchor.isEmpty())
        return std::nullopt;
    // An anchor with an empty frame counts as not shown, the same as one without a context.
    const QRectF frame = m_context->anchorFrame(anchor);
    if (frame.isEmpty())
        return std::nullopt;
    // The context gives frames in its frame item's coordinates; the overlay may stand elsewhere.
    QQuickItem* from = m_context->frameItem();
    return from && from != this ? from->mapRectToItem(this, frame) : frame;
}

void TourLayout::relayout()
{
    const QSizeF window = size();
    QString anchor;
    std::optional<QRectF> frame;
    bool ready = false;
    if (m_displayed) {
        anchor = m_stop.anchor;
        // The spotlight moves only once the second view has a frame; until then it stays on the
        // stop's first anchor.
        if (m_spotlightMoved && m_stop.opensOnto && frameOf(*m_stop.opensOnto))
            anchor = *m_stop.opensOnto;
        frame = frameOf(anchor);
        // Readiness is apart from the spotlight's own anchor: a stop with no needs is ready at
        // once, and one with two needs stays unready while either has no frame.
        ready = true;
        for (const QString& need : m_stop.needs)
            ready = ready && frameOf(need).has_value();
    }
    // A view just sliding in may be a sliver: 2 x 300 is not resolved, 3 x 300 is.
    const bool resolved = frame && frame->width() > 2 && frame->height() > 2;
    if (resolved)
        m_target = frame;   // the last usable frame stays when the anchor goes
    std::optional<QRectF> chips;
    if (m_displayed == TourStep::filter) {
        std::optional<QRectF> chipsFrame = TourChipsFrame::shared().rect();
        // The chips row reports in window coordinates, while the hole is laid out in this item's.
        if (chipsFrame)
            chipsFrame = mapRectFromScene(*chipsFrame);
        if (const auto cut = TourGeometry::chipsCutout(chipsFrame, frameOf(TourAnchor::browse)))
            chips = TourGeometry::hole(*cut, window);
    }
    QRectF hole;
    double radius = 0;
    TourCallout callout;
    // Uses the kept target even while the anchor is away; the corner is then asked for without an
    // anchor name.
    if (m_target && m_displayed) {
        hole = TourGeometry::hole(*m_target, window);
        radius = TourGeometry::cornerRadius(resolved ? anchor : QString(), hole.height());
        callout = TourGeometry::callout(*m_target, hole, chips, m_cardHeight, window);
    }
    // Must be compared before the fields below are overwritten. This runs every frame, and without
    // the test each frame would signal a new layout.
    const bool changed = anchor != m_anchor || resolved != m_resolved || ready != m_ready || hole != m_hole
                         || radius != m_radius || chips != m_chips || callout.centre != m_callout.centre
                         || callout.placement != m_callout.placement || callout.pointerOffset != m_callout.pointerOffset;
    m_anchor = anchor;
    m_resolved = resolved;
    m_ready = ready;
    m_hole = hole;
    m_radius = radius;
    m_chips = chips;
    m_callout = callout;
    // A stop whose view does not show within the patience is skipped.
    if (m_displayed && !resolved && !m_wait.isActive())
        m_wait.start(m_patience);
    else if (resolved)
        m_wait.stop();
    // Sent after every field is stored, so a listener never reads a new hole beside an old card
    // place.
    if (changed)
        Q_EMIT layoutChanged();
    followDemonstration();
}

// Compares the displayed stop and its readiness with the pair last acted on. For one stop, ready
// going true, false, true starts the script, cancels it, then starts it afresh.
void TourLayout::followDemonstration()
{
    // A script move that runs within perform can call setSpotlightMoved, whose relayout comes back
    // here; without this the script could be started or cancelled from inside itself.
    if (m_performing || !m_runner)
        return;
    if (m_displayed == m_scriptStep && m_ready == m_scriptReady) {
        // Nothing to start, but the script may have ended since the last layout; this is where its
        // end is announced.
        if (m_wasDemonstrating != demonstrating()) {
            m_wasDemonstrating = demonstrating();
            Q_EMIT demonstratingChanged();
        }
        return;
    }
    // Recorded before perform, so the layouts that follow see the pair as handled and do not start
    // the script again.
    m_scriptStep = m_displayed;
    m_scriptReady = m_ready;
    m_runner->cancel();
    // A stop that is being left (the flow moved on) does not start.
    if (m_displayed && m_ready && flow().isActive() && *m_displayed == flow().step())
        perform(*m_displayed);
    if (m_wasDemonstrating != demonstrating()) {
        m_wasDemonstrating = demonstrating();
        Q_EMIT demonstratingChanged();
    }
}

void TourLayout::perform(TourStep step)
{
    auto* browser = qobject_cast<Browser*>(m_browser.data());
    if (!browser)
        return;
    m_performing = true;
    // From the state the stop saved on arrival: a demonstration that starts again undoes its last run.
    flow().runStopUndo();
    const TourStage stage{*browser, ControlPanelStore::shared(), m_pointer,
                          [this](const QString& anchor) { return frameOf(anchor); },
                          [this] { setSpotlightMoved(true); }, m_animate};
    TourScript script = tourDemonstration(step, stage);
    // The script's last move tells the overlay it ended.
    script.push_back({[this] { QMetaObject::invokeMethod(this, &TourLayout::relayout, Qt::QueuedConnection); }, -1});
    // The stage is passed to tourDemonstration with callbacks into this item: frames are looked up
    // when asked for, and the spotlight's move goes through relayout like other changes.
    m_runner->run(std::move(script));
    m_performing = false;
}

void TourLayout::stopDemonstration()
{
    if (m_runner)
        m_runner->cancel();
    m_pointer.reset();
    // Forgetting the pair makes the next layout treat the stop as new, so its demonstration can
    // start even if the same step is shown again.
    m_scriptStep.reset();
    m_scriptReady = false;
    if (m_wasDemonstrating) {
        m_wasDemonstrating = false;
        Q_EMIT demonstratingChanged();
    }
}

void TourLayout::anchorWaitEnded()
{
    // The anchor is read afresh, since it may have come after the last layout; a tour that has
    // ended is not moved on.
    if (!m_displayed || frameOf(m_anchor) || !flow().isActive())
        return;
    flow().advance();
}

QVariantMap TourLayout::stopAt(int step) const
{
    // A number that is no step gives an empty map.
    const std::optional<TourStep> s = tourStep(step);
    if (!s)
        return {};
    const TourStop stop = tourStop(*s);
    return {{QStringLiteral("symbol"), stop.symbol}, {QStringLiteral("kicker"), stop.kicker},
            {QStringLiteral("title"), stop.title}, {QStringLiteral("message"), stop.message}};
}

int TourLayout::keyAction(int key, bool autoRepeat, bool focusedControl)
{
    const TourKeyAction action = tourKeyAction(key, autoRepeat, focusedControl);
    switch (action) {
    case TourKeyAction::advance: next(); break;
    case TourKeyAction::back: back(); break;
    case TourKeyAction::finish: skip(); break;
    default: break;
    }
    return static_cast<int>(action);
}

void TourLayout::next() { flow().advance(); }
void TourLayout::back() { flow().back(); }
void TourLayout::skip() { flow().finish(); }

void TourLayout::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // The old window's connection goes first; else an overlay moved between windows would be laid
    // out by the frames of both.
    disconnect(m_frames);
    m_window = value.window;
    // Anchors move with every layout of the window, which tells nobody: read them once a frame.
    if (m_window)
        m_frames = connect(m_window, &QQuickWindow::afterAnimating, this, &TourLayout::relayout);
}

void TourLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    relayout();
}

} // namespace qm

#include "moc_TourLayout.cpp"
