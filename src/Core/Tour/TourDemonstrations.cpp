/*
 * Turns a tour stop into a list of timed moves. tourDemonstration() picks a builder for the step;
 * the builder looks up the frames it needs right away and appends waits and lambdas to a Script,
 * which take() hands out as a TourScript. The window's changes sit in those lambdas and happen
 * only when the script is run, so the browser, panel and pointer they hold by address must outlive
 * it.
 */
#include "Core/Tour/TourDemonstrations.h"

#include "Core/Browser/Browser.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/TourPointerDriver.h"
#include "Models/FileItem.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qm {

namespace {

// Builds a script: the pointer's moves with their waits, and the window's changes.
class Script {
public:
    explicit Script(TourPointerDriver& pointer) : m_pointer(pointer) {}

    // A move is a function with a wait in milliseconds: a pure wait has an empty function, and
    // change() stores -1 in place of a wait.
    Script& wait(int ms) { m_moves.push_back({{}, ms}); return *this; }
    Script& change(std::function<void()> f) { m_moves.push_back({std::move(f), -1}); return *this; }
    Script& enter(QPointF p) { return change([d = &m_pointer, p] { d->enter(p); }); }
    Script& move(QPointF p, double seconds)
    {
        // The driver's own move() answers this same wait, but it runs later than the script is
        // built, so the sum is made here as well and the two must agree: 0.5 s gives 550 ms.
        const int ms = int(seconds * 1000) + 50;
        change([d = &m_pointer, p, seconds] { d->move(p, seconds); });
        return wait(ms);
    }
    Script& press() { return change([d = &m_pointer] { d->press(); }); }
    Script& release() { return change([d = &m_pointer] { d->release(); }); }
    Script& click() { return press().wait(110).release(); }
    // The wait equals what the driver's leave() answers, a little longer than its 250 ms fade.
    Script& leave() { change([d = &m_pointer] { d->leave(); }); return wait(260); }
    // Moves the list out, so it must be the last call on a Script.
    TourScript take() { return std::move(m_moves); }

private:
    TourPointerDriver& m_pointer;
    TourScript m_moves;
};

QPointF centre(const QRectF& r) { return r.center(); }

// The stops that open a view: the pointer clicks the row, the view opens, the spotlight follows.
TourScript openView(const TourStage& s, const QString& anchor, std::function<void()> open)
{
    Script script(s.pointer);
    const std::optional<QRectF> frame = s.frame(anchor);
    if (s.animate && frame) {
        const QPointF p = centre(*frame);
        // The pointer comes in from the lower right: for a row centred at (100, 200) it enters at
        // (250, 320). The spotlight moves on 380 ms after the view is told to open.
        script.wait(260).enter({p.x() + 150, p.y() + 120}).move(p, 0.5).click()
            .change(std::move(open)).wait(380).change(s.markMoved).wait(200).leave();
    } else {
        // Without the pointer the view still opens and the spotlight still moves, as the stop goes
        // on in its second view.
        script.change(std::move(open)).wait(350).change(s.markMoved);
    }
    return script.take();
}

TourScript addSection(const TourStage& s, const QString& anchor, ControlPanelStore::Section section)
{
    Script script(s.pointer);
    ControlPanelStore* panel = &s.panel;
    // Captures the panel's address and not `s`, because the stage is only borrowed for the build
    // and may be gone when the script runs.
    const auto reveal = [panel, section] { panel->reveal(section); };
    const std::optional<QRectF> frame = s.frame(anchor);
    if (s.animate && frame) {
        const QPointF p = centre(*frame);
        // Enters from the upper left, but no closer than 40 to the left and top edges: a tab
        // centred at (200, 80) would give (-60, 20) and gets (40, 40).
        script.wait(260).enter({std::max(p.x() - 260, 40.0), std::max(p.y() - 60, 40.0)}).move(p, 0.55).click()
            .change(reveal).wait(380).change(s.markMoved).wait(200).leave();
    } else {
        script.change(reveal).wait(450).change(s.markMoved);
    }
    return script.take();
}

// Only points at the control and changes nothing, so with motion off or no frame the script is
// empty.
TourScript hover(const TourStage& s, const QString& anchor)
{
    Script script(s.pointer);
    if (const std::optional<QRectF> frame = s.frame(anchor); s.animate && frame) {
        const QPointF p = centre(*frame);
        script.wait(260).enter({p.x() + 160, p.y() - 110}).move(p, 0.5).wait(500).leave();
    }
    return script.take();
}

// `text` as the characters a reader sees (a letter with its marks is one).
QStringList characters(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    // Each boundary closes the piece that began at the previous one, and the finder answers -1
    // past the end. An "e" followed by a combining accent comes out as one entry; empty text gives
    // an empty list.
    while (graphemes.toNextBoundary() >= 0) {
        out.append(text.mid(from, graphemes.position() - from));
        from = graphemes.position();
    }
    return out;
}

TourScript search(const TourStage& s)
{
    Script script(s.pointer);
    const std::optional<QRectF> frame = s.frame(TourAnchor::search);
    if (!s.animate || !frame)
        return {};
    const QPointF p = centre(*frame);
    script.wait(260).enter({p.x() - 240, p.y() + 90}).move(p, 0.5).click();
    Browser* browser = &s.browser;
    // Chosen while building, before the typing can change which items are shown.
    const QString word = tourSampleWord(s.browser.visibleItems());
    // Each character goes onto whatever the field holds then, as typing would.
    for (const QString& c : characters(word))
        script.change([browser, c] { browser->setQuery(browser->query() + c); }).wait(90);
    return script.wait(550).leave().take();
}

TourScript filter(const TourStage& s)
{
    const std::optional<QRectF> frame = s.frame(TourAnchor::filter);
    if (!s.animate || !frame)
        return {};
    const ViewMode m = s.browser.viewMode();
    // Any mode but grid switches to grid and back again.
    const ViewMode other = m == ViewMode::grid ? ViewMode::list : ViewMode::grid;
    const double y = frame->center().y();
    // The quarter points are the middles of the two halves: a control 80 wide starting at 100 is
    // clicked at 120 and 160.
    const double xA = frame->left() + 0.25 * frame->width();
    const double xB = frame->left() + 0.75 * frame->width();
    // The control's list half comes first, so the first click lands on the mode it switches to.
    const double x1 = m == ViewMode::grid ? xA : xB;
    const double x2 = m == ViewMode::grid ? xB : xA;
    Browser* browser = &s.browser;
    // Makes the change for one mode; the mode is compared when the change runs, so one that
    // already shows is not set again.
    const auto show = [browser](ViewMode mode) {
        return [browser, mode] {
            if (browser->viewMode() != mode)
                browser->setViewMode(mode);
        };
    };
    Script script(s.pointer);
    // The second click, on the other half, returns to the mode read at the start, so a script that
    // runs to its end leaves the view mode as it found it.
    script.wait(260).enter({x1 - 200, y + 90}).move({x1, y}, 0.5).click().change(show(other)).wait(700)
        .move({x2, y}, 0.35).click().change(show(m)).wait(500).leave();
    return script.take();
}

TourScript openPanel(const TourStage& s)
{
    Script script(s.pointer);
    ControlPanelStore* panel = &s.panel;
    const auto open = [panel] { panel->setOpen(true); };
    script.wait(s.animate ? 420 : 300);
    // Looked up while building, so the wait queued above does not delay it: the toggle has to be
    // on screen already for the pointer to be used.
    const std::optional<QRectF> frame = s.frame(TourAnchor::panelToggle);
    if (s.animate && frame) {
        const QPointF p = centre(*frame);
        script.enter({p.x() - 220, p.y() + 90}).move(p, 0.5).click().change(open).wait(420)
            .change(s.markMoved).wait(200).leave();
    } else {
        script.change(open).wait(450).change(s.markMoved);
    }
    return script.take();
}

TourScript dragDivider(const TourStage& s)
{
    Script script(s.pointer);
    // The spotlight moves to its second place before the drag and not after it, so it does so even
    // when the drag is left out below.
    script.wait(s.animate ? 550 : 300).change(s.markMoved);
    const std::optional<QRectF> handle = s.frame(TourAnchor::stackHandle);
    const std::optional<QRectF> stack = s.frame(TourAnchor::panelStack);
    if (!s.animate || !handle || !stack)
        return script.take();
    const QPointF p = centre(*handle);
    const double h = stack->height();
    TourPointerDriver* pointer = &s.pointer;
    ControlPanelStore* panel = &s.panel;
    // The glide and the nudge share one move, so pointer and divider set off together, and the 650
    // ms wait outlasts the 600 ms glide before the button is released. A stack 618 high gives (618
    // - 18) * 0.3 / 3 = 60 down.
    script.wait(240).enter({std::max(p.x() - 210, 40.0), p.y() - 46}).move(p, 0.55).press().wait(150)
        .change([pointer, panel, p, h] {
            // A tenth of the stack down, while the details section takes weight from the shelf.
            pointer->glide({p.x(), p.y() + (h - 18) * 0.3 / 3}, 600, {0.35, 0, 0.25, 1});
            panel->nudge(ControlPanelStore::Section::details, ControlPanelStore::Section::shelf, 0.3);
        })
        .wait(650).release().wait(240).leave();
    return script.take();
}

QString withoutExtension(const QString& name)
{
    // Only a dot after the first character starts an extension: ".profile" stays whole, and
    // "a.tar.gz" becomes "a.tar".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

QString tourSampleWord(const QList<FileItem>& items)
{
    std::optional<QString> pick;
    for (const FileItem& item : items) {
        const QString name = withoutExtension(item.name);
        // UCS-4 keeps a letter outside the basic plane in one piece, where the first UTF-16 unit
        // would be half a surrogate pair. An empty name yields 0, which is no letter.
        if (characters(name).size() > 3 && QChar::isLetter(name.toUcs4().value(0))) {
            pick = name;
            break;
        }
    }
    if (!pick && !items.isEmpty())
        pick = withoutExtension(items.first().name);
    // Among "12.png", "Sky.png" and "Sunset.jpg" the third is picked and gives "suns"; "12.png"
    // alone gives "12", and an empty list gives "phot".
    return characters(pick.value_or(QStringLiteral("photo"))).mid(0, 4).join(QString()).toLower();
}

TourScript tourDemonstration(TourStep step, const TourStage& s)
{
    Browser* browser = &s.browser;
    // With no default label, a compiler that warns about unhandled enumerators will point here
    // when a step is added.
    switch (step) {
    case TourStep::search: return search(s);
    case TourStep::filter: return filter(s);
    case TourStep::dashboard:
        return openView(s, TourAnchor::dashboardRow, [browser] {
            // The switch leaves no stop in the back and forward history.
            const Browser::HistoryPause pause(*browser);
            browser->showDashboard();
        });
    case TourStep::favorites: return openView(s, TourAnchor::favorites, [browser] { browser->showFavorites(); });
    case TourStep::collections: return hover(s, TourAnchor::collections);
    case TourStep::settings: return hover(s, TourAnchor::settings);
    case TourStep::controlPanel: return openPanel(s);
    case TourStep::shelf: return addSection(s, TourAnchor::shelfTab, ControlPanelStore::Section::shelf);
    case TourStep::operations:
        return addSection(s, TourAnchor::operationsTab, ControlPanelStore::Section::operations);
    case TourStep::split: return dragDivider(s);
    case TourStep::browse:
    case TourStep::details: break;
    }
    return {};
}

} // namespace qm
