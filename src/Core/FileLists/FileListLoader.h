#pragma once

// Builds the file list a sheet shows off the main thread. load() answers at once from the shared
// lists' cache; otherwise the list's `make` runs on the pool with a cancel token, and its result
// comes back through the loader's Mailbox, is kept in the cache and handed out through `loaded`
// without the hidden paths. Every load() (and cancel()) starts a new generation and cancels the
// token of the one before, so a list that comes back late for an older request is dropped, never
// shown over a newer one; a loader destroyed meanwhile receives nothing.
//
// Main thread for every call and signal; `make` runs on a pool thread and must only read what it
// captured (the snapshot by shared pointer, inputs read on the main thread beforehand). Nothing
// fails: a cancelled build is simply not delivered.

#include "Core/FileLists/FileList.h"
#include "Platform/CancelToken.h"
#include "Platform/WorkPool.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace qm {

class Mailbox;
class ReclaimLists;

class FileListLoader : public QObject {
    Q_OBJECT

public:
    using Make = std::function<FilteredFileList(const CancelToken&)>;

    explicit FileListLoader(ReclaimLists& lists, QThreadPool* pool = &workPool(), QObject* parent = nullptr);
    ~FileListLoader() override;

    // Shows the list cached under `key` (a ReclaimLists key, which names the snapshot's build) or
    // builds it with `make` on the pool. Call ReclaimLists::forgetHiddenIfStale first.
    void load(const QString& key, Make make);
    // Drops the build under way, if any.
    void cancel();
    bool isLoading() const { return m_loading; }
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    void loaded(const FilteredFileList& list);
    void loadingChanged();

private:
    void setLoading(bool loading);

    ReclaimLists& m_lists;
    QThreadPool* m_pool;
    std::shared_ptr<Mailbox> m_mailbox;
    CancelToken m_token;
    quint64 m_generation = 0;
    bool m_loading = false;
};

} // namespace qm
