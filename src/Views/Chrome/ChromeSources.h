#pragma once

// The models the window's frame reads: the browser, the storage index and the operation queue.
// Views of the frame take them from here when they are made, so that the gallery and tests can hand
// in their own instances (setBrowser / setIndex / setQueue) before building a view; unset, each is the
// application's shared one. Main thread only; a source that is destroyed falls back to the shared one.

namespace qm {

class Browser;
class StorageIndex;
class FileOperationQueue;

struct ChromeSources {
    static Browser& browser();
    static StorageIndex& index();
    static FileOperationQueue& queue();

    static void setBrowser(Browser* browser);
    static void setIndex(StorageIndex* index);
    static void setQueue(FileOperationQueue* queue);
};

} // namespace qm
