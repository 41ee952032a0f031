#pragma once

// The first run's wheel and keys (QML type `OnboardingInput`): while `active`, an application event
// filter takes the wheel and key events addressed to the window that holds `view` (only the event
// sent to the window itself: Qt Quick passes each one on to its items, and counting both would turn
// one notch into two) and decides with `OnboardingPager`. Every wheel event over that window is the
// introduction's, whatever it does; a key the pager leaves alone goes its usual way (a focused button,
// a text field, the window). Forward turns are reported (`forward`) so the view plays its press;
// back turns go to the flow here. Return on a focused button presses it as a click would (its own
// `activate()` where it has one, else its toggle and `clicked`). While a menu (or any popup) holds
// the focus every key is its own. Events of other windows are never touched.
//
// GUI thread. Nothing fails: without a view, a window or an engine it filters nothing.

#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Views/OnboardingStage/StageEngine.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qm {

class OnboardingInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
    Q_PROPERTY(qm::StageEngine* engine READ engine WRITE setEngine NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)

public:
    explicit OnboardingInput(QObject* parent = nullptr);
    // Tests hand their own flow; the program's is the shared one.
    explicit OnboardingInput(OnboardingFlow& flow, QObject* parent = nullptr);
    ~OnboardingInput() override;

    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    StageEngine* engine() const { return m_engine; }
    void setEngine(StageEngine* engine);
    bool active() const { return m_active; }
    void setActive(bool active);

    // Whether the focused item presses itself on Space and Return: a button, or an item that says so
    // with a `takesActivation` property (the accent swatches).
    static bool takesActivation(const QQuickItem* item);
    static bool isTextField(const QQuickItem* item);
    // Whether `item` lies in a popup that is open (a menu, a combo box's list).
    static bool inPopup(const QQuickItem* item);
    // Presses the focused `item` as a click does; false when it has no press to give.
    static bool press(QQuickItem* item);

Q_SIGNALS:
    void changed();
    // A forward turn by wheel or key; the view plays its press and advances the flow.
    void forward();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFilter();
    bool wheel(QEvent* event);
    bool key(QEvent* event);

    OnboardingFlow& m_flow;
    QPointer<QQuickItem> m_view;
    QPointer<StageEngine> m_engine;
    bool m_active = false;
    bool m_installed = false;
};

} // namespace qm
