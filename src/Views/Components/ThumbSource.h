#pragma once

#include "Models/FileItem.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// A picture of a file as the thumbnail cache hands it out: the file's icon, or a rendered preview.
struct Artwork {
    QImage image;
    bool isIcon = true;
};

// The identity of one picture of one file at one whole-point size. `content` is the file's path, its
// modification time in seconds since 1 January 2001 (the shortest decimal that reads back to the same
// double, a whole value written with ".0") and its size in bytes, joined by "|". Two views of the same
// file at the same whole-point size share it.
struct ThumbKey {
    QString content;
    int side = 0;

    static ThumbKey of(const FileItem& item, double side);
    static QString contentOf(const QString& path, const QDateTime& modified, qint64 size);
    // A double as the key writes it: "1.0", "0.5", "789000000.25".
    static QString number(double value);

    bool operator==(const ThumbKey&) const = default;
};

// What a thumbnail view asks of the thumbnail cache. Memory lookups answer at once and never touch a
// file; `remembered` and `preview` answer later on the main thread through the callback, never after
// `context` is gone. Main thread only. `shared()` is the program's cache; tests and the gallery install
// their own with `setShared`.
class ThumbSource {
public:
    virtual ~ThumbSource() = default;

    virtual std::optional<Artwork> peek(const ThumbKey& key) = 0;
    virtual std::optional<Artwork> cachedIcon(const QString& path, double side, bool perFile) = 0;
    virtual Artwork icon(const QString& path, double side, bool perFile) = 0;
    virtual bool isPreviewable(const FileItem& item) = 0;
    // A preview from the memory or disk tier; never renders.
    virtual void remembered(const FileItem& item, double side, QObject* context,
                            std::function<void(std::optional<Artwork>)> done) = 0;
    // A preview, rendered when no tier holds it.
    virtual void preview(const QString& path, const ThumbKey& key, double side, QObject* context,
                         std::function<void(std::optional<Artwork>)> done) = 0;

    static ThumbSource& shared();
    static void setShared(std::shared_ptr<ThumbSource> source);
};

} // namespace qm
