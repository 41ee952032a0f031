#include "Core/Index/DerivedDataLink.h"

#include "Core/Index/IndexScope.h"
#include "Platform/PropertyList.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// The one string value of `key` in an XML property list's top dictionary.
std::optional<QString> xmlTopLevelString(const QByteArray& bytes, const QString& key)
{
    QXmlStreamReader xml(bytes);
    int depth = 0;
    bool topIsDictionary = false;
    bool pendingKey = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            if (name == u"plist")
                continue;
            ++depth;
            if (depth == 1) {
                if (name != u"dict")
                    return std::nullopt;
                topIsDictionary = true;
            } else if (depth == 2 && name == u"key") {
                const QString k = xml.readElementText();
                --depth;
                pendingKey = (k == key);
            } else if (depth == 2 && pendingKey) {
                if (name != u"string")
                    return std::nullopt;
                const QString value = xml.readElementText();
                return value;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() != u"plist")
                --depth;
        }
    }
    (void)topIsDictionary;
    return std::nullopt;
}

} // namespace

std::optional<QString> DerivedDataLink::workspaceFolder(const QString& folder)
{
    const QString parent = IndexScope::parentPath(IndexScope::normalise(folder));
    const qsizetype slash = parent.lastIndexOf(u'/');
    if (!IndexScope::derivedDataNames().contains(parent.mid(slash + 1)))
        return std::nullopt;
    // The file may be anything a user or a tool left there: never follow a link, never wait on a
    // FIFO, and read only a regular file of a plausible size.
    const QByteArray where = QFile::encodeName(IndexScope::normalise(folder) + QStringLiteral("/info.plist"));
    const int fd = ::open(where.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 1 && st.st_size <= maximumInfoBytes) {
        bytes.resize(maximumInfoBytes + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    if (bytes.isEmpty() || bytes.size() > maximumInfoBytes)
        return std::nullopt;
    std::optional<QString> path;
    if (bytes.startsWith("bplist")) {
        PropertyListReader reader;
        if (!reader.open(bytes))
            return std::nullopt;
        const PlistNode root = reader.root();
        if (!root.isDictionary())
            return std::nullopt;
        path = root.value(QLatin1StringView("WorkspacePath")).string();
    } else {
        path = xmlTopLevelString(bytes, QStringLiteral("WorkspacePath"));
    }
    if (!path || path->isEmpty())
        return std::nullopt;
    return projectFolder(*path);
}

QString DerivedDataLink::projectFolder(const QString& workspacePath)
{
    const QString p = IndexScope::normalise(workspacePath);
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString ext = IndexScope::lowerExtension(QStringView(p).mid(slash + 1));
    if (ext == u"xcodeproj" || ext == u"xcworkspace")
        return IndexScope::parentPath(p);
    return p;
}

std::optional<QString> DerivedDataLink::projectName(const QString& name)
{
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const QStringView suffix = QStringView(name).mid(dash + 1);
    if (suffix.size() < 8)
        return std::nullopt;
    for (QChar c : suffix)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
    if (dash == 0)
        return std::nullopt;
    return name.left(dash);
}

} // namespace qm
