#include "Platform/FilePasteboard.h"

#include "Platform/NativePath.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <sys/stat.h>

#include <climits>

namespace qm {

namespace {

// The clipboard's contents change without a change count here: the cached answer of hasFiles()
// is dropped whenever the clipboard says it changed.
// The generation counts those changes, so that a paste finished later can tell whether the
// clipboard it read is still the one there.
struct HasFilesCache {
    bool connected = false;
    std::optional<bool> answer;
    quint64 generation = 0;
};

HasFilesCache& cache()
{
    static HasFilesCache instance;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!instance.connected && clipboard) {
        instance.connected = true;
        QObject::connect(clipboard, &QClipboard::dataChanged, [] {
            cache().answer.reset();
            ++cache().generation;
        });
    }
    return instance;
}

// The bytes of one format, when offered and not over the limit.
std::optional<QByteArray> formatBytes(const QMimeData* data, const char* type, bool& tooLarge)
{
    const QString name = QString::fromLatin1(type);
    if (!data->hasFormat(name))
        return std::nullopt;
    QByteArray bytes = data->data(name);
    if (bytes.size() > FilePasteboard::maximumBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    return bytes;
}

// A file's location holds at most PATH_MAX bytes, each written in a URL as at most three ("%2F"),
// behind "file://localhost". A longer line names no file that could be opened: it is passed over
// unparsed (a 16 MB line costs a URL parse of seconds and could only fail later).
constexpr qsizetype kLongestFileUrl = 3 * PATH_MAX + 64;

// Calls `take(line)` for each line of a URI list worth parsing (trimmed, not empty, not a comment,
// not longer than any file URL), in order, until it returns true; returns whether one did.
template<typename Take>
bool filePasteboardLines(const QByteArray& text, Take&& take)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        if (end - from <= kLongestFileUrl) {
            const QByteArray line = QByteArray::fromRawData(text.constData() + from, end - from).trimmed();
            if (!line.isEmpty() && !line.startsWith('#') && take(line))
                return true;
        }
        from = end + 1;
    }
    return false;
}

QList<QUrl> parseUriList(const QByteArray& text)
{
    QList<QUrl> urls;
    filePasteboardLines(text, [&](const QByteArray& line) {
        urls.append(QUrl::fromEncoded(line, QUrl::StrictMode));
        return false;
    });
    return urls;
}

// Whether some line of a URI list is a local file: stops at the first; only lines that start
// with the file scheme are parsed at all.
bool uriListHasLocalFile(const QByteArray& text)
{
    return filePasteboardLines(text, [](const QByteArray& line) {
        return line.size() > 5 && qstrnicmp(line.constData(), "file:", 5) == 0
            && !FilePasteboard::localPaths({QUrl::fromEncoded(line, QUrl::StrictMode)}).isEmpty();
    });
}

} // namespace

QStringList FilePasteboard::localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            continue;
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            continue;
        const QString path = NativePath::localPath(url);
        if (path.startsWith(QLatin1Char('/')))
            paths.append(path);
    }
    return paths;
}

QMimeData* FilePasteboard::mimeData(const QStringList& paths, Mode mode)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = mode == Mode::cut ? "cut" : "copy";
    for (const QString& path : paths) {
        const QUrl url = NativePath::fileUrl(path);
        urls.append(url);
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(QString::fromLatin1(gnomeCopiedType), gnome);
    return data;
}

QString FilePasteboard::tooLargeText()
{
    return QCoreApplication::translate("FilePasteboard",
                                       "The clipboard holds more than %1 MB of file locations, more than can be pasted.")
        .arg(maximumBytes >> 20);
}

FilePasteboard::Snapshot FilePasteboard::snapshot(const QMimeData* data)
{
    Snapshot snapshot;
    if (!data)
        return snapshot;
    snapshot.gnomeCopied = formatBytes(data, gnomeCopiedType, snapshot.tooLarge);
    snapshot.uriList = formatBytes(data, uriListType, snapshot.tooLarge);
    if (snapshot.tooLarge) {
        snapshot.gnomeCopied.reset();
        snapshot.uriList.reset();
    }
    return snapshot;
}

FilePasteboard::Snapshot FilePasteboard::snapshot()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    Snapshot taken = clipboard ? snapshot(clipboard->mimeData()) : Snapshot{};
    taken.generation = cache().generation;
    return taken;
}

FilePasteboard::Contents FilePasteboard::parse(const Snapshot& snapshot)
{
    Contents contents;
    contents.tooLarge = snapshot.tooLarge;
    if (snapshot.gnomeCopied) {
        const QByteArray& bytes = *snapshot.gnomeCopied;
        const qsizetype end = bytes.indexOf('\n');
        const QByteArray verb = (end < 0 ? bytes : bytes.left(end)).trimmed();
        if (verb == "cut" || verb == "copy") {
            contents.mode = verb == "cut" ? Mode::cut : Mode::copy;
            contents.paths = localPaths(parseUriList(end < 0 ? QByteArray() : bytes.mid(end + 1)));
            if (!contents.paths.isEmpty())
                return contents;
        }
        contents.mode = Mode::copy;
    }
    if (snapshot.uriList)
        contents.paths = localPaths(parseUriList(*snapshot.uriList));
    return contents;
}

bool FilePasteboard::offersFiles(const Snapshot& snapshot)
{
    if (snapshot.gnomeCopied) {
        const QByteArray& bytes = *snapshot.gnomeCopied;
        const qsizetype end = bytes.indexOf('\n');
        const QByteArray verb = (end < 0 ? bytes : bytes.left(end)).trimmed();
        if ((verb == "cut" || verb == "copy") && end >= 0
            && uriListHasLocalFile(QByteArray::fromRawData(bytes.constData() + end + 1, bytes.size() - end - 1)))
            return true;
    }
    return snapshot.uriList && uriListHasLocalFile(*snapshot.uriList);
}

FilePasteboard::Contents FilePasteboard::parse(const QMimeData* data)
{
    return parse(snapshot(data));
}

void FilePasteboard::write(const QStringList& paths, Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (paths.isEmpty() || !clipboard)
        return;
    clipboard->setMimeData(mimeData(paths, mode));
    cache().answer.reset();
}

FilePasteboard::Contents FilePasteboard::contents()
{
    return parse(snapshot());
}

QStringList FilePasteboard::read()
{
    QStringList existing;
    struct stat st {};
    for (const QString& path : contents().paths)
        if (::stat(NativePath::encode(path).constData(), &st) == 0)
            existing.append(path);
    return existing;
}

bool FilePasteboard::hasFiles()
{
    HasFilesCache& c = cache();
    if (!c.answer)
        c.answer = offersFiles(snapshot());
    return *c.answer;
}

void FilePasteboard::clear()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    cache().answer.reset();
}

void FilePasteboard::clearIfUnchanged(quint64 generation)
{
    if (cache().generation == generation)
        clear();
}

} // namespace qm
