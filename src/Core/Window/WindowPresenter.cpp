#include "Core/Window/WindowPresenter.h"

#include "Core/Browser/Browser.h"
#include "Core/Browser/ObservedValue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Trash/TrashPolicy.h"
#include "Platform/Mailbox.h"

#include <QThreadPool>

#include <limits>

namespace qm {

WindowPresenter::WindowPresenter(Browser& browser)
    : QObject(&browser)
    , m_browser(browser)
    , m_mailbox(std::make_shared<Mailbox>(this))
{
}

WindowPresenter::~WindowPresenter() { m_mailbox->close(); }

WindowPresenter& WindowPresenter::of(Browser& browser)
{
    if (auto* found = browser.findChild<WindowPresenter*>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new WindowPresenter(browser);
}

void WindowPresenter::setShowCommandCenter(bool show)
{
    storeObserved(this, m_showCommandCenter, show, &WindowPresenter::showCommandCenterChanged);
}

void WindowPresenter::setTourActive(bool active)
{
    storeObserved(this, m_tourActive, active, &WindowPresenter::tourActiveChanged);
}

void WindowPresenter::setPreviewItem(const std::optional<FileItem>& item)
{
    storeObserved(this, m_previewItem, item, &WindowPresenter::previewItemChanged);
}

void WindowPresenter::setRenameTargets(const std::optional<QStringList>& paths)
{
    storeObserved(this, m_renameTargets, paths, &WindowPresenter::renameTargetsChanged);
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
            storeObserved(this, m_pendingTrash, std::optional<QStringList>(paths), &WindowPresenter::pendingTrashChanged);
            return;
        }
        if (quick.needsWalk) {
            Mailbox::runThenPost<qint64>(
                *QThreadPool::globalInstance(), m_mailbox, [paths, threshold] { return TrashPolicy::size(paths, threshold); },
                [this, paths, threshold, request](qint64 bytes) {
                    if (m_trashRequests != request)
                        return;
                    if (bytes >= threshold) {
                        setPendingTrashBytes(bytes);
                        storeObserved(this, m_pendingTrash, std::optional<QStringList>(paths),
                                      &WindowPresenter::pendingTrashChanged);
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
