/*
 * Works out which project a build folder belongs to. The workspace lookup checks the name of the
 * folder's parent, reads the folder's "info.plist" in binary or XML form, and reduces the path
 * found there to a project folder. The name lookup needs no disk access: it judges the form of the
 * folder name alone.
 */
#include "Core/Index/DerivedDataLink.h"

#include "Core/Index/IndexScope.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"

#include <QFile>
#include <QXmlStreamReader>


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
            // The plist element is left out of the depth on both its start and its end, so the top
            // dictionary is depth 1 and its keys and values are depth 2.
            if (name == u"plist")
                continue;
            ++depth;
            if (depth == 1) {
                if (name != u"dict")
                    return std::nullopt;
                topIsDictionary = true;
            } else if (depth == 2 && name == u"key") {
                // Reading the text also consumes the key's end element, so the loop won't see it
                // and the depth is taken back here.
                const QString k = xml.readElementText();
                --depth;
                // Stays set until the next element at depth 2, which is the key's value. Keys of
                // nested dictionaries lie deeper and are not compared.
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
    // Malformed XML ends here too, as the reader reports its end after an error; a value found
    // before that point has already been returned.
    return std::nullopt;
}

} // namespace

std::optional<QString> DerivedDataLink::workspaceFolder(const QString& folder)
{
    const QString parent = IndexScope::parentPath(IndexScope::normalise(folder));
    // Without a slash the index is -1, and mid(0) then takes the whole parent as the name.
    const qsizetype slash = parent.lastIndexOf(u'/');
    if (!IndexScope::derivedDataNames().contains(parent.mid(slash + 1)))
        return std::nullopt;
    // The file may be anything a user or a tool left there: never follow a link, never wait on a
    // FIFO, and read only a regular file of 1 to 65,536 bytes.
    const StoredFile::Contents read =
        StoredFile::read(IndexScope::normalise(folder) + QStringLiteral("/info.plist"), maximumInfoBytes);
    if (read.status != StoredFile::Status::Opened || read.tooLarge || read.bytes.isEmpty()
        || read.bytes.size() > maximumInfoBytes)
        return std::nullopt;
    const QByteArray& bytes = read.bytes;
    std::optional<QString> path;
    // Binary property lists begin with "bplist"; other content is tried as XML.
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
    // "/w/App/App.xcodeproj" gives "/w/App"; a path with another extension is taken as the folder
    // itself and returned normalised.
    if (ext == u"xcodeproj" || ext == u"xcworkspace")
        return IndexScope::parentPath(p);
    return p;
}

std::optional<QString> DerivedDataLink::projectName(const QString& name)
{
    // The last dash counts, since the project name may hold dashes too. "My-App" gives nothing:
    // its suffix "App" has three characters.
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const QStringView suffix = QStringView(name).mid(dash + 1);
    if (suffix.size() < 8)
        return std::nullopt;
    for (QChar c : suffix)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
    // A name that starts with its only dash has no project part left.
    if (dash == 0)
        return std::nullopt;
    return name.left(dash);
}

} // namespace qm
