/*
 * Counts, sizes and searches folders. Counting reads a single level directly, while sizing and
 * searching hand TreeWalk a callback that decides after each entry whether the walk goes on.
 */
#include "Core/Browser/FolderMeasure.h"
#include "Platform/NativePath.h"

#include "Core/Browser/TextFolding.h"
#include "Core/Browser/TreeWalk.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace qm::FolderMeasure {

std::optional<int> countEntries(const QString& folder)
{
    const QByteArray native = NativePath::encode(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return std::nullopt;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // The dot test also drops the "." and ".." entries.
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count;
}

qint64 directorySize(const QString& folder, int limit)
{
    qint64 total = 0;
    int entries = 0;
    TreeWalk::walk(folder, true, {}, [&](const TreeWalk::Entry& e) {
        // Directories use up the limit too; with a limit of 3, the fourth entry ends the walk and
        // the sum so far is returned.
        if (++entries > limit)
            return TreeWalk::Step::stop;
        if (e.isDirectory)
            return TreeWalk::Step::next;
        struct stat st {};
        // st_blocks counts 512-byte units, so a 1-byte file holding 8 blocks adds 4096. A file
        // reporting no blocks adds its length instead.
        if (::fstatat(e.dirFd, e.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            total += st.st_blocks > 0 ? qint64(st.st_blocks) * 512 : qint64(st.st_size);
        return TreeWalk::Step::next;
    });
    return total;
}

QList<FileItem> search(const QString& root, const QString& foldedTerm, int limit, bool includeHidden,
                       const CancelToken& cancel)
{
    QList<FileItem> found;
    if (limit <= 0)
        return found;
    TreeWalk::walk(root, includeHidden, cancel, [&](const TreeWalk::Entry& e) {
        if (found.size() >= limit)
            return TreeWalk::Step::stop;
        // The term must already be folded the same way; an empty term matches each entry.
        if (TextFolding::fold(NativePath::decode(e.name)).contains(foldedTerm)) {
            if (auto item = FileItem::make(e.dirFd, e.name, e.path)) {
                TextFolding::prepare(*item);
                found.append(std::move(*item));
            }
        }
        return TreeWalk::Step::next;
    });
    return found;
}

} // namespace qm::FolderMeasure
