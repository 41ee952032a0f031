#include "Platform/FilePasteboard.h"

#include "Platform/NativePath.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <sys/stat.h>

namespace qm {

namespace {

// The clipboard's contents change without a change count here: the cached answer of hasFiles()
// is dropped whenever the clipboard says it changed.
struct HasFilesCache {
    bool connected = false;
    std::optional<bool> answer;
};

HasFilesCache& cache()
{
    static HasFilesCache instance;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!instance.connected && clipboard) {
        instance.connected = true;
        QObject::connect(clipboard, &QClipboard::dataChanged, [] { cache().answer.reset(); });
    }
    return instance;
}

QList<QUrl> parseUriList(const QByteArray& text)
{
    QList<QUrl> urls;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        urls.append(QUrl::fromEncoded(line, QUrl::StrictMode));
    }
    return urls;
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

FilePasteboard::Contents FilePasteboard::parse(const QMimeData* data)
{
    Contents contents;
    if (!data)
        return contents;
    const QString gnomeType = QString::fromLatin1(gnomeCopiedType);
    if (data->hasFormat(gnomeType)) {
        QList<QByteArray> lines = data->data(gnomeType).split('\n');
        const QByteArray verb = lines.isEmpty() ? QByteArray() : lines.takeFirst().trimmed();
        if (verb == "cut" || verb == "copy") {
            contents.mode = verb == "cut" ? Mode::cut : Mode::copy;
            contents.paths = localPaths(parseUriList(lines.join('\n')));
            if (!contents.paths.isEmpty())
                return contents;
        }
        contents.mode = Mode::copy;
    }
    if (data->hasFormat(QString::fromLatin1(uriListType)))
        contents.paths = localPaths(parseUriList(data->data(QString::fromLatin1(uriListType))));
    return contents;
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
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? parse(clipboard->mimeData()) : Contents{};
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
        c.answer = !contents().paths.isEmpty();
    return *c.answer;
}

void FilePasteboard::clear()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    cache().answer.reset();
}

} // namespace qm
