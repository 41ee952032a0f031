// The program at rest, as main builds it on its storage dashboard: what keeps asking for frames. A
// walk over the window's items finds every repeating timer and endless animation that runs; with
// another window active none may run (the ticker, the dashboard's lights, spinners and pulses all
// stand) and the charts' frame clock (breathing dots and curves, sheens) stops; with the program's
// window active again the ticker goes on and the charts may move. With the program's window active
// and the pointer away from the charts, once the first sweeps and reveals are over, only the cheap
// clocks run: the ticker's pass of a new list, the ground's drift once a second and the charts'
// clock at a tick a second (a glow's slow breath); no sheen sweeps.

#include "App/AppDelegate.h"
#include "App/ShellWiring.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "ProgramWindow.h"
#include "Views/Charts/ChartPrimitives.h"
#include "Views/Charts/ChartVisibility.h"
#include "Views/Dashboard/ActivityCurvesItem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Whether `object` is a QML Timer that repeats, a step on the shared beat or an animation that loops
// for ever, running now.
bool restProgramAsksForFrames(const QObject* object)
{
    if (qobject_cast<const SharedBeat*>(object))
        return object->property("running").toBool();
    const QMetaObject* meta = object->metaObject();
    bool animation = false;
    bool timer = false;
    for (const QMetaObject* m = meta; m; m = m->superClass()) {
        animation = animation || qstrcmp(m->className(), "QQuickAbstractAnimation") == 0;
        timer = timer || qstrcmp(m->className(), "QQmlTimer") == 0;
    }
    if (!object->property("running").toBool())
        return false;
    if (timer)
        return object->property("repeat").toBool();
    return animation && object->property("loops").toInt() < 0;   // Animation.Infinite
}

// Where a running clock sits: its object name, else its parent item's name, with both classes.
QString restProgramDescribe(const QObject* object)
{
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        text += QLatin1Char(' ') + object->objectName();
    for (const QObject* up = object->parent(); up; up = up->parent())
        if (!up->objectName().isEmpty()) {
            text += QStringLiteral(" in %1 (%2)").arg(up->objectName(), QString::fromLatin1(up->metaObject()->className()));
            break;
        }
    if (object->property("interval").isValid())
        text += QStringLiteral(", every %1 ms").arg(object->property("interval").toInt());
    else if (object->property("beatMs").isValid())
        text += QStringLiteral(", every %1 ms").arg(object->property("beatMs").toInt());
    return text;
}

void restProgramCollect(QQuickItem* item, QStringList& found)
{
    for (QObject* child : item->children())
        if (!qobject_cast<QQuickItem*>(child) && restProgramAsksForFrames(child))
            found.append(restProgramDescribe(child));
    for (QQuickItem* child : item->childItems())
        restProgramCollect(child, found);
}

QStringList restProgramClocks(QQuickWindow* window)
{
    QStringList found;
    restProgramCollect(window->contentItem(), found);
    return found;
}

// The clocks that may run at rest with the window active: the top bar's (it steps a new list of
// facts by, twice a second, then stops), timers of a second or longer and steps on the shared beat
// (its frames are shared). Endless animations take a frame at every refresh: none.
bool restProgramCheap(const QString& clock)
{
    const QString every = QStringLiteral(", every ");
    const qsizetype at = clock.indexOf(every);
    if (clock.startsWith(QStringLiteral("qm::SharedBeat")))
        return true;
    return clock.startsWith(QStringLiteral("QQmlTimer"))
           && (clock.contains(QStringLiteral("topBarClock"))
               || (at > 0 && clock.mid(at + every.size()).section(QLatin1Char(' '), 0, 0).toInt() >= 1000));
}

// Bar charts whose sheen sweeps now.
QStringList restProgramSweeping(QQuickItem* item)
{
    QStringList found;
    if ((qobject_cast<ColumnChartItem*>(item) || qobject_cast<ValueBarItem*>(item)) && item->isVisible()
        && item->property("sweeping").toBool())
        found.append(item->objectName());
    for (QQuickItem* child : item->childItems())
        found += restProgramSweeping(child);
    return found;
}

} // namespace

class ProgramAtRest : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        const QString notes = QDir::homePath() + QStringLiteral("/Documents/notes");
        ASSERT_TRUE(QDir().mkpath(notes));
        for (int i = 0; i < 40; ++i) {
            QFile file(notes + QStringLiteral("/note-%1.txt").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(512 + i, 'n'));
        }
        startOnDashboard({1400, 900});
        if (HasFatalFailure())
            return;
        window->requestActivate();
        ASSERT_TRUE(qmtest::waitUntil([&] { return window->isActive(); }, 20s));
    }
};

TEST_F(ProgramAtRest, NothingAsksForFramesWhileAnotherWindowIsActive)
{
    QQuickItem* ticker = qmtest::findShown(window->contentItem(), QStringLiteral("topBarTicker"));
    ASSERT_NE(ticker, nullptr);
    ticker->setProperty("animates", true);   // whatever the machine's motion setting says
    ASSERT_TRUE(qmtest::waitUntil([&] { return ticker->property("drifting").toBool(); }, 20s));
    const QStringList active = restProgramClocks(window);
    std::printf("clocks running, window active:\n  %s\n", qPrintable(active.join(QStringLiteral("\n  "))));
    EXPECT_TRUE(std::any_of(active.begin(), active.end(), [](const QString& s) { return s.contains(QStringLiteral("topBarClock")); }))
        << qPrintable(active.join(QLatin1Char('\n')));

    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(qmtest::waitUntil([&] { return other.isActive() && !window->isActive(); }, 20s));
    QStringList inactive;
    EXPECT_TRUE(qmtest::waitUntil([&] { return (inactive = restProgramClocks(window)).isEmpty(); }, 10s))
        << qPrintable(inactive.join(QLatin1Char('\n')));
    EXPECT_FALSE(ticker->property("drifting").toBool());
    // Another program's window active: the window system says the program is inactive (told here as
    // it would be; the offscreen platform keeps one of ours active), and the charts' clock stops.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(ChartVisibility::motion());
    EXPECT_FALSE(ChartVisibility::shared().ticking());
    EXPECT_TRUE(restProgramClocks(window).isEmpty());

    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    window->requestActivate();
    ASSERT_TRUE(qmtest::waitUntil([&] { return window->isActive(); }, 20s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return ticker->property("drifting").toBool(); }, 20s));
    EXPECT_EQ(ChartVisibility::motion(), AppSettings::shared().animationsEnabled() && !ContrastPreference::shared().reduceMotion());
}

TEST_F(ProgramAtRest, OnlyCheapClocksRunWithTheWindowActiveAndThePointerAway)
{
    ASSERT_TRUE(window->isActive());
    QQuickItem* sidebar = qmtest::findShown(window->contentItem(), QStringLiteral("sidebarView"));
    const QPoint away = sidebar ? sidebar->mapToScene(QPointF(sidebar->width() / 2, sidebar->height() / 2)).toPoint()
                                : QPoint(4, window->height() / 2);
    QTest::mouseMove(window, away);
    ChartVisibility& charts = ChartVisibility::shared();
    ASSERT_TRUE(charts.onScreen());
    // First sweeps, reveals and the start's spinners end on their own: wait for the rest.
    QStringList costly;
    const auto atRest = [&] {
        costly.clear();
        for (const QString& clock : restProgramClocks(window))
            if (!restProgramCheap(clock))
                costly.append(clock);
        if (charts.ticking() && charts.tickMs() < ChartVisibility::slowFrameMs)
            costly.append(QStringLiteral("the charts' clock, every %1 ms").arg(charts.tickMs()));
        for (const QString& bar : restProgramSweeping(window->contentItem()))
            costly.append(QStringLiteral("a sheen sweeping over ") + bar);
        return costly.isEmpty();
    };
    EXPECT_TRUE(qmtest::waitUntil(atRest, 60s)) << qPrintable(costly.join(QLatin1Char('\n')));
    std::printf("clocks running at rest, window active, pointer away:\n  %s\n  the charts' clock: %s\n",
                qPrintable(restProgramClocks(window).join(QStringLiteral("\n  "))),
                charts.ticking() ? qPrintable(QStringLiteral("every %1 ms").arg(charts.tickMs())) : "stopped");
    // Motion stays allowed: the rest comes from the charts asking for nothing, not from a stop.
    EXPECT_EQ(ChartVisibility::motion(), AppSettings::shared().animationsEnabled() && !ContrastPreference::shared().reduceMotion());
}

namespace {

ActivityCurvesItem* restProgramActivity(QQuickItem* item)
{
    if (auto* found = qobject_cast<ActivityCurvesItem*>(item); found && found->isVisible())
        return found;
    for (QQuickItem* child : item->childItems())
        if (ActivityCurvesItem* found = restProgramActivity(child))
            return found;
    return nullptr;
}

} // namespace

// At rest the window's three lasting motions (the top bar's ticker, the dashboard's drifting lights
// and the activity card's breathing glow) step on one shared beat: every beat moves the ticker, and
// every second beat moves the lights and the glow as well, never a beat between, so their changes
// land in the same frames. The beat is stepped here by hand on an injected clock.
TEST_F(ProgramAtRest, RestingMotionsStepOnOneBeat)
{
    AppSettings::shared().setAnimationsEnabled(true);
    ContrastPreference::shared().setReduceMotion(false);
    ChartVisibility& charts = ChartVisibility::shared();
    double now = 0;
    charts.setClock([&] { return now; });
    QTest::mouseMove(window, QPoint(4, window->height() / 2));   // no chart under the pointer
    QQuickItem* ticker = qmtest::findShown(window->contentItem(), QStringLiteral("topBarTicker"));
    QQuickItem* backdrop = qmtest::findShown(window->contentItem(), QStringLiteral("dashboardBackdrop"));
    ActivityCurvesItem* activity = restProgramActivity(window->contentItem());
    ASSERT_TRUE(ticker && backdrop && activity);
    ticker->setProperty("animates", true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return ticker->property("drifting").toBool(); }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return backdrop->property("moving").toBool(); }, 20s));
    // The glow breathes on slow frames alone once the first sweeps and reveals are over.
    ASSERT_TRUE(qmtest::waitUntil([&] { return charts.ticking() && charts.tickMs() == ChartVisibility::slowFrameMs; }, 60s))
        << "the charts' clock: " << (charts.ticking() ? charts.tickMs() : 0) << " ms";
    EXPECT_TRUE(charts.beating());

    int tickerSteps = 0, driftSteps = 0, breaths = 0;
    for (int beat = 0; beat < 6; ++beat) {
        SCOPED_TRACE(beat);
        const double phase = ticker->property("phase").toDouble();
        const int steps = backdrop->property("steps").toInt();
        const double glow = activity->glowOpacity();
        now += 0.5;
        charts.stepBeat();
        const bool slowBeat = charts.beats() % 2 == 0;
        const bool tickerMoved = ticker->property("phase").toDouble() != phase;
        const bool lightsMoved = backdrop->property("steps").toInt() != steps;
        const bool glowMoved = activity->glowOpacity() != glow;
        EXPECT_TRUE(tickerMoved);
        EXPECT_EQ(lightsMoved, slowBeat);
        EXPECT_EQ(glowMoved, slowBeat);
        if (slowBeat) {
            EXPECT_DOUBLE_EQ(activity->glowOpacity(), ActivityCurvesItem::breathing(now));
        }
        tickerSteps += tickerMoved;
        driftSteps += lightsMoved;
        breaths += glowMoved;
    }
    EXPECT_EQ(tickerSteps, 6);
    EXPECT_EQ(driftSteps, 3);
    EXPECT_EQ(breaths, 3);
    charts.setClock({});
}
