#include "Views/SettingsView/SettingsBadges.h"
#include "Views/SettingsView/SettingsPane.h"
#include "Views/SettingsView/SettingsSearch.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>

#include <optional>
#include <vector>

using namespace qm;

namespace {

QStringList settingsSearchIds(const QString& text)
{
    QStringList ids;
    for (const SettingsSearchEntry* entry : SettingsSearch::matches(text, QLocale(QLocale::English, QLocale::UnitedStates)))
        ids.append(QString::fromLatin1(entry->id));
    return ids;
}

} // namespace

TEST(SettingsPane, RawValuesAndTable)
{
    ASSERT_EQ(SettingsPanes::all().size(), 15);
    QSet<QString> raws;
    for (int i = 0; i < SettingsPanes::all().size(); ++i) {
        const SettingsPaneInfo& info = SettingsPanes::all()[i];
        EXPECT_EQ(int(info.pane), i) << "the table is in the pane list's order";
        raws.insert(QString::fromLatin1(info.raw));
        EXPECT_EQ(SettingsPanes::fromRaw(QString::fromLatin1(info.raw)), info.pane);
    }
    EXPECT_EQ(raws.size(), 15);

    struct Case {
        QString raw;
        std::optional<SettingsPane> pane;
    };
    const std::vector<Case> cases = {
        {"history", SettingsPane::history},
        {"general", SettingsPane::general},
        {"operations", SettingsPane::operations},
        {"", std::nullopt},
        {"History", std::nullopt},      // exact text only
        {" history", std::nullopt},
        {"trash", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(SettingsPanes::fromRaw(c.raw), c.pane);
    }
    EXPECT_EQ(SettingsPanes::label(SettingsPane::history), "Activity & History");
    EXPECT_STREQ(SettingsPanes::info(SettingsPane::indexing).symbol, "externaldrive.badge.timemachine");
}

TEST(SettingsBadges, Texts)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(SettingsBadges::recentOperations(0), std::nullopt);
    EXPECT_EQ(SettingsBadges::recentOperations(1), QString("1 recent operation"));
    EXPECT_EQ(SettingsBadges::recentOperations(2), QString("2 recent operations"));
    EXPECT_EQ(SettingsBadges::filesIndexed(0, english), std::nullopt);
    EXPECT_EQ(SettingsBadges::filesIndexed(1, english), QString("1 file indexed"));
    EXPECT_EQ(SettingsBadges::filesIndexed(1234567, english), QString("1,234,567 files indexed"));
    EXPECT_EQ(SettingsBadges::filesIndexed(1234567, QLocale(QLocale::German, QLocale::Germany)), QString("1.234.567 files indexed"));
    EXPECT_EQ(SettingsBadges::visibleCards(15), "15 of 15 cards");
    EXPECT_EQ(SettingsBadges::visibleCards(0), "0 of 15 cards");
    EXPECT_EQ(SettingsBadges::daysRecorded(0), "no history yet");
    EXPECT_EQ(SettingsBadges::daysRecorded(1), "1 day recorded");
    EXPECT_EQ(SettingsBadges::daysRecorded(12), "12 days recorded");

    // Only the four panes that carry one get a line, from their own figure.
    SettingsBadges::Figures figures;
    figures.recentOperations = 0;
    figures.filesIndexed = 0;
    figures.visibleCards = 15;
    figures.daysRecorded = 0;
    QStringList shown;
    for (const SettingsPaneInfo& info : SettingsPanes::all())
        if (const auto text = SettingsBadges::text(info.badge, figures, english))
            shown.append(QString::fromLatin1(info.raw) + ": " + *text);
    EXPECT_EQ(shown, QStringList({"dashboard: 15 of 15 cards", "history: no history yet"}));
}

TEST(SettingsSearch, CatalogueAndMatches)
{
    QSet<QString> ids;
    QSet<int> panes;
    for (const SettingsSearchEntry& entry : SettingsSearch::all()) {
        ids.insert(QString::fromLatin1(entry.id));
        panes.insert(int(entry.pane));
        EXPECT_EQ(SettingsSearch::find(QString::fromLatin1(entry.id)), &entry);
        for (const QString& word : entry.keywords)
            EXPECT_EQ(word, word.toLower()) << entry.id;
    }
    EXPECT_EQ(ids.size(), SettingsSearch::all().size()) << "ids are unique";
    EXPECT_EQ(panes.size(), 15) << "every pane has an entry";
    EXPECT_EQ(SettingsSearch::find("nothing"), nullptr);

    struct Case {
        QString text;
        QStringList ids;
    };
    const std::vector<Case> cases = {
        {" gb ", {"sizes"}},                                  // detail and keyword, listed once
        {"Trash", {"trashauto", "fulltrash", "trash", "excluded"}},
        {"privacy", {"excluded", "local", "permissions"}},    // a keyword, then the pane's title twice
        {"hidden", {"hidden", "searchhidden", "indexhidden"}},
        {"menu bar", {"menubar"}},
        {"menubar", {"menubar"}},                             // the keyword alone
        // The rows by the words they show: General's "Double-click a file", "Open at login" and
        // "Show in the panel"; nothing for glass, which this desktop does not draw.
        {"double", {"doubleclick"}},
        {"click", {"doubleclick"}},
        {"login", {"login", "signin", "reset"}},
        {"in the panel", {"menubar"}},
        {"glass", {}},
        {"zzz", {}},
        {"", {}},
        {"g", {}},
        {" g\t", {}},                                          // one letter with spaces around it
        {"\u00A0gb\u2003", {"sizes"}},                         // space separators are trimmed too
        {"gb\n", {}},                                          // a line break is not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(settingsSearchIds(c.text), c.ids);
    }
}

// Rows of the panes a person looks for by the words on them: the tempo switch, external disks, the
// shelf's question, the weekly summary, kept previews, support. Before, these found nothing (or only
// another pane's row), though each pane shows them.
TEST(SettingsSearch, PaneRowsAreFoundByTheirWords)
{
    struct Case {
        QString text;
        QStringList ids;
    };
    const std::vector<Case> cases = {
        {"bpm", {"tempo"}},
        {"Tempo", {"tempo"}},
        {"external", {"external"}},
        {"usb", {"external"}},
        {"shelf", {"inspector", "animations", "shelfclear", "thumbs"}},
        {"summary", {"weekly"}},
        {"cache", {"excluded", "keptpreviews"}},
        {"support", {"support"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(settingsSearchIds(c.text), c.ids);
    }
}

TEST(SettingsSearch, TranslatedTextsAreComparedByLetter)
{
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_TRUE(SettingsSearch::localizedContains("Taille des éléments", "ELEMENTS", french));
    EXPECT_TRUE(SettingsSearch::localizedContains("Größe", "grosse", QLocale(QLocale::German)));
    EXPECT_FALSE(SettingsSearch::localizedContains("Taille", "tailles", french));
    EXPECT_TRUE(SettingsSearch::searches(" ab "));
    EXPECT_FALSE(SettingsSearch::searches(" a "));
}

TEST(SettingsSearch, NothingMatchesShowsTheTextAsTyped)
{
    EXPECT_EQ(SettingsSearch::nothingMatches("zzz"), QString::fromUtf8("Nothing matches “zzz”."));
    // Filled in one pass: a typed placeholder or markup is not read again.
    EXPECT_EQ(SettingsSearch::nothingMatches(" %1 <b>x</b> "), QString::fromUtf8("Nothing matches “ %1 <b>x</b> ”."));
}
