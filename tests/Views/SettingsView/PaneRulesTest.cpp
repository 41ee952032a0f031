// The rules behind the Appearance, Browsing, Files & Operations and Search panes' controls.

#include "Views/SettingsView/PaneRules.h"

#include "Core/Settings/SettingEnums.h"

#include <gtest/gtest.h>

using namespace qm;

// A dial writes whole steps only, inside its range, and nothing when the step is what is stored.
TEST(PaneRules, DialStepping)
{
    struct Case {
        const char* name;
        double position;
        int from, to, step, stored;
        std::optional<int> written;
    };
    const std::vector<Case> cases = {
        {"52.4 from 50: still 50", 52.4, 0, 100, 5, 50, std::nullopt},
        {"52.5 from 50: 55", 52.5, 0, 100, 5, 50, 55},
        {"Top Chart 57: 60", 57, 20, 100, 10, 100, 60},
        {"Top Chart below 25: 20", 24.9, 20, 100, 10, 100, 20},
        {"Top Chart at 20.0: 20", 20, 20, 100, 10, 100, 20},
        {"Top Chart 25: 30 (halves away from zero)", 25, 20, 100, 10, 100, 30},
        {"Top Chart 34.9: 30", 34.9, 20, 100, 10, 100, 30},
        {"a stored 47 moved to 47.2: 45", 47.2, 0, 100, 5, 47, 45},
        {"a stored 47 at 48: 50", 48, 0, 100, 5, 47, 50},
        {"the top: 100", 100, 0, 100, 5, 95, 100},
        {"past the top: 100", 130, 0, 100, 5, 95, 100},
        {"no step", 50, 0, 100, 0, 40, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneRules::dialWrite(c.position, c.from, c.to, c.step, c.stored), c.written) << c.name;
}

// "Restore Defaults" is off while glass, colour intensity and ambient light all round to 50; a
// glass that is never shown on this desktop still counts.
TEST(PaneRules, AtDefaults)
{
    struct Case {
        qint64 glass, colour, ambient;
        bool atDefaults;
    };
    const std::vector<Case> cases = {
        {50, 50, 50, true},  {48, 52, 50, true},  {52, 48, 52, true},  {47, 50, 50, false},
        {50, 53, 50, false}, {50, 50, 47, false}, {80, 50, 50, false}, {50, 50, 53, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneRules::atDefaults(c.glass, c.colour, c.ambient), c.atDefaults) << c.glass << " " << c.colour << " " << c.ambient;
}

// A column's switch: every copy goes, one is appended when it is turned off, unknown entries stay.
TEST(PaneRules, ColumnSwitches)
{
    QStringList hidden;
    hidden = PaneRules::columnsAfter(hidden, "bpm", false);
    hidden = PaneRules::columnsAfter(hidden, "kind", false);
    EXPECT_EQ(hidden, QStringList({"bpm", "kind"}));
    hidden = PaneRules::columnsAfter(hidden, "bpm", true);
    EXPECT_EQ(hidden, QStringList({"kind"}));

    const QStringList twice = {"size", "later", "size"};
    EXPECT_EQ(PaneRules::columnsAfter(twice, "size", false), QStringList({"later", "size"}));
    EXPECT_EQ(PaneRules::columnsAfter(twice, "size", true), QStringList({"later"}));
    EXPECT_EQ(PaneRules::columnsAfter({"later"}, "kind", false), QStringList({"later", "kind"}));
    EXPECT_EQ(PaneRules::columnsAfter({"later", "kind"}, "kind", true), QStringList({"later"}));
}

// Steppers stop at their ends, and the last step lands on the end: "Stop after" reaches 50,000
// stepping 500 from 100.
TEST(PaneRules, SteppersAtTheirEnds)
{
    struct Case {
        const char* name;
        int value, from, to, step;
        bool up;
        int result;
    };
    const std::vector<Case> cases = {
        {"search from the default up", 3000, 100, 50000, 500, true, 3500},
        {"search from the default down", 3000, 100, 50000, 500, false, 2500},
        {"search's last step up lands on the end", 49600, 100, 50000, 500, true, 50000},
        {"search at the top", 50000, 100, 50000, 500, true, 50000},
        {"search's last step down lands on 100", 500, 100, 50000, 500, false, 100},
        {"search at the bottom", 100, 100, 50000, 500, false, 100},
        {"counts at 0", 0, 0, 5000, 100, false, 0},
        {"counts at 5000", 5000, 0, 5000, 100, true, 5000},
        {"history at 10", 10, 10, 1000, 10, false, 10},
        {"history at 1000", 1000, 10, 1000, 10, true, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneRules::stepped(c.value, c.from, c.to, c.step, c.up), c.result) << c.name;
    // From 100 up to the end in steps of 500: 100, 600, ..., 49,600, then 50,000.
    int value = 100;
    int steps = 0;
    while (value < 50000 && steps < 200) {
        value = PaneRules::stepped(value, 100, 50000, 500, true);
        ++steps;
    }
    EXPECT_EQ(value, 50000);
    EXPECT_EQ(steps, 100);
}

TEST(PaneRules, RowHeightsAndAccents)
{
    EXPECT_EQ(PaneRules::rowHeight(0), 54);
    EXPECT_EQ(PaneRules::rowHeight(1), 46);
    EXPECT_EQ(PaneRules::rowHeight(2), 34);
    PaneRules* rules = PaneRules::create(nullptr, nullptr);
    EXPECT_EQ(rules->accentCase("red"), 0);
    EXPECT_EQ(rules->accentCase("ocean"), int(AccentChoice::ocean));
    EXPECT_EQ(rules->accentCase("nope"), -1);
    EXPECT_FALSE(rules->dial(52.4, 0, 100, 5, 50).isValid());
    EXPECT_EQ(rules->dial(52.5, 0, 100, 5, 50).toInt(), 55);
    delete rules;
}
