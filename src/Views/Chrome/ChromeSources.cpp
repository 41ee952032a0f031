/*
 * Each getter picks its source anew on every call, an injected instance while it lives and
 * otherwise a fallback. The QPointers turn null when their object is destroyed, and they never own
 * it.
 */
#include "ChromeSources.h"

#include "Core/Browser/Browser.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "FolderView/MainPaneModel.h"

#include <QPointer>

namespace qm {

namespace {
QPointer<Browser> g_browser;
QPointer<StorageIndex> g_index;
QPointer<FileOperationQueue> g_queue;
} // namespace

Browser& ChromeSources::browser()
{
    // The folder pane's own default (its gallery and tests) is the frame's as well.
    if (g_browser)
        return *g_browser;
    // This step comes before the shared browser so that frame and pane agree when only the pane
    // was given one.
    if (Browser* pane = MainPaneModel::defaultBrowser())
        return *pane;
    return Browser::shared();
}
StorageIndex& ChromeSources::index() { return g_index ? *g_index : StorageIndex::shared(); }
FileOperationQueue& ChromeSources::queue() { return g_queue ? *g_queue : FileOperationQueue::shared(); }

void ChromeSources::setBrowser(Browser* browser) { g_browser = browser; }
void ChromeSources::setIndex(StorageIndex* index) { g_index = index; }
void ChromeSources::setQueue(FileOperationQueue* queue) { g_queue = queue; }

} // namespace qm
