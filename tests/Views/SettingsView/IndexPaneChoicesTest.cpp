// The rules behind the Indexing and Activity & History panes: the offered values, the rule switches,
// how the folder lists grow, and the note under a folder left out of activity.

#include "Views/SettingsPanes/IndexPanes.h"

#include <gtest/gtest.h>

using namespace qm;
namespace C = IndexPaneChoices;

// A stored value the picker does not offer shows no choice (and showing writes nothing: the pane
// writes only on a pick).
TEST(IndexPaneChoices, PickersOfferTheirValuesAndShowNoChoiceForAnOtherValue)
{
    struct Case {
        QList<C::Option> options;
        int stored;
        std::optional<int> chosen;
    };
    const std::vector<Case> cases = {
        {C::retentions(), 400, 3}, {C::retentions(), 30, 0},  {C::retentions(), 180, std::nullopt},
        {C::rescanIntervals(), 24, 3}, {C::rescanIntervals(), 168, 4}, {C::rescanIntervals(), 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(C::chosenIndex(c.options, c.stored), c.chosen);
    }
    QList<int> days;
    for (const C::Option& o : C::retentions())
        days.append(o.value);
    EXPECT_EQ(days, (QList<int>{30, 90, 365, 400}));
    QList<int> hours;
    for (const C::Option& o : C::rescanIntervals())
        hours.append(o.value);
    EXPECT_EQ(hours, (QList<int>{1, 6, 12, 24, 168}));
    EXPECT_EQ(C::rescanIntervals()[3].label, "1 day");
}

TEST(IndexPaneChoices, ARuleSwitchStoresItsNameOnceAndTurnedOnRemovesEveryCopy)
{
    using R = IndexScope::Rule;
    struct Case {
        QStringList disabled;
        R rule;
        bool on;
        QStringList after;
    };
    const std::vector<Case> cases = {
        {{}, R::trash, false, {"trash"}},
        {{"trash", "library", "trash"}, R::trash, true, {"library"}},
        {{"trash", "library", "trash"}, R::trash, false, {"library", "trash"}},
        {{"library", "unknown"}, R::transientFiles, false, {"library", "unknown", "transientFiles"}},
        {{"library"}, R::packages, true, {"library"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disabled.join(',').toStdString());
        const QStringList after = C::withRule(c.disabled, c.rule, c.on);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(C::ruleOn(after, c.rule), c.on);
    }
}

// Both lists take chosen folders normalised, compared with the list's own entries normalised: a
// folder chosen with a trailing slash is the folder already listed.
TEST(IndexPaneChoices, AddingFoldersAppendsOnlyNewOnesNormalised)
{
    struct Case {
        QStringList folders;
        QStringList chosen;
        std::optional<QStringList> after;
    };
    const std::vector<Case> cases = {
        {{"/home/u/a"}, {"/home/u/b", "/home/u/a", "/home/u/c"}, QStringList{"/home/u/a", "/home/u/b", "/home/u/c"}},
        {{"/a/b"}, {"/a/b/"}, std::nullopt},
        {{"/a/b/"}, {"/a/b"}, std::nullopt},
        {{}, {"/x/", "/x", ""}, QStringList{"/x"}},
        {{"/a"}, {"/a"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.join(',').toStdString());
        EXPECT_EQ(C::grown(c.folders, c.chosen), c.after);
    }
    EXPECT_EQ(C::without({"/a", "/b", "/a", "/c"}, "/a"), (QStringList{"/b", "/c"}));
}

TEST(IndexPaneChoices, TheActivityNoteNamesTheRuleThatAlreadyLeavesAFolderOut)
{
    const QString home = QStringLiteral("/home/someone");
    struct Case {
        QString path;
        QStringList disabled;
        std::optional<QString> note;
    };
    const std::vector<Case> cases = {
        {home + "/.cache/x", {}, QString::fromUtf8("Excluded by the rule “Library folder”")},
        // Without the library rule the dot folder is still a hidden folder.
        {home + "/.cache/x", {"library"}, QString::fromUtf8("Excluded by the rule “Hidden folders”")},
        {home + "/.cache/x/", {"library", "hiddenFolders"}, std::nullopt},
        {home + "/.config/app", {}, QString::fromUtf8("Excluded by the rule “Library folder”")},
        {home + "/Work/.DS_Store", {}, QString::fromUtf8("Excluded by the rule “Log, lock and temporary files”")},
        {home + "/Work/.DS_Store", {"transientFiles"}, QString::fromUtf8("Excluded by the rule “Hidden folders”")},
        {home + "/Work/.DS_Store", {"transientFiles", "hiddenFolders"}, std::nullopt},
        {home + "/Work", {}, std::nullopt},
        {home + "/Work/node_modules", {}, QString::fromUtf8("Excluded by the rule “Build output”")},
        {home + "/.local/share/Trash/files", {}, QString::fromUtf8("Excluded by the rule “Trash”")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path + " without " + c.disabled.join(',')).toStdString());
        // The folder's own place in the list does not count.
        const IndexScope::Configuration configuration(c.disabled, {IndexScope::normalise(c.path)}, false, home);
        EXPECT_EQ(C::activityNote(c.path, configuration), c.note);
    }
}

// The rules' texts speak of this system's folders.
TEST(IndexPaneChoices, TheRulesDescribeLinuxFolders)
{
    const QString all = [] {
        QString text;
        for (IndexScope::Rule rule : IndexScope::allRules)
            text += IndexScope::detail(rule) + QLatin1Char('\n');
        return text;
    }();
    for (const char* gone : {"~/Library", "macOS", "Photos and Music", ".DS_Store", "DerivedData", "Pods"})
        EXPECT_FALSE(all.contains(QLatin1String(gone))) << gone;
    for (const char* named : {"~/.cache", "~/.config", "~/.local/share", "~/.local/share/Trash", "node_modules", "*.part"})
        EXPECT_TRUE(all.contains(QLatin1String(named))) << named;
}
