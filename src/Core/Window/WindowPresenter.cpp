#include "Core/Window/WindowPresenter.h"

#include "Core/Browser/Browser.h"
#include "Core/Browser/ObservedValue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Trash/TrashPolicy.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QThreadPool>

#include <limits>

namespace qm {

const QList<PresentationRequest>& WindowPresenter::catalogue()
{
    using K = PresentationRequest::Kind;
    // Highest first. A view's own sheet (the shelf and collection editors, ModalPresenter) is named
    // here when it must show over another; any other id is a locking sheet below all of these.
    static const QList<PresentationRequest> requests = {
        {tour, K::tourStep, 900, true},
        {storePrompt, K::prompt, 800, true},
        {QStringLiteral("shelf"), K::sheet, 700, true},
        {QStringLiteral("shared"), K::sheet, 700, true},
        {firstRun, K::overlay, 600, true},
        // The palette keeps the window's keys to itself, but its own shortcut still closes it.
        {palette, K::overlay, 500, false},
        {trash, K::question, 240, true},
        {conflict, K::question, 230, true},
        {notice, K::question, 220, true},
        {alert, K::question, 210, true},
        {preview, K::sheet, 140, true},
        {rename, K::sheet, 130, true},
        {extract, K::sheet, 120, true},
        {copyQueue, K::sheet, 110, true},
    };
    return requests;
}

WindowPresenter::WindowPresenter(Browser& browser)
    : Presenter(catalogue(), &browser)
    , m_browser(browser)
    , m_mailbox(std::make_shared<Mailbox>(this))
{
    connect(this, &Presenter::changed, this, &WindowPresenter::followQueue);
}

WindowPresenter::~WindowPresenter() { m_mailbox->close(); }

WindowPresenter& WindowPresenter::of(Browser& browser)
{
    if (auto* found = browser.findChild<WindowPresenter*>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new WindowPresenter(browser);
}

void WindowPresenter::followQueue()
{
    storeObserved(this, m_showCommandCenter, showCommandCenter(), &WindowPresenter::showCommandCenterChanged);
    storeObserved(this, m_tourActive, tourActive(), &WindowPresenter::tourActiveChanged);
}

Presenter& WindowPresenter::chosenOrMain(Presenter* chosen)
{
    return chosen ? *chosen : static_cast<Presenter&>(of(Browser::shared()));
}

// Each request is in the queue before its own signal goes out: a listener finds both current.

void WindowPresenter::setPreviewItem(const std::optional<FileItem>& item)
{
    if (item == m_previewItem)
        return;
    m_previewItem = item;
    present(preview, item.has_value());
    Q_EMIT previewItemChanged();
}

void WindowPresenter::setRenameTargets(const std::optional<QStringList>& paths)
{
    if (paths == m_renameTargets)
        return;
    m_renameTargets = paths;
    // An empty list asks for nothing.
    present(rename, paths && !paths->isEmpty());
    Q_EMIT renameTargetsChanged();
}

void WindowPresenter::setPendingTrash(const std::optional<QStringList>& paths, std::optional<qint64> bytes)
{
    // Clearing the request clears its size; both change before anyone is told.
    if (!paths)
        bytes.reset();
    const bool pathsChanged = paths != m_pendingTrash;
    const bool bytesChanged = bytes != m_pendingTrashBytes;
    m_pendingTrash = paths;
    m_pendingTrashBytes = bytes;
    present(trash, paths.has_value());
    if (bytesChanged)
        Q_EMIT pendingTrashBytesChanged();
    if (pathsChanged || bytesChanged)
        Q_EMIT pendingTrashChanged();
}

void WindowPresenter::setPendingTrashBytes(const std::optional<qint64>& bytes)
{
    if (storeObserved(this, m_pendingTrashBytes, bytes, &WindowPresenter::pendingTrashBytesChanged))
        Q_EMIT pendingTrashChanged();   // the message names the size
}

void WindowPresenter::askTrash(const QStringList& paths)
{
    if (m_pendingTrash == paths)
        return;
    m_pendingTrash = paths;
    present(trash, true);
    Q_EMIT pendingTrashChanged();
}

void WindowPresenter::submitTrash(const QStringList& paths)
{
    FileOperationQueue::shared().submit(FileOperationKind::trash, paths, std::nullopt);
}

void WindowPresenter::trashBelowThreshold(const QStringList& paths)
{
    if (m_browser.settings().confirmTrash)
        setPendingTrash(paths);
    else
        submitTrash(paths);
}

void WindowPresenter::requestTrash(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // A new request owns the confirmation: a size measured for earlier items never shows with
    // these, and a walk still measuring earlier items is dropped when it ends.
    const quint64 request = ++m_trashRequests;
    setPendingTrashBytes(std::nullopt);

    const qint64 mb = std::max(0, m_browser.settings().trashWarnMB);
    const qint64 threshold = mb > std::numeric_limits<qint64>::max() / mebibyte ? std::numeric_limits<qint64>::max()
                                                                                : mb * mebibyte;
    if (threshold >= 1) {
        const TrashPolicy::QuickSize quick = TrashPolicy::quickSize(paths);
        if (!quick.needsWalk && quick.bytes >= threshold) {
            setPendingTrashBytes(quick.bytes);
            askTrash(paths);
            return;
        }
        if (quick.needsWalk) {
            Mailbox::runThenPost<qint64>(
                workPool(), m_mailbox, [paths, threshold] { return TrashPolicy::size(paths, threshold); },
                [this, paths, threshold, request](qint64 bytes) {
                    if (m_trashRequests != request)
                        return;
                    if (bytes >= threshold) {
                        setPendingTrashBytes(bytes);
                        askTrash(paths);
                    } else {
                        trashBelowThreshold(paths);
                    }
                });
            return;
        }
    }
    trashBelowThreshold(paths);
}

void WindowPresenter::confirmPendingTrash()
{
    if (!m_pendingTrash)
        return;
    submitTrash(*m_pendingTrash);
    setPendingTrash(std::nullopt);
}

} // namespace qm

#include "moc_WindowPresenter.cpp"
