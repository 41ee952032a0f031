// Following the shown folder: changes other programs make to its entries re-list it.
//
// One inotify stream (Platform/FileEvents) watches the folder's own entries, never its subfolders.
// It reports the first change at once and gathers later ones over the spacing, on its own thread;
// the report reaches the browser through its mailbox and is dropped once a newer watch replaced it.
// A change that arrives while a listing runs re-lists once that listing ends, so a folder receiving
// thousands of files is read a few times, not thousands. The watch moves with navigation, stops when
// favourites or a collection are shown, and stops when the folder can no longer be listed.

#include "Core/Browser/Browser.h"

#include "Platform/FileEvents.h"
#include "Platform/Mailbox.h"

namespace qm {

QString Browser::watchedFolder() const
{
    return m_folderWatch && !m_folderWatch->roots().isEmpty() ? m_folderWatch->roots().first() : QString();
}

void Browser::watchShownFolder()
{
    stopWatchingFolder();
    if (!m_services.watchShownFolder || m_pane.isGathered() || m_location.isEmpty())
        return;
    const quint64 watch = m_folderWatches;
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    FileEvents::Options options;
    options.roots = {m_location};
    options.latency = m_services.folderChangeSpacing;
    options.watches = [](const QString&) { return false; };
    options.handler = [this, watch, mailbox](const QStringList&) {
        if (auto box = mailbox.lock())
            box->post([this, watch] { onFolderChanged(watch); });
    };
    // Lost events (a queue overflow) still mean the folder changed: re-list it all the same.
    options.lost = options.handler;
    m_folderWatch = FileEvents::create(std::move(options));
}

bool Browser::watchIsReady() const { return m_folderWatch && m_folderWatch->isReady(); }

void Browser::stopWatchingFolder()
{
    ++m_folderWatches;
    m_changedWhileListing = false;
    m_folderWatch.reset(); // stops its thread; a report it already posted is dropped by the count
}

void Browser::onFolderChanged(quint64 watch)
{
    if (watch != m_folderWatches || !m_folderWatch)
        return;
    if (isListing()) {
        m_changedWhileListing = true;
        return;
    }
    relistForChange();
}

void Browser::relistForChange()
{
    ++m_followedChanges;
    load();
    if (m_services.refreshGitStatus)
        m_services.refreshGitStatus(m_location, true);
}

} // namespace qm
