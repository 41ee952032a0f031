// The command palette in the program's own window (the wiring main builds): Ctrl+K opens it, typing
// ranks the rows, Down and Return run the second row and close it; Escape removes it at once without
// motion and after its closing motion with it; a file in an indexed folder enters the hits; rows
// refreshed while it is open leave the list where the keys took it, and rows made anew under a
// resting pointer leave the highlight where the keys put it; a palette that goes leaves another's
// search; the program's reading asks whether a matched file is still there; "Open
// Settings" brings up the settings window.
#include "App/AppDelegate.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/ShellWiring.h"
#include "Core/Browser/Browser.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Palette/FileNameSearch.h"
#include "Core/Palette/PaletteServices.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/ProductTourFlow.h"
#include "Core/Window/WindowPresenter.h"
#include "Views/CommandCenter/CommandCenterModel.h"
#include "support/TestSupport.h"
#include "ProgramWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using qmtest::findShown;

class PaletteWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("palette"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/apple.txt", "x"));
    }
    void launch(bool animations)
    {
        AppSettings::shared().setAnimationsEnabled(animations);
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().location().size() > 0 && !Browser::shared().isLoading(); }, 90s));
        // A palette an earlier test in this process left open would take Ctrl+K as "close".
        WindowPresenter::of(Browser::shared()).setShowCommandCenter(false);
    }
    bool paletteShown() const { return WindowPresenter::of(Browser::shared()).showCommandCenter(); }
    QObject* paletteModel() const
    {
        QQuickItem* view = findShown(window->contentItem(), QStringLiteral("commandCenterView"));
        return view ? view->property("model").value<QObject*>() : nullptr;
    }
    // Ctrl+K, then the field holds the keys.
    void open()
    {
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            QQuickItem* focused = window->activeFocusItem();
            return focused && focused->objectName() == QLatin1String("commandCenterField");
        }, 20s)) << "the palette's field never took the keys";
    }
    // Whether the palette's row `index` lies wholly within its list's view.
    bool rowShown(int index) const
    {
        QQuickItem* view = findShown(window->contentItem(), QStringLiteral("commandCenterList"));
        QQuickItem* row = nullptr;
        if (!view || !QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index)) || !row)
            return false;
        const double top = view->property("contentY").toDouble();
        return row->y() >= top - 0.5 && row->y() + row->height() <= top + view->height() + 0.5;
    }
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
};

} // namespace

TEST_F(PaletteWindow, CtrlKTypeDownReturnRunsTheSecondRowAndCloses)
{
    launch(false);
    open();
    QObject* model = paletteModel();
    ASSERT_NE(model, nullptr);
    EXPECT_GE(model->property("count").toInt(), 21 - 13) << "the empty query's list";
    type(QStringLiteral("show"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->property("query").toString() == "show"; }, 30s));
    EXPECT_EQ(model->property("highlighted").toInt(), 0);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(model->property("highlighted").toInt(), 1);
    QTest::keyClick(window, Qt::Key_Tab);   // Tab stays in the palette
    EXPECT_EQ(window->activeFocusItem()->objectName(), "commandCenterField");
    QTest::keyClick(window, Qt::Key_Return);   // "Show Control Panel", the second "Show" command
    EXPECT_FALSE(paletteShown()) << "without motion the palette goes at once";
    EXPECT_TRUE(ControlPanelStore::shared().isOpen());
}

TEST_F(PaletteWindow, EscapeRemovesAtOnceWithoutMotionAndAfterTheMotionWithIt)
{
    launch(true);
    open();
    // The press alone, with no turn of the event loop after it: a busy machine may spend the whole
    // closing motion inside a key click's event processing.
    QTest::keyPress(window, Qt::Key_Escape);
    EXPECT_TRUE(paletteShown()) << "the closing motion runs first";
    QTest::keyRelease(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !paletteShown(); }, 30s));

    AppSettings::shared().setAnimationsEnabled(false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "commandCenterView") == nullptr; }, 30s));
    open();
    type(QStringLiteral("zz"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(paletteShown());
}

TEST_F(PaletteWindow, OddQueriesMatchLiterallyAndStartNothing)
{
    launch(false);
    open();
    const QPointer<QObject> model = paletteModel();
    ASSERT_NE(model, nullptr);
    // Each holds a space or a character no path of the test's sandbox has: rows match their paths too,
    // and a bare "-rf" matched every place once the sandbox's random name began with "rf".
    for (const QString& query : {QStringLiteral("$(touch x)"), QStringLiteral("rm -rf ~"), QStringLiteral("'\"\\*?")}) {
        SCOPED_TRACE(query.toStdString());
        model->setProperty("query", query);
        ASSERT_TRUE(model->property("nothingMatches").toBool());
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_TRUE(paletteShown()) << "nothing matches, so Return runs nothing";
        ASSERT_NE(model, nullptr) << "the palette went";
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/x"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/x"));
}

// End steps to the last row and the list scrolls (easing, with motion on) until that row is in
// view; Home goes back up.
TEST_F(PaletteWindow, AKeyStepScrollsTheHighlightedRowIntoView)
{
    launch(true);
    open();
    QObject* model = paletteModel();
    ASSERT_NE(model, nullptr);
    const int last = model->property("count").toInt() - 1;
    ASSERT_GT(last, 8) << "more rows than the list shows at once";
    QTest::keyClick(window, Qt::Key_End);
    EXPECT_EQ(model->property("highlighted").toInt(), last);
    const auto list = [&] { return findShown(window->contentItem(), QStringLiteral("commandCenterList")); };
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowShown(last); }, 30s));
    QTest::keyClick(window, Qt::Key_Home);
    EXPECT_TRUE(qmtest::waitUntil([&] { return list() && list()->property("atYBeginning").toBool(); }, 30s))
        << "and back up";
}

// The rows' words are brought up to date while the palette is open (the file names' hits come in, as
// when the index's first walk ends and "Last indexed" changes): the list stays where the keys took it.
// It went back to its top, the highlighted last row out of view.
TEST_F(PaletteWindow, RowsRefreshedWhileOpenKeepTheHighlightedRowInView)
{
    launch(false);
    open();
    auto* model = qobject_cast<QAbstractItemModel*>(paletteModel());
    ASSERT_NE(model, nullptr);
    const int last = model->rowCount() - 1;
    ASSERT_GT(last, 8) << "more rows than the list shows at once";
    QTest::keyClick(window, Qt::Key_End);
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowShown(last); }, 30s));
    const int subtitle = model->roleNames().key("subtitle");
    const auto favoritesSubtitle = [&] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row, 0);
            if (model->data(at, model->roleNames().key("itemId")).toString() == QLatin1String("cmd.favorites"))
                return model->data(at, subtitle).toString();
        }
        return QString();
    };
    const QString before = favoritesSubtitle();
    ASSERT_FALSE(before.isEmpty()) << "the favourites' row among the first rows";

    Browser::shared().toggleFavorite(folder + "/apple.txt");
    Q_EMIT FileNameSearch::shared().hitsChanged();
    ASSERT_TRUE(qmtest::waitUntil([&] { return favoritesSubtitle() != before; }, 30s)) << "the rows were brought up to date";
    qmtest::settledGrab(window);
    EXPECT_TRUE(rowShown(last)) << "the list went back to its top";
    EXPECT_EQ(model->property("highlighted").toInt(), last);
    Browser::shared().toggleFavorite(folder + "/apple.txt");
}

// The pointer rests on a row and takes the highlight by moving there; the keys step one further; then
// the rows are made anew as a file hit comes in, the row under the pointer with them. The highlight
// stays on the keys' row: it went back to the row under the resting pointer, and Return ran that one.
TEST_F(PaletteWindow, RowsMadeAnewUnderARestingPointerLeaveTheKeysHighlight)
{
    for (const char* name : {"apple-1.txt", "apple-2.txt", "apple-3.txt"})
        ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
    launch(false);
    open();
    auto* model = qobject_cast<QAbstractItemModel*>(paletteModel());
    ASSERT_NE(model, nullptr);
    const int idRole = model->roleNames().key("itemId");
    const int titleRole = model->roleNames().key("title");
    const auto has = [&](const QString& title) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, 0), titleRole).toString() == title)
                return true;
        return false;
    };
    const auto highlightedId = [&] {
        return model->data(model->index(model->property("highlighted").toInt(), 0), idRole).toString();
    };
    // The pointer counts only once the keys' guard (a quarter of a second) has passed: waited on the
    // clock, never shorter.
    const auto pastTheGuard = [] {
        const auto keyed = std::chrono::steady_clock::now();
        return qmtest::waitUntil([&] { return std::chrono::steady_clock::now() - keyed > 400ms; }, 10s);
    };
    type(QStringLiteral("apple"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return has("apple-3.txt"); }, 30s)) << "the browsed folder's files among the hits";
    ASSERT_GE(model->rowCount(), 3);
    ASSERT_TRUE(pastTheGuard());

    QQuickItem* list = findShown(window->contentItem(), QStringLiteral("commandCenterList"));
    ASSERT_NE(list, nullptr);
    QQuickItem* second = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, second), Q_ARG(int, 1)));
    ASSERT_NE(second, nullptr);
    QTest::mouseMove(window, second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->property("highlighted").toInt() == 1; }, 30s))
        << "the pointer moved onto the second row and took the highlight";
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_EQ(model->property("highlighted").toInt(), 2);
    const QString chosen = highlightedId();
    ASSERT_TRUE(pastTheGuard());

    ASSERT_TRUE(qmtest::writeFile(folder + "/apple-0.txt", "x"));
    FileNameSearch::shared().refresh();
    ASSERT_TRUE(qmtest::waitUntil([&] { return has("apple-0.txt"); }, 30s)) << "the new hit came in";
    // Something else in the window changes, as the index's progress does while it walks: Qt Quick
    // then hands the resting pointer's hover again to whatever lies under it at the next frame it
    // draws (a grab does not).
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    for (const double opacity : {0.99, 1.0}) {
        const int before = frames;
        window->contentItem()->setOpacity(opacity);
        ASSERT_TRUE(qmtest::waitUntil([&] { return frames > before; }, 30s));
    }
    EXPECT_EQ(highlightedId(), chosen) << "the row under the resting pointer took the highlight";
}

// Two palettes, as two windows have: the one that goes (or whose removal comes late) leaves the other's
// file search running. It stopped the shared search, and the open palette found no files.
TEST_F(PaletteWindow, APaletteThatGoesLeavesAnotherPalettesSearch)
{
    auto first = std::make_unique<CommandCenterModel>();
    CommandCenterModel second;
    first->setProperty("query", QStringLiteral("ap"));
    second.setProperty("query", QStringLiteral("apple"));
    ASSERT_EQ(FileNameSearch::shared().term(), QStringLiteral("apple"));
    first.reset();
    EXPECT_EQ(FileNameSearch::shared().term(), QStringLiteral("apple"));
}

// The program's reading of the window asks, of a file a query matches, whether it is still there: a
// file gone since the index measured its folder is not offered; a link is offered as itself.
// The index's files in the reading are made once per change of the index, not at every key, and go
// when the palette does.
TEST_F(PaletteWindow, TheProgramsReadingAsksWhetherAMatchedFileIsStillThere)
{
    QFile large(QDir::homePath() + "/palette-large.bin");   // in the home the index walks
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(8'000'000));   // above the duplicate floor
    large.close();
    launch(false);
    const auto listed = [&](const PaletteInputs& in) {
        return std::any_of(in.indexFiles.begin(), in.indexFiles.end(), [&](const auto& file) { return file.path == large.fileName(); });
    };
    PaletteInputs in;
    ASSERT_TRUE(qmtest::waitUntil([&] { return listed(in = PaletteServices::shared().read()); }, 60s)) << "the index never listed it";
    ASSERT_TRUE(in.present);
    EXPECT_TRUE(in.present(folder + "/apple.txt"));
    EXPECT_FALSE(in.present(folder + "/gone.txt"));
    ASSERT_TRUE(QFile::link(folder + "/gone.txt", folder + "/dangling"));
    EXPECT_TRUE(in.present(folder + "/dangling"));

    EXPECT_TRUE(PaletteServices::shared().read().indexFiles.isSharedWith(in.indexFiles)) << "made again for a second reading";
    { CommandCenterModel gone; }   // a palette goes
    EXPECT_FALSE(PaletteServices::shared().read().indexFiles.isSharedWith(in.indexFiles)) << "kept past the palette";
    large.remove();
}

// The settings window is reachable from the keyboard: Ctrl+K, "settings" (its one match counted as
// "1 result"; it said "1 results"), Return.
TEST_F(PaletteWindow, OpenSettingsShowsTheSettingsWindow)
{
    launch(false);
    open();
    auto* model = qobject_cast<QAbstractItemModel*>(paletteModel());
    ASSERT_NE(model, nullptr);
    type(QStringLiteral("settings"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->property("query").toString() == "settings"; }, 30s));
    const QModelIndex first = model->index(model->property("highlighted").toInt(), 0);
    EXPECT_EQ(model->data(first, Qt::UserRole + 1).toString(), "cmd.settings");
    EXPECT_EQ(model->data(first, Qt::UserRole + 2).toString(), "Open Settings");
    EXPECT_EQ(model->property("resultsText").toString(), "1 result") << "the one match's count, in the singular";
    QTest::keyClick(window, Qt::Key_Return);
    const auto settingsShown = [] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("settingsWindow") && w->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(qmtest::waitUntil(settingsShown, 30s)) << "no settings window";
    EXPECT_FALSE(paletteShown());
}

// "tour" finds "Show Product Tour" (the README promises the tour from the palette), and Return starts
// it as Help's menu item does: the palette goes and the tour holds the window.
TEST_F(PaletteWindow, TourFindsTheProductTourAndReturnStartsIt)
{
    launch(false);
    open();
    auto* model = qobject_cast<QAbstractItemModel*>(paletteModel());
    ASSERT_NE(model, nullptr);
    type(QStringLiteral("tour"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->property("query").toString() == "tour"; }, 30s));
    const QModelIndex first = model->index(model->property("highlighted").toInt(), 0);
    EXPECT_EQ(model->data(first, Qt::UserRole + 1).toString(), "cmd.tour");
    EXPECT_EQ(model->data(first, Qt::UserRole + 2).toString(), "Show Product Tour");
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(paletteShown());
    EXPECT_TRUE(ProductTourFlow::shared().isActive());
    EXPECT_TRUE(qmtest::waitUntil([] { return WindowPresenter::of(Browser::shared()).tourActive(); }, 30s));
    ProductTourFlow::shared().finish();
    ASSERT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
}
