/*
 * Turns wheel and key events of one window into page turns or a press of the focused button.
 * Switching it on installs an application-wide event filter, which drops out early unless the
 * event is addressed to the view's window. Wheel and key events are then repackaged as plain
 * values for the pager, whose answer decides between emitting the forward signal, stepping the
 * flow back, pressing the focus or letting the event through. The wheel's gesture state and clock
 * live in the stage engine, so nothing is filtered without one.
 */
#include "OnboardingInput.h"

#include "Core/OnboardingFlow/OnboardingPager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QWheelEvent>

namespace qm {

OnboardingInput::OnboardingInput(QObject* parent) : OnboardingInput(OnboardingFlow::shared(), parent) {}

OnboardingInput::OnboardingInput(OnboardingFlow& flow, QObject* parent) : QObject(parent), m_flow(flow) {}

OnboardingInput::~OnboardingInput()
{
    // The application object may already be gone at shutdown, in which case there is no filter
    // list left to leave.
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void OnboardingInput::setView(QQuickItem* view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT changed();
}

void OnboardingInput::setEngine(StageEngine* engine)
{
    if (m_engine == engine)
        return;
    m_engine = engine;
    Q_EMIT changed();
}

void OnboardingInput::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateFilter();
    Q_EMIT changed();
}

void OnboardingInput::updateFilter()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The installed flag records what was really done, so filter calls stay paired. Without an
    // application object it stays unchanged, and a later change of the active flag tries again.
    if (!app || m_installed == m_active)
        return;
    if (m_active)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
    m_installed = m_active;
}

bool OnboardingInput::takesActivation(const QQuickItem* item)
{
    // An item without the property yields an invalid QVariant, which converts to false.
    return item && (item->inherits("QQuickAbstractButton") || item->property("takesActivation").toBool());
}

bool OnboardingInput::isTextField(const QQuickItem* item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool OnboardingInput::inPopup(const QQuickItem* item)
{
    // Focus usually sits on something deep inside the popup, so the search climbs through the
    // parents and includes the item itself.
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (i->inherits("QQuickPopupItem") || i->inherits("QQuickMenuItem"))
            return true;
    return false;
}

bool OnboardingInput::press(QQuickItem* item)
{
    if (!item || !item->isEnabled())
        return false;
    // The first run's own buttons know when they may be pressed (not while loading).
    if (item->metaObject()->indexOfMethod("activate()") >= 0)
        return QMetaObject::invokeMethod(item, "activate");
    // Qt 6.4's buttons have no click() to call: a click toggles a checkable button, then says so.
    if (!item->inherits("QQuickAbstractButton"))
        return false;
    // The toggle comes before the click signal so that click handlers read the new checked state.
    // If it cannot be called, no click is reported.
    if (item->property("checkable").toBool() && !QMetaObject::invokeMethod(item, "toggle"))
        return false;
    return QMetaObject::invokeMethod(item, "clicked");
}

bool OnboardingInput::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_active || !m_view || !m_engine || !m_view->window() || watched != m_view->window())
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return wheel(event);
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        return key(event);
    default:
        return false;
    }
}

bool OnboardingInput::wheel(QEvent* event)
{
    const auto* w = static_cast<QWheelEvent*>(event);
    OnboardingPager::Wheel in;
    in.pixelY = w->pixelDelta().y();
    in.angleY = w->angleDelta().y();
    in.began = w->phase() == Qt::ScrollBegin;
    in.ended = w->phase() == Qt::ScrollEnd;
    in.momentum = w->phase() == Qt::ScrollMomentum;
    // The pager gets the index of the last page, one less than the step count, since steps count
    // from zero.
    const OnboardingPager::Turn turn = OnboardingPager::wheel(m_engine->gesture(), in, m_engine->now(), m_flow.stepIndex(),
                                                              OnboardingFlow::kStepCount - 1, m_view->height());
    m_engine->wake();
    if (turn == OnboardingPager::Turn::forward)
        Q_EMIT forward();
    else if (turn == OnboardingPager::Turn::back)
        m_flow.back();
    // Taken even when no page turns, so a scroll that is still building up does not also move
    // something beneath it.
    event->accept();
    return true;
}

bool OnboardingInput::key(QEvent* event)
{
    auto* k = static_cast<QKeyEvent*>(event);
    const QQuickItem* focus = m_view->window()->activeFocusItem();
    OnboardingPager::Key in;
    in.key = k->key();
    in.modifiers = k->modifiers();
    in.step = m_flow.stepIndex();
    in.lastPage = OnboardingFlow::kStepCount - 1;
    in.textFocus = isTextField(focus);
    in.focusTakesActivation = takesActivation(focus);
    in.menuOpen = inPopup(focus);
    const OnboardingPager::KeyAnswer answer = OnboardingPager::key(in);
    if (answer == OnboardingPager::KeyAnswer::pass)
        return false;
    // Claimed before the window's shortcuts see it; acted on when it is pressed.
    k->accept();
    // Qt sends a ShortcutOverride ahead of the KeyPress for the same key. Acting on both would
    // turn two pages for one stroke, so the first is only claimed.
    if (event->type() != QEvent::KeyPress)
        return true;
    switch (answer) {
    case OnboardingPager::KeyAnswer::forward:
        Q_EMIT forward();
        break;
    case OnboardingPager::KeyAnswer::back:
        m_flow.back();
        break;
    case OnboardingPager::KeyAnswer::activateFocus:
        // Holding the key down presses the button once; the repeats are still swallowed by the
        // return below.
        if (!k->isAutoRepeat())
            press(const_cast<QQuickItem*>(focus));
        break;
    case OnboardingPager::KeyAnswer::pass:
        break;
    }
    return true;
}

} // namespace qm

#include "moc_OnboardingInput.cpp"
