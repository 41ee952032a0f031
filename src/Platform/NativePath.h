#pragma once

// File names as the kernel keeps them (bytes) and as the program handles them (text), converted
// without loss. Valid UTF-8 becomes its characters; every byte that is not part of valid UTF-8
// becomes the lone surrogate U+DC00 + byte (U+DC80..U+DCFF), and back. So "x\xff" and "x\xfe" stay
// two names, and a path read from a listing reaches the same file when it is encoded again. File
// URLs carry the same bytes percent-encoded.
//
// Qt's own conversions (QFile::encodeName, QFileInfo, QDir) replace invalid bytes by U+FFFD, so
// code that must reach a file whose name may not be UTF-8 encodes its path here and calls the
// system with the bytes. Pure functions; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace qm {

class NativePath {
public:
    static QString decode(QByteArrayView bytes);
    static QByteArray encode(QStringView text);
    // The text for people: escaped bytes shown as U+FFFD.
    static QString display(QStringView text);
    // Whether the text holds an escaped byte.
    static bool hasEscapes(QStringView text);

    // The folder part and the last component of a path, cut at its last "/" as the text stands
    // (QFileInfo's path() and fileName() without a QFileInfo): "/a/b" gives "/a" and "b", "/a" gives
    // "/" and "a", "a" gives "." and "a".
    static QString folderOf(const QString& path);
    static QString nameOf(const QString& path);

    // A "file:" URL of an absolute path, its bytes percent-encoded (the same URL as
    // QUrl::fromLocalFile for UTF-8 names; an escaped byte becomes its own "%XX").
    static QUrl fileUrl(QStringView path);
    // The path of a local file URL, its percent-encoded bytes decoded as above; a URL naming another
    // host gives "//host/path" ("localhost" is this machine), and one that is not a local file an empty text.
    static QString localPath(const QUrl& url);
};

} // namespace qm
