// FileOperationQueue: the path tests used before work is queued. They read the disk and never
// change it; any thread.

#include "Core/Operations/FileOperationQueue.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace qm {

namespace {

// The bytes an item holds, as its row and the copy's progress count them: the file's length, not
// the blocks it takes on disk (a 4-byte file takes 4 KB there, a sparse one less than its length).
// A folder holds what its files hold.
std::int64_t occupied(const struct stat& st)
{
    return std::max<std::int64_t>(st.st_size, 0);
}

// Adds the sizes of everything beneath the open folder `fd` (closed here) to `sum`, counting
// entries against `budget`; links are never followed.
void walk(int fd, std::int64_t& sum, int& budget, int depth)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<QByteArray> folders;
    while (budget > 0) {
        dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        --budget;
        struct stat st;
        if (::fstatat(::dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.emplace_back(n);
        else
            sum = saturatingAdd(sum, occupied(st));
    }
    for (const QByteArray& name : folders) {
        if (budget <= 0 || depth > 4096)
            break;
        const int child = ::openat(::dirfd(dir), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0)
            walk(child, sum, budget, depth + 1);
    }
    ::closedir(dir);
}

int depthOf(const QString& path)
{
    return int(path.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

// The path with links resolved (realpath on its bytes), or cleaned when it cannot be resolved.
QString resolved(const QString& path)
{
    char buffer[PATH_MAX];
    if (::realpath(NativePath::encode(path).constData(), buffer))
        return NativePath::decode(QByteArrayView(buffer));
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The longest name a Linux file system takes, in bytes.
constexpr qsizetype kNameMax = NAME_MAX;

// `stem` cut by whole characters (a surrogate pair, an escaped byte or a character never split)
// until its bytes and those of `suffix` fit in one name.
QString fittedStem(QString stem, const QString& suffix)
{
    const qsizetype room = kNameMax - NativePath::encode(suffix).size();
    while (!stem.isEmpty() && NativePath::encode(stem).size() > room) {
        const qsizetype last = stem.size() - 1;
        const bool pair = last > 0 && stem.at(last).isLowSurrogate() && stem.at(last - 1).isHighSurrogate();
        stem.chop(pair ? 2 : 1);
    }
    return stem;
}

} // namespace

bool FileOperationQueue::itemExists(const QString& path)
{
    struct stat st;
    return ::lstat(NativePath::encode(path).constData(), &st) == 0;
}

QString FileOperationQueue::uniqueURL(const QString& path)
{
    if (!itemExists(path))
        return path;
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString name = info.fileName();
    // Only the last extension is split off; a leading dot belongs to the name (".profile").
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (int n = 2; n <= 999; ++n) {
        // A name near the longest one is shortened in its stem so that the number fits; an
        // extension too long to leave any stem is cut with the rest.
        const QString number = QStringLiteral(" ") + QString::number(n);
        const QString stem = fittedStem(base, number + extension);
        QString candidate = stem + number + extension;
        if (stem.isEmpty())
            candidate = fittedStem(name, number) + number;
        const QString full = folder == QLatin1String("/") ? folder + candidate : folder + QLatin1Char('/') + candidate;
        if (!itemExists(full))
            return full;
    }
    return path;
}

std::int64_t FileOperationQueue::size(const QString& path)
{
    struct stat st;
    const QByteArray native = NativePath::encode(path);
    if (::lstat(native.constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return occupied(st);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::int64_t sum = 0;
    int budget = sizeWalkLimit;
    walk(fd, sum, budget, 0);
    return sum;
}

bool FileOperationQueue::wouldRecurse(const QString& source, const std::optional<QString>& into)
{
    if (!into)
        return false;
    const QByteArray native = NativePath::encode(source);
    struct stat st;
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return false;
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const QString s = resolved(source);
    const QString d = resolved(*into);
    return d == s || d.startsWith(s == QLatin1String("/") ? s : s + QLatin1Char('/'));
}

QList<OperationStep> FileOperationQueue::childrenFirst(const QList<OperationStep>& steps)
{
    // The order is found over the steps' places and the steps copied once in it: sorting the steps
    // themselves moved each several times.
    QList<qsizetype> order(steps.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    QList<int> depths;
    depths.reserve(steps.size());
    for (const OperationStep& step : steps)
        depths.append(depthOf(step.source));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return depths[a] > depths[b]; });
    QList<OperationStep> out;
    out.reserve(steps.size());
    for (const qsizetype at : std::as_const(order))
        out.append(steps[at]);
    return out;
}

} // namespace qm
