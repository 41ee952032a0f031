/*
 * Gathers the files of a list that belong with a given one, such as a video's proxies, exports,
 * stills and subtitles. relatives() reduces names to stems through words(), collects the equal
 * ones, asks for evidence that they really are variants, then gives each a role and sorts them.
 * proxyNote() reads such a sorted list, and the remaining functions turn roles into text and back.
 * File contents are not opened: names, kinds and sizes decide.
 */
#include "Core/Media/MediaFamilyAnalyzer.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qm::MediaFamilyAnalyzer {

namespace {

QString mediaFamilyText(const char* text) { return QCoreApplication::translate("MediaFamily", text); }

const QSet<QString>& mediaFamilyRoleWords()
{
    static const QSet<QString> words{
        "proxy", "proxies", "prores", "h264", "h265", "hevc", "export", "exported", "master", "final",
        "preview", "prev", "thumb", "thumbnail", "still", "small", "web", "social", "vertical", "square",
        "draft", "review", "graded", "grade", "render", "rendered", "optimized", "optimised", "temp"};
    return words;
}

const QSet<QString>& mediaFamilySidecars()
{
    static const QSet<QString> set{"srt", "vtt", "scc", "ass", "sbv", "xml", "cube", "edl", "aaf", "txt"};
    return set;
}

const QSet<QString>& mediaFamilyStills()
{
    static const QSet<QString> set{"jpg", "jpeg", "png", "webp", "tif", "tiff", "heic"};
    return set;
}

const QSet<QString>& mediaFamilyExports()
{
    static const QSet<QString> set{"mp4", "m4v", "webm"};
    return set;
}

// One or more decimal digits, optionally after "+", within a signed 64-bit integer.
bool mediaFamilyWholeNumber(QStringView text)
{
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // The loop has ruled out signs and spaces, so only the range can still fail: twenty nines are
    // refused.
    bool ok = false;
    (void)text.toLongLong(&ok);
    return ok;
}

bool mediaFamilyResolution(const QString& word)
{
    // 1080p passes; 4k, 1080i and a lone p do not.
    return word.size() > 1 && word.endsWith(QLatin1Char('p')) && mediaFamilyWholeNumber(QStringView(word).chopped(1));
}

bool mediaFamilyVersion(const QString& word)
{
    return word.size() > 1 && word.startsWith(QLatin1Char('v')) && mediaFamilyWholeNumber(QStringView(word).mid(1));
}

QString mediaFamilyExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Clip.MP4 gives mp4, and .srt gives srt; a name without a dot gives an empty text, which is
    // in none of the sets.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The first test that fits decides, so the order matters: clip_proxy.jpg is a still, not a proxy.
// A largest video with proxy in its name is a proxy too, and the family then has no member with
// the original role.
MediaRole mediaFamilyRole(const FileItem& member, const FileItem* original)
{
    const QString extension = mediaFamilyExtension(member.name);
    if (mediaFamilySidecars().contains(extension))
        return MediaRole::sidecar;
    if (mediaFamilyStills().contains(extension))
        return MediaRole::still;
    if (member.name.toLower().contains(QLatin1String("proxy")))
        return MediaRole::proxy;
    if (original && member.path == original->path)
        return MediaRole::original;
    if (member.kind == FileKind::video) {
        // These extensions count as exports before size is looked at, so a tiny mp4 is a proxy
        // only if its name says so.
        if (mediaFamilyExports().contains(extension) || !original)
            return MediaRole::exportFile;
        // Against an original of 1,000 MB, a mov of 240 MB is a proxy and one of 250 MB an export.
        if (original->size > 0 && double(member.size) / double(original->size) < 0.25)
            return MediaRole::proxy;
        return MediaRole::exportFile;
    }
    return MediaRole::other;
}

} // namespace

// Only the last dot ends the name: A_Clip final.v2.MP4 gives a, clip, final, v2. Empty parts are
// skipped, so doubled separators make no difference.
QStringList words(const QString& name)
{
    QString base = name;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    base = base.toLower();
    for (QChar& c : base)
        if (c == QLatin1Char('_') || c == QLatin1Char(' ') || c == QLatin1Char('.'))
            c = QLatin1Char('-');
    return base.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

QString stem(const QString& name)
{
    QStringList w = words(name);
    // Words go from the end only, and one is always left: beach-day-final-1080p.mp4 becomes
    // beach-day, final.mov stays final, and final-cut-v2.mov becomes final-cut because cut stops
    // the loop.
    while (w.size() >= 2
           && (mediaFamilyRoleWords().contains(w.last()) || mediaFamilyVersion(w.last()) || mediaFamilyResolution(w.last())))
        w.removeLast();
    return w.join(QLatin1Char('-'));
}

QList<MediaRelative> relatives(const FileItem& item, const QList<FileItem>& items)
{
    return relatives(item, items, CancelToken());
}

QList<MediaRelative> relatives(const FileItem& item, const QList<FileItem>& items, const CancelToken& cancel)
{
    if (item.isDirectory)
        return {};
    const QString wanted = stem(item.name);
    // A stem of one or two characters would match unrelated files too easily.
    if (wanted.size() < 3)
        return {};
    QList<const FileItem*> family;
    qsizetype seen = 0;
    for (const FileItem& other : items) {
        // Looks at the token once in 256 items. A cancelled search returns the same empty list as
        // one that found nothing, so the caller must check the token to tell them apart.
        if ((++seen & 255) == 0 && isCancelled(cancel))
            return {};
        if (!other.isDirectory && stem(other.name) == wanted)
            family.append(&other);
    }
    // The item itself counts only if the list holds it, and it is then part of the result.
    if (family.size() < 2 || isCancelled(cancel))
        return {};
    // An equal stem is not enough: a role word or resolution after the first word, or two
    // different extensions, must back it up. Version words do not count, so clip-v1.mov and
    // clip-v2.mov alone are no family, while clip.mov with clip.srt is.
    bool evidence = false;
    QSet<QString> extensions;
    for (const FileItem* member : std::as_const(family)) {
        extensions.insert(mediaFamilyExtension(member->name));
        const QStringList w = words(member->name);
        for (qsizetype i = 1; i < w.size() && !evidence; ++i)
            evidence = mediaFamilyRoleWords().contains(w[i]) || mediaFamilyResolution(w[i]);
    }
    if (!evidence && extensions.size() < 2)
        return {};
    const FileItem* original = nullptr;
    // The largest video is taken as the original; on equal sizes the first in the list stays.
    for (const FileItem* member : std::as_const(family))
        if (member->kind == FileKind::video && (!original || member->size > original->size))
            original = member;
    QList<MediaRelative> out;
    out.reserve(family.size());
    for (const FileItem* member : std::as_const(family))
        out.append(MediaRelative{*member, mediaFamilyRole(*member, original)});
    // Roles follow their enum values, so reordering MediaRole reorders this list. Within a role
    // larger files come first, and equal ones keep the order of the input.
    std::stable_sort(out.begin(), out.end(), [](const MediaRelative& a, const MediaRelative& b) {
        if (a.role != b.role)
            return int(a.role) < int(b.role);
        return a.item.size > b.item.size;
    });
    return out;
}

std::optional<QString> proxyNote(const QList<MediaRelative>& relatives)
{
    const MediaRelative* original = nullptr;
    const MediaRelative* proxy = nullptr;
    // The first of each role is used; in a list from relatives() that is the largest proxy.
    for (const MediaRelative& r : relatives) {
        if (r.role == MediaRole::original && !original)
            original = &r;
        if (r.role == MediaRole::proxy && !proxy)
            proxy = &r;
    }
    if (!original || !proxy || original->item.size <= 0 || proxy->item.size <= 0)
        return std::nullopt;
    // A proxy named so but not smaller than its original has no saving to tell of.
    if (proxy->item.size >= original->item.size)
        return std::nullopt;
    // 150 MB beside 1,000 MB is 15 percent, told as 85% smaller.
    const long long percent = std::llround(double(proxy->item.size) / double(original->item.size) * 100.0);
    return mediaFamilyText("The proxy is %1% smaller than the original.").arg(100 - percent);
}

QString rawValue(MediaRole role)
{
    switch (role) {
    case MediaRole::original: return QStringLiteral("original");
    case MediaRole::proxy: return QStringLiteral("proxy");
    case MediaRole::exportFile: return QStringLiteral("export");
    case MediaRole::still: return QStringLiteral("still");
    case MediaRole::sidecar: return QStringLiteral("sidecar");
    case MediaRole::other: return QStringLiteral("other");
    }
    return {};
}

// Searches rawValue(), so both directions share one set of texts. A new role must be added to this
// list too, or its text cannot be read back. Case counts: Proxy gives none.
std::optional<MediaRole> roleFromRaw(const QString& raw)
{
    for (MediaRole role : {MediaRole::original, MediaRole::proxy, MediaRole::exportFile, MediaRole::still,
                           MediaRole::sidecar, MediaRole::other})
        if (rawValue(role) == raw)
            return role;
    return std::nullopt;
}

// Translated text for display, not for roleFromRaw(): other, for one, reads Related here.
QString label(MediaRole role)
{
    switch (role) {
    case MediaRole::original: return mediaFamilyText("Original");
    case MediaRole::proxy: return mediaFamilyText("Proxy");
    case MediaRole::exportFile: return mediaFamilyText("Export");
    case MediaRole::still: return mediaFamilyText("Still");
    case MediaRole::sidecar: return mediaFamilyText("Sidecar");
    case MediaRole::other: return mediaFamilyText("Related");
    }
    return {};
}

} // namespace qm::MediaFamilyAnalyzer
