#pragma once

// Files on the desktop's clipboard, written and read the way Linux file managers exchange them:
// `text/uri-list` for every program, plus `x-special/gnome-copied-files` ("copy" or "cut" on the
// first line, then one URI a line), which tells a paste whether the files were cut. Only local
// file URLs count (no host, or "localhost"); web links and remote URLs never become paths.
// The clipboard itself is read on the main thread only (QClipboard), as raw bytes (`snapshot`);
// turning them into paths (`parse`) is pure and may run on any thread, so a long list never holds
// up the window. A format larger than `maximumBytes` is not kept: the snapshot says it was too
// large and parses as no files. Nothing else fails loudly: an empty or foreign clipboard reads as
// no files, and writing an empty list leaves the clipboard as it was.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace qm {

class FilePasteboard {
public:
    enum class Mode { copy, cut };

    struct Contents {
        QStringList paths;     // local files, in clipboard order (not checked for existence)
        Mode mode = Mode::copy;
        bool tooLarge = false; // the clipboard offered more than maximumBytes: no paths read
    };

    // The file formats of a clipboard or drop payload as bytes, before any parsing.
    struct Snapshot {
        std::optional<QByteArray> gnomeCopied;  // x-special/gnome-copied-files, when offered
        std::optional<QByteArray> uriList;      // text/uri-list, when offered
        bool tooLarge = false;                  // a format held more than maximumBytes
        quint64 generation = 0;                 // the clipboard's change count when taken
    };

    static constexpr const char* uriListType = "text/uri-list";
    static constexpr const char* gnomeCopiedType = "x-special/gnome-copied-files";
    // The most bytes one format may hold: about 100,000 file locations.
    static constexpr qsizetype maximumBytes = qsizetype(16) << 20;
    // The sentence for a clipboard over the limit.
    static QString tooLargeText();

    // Puts `paths` on the clipboard for copying or cutting; an empty list does nothing.
    static void write(const QStringList& paths, Mode mode = Mode::copy);
    // The files on the clipboard that exist now (links followed), in clipboard order.
    static QStringList read();
    // The files and whether they were cut; existence is not checked.
    static Contents contents();
    // Whether the clipboard offers files; answered from the last look until the clipboard changes.
    // Cheap enough for the main thread: the bytes are scanned until the first local file, and only
    // lines in the file scheme are parsed.
    static bool hasFiles();
    // Empties the clipboard (after a cut has been pasted).
    static void clear();
    // Empties the clipboard unless it changed since the snapshot of `generation` was taken.
    static void clearIfUnchanged(quint64 generation);

    // The clipboard's formats now (main thread).
    static Snapshot snapshot();
    static Snapshot snapshot(const QMimeData* data);
    // The files a snapshot carries; pure, any thread. A line longer than any file URL can be
    // (PATH_MAX bytes, percent-encoded) is passed over unparsed.
    static Contents parse(const Snapshot& snapshot);
    // Whether parse(snapshot) would give any path, without parsing more than it must.
    static bool offersFiles(const Snapshot& snapshot);

    // The mime data another program reads (both formats); exposed for drags.
    static QMimeData* mimeData(const QStringList& paths, Mode mode = Mode::copy);
    // The files a clipboard or drop payload carries; foreign data gives none.
    static Contents parse(const QMimeData* data);
    // Local file paths among `urls`: file scheme with an empty or "localhost" host, in order.
    static QStringList localPaths(const QList<QUrl>& urls);
};

} // namespace qm
