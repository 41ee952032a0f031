// The settings window as the program opens it (the gear, Ctrl+,): the pane list with its figures,
// the search and its results, and the pane remembered across a restart.

#include "ProgramWindow.h"

#include "Platform/Defaults.h"
#include "Theme/Theme.h"
#include "Views/SettingsView/SettingsPane.h"
#include "Views/SettingsView/SettingsSearch.h"

#include <QFileInfo>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class SettingsWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override { folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("settings"))).canonicalFilePath(); }

    static void clickIn(QQuickWindow* on, QQuickItem* item)
    {
        QTest::mouseClick(on, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Opens the settings window with Ctrl+, in the main window and waits until it is active.
    QQuickWindow* openWithKeys()
    {
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_TRUE(qmtest::waitUntil([&] { return delegate->settingsWindow() && delegate->settingsWindow()->isActive(); }, 30s));
        return delegate->settingsWindow();
    }

    static void typeIn(QQuickWindow* on, const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(on, *c);
    }

    // The first item below `under`, shown or not, that `matches`.
    static QQuickItem* findAny(QQuickItem* under, const std::function<bool(QQuickItem*)>& matches)
    {
        for (QQuickItem* child : under->childItems()) {
            if (matches(child))
                return child;
            if (QQuickItem* found = findAny(child, matches))
                return found;
        }
        return nullptr;
    }

    // Opens the pop-up list of the picker `name` in the shown pane with a click, as a person does,
    // and answers the list's background (null when it did not open).
    static QQuickItem* openList(QQuickWindow* settings, const QString& name)
    {
        QQuickItem* picker = findShown(settings->contentItem(), name);
        EXPECT_NE(picker, nullptr) << name.toStdString();
        if (!picker)
            return nullptr;
        qmtest::scrollSettingsTo(picker);
        QCoreApplication::processEvents();
        clickIn(settings, picker);
        auto* popup = picker->property("popup").value<QObject*>();
        EXPECT_NE(popup, nullptr);
        if (!popup || !qmtest::waitUntil([&] { return popup->property("opened").toBool(); }))
            return nullptr;
        return popup->property("background").value<QQuickItem*>();
    }

    static QObject* model(QQuickWindow* settings)
    {
        QQuickItem* view = findShown(settings->contentItem(), QStringLiteral("settingsView"));
        return view ? view->property("model").value<QObject*>() : nullptr;
    }

    // Starts the program and opens its settings window with the keys: `settings` and its model.
    void startWithSettings(QQuickWindow*& settings, QObject*& state)
    {
        ASSERT_NO_FATAL_FAILURE(start(true));
        settings = openWithKeys();
        ASSERT_NE(settings, nullptr);
        state = model(settings);
        ASSERT_NE(state, nullptr);
    }

    // The settings window's detail when `item` lies in it, else null.
    static QQuickItem* detailOf(QQuickItem* item)
    {
        for (QQuickItem* p = item; p; p = p->parentItem())
            if (p->objectName() == QLatin1String("settingsDetail"))
                return p;
        return nullptr;
    }

    // Whether `item` shows whole inside the detail's visible part.
    static bool inSight(QQuickItem* item)
    {
        QQuickItem* detail = detailOf(item);
        if (!detail)
            return false;
        const QRectF at = item->mapRectToItem(detail, QRectF(0, 0, item->width(), item->height()));
        return at.top() >= 0 && at.bottom() <= detail->height();
    }

    // The row or card of the shown pane that names `entry`, when the keys are in it.
    static bool keysIn(QQuickWindow* settings, const QString& entry)
    {
        for (QQuickItem* p = settings->activeFocusItem(); p; p = p->parentItem())
            if (p->property("entry").toString() == entry)
                return true;
        return false;
    }
};

} // namespace

// The gear opens the window; typing in its search lists settings; clicking "Sign in" shows the
// Account pane, ends the search and remembers "account". The figures under the panes follow.
TEST_F(SettingsWindow, TheGearOpensItAndASearchResultLeadsToItsPane)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickItem* gear = findShown(window->contentItem(), QStringLiteral("settingsButton"));
    ASSERT_NE(gear, nullptr);
    clickIn(window, gear);
    ASSERT_TRUE(qmtest::waitUntil([&] { return delegate->settingsWindow() && delegate->settingsWindow()->isActive(); }, 30s));
    QQuickWindow* settings = delegate->settingsWindow();
    QObject* state = model(settings);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->property("pane").toString(), "general");
    EXPECT_NE(findShown(settings->contentItem(), QStringLiteral("settingsPane_intelligence")), nullptr);

    // The Dashboard row counts the cards the Dashboard pane shows as on.
    const auto badgeOf = [&](const QString& raw) {
        QQuickItem* row = findShown(settings->contentItem(), QStringLiteral("settingsPane_") + raw);
        QQuickItem* badge = row ? findShown(row, QStringLiteral("settingsPaneBadge")) : nullptr;
        return badge ? badge->property("text").toString() : QString();
    };
    const int cards = int(AppSettings::shared().dashboardCards().size());
    EXPECT_EQ(badgeOf("dashboard"), QStringLiteral("%1 of 15 cards").arg(cards));
    QStringList fewer = AppSettings::shared().dashboardCards();
    fewer.removeLast();
    AppSettings::shared().setDashboardCards(fewer);
    EXPECT_TRUE(qmtest::waitUntil([&] { return badgeOf("dashboard") == QStringLiteral("%1 of 15 cards").arg(cards - 1); }));
    EXPECT_TRUE(badgeOf("operations").isEmpty()) << "no second line without a finished operation";

    // Ctrl+F and two letters: the results replace the pane list; the detail keeps General.
    QTest::keyClick(settings, Qt::Key_F, Qt::ControlModifier);
    typeIn(settings, "s");
    EXPECT_TRUE(findShown(settings->contentItem(), QStringLiteral("settingsPaneList")) != nullptr) << "one letter keeps the panes";
    typeIn(settings, "ign");
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(settings->contentItem(), QStringLiteral("settingsResult_signin")); }));
    EXPECT_EQ(findShown(settings->contentItem(), QStringLiteral("settingsPaneList")), nullptr);
    EXPECT_EQ(state->property("pane").toString(), "general");
    QQuickItem* signIn = findShown(settings->contentItem(), QStringLiteral("settingsResult_signin"));
    clickIn(settings, signIn);
    EXPECT_TRUE(qmtest::waitUntil([&] { return state->property("pane").toString() == "account"; }));
    EXPECT_TRUE(state->property("query").toString().isEmpty());
    QQuickItem* field = findShown(settings->contentItem(), QStringLiteral("settingsSearch"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    EXPECT_NE(findShown(settings->contentItem(), QStringLiteral("settingsPaneList")), nullptr);
    EXPECT_EQ(AppSettings::shared().lastPane(), "account");
    // The result's pane is the one shown.
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(settings->contentItem(), QStringLiteral("accountPane")) != nullptr; }));
    EXPECT_EQ(findShown(settings->contentItem(), QStringLiteral("settingsPaneTitle")), nullptr);

    // Text typed as markup or a placeholder shows as typed.
    QTest::keyClick(settings, Qt::Key_F, Qt::ControlModifier);
    typeIn(settings, "%1<b>zz");
    QQuickItem* nothing = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (nothing = findShown(settings->contentItem(), QStringLiteral("settingsNothingMatches"))); }));
    EXPECT_EQ(nothing->property("text").toString(), QString::fromUtf8("Nothing matches “%1<b>zz”."));
    EXPECT_EQ(nothing->property("textFormat").toInt(), int(Qt::PlainText));

    // A new accent recolours the pane list's symbols at once.
    field->setProperty("text", QString());
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(settings->contentItem(), QStringLiteral("settingsPaneList")); }));
    const auto glyphColour = [&] {
        QQuickItem* row = findShown(settings->contentItem(), QStringLiteral("settingsPane_general"));
        QQuickItem* glyph = row ? qmtest::findShownWhere(row, [](QQuickItem* i) { return i->property("name").toString() == "gearshape"; }) : nullptr;
        return glyph ? glyph->property("color").value<QColor>() : QColor();
    };
    const QColor before = glyphColour();
    AppSettings::shared().setAccent(AppSettings::shared().accent() == AccentChoice(0) ? AccentChoice(1) : AccentChoice(0));
    EXPECT_TRUE(qmtest::waitUntil([&] { return glyphColour().isValid() && glyphColour() != before; }));
    EXPECT_EQ(glyphColour(), Theme::shared().accentInk());

    // Up and Down move through the panes from the list.
    QQuickItem* list = findShown(settings->contentItem(), QStringLiteral("settingsPaneList"));
    list->forceActiveFocus();
    QTest::keyClick(settings, Qt::Key_Down);
    EXPECT_EQ(state->property("pane").toString(), "appearance");
    QTest::keyClick(settings, Qt::Key_Up);
    EXPECT_EQ(state->property("pane").toString(), "account");
}

// The keyboard alone finds a setting: Down leads from the search field into the results, the arrows
// step through them (Up from the first goes back to the field), and Return opens the chosen one's
// pane. Before, Down in the field did nothing and only Tab reached the results.
TEST_F(SettingsWindow, TheArrowsLeadFromTheSearchFieldThroughTheResults)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* settings = openWithKeys();
    ASSERT_NE(settings, nullptr);
    QObject* state = model(settings);
    ASSERT_NE(state, nullptr);
    QTest::keyClick(settings, Qt::Key_F, Qt::ControlModifier);
    typeIn(settings, "trash");
    QQuickItem* results = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        results = findShown(settings->contentItem(), QStringLiteral("settingsResults"));
        return results && results->property("count").toInt() >= 2;
    }));
    const auto focusedResult = [&] {
        QQuickItem* focused = settings->activeFocusItem();
        return focused && focused->objectName().startsWith(QLatin1String("settingsResult_")) ? focused->objectName() : QString();
    };
    QTest::keyClick(settings, Qt::Key_Down);
    const QString first = focusedResult();
    ASSERT_FALSE(first.isEmpty()) << "Down left the keys in the field";
    QTest::keyClick(settings, Qt::Key_Down);
    const QString second = focusedResult();
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    QTest::keyClick(settings, Qt::Key_Up);
    EXPECT_EQ(focusedResult(), first);
    QTest::keyClick(settings, Qt::Key_Up);
    QQuickItem* field = findShown(settings->contentItem(), QStringLiteral("settingsSearch"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->property("focused").toBool()) << "Up from the first result goes back to the field";
    EXPECT_EQ(state->property("query").toString(), QStringLiteral("trash"));

    // From the second result back to the field (Ctrl+F), Down lands on the first result again.
    QTest::keyClick(settings, Qt::Key_Down);
    QTest::keyClick(settings, Qt::Key_Down);
    ASSERT_EQ(focusedResult(), second);
    QTest::keyClick(settings, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(field->property("focused").toBool());

    // Down again, then Return: the first result's pane opens and the search ends.
    QTest::keyClick(settings, Qt::Key_Down);
    ASSERT_EQ(focusedResult(), first);
    QTest::keyClick(settings, Qt::Key_Return);
    EXPECT_TRUE(qmtest::waitUntil([&] { return state->property("query").toString().isEmpty(); }));
    EXPECT_NE(findShown(settings->contentItem(), QStringLiteral("settingsPaneList")), nullptr);
}

// Typing as soon as the window shows searches: the field has the keys when the window opens, and
// again when it is shown after being closed from elsewhere in it, with the last query selected so
// the new one replaces it. Before, the keys went nowhere until Ctrl+F or a click on the field.
TEST_F(SettingsWindow, TypingAtOnceSearches)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* settings = openWithKeys();
    ASSERT_NE(settings, nullptr);
    QObject* state = model(settings);
    ASSERT_NE(state, nullptr);
    typeIn(settings, "trash");
    EXPECT_EQ(state->property("query").toString(), QStringLiteral("trash"));

    QTest::keyClick(settings, Qt::Key_Tab);   // the keys leave the field
    QQuickItem* field = findShown(settings->contentItem(), QStringLiteral("settingsSearch"));
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(field->property("focused").toBool());
    QTest::keyClick(settings, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !settings->isVisible(); }));
    window->requestActivate();   // back in the main window
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    ASSERT_EQ(openWithKeys(), settings);
    typeIn(settings, "zip");
    EXPECT_EQ(state->property("query").toString(), QStringLiteral("zip"));
}

// Choosing Search, quitting and starting again: the window opens on Search with an empty field;
// shown again in the same run it is the same window, raised.
TEST_F(SettingsWindow, TheLastPaneSurvivesARestart)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* settings = openWithKeys();
    ASSERT_NE(settings, nullptr);
    QQuickItem* search = findShown(settings->contentItem(), QStringLiteral("settingsPane_search"));
    ASSERT_NE(search, nullptr);
    clickIn(settings, search);
    EXPECT_EQ(AppSettings::shared().lastPane(), "search");
    QTest::keyClick(settings, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !settings->isVisible(); }));
    ASSERT_TRUE(delegate->showSettingsWindow());
    EXPECT_EQ(delegate->settingsWindow(), settings) << "one window, raised again";
    settings->close();

    const QString file = Defaults::shared().filePath();
    quit();
    EXPECT_EQ(Defaults(file).stringValue(QStringLiteral("QVR.settings.lastPane")), QString("search")) << "stored at quit";
    // The next start's window opens on it (the process's shared stores stay: other stores hold the
    // defaults store, so it is read from the file above rather than made again).
    ASSERT_NO_FATAL_FAILURE(start(true));
    settings = openWithKeys();
    ASSERT_NE(settings, nullptr);
    QObject* state = model(settings);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->property("pane").toString(), "search");
    EXPECT_TRUE(state->property("query").toString().isEmpty());
}

// A pane chosen after scrolling down another starts at its top, not where the last one was left.
TEST_F(SettingsWindow, AnotherPaneStartsAtItsTop)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* settings = openWithKeys();
    ASSERT_NE(settings, nullptr);
    QQuickItem* detail = findShown(settings->contentItem(), QStringLiteral("settingsDetail"));
    ASSERT_NE(detail, nullptr);
    const double most = detail->property("contentHeight").toDouble() - detail->height();
    ASSERT_GT(most, 100) << "the General pane is taller than the window";
    detail->setProperty("contentY", most);
    for (const char* raw : {"appearance", "about"}) {
        SCOPED_TRACE(raw);
        clickIn(settings, findShown(settings->contentItem(), QStringLiteral("settingsPane_") + raw));
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(settings->contentItem(), QLatin1String(raw) + QStringLiteral("Pane")); }));
        EXPECT_EQ(detail->property("contentY").toDouble(), 0.0);
        detail->setProperty("contentY", std::max(0.0, detail->property("contentHeight").toDouble() - detail->height()));
    }
}

// Every entry of the settings search leads to its pane, where the row or card that names the entry
// shows the entry's title: the search lists what the panes say. (The Account pane shows its sign-in
// card or its synced settings only in some states, so its entries need only be there.)
TEST_F(SettingsWindow, EverySearchEntryLeadsToARowWithItsTitle)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* settings = openWithKeys();
    ASSERT_NE(settings, nullptr);
    QObject* state = model(settings);
    ASSERT_NE(state, nullptr);
    for (const SettingsSearchEntry& entry : SettingsSearch::all()) {
        SCOPED_TRACE(entry.id);
        const QString id = QString::fromLatin1(entry.id);
        const QString raw = QString::fromLatin1(SettingsPanes::info(entry.pane).raw);
        QMetaObject::invokeMethod(state, "choose", Q_ARG(QString, id));
        QQuickItem* pane = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (pane = findShown(settings->contentItem(), raw + QStringLiteral("Pane"))); }));
        const bool mayBeHidden = entry.pane == SettingsPane::account;
        const auto names = [&](QQuickItem* item) { return item->property("entry").toString() == id; };
        QQuickItem* row = mayBeHidden ? findAny(pane, names) : qmtest::findShownWhere(pane, names);
        ASSERT_NE(row, nullptr) << "no row of the entry in the " << raw.toStdString() << " pane";
        // The title as shown: the row's own text, or a text inside it (a card's heading upper-cased).
        const QString title = SettingsSearch::title(entry);
        const auto showsTitle = [&](QQuickItem* item) {
            const QString text = item->property("text").toString();
            return (mayBeHidden || item->isVisible()) && (text == title || text == title.toUpper());
        };
        EXPECT_TRUE(showsTitle(row) || findAny(row, showsTitle)) << "the row does not show \"" << title.toStdString() << '"';
    }
}

// The pickers of the panes, General's narrow menus and the other panes' choices alike, open one dark
// list, kept inside the window even from a picker at the window's right edge.
TEST_F(SettingsWindow, PickersOpenADarkListInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* settings = openWithKeys();
    ASSERT_NE(settings, nullptr);
    QObject* state = model(settings);
    ASSERT_NE(state, nullptr);
    struct Case {
        const char* pane;
        const char* picker;
    };
    const std::vector<Case> cases = {
        {"general", "choice_defaultViewMode"},
        {"general", "choice_defaultSort"},
        {"general", "choice_defaultAscending"},
        {"dashboard", "picker_dashboardRange"},
        {"history", "picker_historyRetentionDays"},
        {"indexing", "picker_indexIntensity"},
        {"intelligence", "picker_largeFileGB"},
        {"notifications", "threshold_lowSpacePercent"},
    };
    const QRectF inside(QPointF(0, 0), settings->size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picker);
        state->setProperty("pane", QString::fromLatin1(c.pane));
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(settings->contentItem(), QLatin1String(c.pane) + QStringLiteral("Pane")); }));
        if (QLatin1String(c.pane) == QLatin1String("notifications"))
            AppSettings::shared().setLowSpaceAlert(true);
        QQuickItem* list = openList(settings, QString::fromLatin1(c.picker));
        ASSERT_NE(list, nullptr);
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        EXPECT_TRUE(inside.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
                                            << " in " << inside.width() << "x" << inside.height();
        EXPECT_EQ(list->property("color").value<QColor>(), Theme::shared().panelRaised());
        if (const QString dir = qEnvironmentVariable("QM_SHOTS_DIR"); !dir.isEmpty())
            settings->grabWindow().save(dir + QStringLiteral("/list-%1.png").arg(QLatin1String(c.picker)));
        QTest::keyClick(settings, Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return !list->isVisible(); }));
    }
}

// A setting found by typing is reached with the keys alone: Return in the field (or Down to a result,
// then Return) opens the result's pane and hands the keys to that setting's control, scrolled into
// sight; a setting with no control leaves the keys on the pane list at its pane. Before, the keys
// went nowhere once the results went away, and Return in the field did nothing.
TEST_F(SettingsWindow, AResultChosenWithTheKeysHandsThemToItsSetting)
{
    QQuickWindow* settings = nullptr;
    QObject* state = nullptr;
    ASSERT_NO_FATAL_FAILURE(startWithSettings(settings, state));
    struct Case {
        const char* typed;
        bool throughTheList;   // Down to the first result, then Return; else Return in the field
        const char* pane;
        const char* entry;     // whose control takes the keys; none: the pane list has them
    };
    const std::vector<Case> cases = {
        {"trash", false, "operations", "trashauto"},
        {"undo", true, "operations", "ophistory"},   // at the pane's foot: scrolled to
        {"retention", false, "history", "retention"},
        {"collisions", false, "operations", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        state->setProperty("pane", QStringLiteral("general"));
        QTest::keyClick(settings, Qt::Key_F, Qt::ControlModifier);
        typeIn(settings, c.typed);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            QQuickItem* results = findShown(settings->contentItem(), QStringLiteral("settingsResults"));
            return results && results->property("count").toInt() > 0;
        }));
        if (c.throughTheList)
            QTest::keyClick(settings, Qt::Key_Down);
        QTest::keyClick(settings, Qt::Key_Return);
        ASSERT_TRUE(qmtest::waitUntil([&] { return state->property("query").toString().isEmpty(); })) << "the search did not end";
        EXPECT_EQ(state->property("pane").toString(), QLatin1String(c.pane));
        if (c.entry) {
            EXPECT_TRUE(qmtest::waitUntil([&] { return keysIn(settings, QLatin1String(c.entry)); }))
                << "the keys are on " << (settings->activeFocusItem() ? qPrintable(settings->activeFocusItem()->objectName()) : "nothing");
            EXPECT_TRUE(qmtest::waitUntil([&] { return inSight(settings->activeFocusItem()); })) << "the setting is out of sight";
        } else {
            // The list hands them to its row of the pane.
            EXPECT_TRUE(qmtest::waitUntil([&] {
                for (QQuickItem* p = settings->activeFocusItem(); p; p = p->parentItem())
                    if (p->objectName() == QLatin1String("settingsPaneList"))
                        return settings->activeFocusItem()->objectName() == QStringLiteral("settingsPane_") + QLatin1String(c.pane);
                return false;
            })) << "the keys are not on the pane list's row of the pane";
        }
    }
}

// Tab through a pane taller than the window: every control that takes the keys is scrolled into
// sight. Before, the detail stayed put and the focus went on below the window's edge.
TEST_F(SettingsWindow, TabKeepsTheFocusedControlInSight)
{
    QQuickWindow* settings = nullptr;
    QObject* state = nullptr;
    ASSERT_NO_FATAL_FAILURE(startWithSettings(settings, state));
    for (const char* pane : {"operations", "general"}) {
        SCOPED_TRACE(pane);
        state->setProperty("pane", QString::fromLatin1(pane));
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(settings->contentItem(), QLatin1String(pane) + QStringLiteral("Pane")); }));
        findShown(settings->contentItem(), QStringLiteral("settingsPaneList"))->forceActiveFocus(Qt::TabFocusReason);
        int inDetail = 0;
        for (int tab = 0; tab < 60; ++tab) {
            QTest::keyClick(settings, Qt::Key_Tab);
            QQuickItem* focused = settings->activeFocusItem();
            if (!focused || !detailOf(focused)) {
                if (inDetail > 0)
                    break;   // through the pane and out of it
                continue;
            }
            ++inDetail;
            EXPECT_TRUE(qmtest::waitUntil([&] { return inSight(focused); }))
                << "control " << inDetail << " (" << qPrintable(focused->objectName()) << ") is out of sight";
        }
        EXPECT_GT(inDetail, 5) << "Tab reached too few of the pane's controls";
    }
}
