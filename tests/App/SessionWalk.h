#pragma once

// The session walk's fixture: the program's own window (as `main` wires it) over a small indexed home
// (folders, documents, pictures, a WAV tone, a zip, a git working copy, a name with markup, a name that
// is not UTF-8, an unreadable folder, small and large duplicate files), with the window's readings a
// step needs (the rows shown, what is up), real input (clicks and keys through the window), the
// invariants checked after each step, and the walk itself: each step one action, chosen by a seeded
// generator among those the window allows (the actions are in SessionWalkActions.cpp). A failure prints
// the seed, the layout, the steps and the command that replays them.
//
// Main thread only. A failed wait or invariant fails the test through gtest (an action returns false
// and the walk stops there with its replay text).

#include "Core/Browser/Browser.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QUuid>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTest>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace qmtest {

enum class WalkLayout { details, grid };

inline const char* layoutName(WalkLayout layout) { return layout == WalkLayout::details ? "details" : "grid"; }

// A file's content hash by what stat says of it (device, inode, size, change and modification
// times): a file no step touched is not read again.
using SessionWalkHashCache = std::map<std::array<qint64, 7>, QByteArray>;

class SessionWalk : public ProgramWindow {
protected:
    void SetUp() override;
    void TearDown() override;

    void makeHome();

    // A small git working copy with one change not committed, when git is installed (else the home
    // goes without one).
    void makeWorkingCopy();

    std::map<QByteArray, QByteArray> tree() const;
    std::map<QByteArray, QByteArray> trashTree() const;

    // --- what the window shows
    QQuickItem* content() const { return window->contentItem(); }
    QQuickItem* view() const;
    // The rows (or cells) shown inside the view's bounds, by path.
    QList<QPair<QString, QQuickItem*>> shownRows() const;
    // Whether a click on the centre of `item` lands inside the view's bounds (and the window): an
    // item the view has scrolled away (a row, the column titles above the rows) is drawn nowhere.
    bool inView(const QQuickItem* item) const;
    QList<QQuickItem*> shownNamedLike(const QString& prefix) const;
    // The first shown item named `name`, as findShown meets it.
    QQuickItem* shownItem(const QString& name) const;
    // The shown items that have a name, read in one pass over the window. While a step reads what the
    // window shows (nothing runs in between), shownItem and shownNamedLike answer from one such pass
    // (`frozen`) instead of a pass each: a step's reading asks for two dozen names.
    struct ShownNames {
        QHash<QString, QQuickItem*> first;
        QList<QQuickItem*> named;   // in the order findShown meets them
    };
    ShownNames shownNames() const;
    mutable const ShownNames* frozen = nullptr;
    // The shown row (or cell) of `path`, waited for; none (and a failure) when it does not come.
    QQuickItem* rowOf(const QString& path) const;
    // Clicks the shown row (or cell) of `path` and waits until it is the selection.
    bool selectByClick(const QString& path);
    // An open menu or popup of the window (tool tips come and go with the pointer: not counted).
    bool popupOpen() const;
    // What is up over the list and should close on Escape, named; empty when nothing is.
    QString onTop() const;
    // The control panel is all in or all out (it slides as it opens and closes).
    bool panelAtRest() const;
    bool settingsShown() const { return delegate && delegate->settingsWindow() && delegate->settingsWindow()->isVisible(); }
    // Every shown item below `under` that `matches` (hidden items' children are not looked at).
    static QList<QQuickItem*> shownWhere(QQuickItem* under, const std::function<bool(QQuickItem*)>& matches);
    // The settings window went: a click on the main window makes it the active one again.
    bool backToTheWindow();
    // Where `item` is and what lies on top at its centre, for a failure's message.
    QString historyText() const;
    void printEndedJobs();
    std::string whatIsAt(QQuickItem* item) const;
    bool inHome(const QString& location) const { return location == home || location.startsWith(home + "/"); }
    QString shortName(const QString& path) const { return path.startsWith(home) ? "~" + path.mid(home.size()) : path; }

    // --- input
    void clickAt(QQuickItem* item, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window, button, modifiers, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Keys go to the window in front: the settings window while it is up.
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(settingsShown() ? delegate->settingsWindow() : window, Qt::Key(key), modifiers);
    }
    void type(const QString& text);

    // Waits until the queue has no job left and the browser neither lists nor searches: the file
    // work of a step has landed and the rows stand still.
    bool settled() const;
    static bool settledNow();
    // Waits until the window has drawn a frame asked for now (or two seconds).
    void nextFrame();
    // Waits until `reading` (what a step looks at: items, their places) reads the same across a
    // frame; false when it never does within the walk's wait.
    bool untilStill(const std::function<QString()>& reading);

    // --- invariants after each step
    void checkInvariants();

    // Closes whatever is up with at most four Escapes; nothing may stay up.
    void escapeAll();

    // Undoes until nothing is left to undo; every file is back where it was and none is added.
    void undoAll();

    // Each step is printed as it is taken, so that a walk that ends the program still shows its steps.
    void record(const QString& step);
    QString replayText(quint64 seed, WalkLayout layout) const;

    // Starts the program on the home in `layout`: the first-start layout (the control panel open with
    // Details showing, the list) or the grid with the control panel closed.
    void launchIn(WalkLayout layout);
    bool takeStep(std::mt19937_64& random);
    void walk(quint64 seed, int count, WalkLayout layout);

    // --- the walk's chances and waits
    quint64 random() { return (*rng)(); }
    qsizetype pick(qsizetype n) { return qsizetype(random() % quint64(n)); }
    static bool waitFor(const std::function<bool()>& condition) { return waitEvents(condition, std::chrono::seconds(30)); }
    // The waits end on what the program signals; their limits only stop a walk that is stuck. Under
    // the sanitizers the program runs many times slower (a duplicate scan outlasted 30 s on a loaded
    // machine), so the limits stretch there.
    static constexpr int patience =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        10;
#else
        1;
#endif
    // Waits until `condition` holds (true) or `timeout` passes (false), asleep in the event loop
    // between events, with a tick that wakes it for what changes without one. The walk's conditions
    // read the window's items: asked every millisecond, they took the cores the program's own work
    // (listings, the queue, the frames) needed on a busy machine.
    static bool waitEvents(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

    // Where a walk's time goes, printed at its end (QM_WALK_STEPS sets the length; a step's share
    // shows what to make cheaper): starting the program, waiting for the window to be quiet and
    // still, the actions themselves, the checks after each step, the undo at the end.
    struct WalkTimes {
        qint64 launch = 0, quiet = 0, act = 0, check = 0, undo = 0;
    };
    WalkTimes times;
    QString timesText() const;

    // What the window shows when a step starts; the actions are offered from it.
    struct WalkScene {
        QList<QPair<QString, QQuickItem*>> rows;
        bool folderShown = false;   // a folder's rows, not the dashboard or the duplicates review
        bool writable = false;      // a folder in the home: steps may change files
        QStringList selected;
        std::optional<qm::FileItem> single;
        bool folderSelected = false;
    };
    struct WalkAction {
        const char* name;
        std::function<bool()> run;
    };
    WalkScene readScene() const;
    void offerRowActions(QList<WalkAction>& actions, const WalkScene& scene);
    void offerPlaceActions(QList<WalkAction>& actions, const WalkScene& scene);
    void offerFileActions(QList<WalkAction>& actions, const WalkScene& scene);
    void offerScreenActions(QList<WalkAction>& actions, const WalkScene& scene);
    bool rowMenu(const WalkScene& scene);
    bool deleteAndAnswer(bool confirm);
    bool f2InTheGrid();

    QString home;
    std::mt19937_64* rng = nullptr;
    mutable SessionWalkHashCache hashes;
    int topCount = 0;   // the names in the home at the start
    std::map<QByteArray, QByteArray> original;   // path below the home -> content hash, at the start
    std::map<QByteArray, int> trashAtStart;
    QStringList steps;
    QSet<QUuid> recordsSeen;   // the queue's jobs already printed under their step
    int walkSteps = 0;
    quint64 walkSeed = 0;
};

} // namespace qmtest
