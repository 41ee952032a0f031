// The page's watchdog: the transition table, the ready timer on the test's clock, one reload after
// a crash, and nothing at all once the bridge is gone.
#include "OnboardingWebFixture.h"

#include <QtGlobal>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::OnboardingWebFixture;
using Phase = OnboardingWebHealth::Phase;
using Event = OnboardingWebHealth::Event;

namespace {

// The lines the bridge logs while it lives (other messages still reach the previous handler).
class OnboardingHealthLog {
public:
    // The handler is a lambda that captures nothing, as a plain function pointer must be, so it
    // reaches this object only through the statics. s_lines is therefore set before the handler
    // goes in; the other order could let a bridge message arrive while the pointer is still null.
    // One log at a time can be alive, since a second would take over both statics.
    OnboardingHealthLog()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (context.category && QByteArray(context.category) == "quillmoor.onboarding")
                s_lines->append(text);
            else if (s_previous)
                s_previous(type, context, text);
        });
        s_previous = m_previous;
    }
    // The old handler goes back before s_lines is cleared. Reversed, a message in between would be
    // appended through a null pointer.
    ~OnboardingHealthLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static inline QStringList* s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// The log is a member of the derived class, so it is built after the fixture's members and
// destroyed before them. Lines that a bridge might write while the fixture is taken down go to the
// previous handler and not into a list that no longer exists.
class OnboardingWebWatchdog : public OnboardingWebFixture {
protected:
    static QString abandoned(const QString& reason)
    {
        return QStringLiteral("Quillmoor: web onboarding abandoned (%1); using the native flow").arg(reason);
    }
    OnboardingHealthLog log;
};

} // namespace

TEST(OnboardingWebHealthTable, Transitions)
{
    using O = OnboardingWebHealth::Outcome;
    struct Case {
        Phase from;
        Event event;
        Phase to;
        O outcome;
    };
    // Three phases by four events give these twelve rows. Two rules stand out: a ready page
    // ignores a late timeout but still fails on a navigation error or a crash, and a failed page
    // absorbs each event with no outcome, so abandon is reported once for one page.
    const Case cases[] = {
        {Phase::loading, Event::pageReady, Phase::ready, O::none},
        {Phase::loading, Event::readyTimeout, Phase::failed, O::abandon},
        {Phase::loading, Event::navigationFailed, Phase::failed, O::abandon},
        {Phase::loading, Event::processTerminated, Phase::failed, O::abandon},
        {Phase::ready, Event::pageReady, Phase::ready, O::none},
        {Phase::ready, Event::readyTimeout, Phase::ready, O::none},
        {Phase::ready, Event::navigationFailed, Phase::failed, O::abandon},
        {Phase::ready, Event::processTerminated, Phase::failed, O::abandon},
        {Phase::failed, Event::pageReady, Phase::failed, O::none},
        {Phase::failed, Event::readyTimeout, Phase::failed, O::none},
        {Phase::failed, Event::navigationFailed, Phase::failed, O::none},
        {Phase::failed, Event::processTerminated, Phase::failed, O::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " " << int(c.event));
        OnboardingWebHealth h{c.from, 0};
        EXPECT_EQ(h.apply(c.event), c.outcome);
        // Comparing the whole value also shows that apply leaves the reload count at 0; takeReload
        // is what raises it.
        EXPECT_EQ(h, (OnboardingWebHealth{c.to, 0}));
    }
    // One reload, never from a failed page.
    OnboardingWebHealth h{Phase::ready, 0};
    // A granted reload goes back to loading and counts itself, giving {loading, 1}. The count is
    // what refuses the second call, while the failed page below is refused by its phase although
    // its count is still 0.
    EXPECT_TRUE(h.takeReload());
    EXPECT_EQ(h, (OnboardingWebHealth{Phase::loading, 1}));
    EXPECT_FALSE(h.takeReload());
    OnboardingWebHealth gone{Phase::failed, 0};
    EXPECT_FALSE(gone.takeReload());
}

TEST_F(OnboardingWebWatchdog, ASilentPageIsGivenUpFifteenSecondsAfterItsLoad)
{
    step = 2;
    makeBridge();
    bridge->start();
    ASSERT_EQ(page->loads.size(), 1);
    // The limit includes its last millisecond: at 14999 ms the page is still waited for, and at
    // 15000 ms it is given up. The test's clock moves only by these additions, and wake() makes
    // the bridge look at it.
    clock += 14999ms;
    bridge->wake();
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(bridge->observing());
    clock += 1ms;
    bridge->wake();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(bridge->health().phase, Phase::failed);
    EXPECT_FALSE(bridge->observing());
    // Giving up stops the view exactly once, as well as telling the host through webFailed.
    EXPECT_EQ(page->stops, 1);
    EXPECT_EQ(log.lines, QStringList{abandoned("no ready message from the page")});
    // Given up for good: the step the page reached is left as it was, and nothing more happens.
    EXPECT_TRUE(landed.isEmpty());
    clock += 60s;
    bridge->wake();
    bridge->processTerminated();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(page->loads.size(), 1);
    EXPECT_EQ(log.lines.size(), 1);
}

TEST_F(OnboardingWebWatchdog, AReadyAfterFourteenSecondsStays)
{
    makeBridge();
    bridge->start();
    // One second short of the limit. The ready message disarms the timer, so the wake at 44 s
    // after the load, far beyond 15 s, finds nothing to time out.
    clock += 14s;
    bridge->wake();
    post(R"({"t": "ready"})");
    EXPECT_EQ(bridge->health().phase, Phase::ready);
    EXPECT_FALSE(bridge->readyTimerArmed());
    clock += 30s;
    bridge->wake();
    EXPECT_EQ(bridge->health().phase, Phase::ready);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(OnboardingWebWatchdog, ATimeoutAfterTearDownWritesNothing)
{
    makeBridge();
    bridge->start();
    bridge->tearDown();
    EXPECT_TRUE(page->detached);
    // Each of the three ways to fail is tried after the teardown: an expired limit, a load error
    // and a crash. None may reach the host, write a line or start a load.
    clock += 20s;
    bridge->wake();
    bridge->loadFailed(false, {QStringLiteral("net"), -6, false});
    bridge->processTerminated();
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(page->loads.size(), 1);
}

TEST_F(OnboardingWebWatchdog, OneReloadAfterACrashThenGivenUp)
{
    step = 1;
    makeBridge();
    bridge->start();
    post(R"({"t": "ready"})");
    post(R"({"t": "step", "i": 3})");

    // The first crash reloads with a fresh configuration that carries the step reached.
    bridge->processTerminated();
    ASSERT_EQ(page->loads.size(), 2);
    EXPECT_TRUE(page->loads[1].contains(QLatin1String("\"step\":3")));
    EXPECT_EQ(bridge->health(), (OnboardingWebHealth{Phase::loading, 1}));
    EXPECT_FALSE(bridge->pageIsReady());
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Quillmoor: web onboarding process terminated; reloading the page once")});
    // The reloaded page has its own 15 s.
    clock += 10s;
    bridge->wake();
    post(R"({"t": "ready"})");
    // This puts the clock 20 s past the reload, which would be over the limit if the second ready
    // had not disarmed the timer.
    clock += 10s;
    bridge->wake();
    EXPECT_EQ(failed, 0);

    // The second crash gives up; no second reload.
    bridge->processTerminated();
    EXPECT_EQ(page->loads.size(), 2);
    EXPECT_EQ(failed, 1);
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[1], abandoned("web content process terminated"));
}

TEST_F(OnboardingWebWatchdog, LoadFailuresGiveUpButCancellationsDoNot)
{
    struct Case {
        const char* name;
        bool committed;
        OnboardingWebBridge::LoadError error;
        QString line;
    };
    // An empty line marks the case that must not give up. The flag before the error picks the
    // wording: false reads as a failed load, true as a failed navigation. The error's domain and
    // code follow it in the line, as in "connection -6".
    const Case cases[] = {
        {"cancelled by a decision", false, {QStringLiteral("internal"), -3, true}, {}},
        {"a load that failed", false, {QStringLiteral("connection"), -6, false}, abandoned("load failed: connection -6")},
        {"a navigation that failed", true, {QStringLiteral("http"), 404, false}, abandoned("navigation failed: http 404")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counter and log belong to the fixture and outlast each bridge, so they are cleared for
        // each case; otherwise the second failure would be counted on top of the first.
        log.lines.clear();
        failed = 0;
        makeBridge();
        bridge->start();
        bridge->loadFailed(c.committed, c.error);
        EXPECT_EQ(failed, c.line.isEmpty() ? 0 : 1);
        EXPECT_EQ(log.lines, c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }
}

TEST_F(OnboardingWebWatchdog, APageThatCannotLoadIsGivenUpAtOnce)
{
    // Gone between the choice and the load: the native onboarding at once, not a blank window.
    page->refuseLoad = true;
    makeBridge();
    bridge->start();
    // start() itself reports the failure. Neither the clock nor wake() is needed, and no timer is
    // left armed that could report it again.
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(bridge->readyTimerArmed());
    EXPECT_EQ(log.lines.size(), 1);
}
