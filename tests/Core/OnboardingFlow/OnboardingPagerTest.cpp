// The first run's wheel and key decisions: notches and precise scrolling, the gesture's sum and lean,
// the rest after a turn, the pages at either end, and which keys page or are left alone.
#include "Core/OnboardingFlow/OnboardingPager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;
using Turn = OnboardingPager::Turn;
using Wheel = OnboardingPager::Wheel;
using KeyAnswer = OnboardingPager::KeyAnswer;

namespace {

// Qt counts angles in eighths of a degree, so one notch of an ordinary wheel is 120. A negative
// value scrolls down, which here means forward.
Wheel pagerNotch(int angle) { Wheel w; w.angleY = angle; return w; }
// A precise event carries pixels and, where the platform reports them, the phases of the gesture.
// The momentum flag marks the coasting after the fingers have lifted.
Wheel pagerPixels(double y, bool began = false, bool ended = false, bool momentum = false)
{
    Wheel w;
    w.pixelY = y;
    w.began = began;
    w.ended = ended;
    w.momentum = momentum;
    return w;
}

} // namespace

// Each row feeds its events to one engine in order and checks both the answer and the lean after
// every event, so a wrong sum shows at the event that caused it.
TEST(OnboardingPager, WheelEventsTurnAtMostOnePagePerGesture)
{
    struct Event {
        // Seconds on a clock the test makes up; only the differences between events matter.
        double t;
        Wheel wheel;
        Turn turn;
        double drag = 0;   // the lean after it
    };
    struct Row {
        const char* name;
        int step;
        std::vector<Event> events;
    };
    const double h = 800;   // stage height: a lean is sum / 960, at most 0.16
    // Scrolling forward gives negative deltas but a positive lean. Deltas of 30 and 34 sum to 64,
    // which is still a lean; 40 and 30 make 70, which turns the page and sets the lean back to
    // zero. Small angle steps count 80 points to a notch: 48 of 120 is 32 points, twice that is
    // 64, and a further 15 adds 10 and turns. The times 10 and 10.25 are exact in binary, so the
    // pause of 0.25 s falls precisely on its limit.
    const Row rows[] = {
        {"a notch down pages forward at once", 1, {{10, pagerNotch(-120), Turn::forward}}},
        {"a notch up pages back", 1, {{10, pagerNotch(120), Turn::back}}},
        {"a second notch within the rest does nothing", 1,
         {{10, pagerNotch(-120), Turn::forward}, {10.4, pagerNotch(-120), Turn::none}}},
        {"notches more than the rest apart page once each", 1,
         {{10, pagerNotch(-120), Turn::forward}, {10.6, pagerNotch(-120), Turn::forward}}},
        {"precise deltas up to 64 points lean and do not page", 1,
         {{10, pagerPixels(-30, true), Turn::none, 30 / 960.0}, {10.05, pagerPixels(-34), Turn::none, 64 / 960.0},
          {10.1, pagerPixels(0, false, true), Turn::none, 0}}},
        {"precise deltas past 64 points page once, then the rest and the coasting do nothing", 1,
         {{10, pagerPixels(-40, true), Turn::none, 40 / 960.0}, {10.05, pagerPixels(-30), Turn::forward, 0},
          {10.1, pagerPixels(-40), Turn::none, 0}, {10.7, pagerPixels(-80, false, false, true), Turn::none, 0}}},
        {"a pause of more than 0.25 s starts a new sum", 1,
         {{10, pagerPixels(-40), Turn::none, 40 / 960.0}, {10.3, pagerPixels(-40), Turn::none, 40 / 960.0}}},
        {"a pause of 0.25 s keeps the sum", 1,
         {{10, pagerPixels(-40), Turn::none, 40 / 960.0}, {10.25, pagerPixels(-40), Turn::forward, 0}}},
        {"a beginning gesture starts a new sum", 1,
         {{10, pagerPixels(-40), Turn::none, 40 / 960.0}, {10.1, pagerPixels(-40, true), Turn::none, 40 / 960.0}}},
        {"forward on the last page neither pages nor leans", 4,
         {{10, pagerPixels(-40), Turn::none, 0}, {10.05, pagerNotch(-120), Turn::none, 0}}},
        {"back on the first page neither pages nor leans", 0,
         {{10, pagerPixels(40), Turn::none, 0}, {10.05, pagerNotch(120), Turn::none, 0}}},
        {"an X11 touchpad's small angle steps add up like precise ones", 1,
         {{10, pagerNotch(-48), Turn::none, 32 / 960.0}, {10.05, pagerNotch(-48), Turn::none, 64 / 960.0},
          {10.1, pagerNotch(-15), Turn::forward, 0}}},
        {"an event without a delta turns nothing", 1, {{10, pagerNotch(0), Turn::none, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The engine holds the sum, the rest and the lean between events, so each row starts with
        // a new one.
        OnboardingScrollEngine engine;
        for (const Event& e : row.events) {
            // The 4 is the index of the last page. The step stays the row's own even after a turn,
            // because the pager only answers and does not move the page itself.
            EXPECT_EQ(OnboardingPager::wheel(engine, e.wheel, e.t, row.step, 4, h), e.turn) << "at " << e.t;
            EXPECT_NEAR(engine.drag, e.drag, 1e-9) << "at " << e.t;
        }
    }
    // A big precise swipe leans no more than the limit before it turns.
    OnboardingScrollEngine engine;
    // On a stage 200 high the lean would be 60 / 240 = 0.25, above the limit of 0.16. The 60
    // points stay below the 64 that turn a page, so the lean is still there to be read.
    OnboardingPager::wheel(engine, pagerPixels(-60), 10, 1, 4, 200);
    EXPECT_DOUBLE_EQ(engine.drag, OnboardingScrollEngine::dragLimit);
}

TEST(OnboardingPager, KeysPageUnlessHeldWithAModifierTypedInAFieldOrTakenByAFocusedButton)
{
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int step;
        bool textFocus;
        bool buttonFocus;
        KeyAnswer answer;
        // Placed last with a default so that only the rows about an open menu have to name it.
        bool menuOpen = false;
    };
    // The order of precedence shows where conditions meet: an open menu keeps Return even when a
    // button has focus, and a focused button takes Return and Space before the pages do but leaves
    // them the arrows. On the last page Space passes while Return still answers forward, which
    // suits OnboardingFlow, where advancing on the ready page finishes the flow. Shift does not
    // stop paging; Ctrl, Alt and Meta do.
    const Row rows[] = {
        {"Space pages forward", Qt::Key_Space, {}, 0, false, false, KeyAnswer::forward},
        {"Page Down pages forward", Qt::Key_PageDown, {}, 1, false, false, KeyAnswer::forward},
        {"Right pages forward", Qt::Key_Right, {}, 2, false, false, KeyAnswer::forward},
        {"Down pages forward, Shift allowed", Qt::Key_Down, Qt::ShiftModifier, 3, false, false, KeyAnswer::forward},
        {"forward keys on the last page go their way", Qt::Key_Space, {}, 4, false, false, KeyAnswer::pass},
        {"Page Up pages back", Qt::Key_PageUp, {}, 2, false, false, KeyAnswer::back},
        {"Left pages back", Qt::Key_Left, {}, 1, false, false, KeyAnswer::back},
        {"Up pages back", Qt::Key_Up, {}, 4, false, false, KeyAnswer::back},
        {"back keys on the first page go their way", Qt::Key_Up, {}, 0, false, false, KeyAnswer::pass},
        {"Escape steps back", Qt::Key_Escape, {}, 2, false, false, KeyAnswer::back},
        {"Return presses the next button", Qt::Key_Return, {}, 0, false, false, KeyAnswer::forward},
        {"Enter too", Qt::Key_Enter, {}, 1, false, false, KeyAnswer::forward},
        {"Return on the last page presses its button", Qt::Key_Return, {}, 4, false, false, KeyAnswer::forward},
        {"Return continues from the account page", Qt::Key_Return, {}, 3, false, false, KeyAnswer::forward},
        {"Return stays with the account page's fields", Qt::Key_Return, {}, 3, true, false, KeyAnswer::pass},
        {"an open menu keeps Escape", Qt::Key_Escape, {}, 2, false, false, KeyAnswer::pass, true},
        {"an open menu keeps Down", Qt::Key_Down, {}, 1, false, false, KeyAnswer::pass, true},
        {"an open menu keeps Return", Qt::Key_Return, {}, 1, false, true, KeyAnswer::pass, true},
        {"with Ctrl no key pages", Qt::Key_Space, Qt::ControlModifier, 1, false, false, KeyAnswer::pass},
        {"with Alt no key pages", Qt::Key_Right, Qt::AltModifier, 1, false, false, KeyAnswer::pass},
        {"with Meta no key pages", Qt::Key_Down, Qt::MetaModifier, 1, false, false, KeyAnswer::pass},
        {"Space typed in a field stays there", Qt::Key_Space, {}, 3, true, false, KeyAnswer::pass},
        {"arrows in a field stay there", Qt::Key_Left, {}, 3, true, false, KeyAnswer::pass},
        {"a focused button takes Space", Qt::Key_Space, {}, 1, false, true, KeyAnswer::pass},
        {"a focused button is pressed by Return", Qt::Key_Return, {}, 1, false, true, KeyAnswer::activateFocus},
        {"a focused button leaves the arrows to the pages", Qt::Key_Down, {}, 1, false, true, KeyAnswer::forward},
        {"other keys go their way", Qt::Key_A, {}, 1, false, false, KeyAnswer::pass},
        {"Tab goes its way", Qt::Key_Tab, {}, 1, false, false, KeyAnswer::pass},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OnboardingPager::Key k;
        k.key = row.key;
        k.modifiers = row.modifiers;
        k.step = row.step;
        k.textFocus = row.textFocus;
        // True for a focused control that Space or Return would press.
        k.focusTakesActivation = row.buttonFocus;
        k.menuOpen = row.menuOpen;
        EXPECT_EQ(OnboardingPager::key(k), row.answer);
    }
}
