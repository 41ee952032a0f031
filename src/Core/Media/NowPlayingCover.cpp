/*
 * Finds a cover picture for the playing file and hands it out as PNG bytes. png() answers at once
 * from the thumbnail memory, trying the file itself and then the picture already known for its
 * folder. fetch() fills the gaps: it has the file rendered, and if that gives nothing,
 * lookBeside() searches the folder on a worker and has the chosen picture rendered. The folder
 * table links the two, and an entry counts only while the folder's change time is the one stored
 * with it.
 */
#include "Core/Media/NowPlayingCover.h"

#include "Platform/Mailbox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace qm {

namespace {

// 32 shifted left by 20 bits is 33,554,432 bytes; a file of exactly that size is still accepted.
constexpr qint64 kNowPlayingCoverMaxBytes = qint64(32) << 20;
constexpr int kNowPlayingCoverFolders = 64;

// Rank of a name as a folder's picture: lower is better; -1 when it is none.
int nowPlayingCoverRank(const QString& name)
{
    // The order in both lists is the order of preference.
    static const std::array<QLatin1String, 4> stems = {QLatin1String("cover"), QLatin1String("folder"),
                                                       QLatin1String("front"), QLatin1String("albumart")};
    static const std::array<QLatin1String, 4> types = {QLatin1String("jpg"), QLatin1String("jpeg"),
                                                       QLatin1String("png"), QLatin1String("webp")};
    const QString lower = name.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    // Refuses names without a dot, and names such as ".jpg" whose only dot comes first.
    if (dot <= 0)
        return -1;
    const QStringView stem = QStringView(lower).left(dot), type = QStringView(lower).mid(dot + 1);
    for (size_t s = 0; s < stems.size(); ++s) {
        if (stem != stems[s])
            continue;
        for (size_t t = 0; t < types.size(); ++t) {
            // The name outweighs the type: "cover.webp" gets 0 * 4 + 3 = 3 and "folder.jpg" gets 1
            // * 4 + 0 = 4, so the cover wins.
            if (type == types[t])
                return int(s * types.size() + t);
        }
    }
    return -1;
}

} // namespace

NowPlayingCover::NowPlayingCover(Port port, QObject* parent)
    : QObject(parent)
    , m_port(std::move(port))
    , m_mailbox(std::make_shared<Mailbox>(this))
{
    m_pool.setMaxThreadCount(1);
}

NowPlayingCover::~NowPlayingCover()
{
    // Closed first, because the posted answer writes to m_folders; then queued look-ups are
    // dropped and a running one is waited for.
    m_mailbox->close();
    m_pool.clear();
    m_pool.waitForDone();
}

qint64 NowPlayingCover::folderVersion(const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    // The change time in nanoseconds. Adding, removing or renaming an entry changes it, which
    // makes a remembered answer stale.
    return qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
}

std::optional<QString> NowPlayingCover::knownBeside(const QString& path) const
{
    const QString folder = QFileInfo(path).path();
    const auto it = m_folders.constFind(folder);
    if (it == m_folders.constEnd() || it->version != folderVersion(folder))
        return std::nullopt;
    // None here can also mean that the folder was searched and holds no picture; png() treats both
    // cases alike.
    return it->cover;
}

QByteArray NowPlayingCover::png(const QString& path) const
{
    QImage picture = m_port.cached ? m_port.cached(path) : QImage();
    if (picture.isNull()) {
        if (const std::optional<QString> beside = knownBeside(path); beside && m_port.cached)
            picture = m_port.cached(*beside);
    }
    QByteArray bytes;
    if (!picture.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    return bytes;
}

void NowPlayingCover::fetch(const QString& path, std::function<void()> arrived)
{
    if (!png(path).isEmpty() || !m_port.render)
        return;
    m_port.render(path, this, [this, path, arrived = std::move(arrived)](bool found) mutable {
        if (found)
            arrived();
        else
            lookBeside(path, std::move(arrived));
    });
}

void NowPlayingCover::lookBeside(const QString& path, std::function<void()> arrived)
{
    const QString folder = QFileInfo(path).path();
    // Without a cover nothing is rendered and `arrived` is never called.
    const auto drawn = [this, arrived](const std::optional<QString>& cover) {
        if (cover)
            m_port.render(*cover, this, [arrived](bool found) {
                if (found)
                    arrived();
            });
    };
    const auto it = m_folders.constFind(folder);
    // A remembered "no picture" counts as an answer too, and saves reading the folder again.
    if (it != m_folders.constEnd() && it->version == folderVersion(folder)) {
        drawn(it->cover);
        return;
    }
    struct Look {
        qint64 version = 0;
        std::optional<QString> cover;
    };
    Mailbox::runThenPost<Look>(
        m_pool, m_mailbox,
        [path, folder] {
            // The version first: a picture added while we look is seen next time.
            const qint64 version = folderVersion(folder);
            return Look{version, besideCover(path)};
        },
        [this, folder, drawn](Look look) {
            // The table is emptied whole when it reaches the limit, which keeps it bounded without
            // tracking use; a forgotten folder is simply searched again.
            if (m_folders.size() >= kNowPlayingCoverFolders)
                m_folders.clear();
            m_folders.insert(folder, Found{look.version, look.cover});
            drawn(look.cover);
        });
}

std::optional<QString> NowPlayingCover::besideCover(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    // O_DIRECTORY makes the open fail on anything but a folder, and O_NONBLOCK keeps it from
    // hanging on a FIFO.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dirFd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(dirFd);
    // On success the stream owns the descriptor and closedir() closes it; only on failure must it
    // be closed here.
    if (!dir) {
        ::close(dirFd);
        return std::nullopt;
    }
    std::optional<QString> best;
    // Above any real rank, the highest being 3 * 4 + 3 = 15.
    int bestRank = 1 << 20;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        const int rank = nowPlayingCoverRank(name);
        // The rank is compared before the file is examined, so only a better name costs a system
        // call. Between equals, such as "Cover.jpg" and "cover.jpg", the first one read stays.
        if (rank < 0 || rank >= bestRank)
            continue;
        // The entry itself, never what a link points at: a link, a FIFO or a folder is no cover.
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_size <= 0 || info.st_size > kNowPlayingCoverMaxBytes)
            continue;
        // Stored only after the checks, so an empty "cover.jpg" does not shut out a usable
        // "folder.jpg".
        bestRank = rank;
        best = folder + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    return best;
}

} // namespace qm

#include "moc_NowPlayingCover.cpp"
