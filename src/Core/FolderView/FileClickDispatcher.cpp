/*
 * Turns presses, drags, releases and keys on the file list into selection changes and file
 * actions. A press either acts at once or parks a closure that the next release runs; a drag past
 * the slop, or any later press, drops it. Double clicks and Return meet in activate(), which picks
 * between folder, player, inspector and preview. Keys pass a chain of modifier tests, and what is
 * left over feeds a typed prefix that expires after a pause. Claims, swallowed clicks and the
 * typing pause all compare times from the environment's one clock.
 */
#include "Core/FolderView/FileClickDispatcher.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Window/WindowPresenter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>

namespace qm {

namespace {

// A pending change survives a move of exactly this much; a longer one is a drag.
constexpr double dragSlop = 7;
// A claim covers a second click closer than this.
constexpr double claimRadius = 8;
// A move past every row (Home, End): the selection stops at the first or the last.
constexpr int kToTheEnd = 1 << 28;

} // namespace

// The distance is measured from the previous press, not the first of the series, and both limits
// are inclusive. The count does not stop at 2: three quick presses give 1, 2, 3, which lets
// press() treat the third as a single click.
int ClickCounter::press(QPointF at, qint64 nowMs, int intervalMs, double distance)
{
    const bool continues = m_last && nowMs - m_lastMs <= intervalMs
        && QLineF(*m_last, at).length() <= distance;
    m_count = continues ? m_count + 1 : 1;
    m_last = at;
    m_lastMs = nowMs;
    return m_count;
}

// The environment's nowMs and doubleClickIntervalMs must be set, since they are called without a
// check; doubleClickAction and modalWindowOpen may be empty.
FileClickDispatcher::FileClickDispatcher(Environment environment, FileActions& actions)
    : m_environment(std::move(environment)), m_actions(actions), m_services(actions.services())
{
}

// Defined here because the header only forward-declares FileActions, and destroying m_otherActions
// needs the complete type.
FileClickDispatcher::~FileClickDispatcher() = default;

FileClickDispatcher& FileClickDispatcher::shared()
{
    // Built on the first call and bound to the shared actions object, not to a browser, so a later
    // setBrowser() on those actions takes effect here too.
    static FileClickDispatcher router(
        Environment{
            .nowMs = [] {
                static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
                return clock.elapsed();
            },
            .doubleClickIntervalMs = [] {
                // Without a QGuiApplication there are no style hints to ask, so a fixed 400 ms
                // stands in.
                return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                    ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;
            },
            .doubleClickAction = [] { return AppSettings::shared().doubleClickAction(); },
            .modalWindowOpen = [] {
                return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                    && QGuiApplication::modalWindow() != nullptr;
            },
        },
        FileActions::shared());
    return router;
}

FileActions& FileClickDispatcher::actionsFor(Browser& browser)
{
    if (m_actions.serves(browser))
        return m_actions;
    // One spare set is kept, for the last foreign browser. Asking for yet another browser replaces
    // it, so a returned reference must not be held across calls. Its jobs go to the shared queue,
    // whichever queue m_actions was built over.
    if (!m_otherActions || !m_otherActions->serves(browser))
        m_otherActions = std::make_unique<FileActions>(browser, m_services, FileOperationQueue::shared());
    return *m_otherActions;
}

bool FileClickDispatcher::modalUp(const Browser& browser) const
{
    return WindowPresenter::of(browser).isModal() || (m_environment.modalWindowOpen && m_environment.modalWindowOpen());
}

bool FileClickDispatcher::keysIdle(const Browser& browser) const
{
    return WindowPresenter::of(browser).showCommandCenter() || browser.showStorage() || modalUp(browser);
}

// The player blocks clicks but not keys: key() asks keysIdle(), so the list still answers the
// keyboard while a video shows.
bool FileClickDispatcher::clicksIdle(const Browser& browser) const
{
    return keysIdle(browser) || (m_services.videoShown && m_services.videoShown());
}

bool FileClickDispatcher::swallowsClick(int clickCount) const
{
    return clickCount >= 2 && m_environment.nowMs() < m_swallowSecondClickUntil;
}

FileClickDispatcher::PressResult FileClickDispatcher::press(Browser& browser, const FileItem& item,
                                                            const ClickPress& event)
{
    // A new press voids whatever the previous one deferred, even when this press is then swallowed
    // or ignored.
    m_pendingRelease.reset();
    if (swallowsClick(event.clickCount))
        return PressResult::taken;
    if (clicksIdle(browser))
        return PressResult::passOn;
    Browser* target = &browser;
    const FileItem clicked = item;
    // Ctrl is tested before Shift, so Ctrl+Shift toggles. Both come before the click count, so a
    // double click with either held never activates.
    if (event.modifiers & Qt::ControlModifier) {
        if (!browser.selected().contains(item.path)) {
            browser.select(item, false, true);
        } else {
            // The closure holds its own copy of the item, because the caller's reference may be
            // gone by the release. The browser is held by pointer and must still exist then.
            m_pendingRelease = Pending{event.at, [target, clicked] { target->select(clicked, false, true); }};
        }
        return PressResult::taken;
    }
    if (event.modifiers & Qt::ShiftModifier) {
        browser.select(item, true, false);
        return PressResult::taken;
    }
    if (event.clickCount == 2) {
        if (!clickWasClaimed(event.at))
            activate(browser, item);
        return PressResult::passOn;
    }
    // The item alone: selected, focus and anchor.
    const auto only = [](Browser* b, const FileItem& row) { b->select(row, false, false); };
    // With fewer than two items selected there is no group for a drag to keep, so the press
    // selects at once below.
    if (browser.selected().contains(item.path) && browser.selected().size() >= 2) {
        m_pendingRelease = Pending{event.at, [target, clicked, only] { only(target, clicked); }};
        return PressResult::passOn;
    }
    only(target, clicked);
    return PressResult::passOn;
}

void FileClickDispatcher::release()
{
    if (!m_pendingRelease)
        return;
    // The closure is moved out and the slot emptied before it runs, so a nested release() cannot
    // run it twice and anything it parks anew is kept.
    const auto perform = std::move(m_pendingRelease->perform);
    m_pendingRelease.reset();
    perform();
}

void FileClickDispatcher::drag(QPointF at)
{
    // Measured from the press point: exactly 7 keeps the change, 7.1 drops it. Moving back
    // afterwards does not restore it.
    if (m_pendingRelease && QLineF(m_pendingRelease->at, at).length() > dragSlop)
        m_pendingRelease.reset();
}

void FileClickDispatcher::pressElsewhere()
{
    m_pendingRelease.reset();
}

void FileClickDispatcher::claimClick(std::optional<QPointF> at)
{
    // With an interval of 400 ms, a claim made at 1000 holds through 1799 and is over at 1800.
    m_claim = Claim{at, m_environment.nowMs() + 2 * qint64(m_environment.doubleClickIntervalMs())};
}

bool FileClickDispatcher::clickWasClaimed(std::optional<QPointF> at) const
{
    if (!m_claim || m_environment.nowMs() >= m_claim->until)
        return false;
    // A claim or a query without a position matches everywhere, so time alone decides. Asking does
    // not use the claim up.
    if (!m_claim->at || !at)
        return true;
    return QLineF(*m_claim->at, *at).length() < claimRadius;
}

void FileClickDispatcher::activate(Browser& browser, const FileItem& item, bool explicitPlay)
{
    FileActions& actions = actionsFor(browser);
    // Selecting first collapses a multi-selection to this item, so the preview or inspector opens
    // with it as the selection.
    browser.select(item, false, false);
    // The double-click setting governs files only; folders and an explicit play skip it.
    if (item.kind != FileKind::folder && !item.isDirectory && !explicitPlay) {
        const DoubleClickAction action = m_environment.doubleClickAction
            ? m_environment.doubleClickAction() : DoubleClickAction::open;
        if (action == DoubleClickAction::quickLook) {
            actions.preview(item);
            return;
        }
        if (action == DoubleClickAction::inspect) {
            if (m_services.openInspector)
                m_services.openInspector();
            return;
        }
    }
    if (item.isDirectory || item.kind == FileKind::folder) {
        actions.open(item);
        return;
    }
    // Audio gets the browser's whole queue, while a video below is queued alone. Without a player
    // service both fall through to the preview.
    if (item.kind == FileKind::audio && m_services.play) {
        m_services.play(item, browser.audioQueue());
        return;
    }
    if (item.kind == FileKind::video && m_services.play) {
        m_services.play(item, {item});
        return;
    }
    actions.preview(item);
}

bool FileClickDispatcher::typeAhead(Browser& browser, const QString& text)
{
    m_typedAt = m_environment.nowMs();
    m_typedIn = browser.location();
    m_typed += text.toCaseFolded();
    const QList<FileItem>& rows = browser.visibleItems();
    if (rows.isEmpty())
        return true;
    // One letter typed again and again steps through the names that start with it.
    const bool repeated = m_typed.size() > 1 && m_typed.count(m_typed.front()) == m_typed.size();
    // With rows alpha, apple, beta, the first "a" searches from the top and finds alpha. The
    // second makes "aa", which counts as repeated: the prefix stays "a" and the search starts
    // after alpha, giving apple. A third wraps round to alpha. Typing "ap" instead searches from
    // the top for that prefix.
    const QString prefix = repeated ? m_typed.left(1) : m_typed;
    int start = 0;
    if (repeated && browser.selection()) {
        if (const auto at = browser.visibleIndex().constFind(*browser.selection());
            at != browser.visibleIndex().constEnd())
            start = *at + 1;
    }
    for (int step = 0; step < rows.size(); ++step) {
        const FileItem& row = rows[(start + step) % rows.size()];
        if (row.name.toCaseFolded().startsWith(prefix)) {
            browser.select(row, false, false);
            browser.setScrollTarget(row.path);
            return true;
        }
    }
    // No match still uses the key, and the letters stay in m_typed, so later ones extend the same
    // failing prefix until the pause runs out.
    return true;
}

bool FileClickDispatcher::typingAhead(const Browser& browser) const
{
    return !m_typed.isEmpty() && m_typedIn == browser.location()
           && m_environment.nowMs() - m_typedAt <= m_environment.typeAheadResetMs;
}

bool FileClickDispatcher::key(Browser& browser, const KeyPress& event)
{
    // Returning false hands the key on, so a text field or another list that holds the focus gets
    // it.
    if (event.editingText || event.focusInOtherList || keysIdle(browser))
        return false;
    const Qt::KeyboardModifiers mods = event.modifiers & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool meta = mods & Qt::MetaModifier;
    const bool plain = !ctrl && !alt && !meta;

    if (alt && !ctrl && !meta && !shift) {
        switch (event.key) {
        case Qt::Key_Left: browser.goBack(); return true;
        case Qt::Key_Right: browser.goForward(); return true;
        case Qt::Key_Up: browser.goUp(); return true;
        default: break;
        }
    }
    if (ctrl && !alt && !meta && !shift) {
        switch (event.key) {
        case Qt::Key_A: browser.selectAllVisible(); return true;
        case Qt::Key_H: browser.setShowHidden(!browser.showHidden()); return true;
        case Qt::Key_Z: actionsFor(browser).undo(); return true;
        case Qt::Key_L:
            if (!m_services.editPath)
                return false;
            m_services.editPath();
            return true;
        default: break;
        }
    }
    // Any Ctrl, Alt or Meta combination not matched above ends here, so shortcuts such as
    // Ctrl+Shift+Z never reach type-ahead. Shift alone passes, for extending the selection and
    // typing capitals.
    if (!plain)
        return false;
    const bool grid = browser.viewMode() == ViewMode::grid;
    switch (event.key) {
    case Qt::Key_Down: browser.moveSelection(1, shift); return true;
    case Qt::Key_Up: browser.moveSelection(-1, shift); return true;
    case Qt::Key_Right:
        if (!grid)
            return false;
        browser.moveSelection(1, shift);
        return true;
    case Qt::Key_Left:
        if (!grid)
            return false;
        browser.moveSelection(-1, shift);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shift)
            return false;
        if (const auto item = browser.selectedItem()) {
            activate(browser, *item);
            return true;
        }
        return false;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Bounded by the first and last rows.
        browser.moveSelection(event.key == Qt::Key_Home ? -kToTheEnd : kToTheEnd, shift);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // At least one row, so a view reporting zero rows per page still moves.
        const int page = std::max(1, event.pageRows);
        browser.moveSelection(event.key == Qt::Key_PageUp ? -page : page, shift);
        return true;
    }
    case Qt::Key_Backspace:
        // As Alt+Left, as Linux file managers do.
        if (shift)
            return false;
        browser.goBack();
        return true;
    case Qt::Key_F5:
        browser.load();
        return true;
    case Qt::Key_F2: {
        const QStringList paths = browser.selectedURLs();
        if (shift || paths.isEmpty())
            return false;
        actionsFor(browser).rename(paths);
        return true;
    }
    case Qt::Key_Delete: {
        const QStringList paths = browser.selectedURLs();
        FileActions& actions = actionsFor(browser);
        // In a Trash folder the items are in the Trash already: Delete deletes them for good.
        const bool forGood = shift || FileActions::allInTrash(paths);
        const FileAction action = forGood ? FileAction::deleteForGood : FileAction::trash;
        // Checked first so that a Delete that cannot run is reported as unused instead of being
        // silently taken.
        if (!actions.state(action, paths).enabled)
            return false;
        if (forGood)
            actions.deleteForGood(paths);
        else
            actions.trash(paths);
        return true;
    }
    default: break;
    }
    if (!event.text.isEmpty()) {
        // A pause, or another folder, starts a new word.
        if (!typingAhead(browser))
            m_typed.clear();
        const QString text = event.text;
        // Control characters, such as the text Escape can carry, are not typed. A blank cannot
        // start a word, so Space goes on to its shortcut, but after "my" it extends the prefix to
        // "my ".
        if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })
            && !(m_typed.isEmpty() && text.trimmed().isEmpty()))
            return typeAhead(browser, text);
    }
    return false;
}

} // namespace qm
