// The top bar's logic as tables: when the ticker may show a new list (a fake clock), the runs it
// draws, its opacity, copies and edge fade; the ambient light's timer, fades, colours and the
// empty ramp, under a fake clock and a fixed random sequence.

#include "AmbienceModel.h"
#include "TickerModel.h"
#include "TickerSettle.h"
#include "Core/Settings/AppSettings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace qm;

namespace {
// Checks the ticker's and the ambient light's logic without a window or real waiting. Clocks are
// lambdas over a local `now` that each test moves by hand, and a timer's end is a direct call.
// Lists of one fact go through TickerSettle, which decides when a list may show, and through
// TickerModel, which turns the shown list into runs and signals the change. The light's tests set
// up an AmbienceModel, lay it out, and then ask what it shows at a chosen time.
TickerQuote fact(const char* symbol, const char* value = "1")
{
    return {QString::fromUtf8(symbol), QString::fromUtf8(value), std::nullopt, TickerQuote::Move::flat, std::nullopt,
            std::nullopt};
}
// The lists differ only in their symbol, so comparing lists tells which offer is showing. `none`
// is an offer of an empty list; a step without an offer is std::nullopt instead.
const QList<TickerQuote> A{fact("A")}, B{fact("B")}, C{fact("C")}, D{fact("D")}, E{fact("E")}, none{};
} // namespace

TEST(TickerSettleTest, AtMostOneChangeAMinuteAndTheLastOfABurst)
{
    using O = TickerSettle::Outcome;
    struct Step {
        double at;                           // seconds
        std::optional<QList<TickerQuote>> offer;   // none: the timer fires
        // Compared only on rows with an offer; on timer rows the loop ignores it.
        O outcome;
        QList<TickerQuote> shown;
        // Counted from the offer that started the wait, not a clock time: a change at 130 s and an
        // offer at 131 s leave 59'000. Later offers in the same wait do not shorten it, so 50'000
        // stands at 20 s and 30 s alike.
        std::optional<qint64> dueMs;
        const char* what;
    };
    // One TickerSettle lives through all rows, so their order matters. The change at 60 s opens a
    // minute that ends at 120 s, which is why D shows at once at 130 s. E shows only 1 s after the
    // last change because the list it replaces is empty.
    const Step steps[] = {
        {0, A, O::shown, A, std::nullopt, "the first list shows at once"},
        {10, B, O::schedule, A, 50'000, "10 s later: waits the 50 s left of the minute"},
        {20, C, O::waiting, A, 50'000, "a newer list replaces the waiting one; the timer stays"},
        {30, C, O::unchanged, A, 50'000, "equal to the waiting list: nothing"},
        {60, std::nullopt, O::unchanged, C, std::nullopt, "the timer ends: the last of the burst shows"},
        {61, C, O::unchanged, C, std::nullopt, "equal to the shown list, none waiting: nothing"},
        {130, D, O::shown, D, std::nullopt, "a minute after the change: at once"},
        {131, none, O::schedule, D, 59'000, "an empty list waits like any other"},
        {190, std::nullopt, O::unchanged, none, std::nullopt, "the empty list shows"},
        {191, E, O::shown, E, std::nullopt, "a list replacing an empty one shows at once"},
    };
    double now = 0;
    // The clock captures `now` by reference, so assigning it in the loop moves time; seconds
    // become whole milliseconds, 10 to 10'000.
    TickerSettle settle([&] { return qint64(now * 1000); });
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        now = s.at;
        if (s.offer)
            EXPECT_EQ(settle.offer(*s.offer), s.outcome);
        else
            settle.fire();
        EXPECT_EQ(settle.shown(), s.shown);
        EXPECT_EQ(settle.timerDueMs(), s.dueMs);
    }
}

// The signal count tells a waiting list from a shown one: A emits once, B at 5 s emits nothing,
// and the timer's end at 60 s emits for B.
TEST(TickerModelTest, TheModelsTimerAppliesTheWaitingList)
{
    double now = 0;
    TickerModel model(nullptr, [&] { return qint64(now * 1000); });
    QSignalSpy changed(&model, &TickerModel::runsChanged);
    model.offer(A);
    EXPECT_TRUE(model.hasFacts());
    EXPECT_EQ(changed.count(), 1);
    now = 5;
    model.offer(B);
    EXPECT_EQ(changed.count(), 1) << "waits";
    now = 60;
    // The fake clock drives no real timer, so the test makes the timer's call itself once the
    // minute is over.
    model.settleTimerFired();
    EXPECT_EQ(changed.count(), 2);
    // A fact's first run is its symbol, so the front run's text names the list on show.
    EXPECT_EQ(model.runs().front().toMap().value("text").toString(), QStringLiteral("B"));
}

// Back into view, the waiting list shows at once and so does the next (the figures held meanwhile);
// then the minute paces the changes again.
TEST(TickerModelTest, ComingBackIntoViewShowsTheNewestFactsAtOnce)
{
    double now = 0;
    TickerModel model(nullptr, [&] { return qint64(now * 1000); });
    const auto shownSymbol = [&] { return model.runs().front().toMap().value("text").toString(); };
    model.offer(A);
    now = 10;
    model.offer(B);
    EXPECT_EQ(shownSymbol(), "A") << "waits its minute";
    now = 20;
    // A showed at 0 s, so B would wait until 60 s; this call shows it at 20 s and ends the wait.
    model.refreshNow();
    EXPECT_EQ(shownSymbol(), "B");
    EXPECT_FALSE(model.settle().timerRunning());
    now = 21;
    // B changed the strip only 1 s ago, yet C passes: the refresh lets one further list through
    // without a wait.
    model.offer(C);
    EXPECT_EQ(shownSymbol(), "C") << "the figures held while hidden";
    now = 30;
    // C used up that pass, so D is paced again, by the minute that began at 21 s.
    model.offer(D);
    EXPECT_EQ(shownSymbol(), "C") << "the minute paces again";
    EXPECT_TRUE(model.settle().timerRunning());
    now = 40;
    model.refreshNow();
    EXPECT_EQ(shownSymbol(), "D");
}

// A fact becomes symbol, value, change and period, with a two-space run between the parts and
// eight spaces after the last. Spacer runs carry an empty colour, which keeps texts and colours
// the same length.
TEST(TickerModelTest, RunsOfAFact)
{
    using M = TickerQuote::Move;
    using T = TickerQuote::Tone;
    struct Case {
        const char* what;
        // Filled in the order symbol, value, change, move, tone, period.
        TickerQuote quote;
        QStringList texts;
        QStringList colours;
    };
    const QString two = QStringLiteral("  "), gap(8, QLatin1Char(' '));
    // The move picks the arrow, and the colour too unless a tone is given: down with a good tone
    // keeps the down arrow but is coloured "good". A flat change has no arrow.
    const Case cases[] = {
        {"up with a period", {"FILES", "1,200", QStringLiteral("+4"), M::up, std::nullopt, QStringLiteral("7 DAYS")},
         {"FILES", two, "1,200", two, QStringLiteral("\u25B2 +4"), two, "7 DAYS", gap},
         {"second", "", "primary", "", "good", "", "quiet", ""}},
        {"down, no period", {"VIDEO", "2 GB", QStringLiteral("\u221250.0%"), M::down, std::nullopt, std::nullopt},
         {"VIDEO", two, "2 GB", two, QStringLiteral("\u25BC \u221250.0%"), gap},
         {"second", "", "primary", "", "bad", ""}},
        {"flat share", {"USED", "5 GB", QStringLiteral("63%"), M::flat, std::nullopt, std::nullopt},
         {"USED", two, "5 GB", two, "63%", gap},
         {"second", "", "primary", "", "quiet", ""}},
        {"a tone wins over the move", {"X", "1", QStringLiteral("9"), M::down, T::good, std::nullopt},
         {"X", two, "1", two, QStringLiteral("\u25BC 9"), gap},
         {"second", "", "primary", "", "good", ""}},
        {"a period without a change is not shown", {"X", "1", std::nullopt, M::up, std::nullopt, QStringLiteral("30 DAYS")},
         {"X", two, "1", gap},
         {"second", "", "primary", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList texts, colours;
        for (const auto& run : TickerModel::runsFor({c.quote})) {
            texts << run.text;
            colours << run.colour;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(colours, c.colours);
    }
    const auto runs = TickerModel::runsFor({fact("A")});
    EXPECT_EQ(runs.front().font, QStringLiteral("symbol"));
    EXPECT_DOUBLE_EQ(runs.front().kern, 0.9);
}

TEST(TickerModelTest, OpacityCopiesAndFade)
{
    // The values follow 0.8 × brightness / 100, with brightness held to 20-100: 60 gives 0.48, 5
    // counts as 20 and gives 0.16, 250 counts as 100. Switched off, the opacity is 0 whatever the
    // brightness.
    struct Opacity { bool on; int brightness; double opacity; };
    for (const Opacity& c : {Opacity{false, 100, 0}, Opacity{true, 100, 0.8}, Opacity{true, 20, 0.16},
                             Opacity{true, 5, 0.16}, Opacity{true, 250, 0.8}, Opacity{true, 60, 0.48}}) {
        SCOPED_TRACE(c.brightness);
        EXPECT_NEAR(TickerModel::opacityFor(c.on, c.brightness), c.opacity, 1e-6);
    }
    // Width over segment, rounded up, plus two: 900 / 400 gives 3 + 2 = 5. A zero width or segment
    // gives no copies, which also keeps the division from a zero segment.
    struct Copies { double width, segment; int copies; };
    for (const Copies& c : {Copies{900, 400, 5}, Copies{800, 400, 4}, Copies{10, 400, 3}, Copies{0, 400, 0},
                            Copies{900, 0, 0}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(TickerModel::copies(c.width, c.segment), c.copies);
    }
    // The leading fade is 76 px as a share of the width: 76 / 760 = 0.1. The trailing stop is 0.9
    // unless the leading one has passed it; at 80 px they are 0.95 and 0.96. At 50 px both are
    // capped at 1, so the stops never run backwards.
    struct Fade { double width; double in, out; };
    for (const Fade& c : {Fade{1000, 0.076, 0.9}, Fade{760, 0.1, 0.9}, Fade{80, 0.95, 0.96}, Fade{50, 1, 1}}) {
        SCOPED_TRACE(c.width);
        const QVariantList stops = TickerModel::fadeStops(c.width);
        ASSERT_EQ(stops.size(), 4);
        EXPECT_DOUBLE_EQ(stops[0].toDouble(), 0);
        EXPECT_NEAR(stops[1].toDouble(), c.in, 1e-9);
        EXPECT_NEAR(stops[2].toDouble(), c.out, 1e-9);
        EXPECT_DOUBLE_EQ(stops[3].toDouble(), 1);
    }
}

namespace {
// A light with a fake clock and a fixed, repeating random sequence.
struct Light {
    // In seconds. This and `draw` are declared before the model so that they are initialised
    // before its constructor could call the lambdas.
    double now = 100;
    int draw = 0;
    // Both lambdas hold this Light's address, so a Light must not be copied or moved.
    AmbienceModel model{[this] { return now; }, [this] {
                            static const double seq[] = {0.1, 0.7, 0.35, 0.9, 0.5, 0.2, 0.8, 0.05, 0.6, 0.45, 0.99};
                            return seq[draw++ % 11];
                        }};
};
const QList<QColor> ramp{QColor("#301060"), QColor("#5030a0"), QColor("#7050d0"), QColor("#9070f0"),
                         QColor("#b090ff")};
} // namespace

TEST(AmbienceModelTest, TheTimerRunsOnlyWhenItCanShowSomething)
{
    // The first row meets every condition and each other row breaks just one, so a failure names
    // the condition at fault.
    struct Case { bool visible; double strength; bool animates; bool colours; bool running; };
    const Case cases[] = {
        {true, 0.5, true, true, true},   {false, 0.5, true, true, false}, {true, 0, true, true, false},
        {true, 0.5, false, true, false}, {true, 0.5, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << c.strength << c.animates << c.colours);
        Light light;
        light.model.setWindowVisible(c.visible);
        light.model.setAnimates(c.animates);
        // Set before the first layout, the strength is taken up by the reveal. Set afterwards it
        // would start a brightening, and the timer would wait for brightened().
        light.model.setStrength(c.strength);
        light.model.setRampColours(c.colours ? ramp : QList<QColor>{});
        light.model.layout(900, 44);
        EXPECT_EQ(light.model.running(), c.running);
        // Being shown depends on the colours alone here: a hidden window, zero strength or no
        // motion stops the timer only.
        EXPECT_EQ(light.model.shown(), c.colours);
    }
}

TEST(AmbienceModelTest, AnEmptyRampShowsNothingAndPicksNoColour)
{
    Light light;
    light.model.setStrength(0.5);
    light.model.layout(900, 44);   // placed, revealed, but nothing to colour
    EXPECT_FALSE(light.model.shown());
    EXPECT_FALSE(light.model.running());
    // A tick with no colours must not index into the empty ramp; the checks below show it left
    // each glow without one.
    light.model.tick();
    for (const auto& g : light.model.glows()) {
        EXPECT_EQ(g.core, 0);
        EXPECT_FALSE(g.centre.to.isValid()) << "no colour was ever taken";
    }
    // One colour: every glow's centre and rim are that colour.
    light.model.setRampColours({QColor("#8040ff")});
    EXPECT_TRUE(light.model.shown());
    EXPECT_TRUE(light.model.running());
    for (const auto& g : light.model.glows()) {
        // The clock has not moved since the colour was set, so it must be there at once, not
        // fading in.
        EXPECT_EQ(light.model.centreAt(g, light.now).rgb(), QColor("#8040ff").rgb());
        EXPECT_EQ(light.model.rimAt(g, light.now).rgb(), QColor("#8040ff").rgb());
    }
    // Back to none: the light goes, the timer stops.
    light.model.setRampColours({});
    EXPECT_FALSE(light.model.shown());
    EXPECT_FALSE(light.model.running());
}

TEST(AmbienceModelTest, RevealDimAndBrighten)
{
    Light light;
    light.model.setRampColours(ramp);
    light.model.layout(900, 44);   // strength 0 at the first layout: the reveal fades to nothing
    EXPECT_TRUE(light.model.revealed());
    EXPECT_DOUBLE_EQ(light.model.shownStrength(), 0);
    EXPECT_FALSE(light.model.running());

    light.model.setStrength(0.6);   // brightens over 0.55 s; the timer waits for the end of it
    // strengthAt() works out the fade for the time it is given, so its start and end can be read
    // without moving the clock.
    EXPECT_DOUBLE_EQ(light.model.strengthAt(light.now), 0);
    EXPECT_DOUBLE_EQ(light.model.strengthAt(light.now + 0.55), 0.6);
    EXPECT_FALSE(light.model.running());
    // Stands for the end of the fade. `now` is still at its start, so it is this call, not the
    // time, that lets the timer run.
    light.model.brightened();
    EXPECT_TRUE(light.model.running());

    // Moves past the 0.55 s brightening, so the dimming starts from the full 0.6.
    light.now += 5;
    light.model.setStrength(0);   // dims over 1.1 s; the timer stops at once
    EXPECT_FALSE(light.model.running());
    EXPECT_DOUBLE_EQ(light.model.strengthAt(light.now), 0.6);
    EXPECT_GT(light.model.strengthAt(light.now + 0.5), 0);
    EXPECT_DOUBLE_EQ(light.model.strengthAt(light.now + 1.1), 0);
    EXPECT_TRUE(light.model.settledAt(light.now + 30));
}

TEST(AmbienceModelTest, GlowsMoveOnFromWhereTheyAreAndNewColoursKeepOrTakePlaces)
{
    Light light;
    light.model.setStrength(0.5);
    light.model.setAccent(QStringLiteral("violet"));
    light.model.setRampColours(ramp);
    light.model.layout(900, 44);
    // The first places land at once; the first movements start 1-8 s later, one glow at a time.
    const auto& first = light.model.glows()[0];
    EXPECT_EQ(light.model.lookAt(first, light.now), first.look.to);
    for (const auto& g : light.model.glows()) {
        // legEnds is a time on the model's clock, not a duration: with `now` at 100 it lies
        // between 101 and 108.
        EXPECT_GE(g.legEnds, light.now + 1);
        EXPECT_LE(g.legEnds, light.now + 8);
    }
    // A resize: every glow moves on at the next tick, from where it is (no jump).
    light.now += 0.25;
    light.model.layout(1200, 44);
    // Taken by value, since the tick gives the glow a new movement. At 100.25 s no leg has ended
    // yet (the earliest ends at 101), so a movement begun by this tick comes from the resize.
    const AmbienceModel::Look before = light.model.lookAt(light.model.glows()[2], light.now);
    light.model.tick();
    const auto& moved = light.model.glows()[2];
    EXPECT_EQ(moved.look.from, before);
    EXPECT_GE(moved.look.seconds, 5);
    EXPECT_LE(moved.look.seconds, 16);
    EXPECT_GE(moved.look.to.opacity, 0.18);
    EXPECT_LE(moved.look.to.opacity, 0.95);
    // `core` and `edge` are positions on the ramp, so the distance is counted in ramp steps.
    EXPECT_LE(std::abs(moved.edge - moved.core), 2) << "the rim is a neighbour on the ramp";

    // The same accent in new colours: places kept, colours change over 0.3 s.
    QList<int> cores;
    for (const auto& g : light.model.glows())
        cores << g.core;
    QList<QColor> warmer;
    for (const QColor& c : ramp)
        warmer << c.lighter(130);
    // The accent is still "violet" and the ramp has as many colours as before, so each glow's old
    // position stays valid.
    light.model.setRampColours(warmer);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(light.model.glows()[i].core, cores[i]);
        EXPECT_DOUBLE_EQ(light.model.glows()[i].centre.seconds, 0.3);
    }
    // Another accent: new places, over 0.5 s.
    light.model.setAccent(QStringLiteral("ocean"));
    // Changing the accent alone is enough to recolour the glows; the ramp is not set again.
    EXPECT_DOUBLE_EQ(light.model.glows()[0].centre.seconds, 0.5);
}

TEST(AmbienceModelTest, WithoutMotionTheGlowsStayWhereTheyWerePlaced)
{
    Light light;
    light.model.setAnimates(false);
    light.model.setStrength(0.5);
    light.model.setRampColours(ramp);
    light.model.layout(900, 44);
    EXPECT_FALSE(light.model.running());
    EXPECT_TRUE(light.model.settledAt(light.now)) << "placed at once, the reveal without a fade";
    light.model.setAnimates(true);
    // Allowing motion starts the timer without another layout, as strength, colours and places are
    // already set.
    EXPECT_TRUE(light.model.running());
    // The three points lie on a line, 0.35 + 0.35 × the argument, from no light at -1 to 0.7 at 1.
    EXPECT_DOUBLE_EQ(AmbienceModel::strengthFor(-1), 0);
    EXPECT_DOUBLE_EQ(AmbienceModel::strengthFor(0), 0.35);
    EXPECT_DOUBLE_EQ(AmbienceModel::strengthFor(1), 0.7);
}
