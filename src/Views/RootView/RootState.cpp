/*
 * Gathers settings, shared services and the browser's presenter into the state the root view
 * shows, and passes the view's answers back to them. What the window wants to show is put to a
 * presenter, whose queue decides the top question and sheet; changes there or in a sheet's inputs
 * end in `sheetInputsChanged`, which compares before it announces. Until a browser is set, a
 * private presenter holds the queue, so a change of browser withdraws the requests from one
 * presenter and submits them to the next. Content is mounted once and stays mounted.
 */
#include "RootState.h"

#include "Core/Archive/ArchiveService.h"

#include "Core/Browser/Browser.h"
#include "Core/Operations/CopyQueue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/ThemeTokens.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Tour/ProductTourFlow.h"

#include <QTimer>

namespace qm {

namespace {
// The newest record comes first in the history, so the id of the head is enough to notice a new
// one.
std::optional<QUuid> newestRecordId()
{
    const QList<OperationRecord>& history = FileOperationQueue::shared().history();
    if (history.isEmpty())
        return std::nullopt;
    return history.first().id;
}
} // namespace

RootState::RootState(QObject* parent) : RootState(OnboardingFlow::shared(), mountDelay, parent) {}

// The private presenter must exist before followPresenter() runs, as no browser is set yet. The
// flow is kept by reference and has to outlive this object.
RootState::RootState(OnboardingFlow& flow, std::chrono::milliseconds mountAfterReady, QObject* parent)
    : QObject(parent)
    , m_browserless(std::make_unique<Presenter>(WindowPresenter::catalogue()))
    , m_flow(flow)
    , m_mountAfterReady(mountAfterReady)
{
    followPresenter();
    AppSettings& s = AppSettings::shared();
    // Set without a signal, since nothing can be connected to this object yet.
    m_mounted = s.hasCompletedFirstLaunch();
    presentFirstRun();
    submitRequests();
    connect(&ControlPanelStore::shared(), &ControlPanelStore::isOpenChanged, this, &RootState::controlPanelOpenChanged);
    connect(&s, &AppSettings::sidebarWidthChanged, this, &RootState::sidebarWidthChanged);
    connect(&s, &AppSettings::inspectorWidthChanged, this, &RootState::inspectorWidthChanged);
    connect(&s, &AppSettings::animationsEnabledChanged, this, &RootState::animationsEnabledChanged);
    // animationsEnabled() combines the setting with the desktop's wish, so a change of either
    // announces it.
    connect(&ContrastPreference::shared(), &ContrastPreference::reduceMotionChanged, this,
            &RootState::animationsEnabledChanged);
    connect(&s, &AppSettings::sizeUnitsChanged, this, &RootState::displayKeyChanged);
    connect(&s, &AppSettings::dateStyleChanged, this, &RootState::displayKeyChanged);
    connect(&s, &AppSettings::showExtensionsChanged, this, &RootState::displayKeyChanged);
    connect(&s, &AppSettings::hasCompletedFirstLaunchChanged, this, [this] {
        presentFirstRun();
        Q_EMIT firstLaunchCompletedChanged();
        // Completing the first run mounts the content at once; nothing unmounts it.
        if (AppSettings::shared().hasCompletedFirstLaunch() && !m_mounted) {
            mount();
            // The first run this window showed is over: the product tour follows once the window
            // has settled (the tour itself refuses when it was already seen). Only a window with a
            // browser can show it.
            if (WindowPresenter* presenter = window()) {
                ProductTourFlow& tour = ProductTourFlow::shared();
                tour.setPresenter(presenter);
                tour.startAfterOnboarding();
            }
        }
    });

    connect(&m_flow, &OnboardingFlow::stepChanged, this, &RootState::followOnboarding);

    FileOperationQueue& queue = FileOperationQueue::shared();
    // The starting point for followHistory(): records that are already there do not count as newly
    // finished.
    m_newestRecord = newestRecordId();
    connect(&queue, &FileOperationQueue::historyChanged, this, &RootState::followHistory);
    connect(&queue, &FileOperationQueue::noticeChanged, this, &RootState::submitRequests);
    connect(&queue, &FileOperationQueue::noticeChanged, this, &RootState::noticeChanged);
    connect(&CopyQueue::shared(), &CopyQueue::isPickingChanged, this, &RootState::submitRequests);
    connect(&CopyQueue::shared(), &CopyQueue::isPickingChanged, this, &RootState::sheetInputsChanged);

    // The extract sheet and the conflict question are the archive service's requests.
    ArchiveService& archives = ArchiveService::shared();
    const auto followConflict = [this] {
        const std::optional<ExtractionConflict> asked = ArchiveService::shared().conflict();
        setConflict(asked ? std::optional<Conflict>(Conflict{asked->plan.conflicts, asked->plan.destinationRoot}) : std::nullopt);
    };
    // Both slots are needed. Going from one archive to another may leave the queue as it was, and
    // then the second slot is what notices the new sheet id. Qt calls them in the order connected,
    // so the queue is up to date by then.
    connect(&archives, &ArchiveService::pickingChanged, this, &RootState::submitRequests);
    connect(&archives, &ArchiveService::pickingChanged, this, &RootState::sheetInputsChanged);
    connect(&archives, &ArchiveService::conflictChanged, this, followConflict);
    // Picks up a question that was already open before the connection was made.
    followConflict();
}

RootState::~RootState()
{
    // Cut first, because withdrawing could otherwise call presenterChanged() and emit signals from
    // an object that is being destroyed.
    disconnect(m_presenterLink);
    withdrawRequests();
}

// The requests of what this window shows for others (the first-run layer, the archive service's
// sheet and question, the copy queue's sheet, the operation notice, the browser's alert) go to the
// window's presenter as they come and go; the presenter's own (palette, tour, preview, rename, Trash)
// are its own.
const QStringList& RootState::submittedIds()
{
    // Must name every id that presentFirstRun() and submitRequests() present. An id left out would
    // stay queued in the old presenter after a change of browser.
    static const QStringList ids = {WindowPresenter::firstRun, WindowPresenter::extract, WindowPresenter::copyQueue,
                                    WindowPresenter::conflict, WindowPresenter::notice, WindowPresenter::alert};
    return ids;
}

// The first-run layer is asked for when the window opens on a first run (or the setting is set back),
// and withdrawn when the first run is completed; the layer shows while its request is queued.
void RootState::presentFirstRun() { presenter().present(WindowPresenter::firstRun, !firstLaunchCompleted()); }

// Reached from the first-launch setting and from the onboarding timer; whichever comes first
// mounts, and the other does nothing.
void RootState::mount()
{
    if (m_mounted)
        return;
    m_mounted = true;
    Q_EMIT appMountedChanged();
}

void RootState::followOnboarding()
{
    if (m_flow.step() != OnboardingFlow::Step::ready)
        return;
    // The step is checked again when the timer fires, as it may have changed during the wait. With
    // `this` as the context, the call is dropped if the object is gone by then.
    QTimer::singleShot(m_mountAfterReady, this, [this] {
        if (m_flow.step() == OnboardingFlow::Step::ready)
            mount();
    });
}

// Hands over whether each request is wanted now, so one call both queues what is new and takes
// back what is over. The state it reads must be updated before the call.
void RootState::submitRequests()
{
    Presenter* w = &presenter();
    w->present(WindowPresenter::extract, extractPickingArchive().has_value());
    w->present(WindowPresenter::copyQueue, CopyQueue::shared().isPicking());
    w->present(WindowPresenter::conflict, m_conflict.has_value());
    w->present(WindowPresenter::notice, noticeShown());
    w->present(WindowPresenter::alert, m_alert.has_value());
}

void RootState::followPresenter()
{
    // Replaces the old link, then reads the queue once by hand, since the new presenter may
    // already hold requests.
    disconnect(m_presenterLink);
    m_presenterLink = connect(&presenter(), &Presenter::changed, this, &RootState::presenterChanged);
    presenterChanged();
}

// The root view shows the top question and the top sheet of the presenter's queue.
void RootState::presenterChanged()
{
    const QString question = presenter().topId(PresentationRequest::kindName(PresentationRequest::Kind::question));
    if (question != m_question) {
        m_question = question;
        Q_EMIT questionChanged();
    }
    // Runs even when the question is the same, because the queue also decides the sheet.
    sheetInputsChanged();
}

void RootState::withdrawRequests()
{
    for (const QString& id : submittedIds())
        presenter().withdraw(id);
}

QObject* RootState::browserObject() const { return m_browser.data(); }

// Null without a browser, so test m_browser, trashAsked() or the result before using it.
WindowPresenter* RootState::window() const { return m_browser ? &WindowPresenter::of(*m_browser) : nullptr; }

Presenter& RootState::presenter() const
{
    if (WindowPresenter* w = window())
        return *w;
    return *m_browserless;
}

void RootState::setBrowserObject(QObject* object)
{
    // An object of another type casts to null and counts as no browser.
    auto* browser = qobject_cast<Browser*>(object);
    if (browser == m_browser)
        return;
    for (const auto& link : std::as_const(m_browserLinks))
        disconnect(link);
    m_browserLinks.clear();
    // The order matters: presenter() depends on m_browser, so the withdrawal must come before the
    // assignment, while the old presenter can still be reached. The calls after the assignment go
    // to the new one.
    withdrawRequests();
    m_browser = browser;
    followPresenter();
    presentFirstRun();
    submitRequests();
    if (m_browser) {
        WindowPresenter* w = window();
        // The links are kept so that the next change of browser can cut them. The collection and
        // favorites signals lead to trashChanged because trashMessage() picks its wording from
        // them.
        m_browserLinks << connect(w, &WindowPresenter::previewItemChanged, this, &RootState::sheetInputsChanged)
                       << connect(w, &WindowPresenter::renameTargetsChanged, this, &RootState::sheetInputsChanged)
                       << connect(w, &WindowPresenter::pendingTrashChanged, this, &RootState::trashChanged)
                       << connect(w, &WindowPresenter::pendingTrashBytesChanged, this, &RootState::trashChanged)
                       << connect(m_browser, &Browser::activeCollectionChanged, this, &RootState::trashChanged)
                       << connect(m_browser, &Browser::isFavoritesViewChanged, this, &RootState::trashChanged)
                       << connect(m_browser, &Browser::ejectFailed, this, [this](const QString& title, const QString& detail) {
                              // Stored before submitRequests(), which reads m_alert to decide
                              // whether to queue the alert. A later failure replaces the text of
                              // one still shown.
                              m_alert = {title, detail};
                              submitRequests();
                              Q_EMIT alertChanged();
                          });
    }
    Q_EMIT browserChanged();
    sheetInputsChanged();
    Q_EMIT trashChanged();
}

// The widths are not kept here: a setter writes to AppSettings, and the change comes back through
// the signals joined in the constructor.
double RootState::sidebarWidth() const { return AppSettings::shared().sidebarWidth(); }
void RootState::setSidebarWidth(double width) { AppSettings::shared().setSidebarWidth(width); }
double RootState::inspectorWidth() const { return AppSettings::shared().inspectorWidth(); }
void RootState::setInspectorWidth(double width) { AppSettings::shared().setInspectorWidth(width); }
// The window's own slides and fades: the program's setting, and the desktop's wish for less motion.
bool RootState::animationsEnabled() const
{
    return MotionCurve::allowed(AppSettings::shared().animationsEnabled(), ContrastPreference::shared().reduceMotion());
}

// Folds three settings into one text to compare, such as "decimal-relative-false" for decimal
// units, relative dates and hidden extensions.
QString RootState::displayKey() const
{
    const AppSettings& s = AppSettings::shared();
    return (s.sizeUnits() == SizeUnits::binary ? QStringLiteral("binary") : QStringLiteral("decimal"))
        + QLatin1Char('-') + (s.dateStyle() == DateStyle::absolute ? QStringLiteral("absolute") : QStringLiteral("relative"))
        + QLatin1Char('-') + (s.showExtensions() ? QStringLiteral("true") : QStringLiteral("false"));
}

bool RootState::firstLaunchCompleted() const { return AppSettings::shared().hasCompletedFirstLaunch(); }
void RootState::setFirstLaunchCompleted(bool done) { AppSettings::shared().setHasCompletedFirstLaunch(done); }

bool RootState::controlPanelOpen() const { return ControlPanelStore::shared().isOpen(); }
void RootState::setControlPanelOpen(bool open) { ControlPanelStore::shared().setOpen(open); }

// --- the sheet

RootSheet::Requests RootState::sheetRequests() const
{
    // Read afresh from the owners on each call. Without a browser the preview and rename requests
    // stay empty, while the shared archive service and copy queue are still read.
    RootSheet::Requests r;
    if (const WindowPresenter* w = window()) {
        if (w->previewItem())
            r.previewPath = w->previewItem()->path;
        r.renameTargets = w->renameTargets();
    }
    r.extractArchive = extractPickingArchive();
    r.copyQueuePicking = CopyQueue::shared().isPicking();
    return r;
}

std::optional<RootSheet> RootState::activeSheet() const
{
    return RootSheet::active(sheetRequests(), presenter().queuedIds());
}
// These three read the stored sheet and do not work it out again, so they agree with one another
// and with the last sheetChanged().
QString RootState::sheetKind() const { return m_shownSheet ? RootSheet::kindName(m_shownSheet->kind) : QString(); }
QString RootState::sheetId() const { return m_shownSheet ? m_shownSheet->id : QString(); }
QStringList RootState::sheetPaths() const { return m_shownSheet ? m_shownSheet->paths : QStringList(); }

void RootState::sheetInputsChanged()
{
    const std::optional<RootSheet> next = activeSheet();
    // The whole value is compared, so a rename whose targets change is announced although its id
    // stays "rename".
    if (next == m_shownSheet)
        return;
    m_shownSheet = next;
    Q_EMIT sheetChanged();
}

std::optional<QString> RootState::extractPickingArchive()
{
    const auto& picking = ArchiveService::shared().picking();
    return picking ? std::optional<QString>(picking->archive) : std::nullopt;
}

void RootState::setExtractPicking(const QString& archive)
{
    if (archive.isEmpty())
        ArchiveService::shared().clearPicking();
    else
        ArchiveService::shared().present({archive});
}

bool RootState::copyQueuePicking() const { return CopyQueue::shared().isPicking(); }

// The copy queue announces the change; the sheet follows it from there.
void RootState::setCopyQueuePicking(bool picking) { CopyQueue::shared().setPicking(picking); }

void RootState::dismissSheet(const QString& id)
{
    // The difference between the two values tells which owner to call. An id that is no longer
    // shown leaves them equal, and nothing happens.
    const RootSheet::Requests before = sheetRequests();
    const RootSheet::Requests after = RootSheet::dismissed(before, presenter().queuedIds(), id);
    if (after == before)
        return;
    if (m_browser && !after.previewPath && before.previewPath)
        window()->setPreviewItem(std::nullopt);
    if (m_browser && !after.renameTargets && before.renameTargets)
        window()->setRenameTargets(std::nullopt);
    if (!after.extractArchive && before.extractArchive)
        ArchiveService::shared().clearPicking();
    // Needs no test: unless the copy queue's sheet was the one dismissed, this writes back the
    // value read above.
    CopyQueue::shared().setPicking(after.copyQueuePicking);
    sheetInputsChanged();
}

// Clears the requests of all four sheets, waiting ones too, where dismissSheet() clears just the
// one shown.
void RootState::dismissSheets()
{
    if (WindowPresenter* w = window()) {
        w->setPreviewItem(std::nullopt);
        if (w->renameTargets())
            w->setRenameTargets(std::nullopt);
    }
    ArchiveService::shared().clearPicking();
    CopyQueue::shared().setPicking(false);
    sheetInputsChanged();
}

// --- Trash confirmation

bool RootState::trashAsked() const { return m_browser && window()->hasPendingTrash(); }

QString RootState::trashPrompt() const
{
    return trashAsked() ? RootPrompts::trashPrompt(*window()->pendingTrash()) : RootPrompts::trashPrompt({});
}

QString RootState::trashMessage() const
{
    if (!m_browser)
        return RootPrompts::trashMessage(std::nullopt, RootPrompts::Place::folder);
    const RootPrompts::Place place =
        RootPrompts::placeOf(m_browser->activeCollection().has_value(), m_browser->isFavoritesView());
    return RootPrompts::trashMessage(window()->pendingTrashBytes(), place);
}

void RootState::confirmTrash()
{
    if (!trashAsked())
        return;
    window()->confirmPendingTrash();
}

void RootState::cancelTrash()
{
    if (m_browser)
        window()->cancelPendingTrash();
}

// --- extraction conflict

QString RootState::conflictPrompt() const
{
    return m_conflict ? RootPrompts::conflictPrompt(m_conflict->conflicts) : QString();
}

QString RootState::conflictMessage() const
{
    return m_conflict ? RootPrompts::conflictMessage(m_conflict->conflicts, m_conflict->container) : QString();
}

void RootState::setConflict(std::optional<Conflict> conflict)
{
    // Only none after none is skipped. A conflict that follows another is announced although the
    // request stays wanted, since the texts may differ.
    if (!conflict && !m_conflict)
        return;
    m_conflict = std::move(conflict);
    submitRequests();
    Q_EMIT conflictChanged();
}

void RootState::answerConflict(const QString& answer)
{
    if (!m_conflict)
        return;
    // An unknown answer returns before anything has changed, so the question stays open.
    ConflictAnswer a;
    if (answer == QLatin1String("merge"))
        a = ConflictAnswer::merge;
    else if (answer == QLatin1String("replace"))
        a = ConflictAnswer::replace;
    else if (answer == QLatin1String("keepBoth"))
        a = ConflictAnswer::keepBoth;
    else
        return;
    // Copied because the next line empties m_conflict, while the signal still has to carry its
    // paths.
    const Conflict shown = *m_conflict;
    // Cleared before resolve(), which may bring up the next conflict through conflictChanged.
    // Clearing afterwards would wipe out that new question.
    setConflict(std::nullopt);
    Q_EMIT conflictAnswered(shown.conflicts, shown.container, a);
    // The service carries the answer out and brings up the next waiting conflict, if any.
    ArchiveService::shared().resolve(a == ConflictAnswer::merge     ? ConflictResolution::merge
                                     : a == ConflictAnswer::replace ? ConflictResolution::replace
                                                                    : ConflictResolution::keepBoth);
}

void RootState::cancelConflict()
{
    // Cleared first here too, so that a question the service raises in reply is kept.
    setConflict(std::nullopt);
    ArchiveService::shared().cancelConflict();
}

// --- operation notice

bool RootState::noticeShown() const { return FileOperationQueue::shared().notice().has_value(); }

QString RootState::noticeTitle() const
{
    const auto& n = FileOperationQueue::shared().notice();
    return n ? n->title : QString();
}

QString RootState::noticeBody() const
{
    const auto& n = FileOperationQueue::shared().notice();
    return n ? n->body() : QString();
}

bool RootState::noticeCanExpand() const
{
    const auto& n = FileOperationQueue::shared().notice();
    return n && n->canExpand();
}

QString RootState::noticeRecoveryTitle() const
{
    const auto& n = FileOperationQueue::shared().notice();
    return n && n->recovery ? n->recovery->title : QString();
}

void RootState::recoverNotice()
{
    const auto& n = FileOperationQueue::shared().notice();
    if (!n || !n->recovery)
        return;
    // Copied out, as `n` may refer to the very notice that clearNotice() removes. Clearing comes
    // before running, so a notice raised by the recovery itself stays up.
    const std::function<void()> run = n->recovery->run;
    FileOperationQueue::shared().clearNotice();
    if (run)
        run();
}

void RootState::expandNotice() { FileOperationQueue::shared().expandNotice(); }
void RootState::dismissNotice() { FileOperationQueue::shared().clearNotice(); }

void RootState::dismissAlert()
{
    if (!m_alert)
        return;
    m_alert.reset();
    submitRequests();
    Q_EMIT alertChanged();
}

// --- reactions

void RootState::followHistory()
{
    // Only a new record at the head matters: trimming the tail leaves the head in place.
    const std::optional<QUuid> newest = newestRecordId();
    if (newest == m_newestRecord)
        return;
    // Stored before the calls below, so a historyChanged raised during them does not handle the
    // same record twice.
    m_newestRecord = newest;
    // An emptied history is remembered, but no operation has finished, so there is nothing to
    // settle or reload.
    if (!newest)
        return;
    // Runs without a browser too; only the reload below needs one.
    ShelfStore::shared().settleMoves();
    if (!m_browser)
        return;
    const OperationRecord& record = FileOperationQueue::shared().history().first();
    m_browser->reload(FinishedOperation::of(record));
}

} // namespace qm

#include "moc_RootState.cpp"
