/*
 * Sorts files into kinds, from a MIME type name or from a bare extension, and converts a kind to
 * its raw and shown texts. classify settles folders and empty types itself, then tries its cache;
 * on a miss it resolves the name in the MIME database and passes it to classifyMime, whose tests
 * run in a fixed order because one type can pass several. fromExtension uses a separate table and
 * no MIME data, so a format added to one route is not known to the other. The cache is the one
 * piece of shared state that changes after it is built, and a mutex guards it.
 */
#include "Models/FileKind.h"

#include <QCoreApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

#include <mutex>

namespace qm {

namespace {

// raw is the untranslated text that rawValue returns and fromRawValue matches; label is the
// English source text that label() translates.
struct KindText {
    const char* raw;
    const char* label;
};

// Indexed directly by a kind's value, so the rows must stay in the order of those values; swapping
// two would swap their raw texts and labels. The macro only marks a label for extraction, and its
// context must stay the one label() passes to translate.
constexpr std::array<KindText, 8> kTexts{{
    {"folder", QT_TRANSLATE_NOOP("FileKind", "Folder")},
    {"audio", QT_TRANSLATE_NOOP("FileKind", "Audio")},
    {"video", QT_TRANSLATE_NOOP("FileKind", "Video")},
    {"image", QT_TRANSLATE_NOOP("FileKind", "Image")},
    {"document", QT_TRANSLATE_NOOP("FileKind", "Documents")},
    {"archive", QT_TRANSLATE_NOOP("FileKind", "Archive")},
    {"code", QT_TRANSLATE_NOOP("FileKind", "Code")},
    {"other", QT_TRANSLATE_NOOP("FileKind", "Other")},
}};

// Lower-case extensions; a switch on a hash table built once.
const QHash<QString, FileKind>& extensionTable()
{
    // Built on first use, which C++ makes thread-safe for a local static, and only read
    // afterwards, so lookups need no lock. Keys have no dot. An extension added twice would take
    // the kind added last.
    static const QHash<QString, FileKind> table = [] {
        QHash<QString, FileKind> t;
        const auto add = [&t](FileKind kind, std::initializer_list<const char*> exts) {
            for (const char* e : exts)
                t.insert(QString::fromLatin1(e), kind);
        };
        add(FileKind::image, {"jpg", "jpeg", "png", "gif", "heic", "heif", "webp", "tiff", "tif", "bmp",
                              "raw", "cr2", "nef", "arw", "dng", "svg", "psd", "ai", "icns", "ico"});
        add(FileKind::video, {"mp4", "mov", "m4v", "avi", "mkv", "webm", "flv", "wmv", "mpg", "mpeg",
                              "prproj", "fcpbundle", "braw", "r3d"});
        add(FileKind::audio, {"mp3", "wav", "aif", "aiff", "m4a", "flac", "aac", "ogg", "opus", "wma",
                              "caf", "logicx", "band", "als", "flp", "mid", "midi"});
        add(FileKind::archive, {"zip", "rar", "7z", "tar", "gz", "bz2", "xz", "dmg", "pkg", "iso", "sit"});
        add(FileKind::code, {"swift", "c", "h", "m", "mm", "cpp", "hpp", "java", "kt", "py", "rb",
                             "go", "rs", "js", "jsx", "ts", "tsx", "json", "yaml", "yml", "xml",
                             "html", "css", "scss", "sh", "zsh", "toml", "sql", "php", "lua", "plist"});
        add(FileKind::document, {"pdf", "doc", "docx", "pages", "txt", "rtf", "md", "key", "ppt",
                                 "pptx", "xls", "xlsx", "numbers", "csv", "epub", "odt"});
        return t;
    }();
    return table;
}

bool anyIn(const QStringList& names, std::initializer_list<const char*> set)
{
    for (const QString& n : names)
        for (const char* s : set)
            if (n == QLatin1String(s))
                return true;
    return false;
}

// Callers pass a type's own name together with its ancestors, so one match anywhere in the chain
// is enough.
bool anyStartsWith(const QStringList& names, const char* prefix)
{
    for (const QString& n : names)
        if (n.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Office and e-book formats are zip containers in shared-mime-info; they are documents, not archives,
// so they are recognised before the archive test.
bool isOfficeDocument(const QString& name)
{
    static const std::initializer_list<const char*> exact = {
        "application/msword", "application/rtf", "text/rtf", "application/epub+zip",
        "application/x-mobipocket-ebook", "application/vnd.amazon.ebook", "application/x-iwork-pages-sffpages",
        "application/x-iwork-numbers-sffnumbers", "application/x-iwork-keynote-sffkey",
        "application/vnd.apple.pages", "application/vnd.apple.numbers", "application/vnd.apple.keynote",
        "application/vnd.ms-excel", "application/vnd.ms-powerpoint", "application/vnd.visio",
        "application/postscript", "application/x-abiword", "application/vnd.wordperfect"};
    for (const char* s : exact)
        if (name == QLatin1String(s))
            return true;
    // Prefixes take in whole families: "application/vnd.oasis.opendocument.text" and its
    // spreadsheet sibling both match without being listed.
    return name.startsWith(QLatin1String("application/vnd.oasis.opendocument."))
        || name.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument."))
        || name.startsWith(QLatin1String("application/vnd.ms-word"))
        || name.startsWith(QLatin1String("application/vnd.ms-excel"))
        || name.startsWith(QLatin1String("application/vnd.ms-powerpoint"));
}

bool isSourceOrData(const QStringList& names)
{
    // Source code, scripts, JSON, XML and YAML, in shared-mime-info's names.
    if (anyIn(names, {"application/json", "application/xml", "text/xml", "application/x-yaml",
                      "application/yaml", "text/yaml", "text/x-csrc", "text/x-chdr", "text/x-c++src",
                      "text/x-c++hdr", "text/x-objcsrc", "text/x-objc++src", "text/x-java",
                      "text/x-python", "text/x-python3", "application/x-shellscript", "text/javascript",
                      "application/javascript", "application/x-javascript", "text/jsx",
                      "application/x-perl", "text/x-perl", "application/x-ruby", "text/x-go",
                      "text/rust", "text/x-rust", "text/x-kotlin", "text/x-swift", "application/x-php",
                      "text/x-php", "text/x-lua", "application/sql", "text/x-sql", "text/css",
                      "text/x-scss", "text/x-sass", "application/toml", "text/x-toml",
                      "text/x-makefile", "text/x-cmake", "text/x-csharp", "text/x-typescript",
                      "application/x-typescript", "text/x-scala", "text/x-haskell", "text/x-pascal",
                      "text/x-fortran", "text/x-tcl", "application/x-csh", "text/x-matlab",
                      "application/x-m4", "text/x-dsrc", "text/x-vala", "text/x-qml"}))
        return true;
    // Catches types by the shape of their name when the list above lacks them:
    // "application/geo+json" by its suffix, "text/x-adasrc" by its start and end together.
    // Ancestors are tested too.
    for (const QString& n : names) {
        if (n.endsWith(QLatin1String("+json")) || n.endsWith(QLatin1String("+xml")))
            return true;
        if (n.startsWith(QLatin1String("text/x-"))
            && (n.endsWith(QLatin1String("src")) || n.endsWith(QLatin1String("hdr"))))
            return true;
    }
    return false;
}

FileKind classifyMime(const QMimeType& type)
{
    // allAncestors leaves out the type itself, so its own name is put in front; without it a
    // directly listed type could be missed.
    QStringList names = type.allAncestors();
    names.prepend(type.name());

    const bool video = anyStartsWith(names, "video/");
    const bool audio = anyStartsWith(names, "audio/");
    const bool audiovisual = video || audio
        || anyIn(names, {"application/ogg", "application/vnd.rn-realmedia", "application/mxf",
                         "application/x-matroska", "application/x-shockwave-flash"});
    // Video wins when both families appear in the chain. A container with neither counts as video:
    // "application/ogg" gives video, while "audio/ogg" gives audio through its own name.
    if (audiovisual)
        return video ? FileKind::video : audio ? FileKind::audio : FileKind::video;
    // Must come before the code test: "image/svg+xml" ends in "+xml" and would otherwise be
    // classed as code.
    if (anyStartsWith(names, "image/"))
        return FileKind::image;
    // Only the type's own name is tested here. A word-processing type of the openxmlformats family
    // matches by prefix and returns now, before its zip ancestor can make it an archive.
    if (isOfficeDocument(type.name()))
        return FileKind::document;
    if (anyIn(names, {"application/zip", "application/x-tar", "application/gzip", "application/x-gzip",
                      "application/x-bzip", "application/x-bzip2", "application/x-xz",
                      "application/x-7z-compressed", "application/vnd.rar", "application/x-rar",
                      "application/x-rar-compressed", "application/zstd", "application/x-zstd",
                      "application/x-lzma", "application/x-lzip", "application/x-lz4",
                      "application/x-compress", "application/x-cpio", "application/x-archive",
                      "application/x-iso9660-image", "application/x-cd-image", "application/vnd.efi.iso",
                      "application/x-apple-diskimage", "application/x-raw-disk-image",
                      "application/x-stuffit", "application/x-xar", "application/vnd.debian.binary-package",
                      "application/x-rpm", "application/x-compressed-tar", "application/x-lha",
                      "application/x-arj", "application/vnd.ms-cab-compressed"}))
        return FileKind::archive;
    // Must come before the plain text test: Qt gives text types "text/plain" as an ancestor, so
    // "text/x-csrc" would otherwise end up a document.
    if (isSourceOrData(names))
        return FileKind::code;
    if (anyIn(names, {"application/pdf", "text/plain"}) || isOfficeDocument(type.name()))
        return FileKind::document;
    return FileKind::other;
}

} // namespace

QString FileKind::rawValue() const
{
    return QString::fromLatin1(kTexts[m_value].raw);
}

std::optional<FileKind> FileKind::fromRawValue(QStringView raw)
{
    // The match is exact and case-sensitive: "folder" gives the folder kind, "Folder" gives
    // nothing. Callers must handle the empty result for unknown text.
    for (FileKind kind : allCases())
        if (raw == QLatin1String(kTexts[kind].raw))
            return kind;
    return std::nullopt;
}

QString FileKind::label() const
{
    // Translated on each call rather than stored, so the text follows the translators installed at
    // that moment.
    return QCoreApplication::translate("FileKind", kTexts[m_value].label);
}

FileKind FileKind::classify(const QString& contentType, bool isDirectory)
{
    // A folder is settled before the cache is touched, whatever its content type. The cache can
    // therefore be keyed by type name alone; moving this test below the lookup would break that.
    if (isDirectory)
        return folder;
    if (contentType.isEmpty())
        return other;

    // Ancestor walks are not free; a listing asks about the same few types over and over.
    static std::mutex lock;
    // Keyed by the name as it was passed in, so an alias and its canonical name get separate
    // entries. Entries are not dropped, so a kind once found holds until the process ends.
    static QHash<QString, FileKind> cache;
    {
        std::lock_guard guard(lock);
        const auto it = cache.constFind(contentType);
        if (it != cache.constEnd())
            return *it;
    }
    // Resolved with the lock released, so a slow lookup does not hold up other threads. Two
    // threads may both miss on one type; they work out the same kind and the second insert
    // overwrites the first with an equal value.
    const QMimeType type = QMimeDatabase().mimeTypeForName(contentType);
    // An unknown name is invalid and "application/octet-stream" is the default type; both become
    // other. That answer is cached as well, so unknown names are not looked up again.
    const FileKind kind = type.isValid() && !type.isDefault() ? classifyMime(type) : FileKind(other);
    std::lock_guard guard(lock);
    cache.insert(contentType, kind);
    return kind;
}

FileKind FileKind::fromExtension(QStringView extension)
{
    if (extension.isEmpty())
        return other;
    // Lower-casing makes "JPG" find "jpg". The whole text is the key, so ".jpg" or "tar.gz"
    // matches nothing and gives other.
    return extensionTable().value(extension.toString().toLower(), other);
}

} // namespace qm
