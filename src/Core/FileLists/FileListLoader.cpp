/*
 * Serves a list from the shared cache or builds it on the pool, and settles which finished build
 * may still reach the sheet. The token and m_generation do separate jobs: the token lets a running
 * `make` stop early, while the number, compared on delivery, keeps an outdated result out. A built
 * list enters the cache only after that comparison.
 */
#include "Core/FileLists/FileListLoader.h"

#include "Core/FileLists/ReclaimLists.h"
#include "Platform/Mailbox.h"

namespace qm {

FileListLoader::FileListLoader(ReclaimLists& lists, QThreadPool* pool, QObject* parent)
    : QObject(parent), m_lists(lists), m_pool(pool), m_mailbox(std::make_shared<Mailbox>(this))
{
}

FileListLoader::~FileListLoader()
{
    m_mailbox->close();
    if (m_token)
        m_token->cancel();
}

void FileListLoader::cancel()
{
    ++m_generation;
    if (m_token)
        m_token->cancel();
    m_token.reset();
    setLoading(false);
}

void FileListLoader::load(const QString& key, Make make)
{
    // Comes before the cache lookup, so an older build cannot deliver over a cached answer, and
    // before m_generation is read, since it raises the number.
    cancel();
    if (auto cached = m_lists.find(key)) {
        Q_EMIT loaded(m_lists.withoutHidden(*cached));
        return;
    }
    const quint64 generation = m_generation;
    CancelToken token = makeCancelToken();
    m_token = token;
    setLoading(true);
    using Built = std::optional<FilteredFileList>;
    Mailbox::runThenPost<Built>(
        *m_pool, m_mailbox,
        [make = std::move(make), token]() -> Built {
            if (isCancelled(token))
                return std::nullopt;
            FilteredFileList list = make(token);
            // A `make` cancelled midway may return a partial list, which must not reach the cache.
            return isCancelled(token) ? std::nullopt : Built(std::move(list));
        },
        [this, generation, key](Built built) {
            if (generation != m_generation || !built)
                return;   // a newer request (or a cancel) came meanwhile
            m_token.reset();
            setLoading(false);
            Q_EMIT loaded(m_lists.store(key, *built));
        });
}

void FileListLoader::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

} // namespace qm

#include "moc_FileListLoader.cpp"
