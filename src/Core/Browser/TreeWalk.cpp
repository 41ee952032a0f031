/*
 * Walks a folder tree with an explicit stack of open directory streams instead of recursion. Each
 * turn of the loop reads one entry from the top stream, reports it and, if it is a folder to
 * enter, pushes that folder's stream. One descriptor stays open per level of depth, and children
 * are opened relative to their parent's descriptor. The set of visited folders lasts for one walk.
 */
#include "Core/Browser/TreeWalk.h"
#include "Platform/NativePath.h"

#include "Core/Browser/FolderReader.h"

#include <QFile>
#include <QSet>

#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::TreeWalk {

namespace {

// The stack owns each stream: it is closed when its folder is finished or when the walk ends
// early.
struct Frame {
    DIR* dir;
    QString path;
};

// Inode numbers are unique only within one file system, so the device is part of the identity.
struct DirId {
    dev_t dev;
    ino_t ino;
    bool operator==(const DirId&) const = default;
};

size_t qHash(const DirId& id, size_t seed = 0)
{
    return ::qHash(quint64(id.dev), seed) ^ ::qHash(quint64(id.ino), seed);
}

// Opens a folder without following a link in its last component.
DIR* openFolder(int parentFd, const char* name, QSet<DirId>& seen)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // The identity is read from the opened descriptor, so it belongs to the very folder that will
    // be listed.
    if (::fstat(fd, &st) != 0 || seen.contains(DirId{st.st_dev, st.st_ino})) {
        ::close(fd);
        return nullptr;
    }
    seen.insert(DirId{st.st_dev, st.st_ino});
    DIR* dir = ::fdopendir(fd);
    // On success the stream owns the descriptor and closedir() closes it; only on failure must it
    // be closed here.
    if (!dir)
        ::close(fd);
    return dir;
}

} // namespace

void walk(const QString& root, bool includeHidden, const CancelToken& cancel,
          const std::function<Step(const Entry&)>& visit)
{
    QSet<DirId> seen;
    std::vector<Frame> stack;
    const QByteArray nativeRoot = NativePath::encode(root);
    // The root itself may be reached through a link: that is where the user is.
    const int rootFd = ::open(nativeRoot.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return;
    // Recording the root keeps the walk from entering it again through a bind mount further down.
    struct stat rootStat {};
    if (::fstat(rootFd, &rootStat) == 0)
        seen.insert(DirId{rootStat.st_dev, rootStat.st_ino});
    DIR* rootDir = ::fdopendir(rootFd);
    if (!rootDir) {
        ::close(rootFd);
        return;
    }
    stack.push_back(Frame{rootDir, root});

    bool stopped = false;
    while (!stack.empty() && !stopped) {
        if (cancel && cancel->isCancelled())
            break;
        Frame& top = stack.back();
        // Null means the end of the folder or a read error; both finish this folder and the walk
        // goes on with its parent.
        const dirent* entry = ::readdir(top.dir);
        if (!entry) {
            ::closedir(top.dir);
            stack.pop_back();
            continue;
        }
        const char* raw = entry->d_name;
        if (FolderReader::isSelfOrParent(raw))
            continue;
        if (!includeHidden && raw[0] == '.')
            continue;
        const int fd = ::dirfd(top.dir);
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems do not report a type. The link itself is examined, so a link to a
        // folder is not a folder, and a failed lookup counts as none.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDir = ::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        const QByteArray name(raw);
        const QString path = FolderReader::join(top.path, NativePath::decode(name));
        // The entry refers to local values and an open descriptor, so the visitor must copy what
        // it keeps.
        const Step step = visit(Entry{fd, name, path, isDir});
        if (step == Step::stop) {
            stopped = true;
            break;
        }
        if (isDir && step == Step::next) {
            if (DIR* child = openFolder(fd, raw, seen))
                stack.push_back(Frame{child, path}); // `top` may dangle from here on
        }
    }
    // Only a stop or a cancellation leaves streams here.
    for (Frame& frame : stack)
        ::closedir(frame.dir);
}

} // namespace qm::TreeWalk
