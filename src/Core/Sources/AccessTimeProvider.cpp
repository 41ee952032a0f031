#include "Core/Sources/AccessTimeProvider.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"

#include <QDateTime>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>

namespace qm {

namespace {

std::optional<Instant> accessTimeOf(const QString& path)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, NativePath::encode(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_ATIME, &sx) != 0
        || !(sx.stx_mask & STATX_ATIME))
        return std::nullopt;
    return double(sx.stx_atime.tv_sec) + double(sx.stx_atime.tv_nsec) / 1e9 - PropertyList::unixToReferenceOffset;
}

std::optional<Instant> accessTimeXbelDate(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!d.isValid())
        return std::nullopt;
    return double(d.toMSecsSinceEpoch()) / 1000.0 - PropertyList::unixToReferenceOffset;
}

} // namespace

AccessTimeProvider::AccessTimeProvider(Sources sources) : m_sources(std::move(sources)) {}

bool AccessTimeProvider::recordsNoAccessTimes(const QString& options)
{
    const QStringList parts = options.split(QLatin1Char(','));
    return parts.contains(QLatin1String("noatime"));
}

QHash<QString, Instant> AccessTimeProvider::readRecentList(const QByteArray& xbel, const QSet<QString>& wanted)
{
    QHash<QString, Instant> out;
    QXmlStreamReader xml(xbel);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("bookmark"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QUrl url(a.value(QLatin1String("href")).toString(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!wanted.contains(path))
            continue;
        std::optional<Instant> best;
        for (const char* name : {"modified", "visited"}) {
            const std::optional<Instant> d = accessTimeXbelDate(a.value(QLatin1String(name)));
            if (d && (!best || *d > *best))
                best = d;
        }
        if (best && (!out.contains(path) || out.value(path) < *best))
            out.insert(path, *best);
    }
    return out;
}

LastUsedProvider::Answers AccessTimeProvider::lastUsed(const QStringList& paths)
{
    const QList<Volumes::Mount> mounts = m_sources.mounts ? m_sources.mounts() : Volumes::mounts();
    const QString listPath = m_sources.recentList ? m_sources.recentList()
                                                  : Paths::dataHome() + QStringLiteral("/recently-used.xbel");
    QHash<QString, Instant> recent;
    // The desktop's own list: read through a link, but never a FIFO or a huge file.
    const StoredFile::Contents list = StoredFile::read(listPath, 64LL << 20, StoredFile::Links::Follow);
    if (list.status == StoredFile::Status::Opened && !list.tooLarge)
        recent = readRecentList(list.bytes, QSet<QString>(paths.begin(), paths.end()));

    Answers answers;
    for (const QString& path : paths) {
        std::optional<Instant> date;
        const std::optional<Volumes::Mount> mount = Volumes::mountOf(path, mounts);
        if (!(mount && recordsNoAccessTimes(mount->options)))
            date = accessTimeOf(path);
        if (const auto it = recent.constFind(path); it != recent.constEnd() && (!date || *it > *date))
            date = *it;
        answers.insert(path, date);
    }
    return answers;
}

} // namespace qm
