#pragma once

// Card pictures: PNG files that travel inside the program (its resources under :/quillmoor/art),
// then, as a development switch, the folder named by QUILLMOOR_ART_DIR when that is an absolute
// directory. A picture is decoded once by its caller, then reduced to the pixel width it is shown at
// (widths bucketed to multiples of 8 pixels, never enlarged) and turned in hue toward the accent by our
// own colour matrix; the shared resize cache keeps 24 such results keyed by picture name, width bucket
// and whole-degree hue.
//
// Failure: a missing, unreadable, oversized (decoding is capped by an allocation limit) or undecodable
// picture is simply no picture: load() returns a null image, logs nothing, and callers leave it out or
// draw their glyph. Files in the folder are opened without following links or blocking.
// Threads: load() and the pure helpers on any thread; the cache is guarded by a mutex.

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

namespace qm {

namespace CardPicture {

// Where pictures are looked up: `bundle` first (the program's own pictures), then `folder` when it is
// an absolute path to a directory.
struct Sources {
    QString bundle;
    QString folder;
    static Sources standard(); // :/quillmoor/art and $QUILLMOOR_ART_DIR
};

inline constexpr int allocationLimitMb = 64;
inline constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

// The picture `name` + ".png": from the bundle when it has a file of that name (undecodable: no
// picture, the folder is not asked), else from the folder, else none.
QImage load(const QString& name, const Sources& sources = Sources::standard());

// 8 x ceil(w x scale / 8), at least 8.
int pixelWidth(double width, double scale);
// The main screen's scale (2 without a screen, at least 1); taken as a value so callers inject it.
double screenScale(std::optional<double> primaryScale);
// 360 x hue of `litHex` - 4 degrees (0 for a grey, whose hue is undefined).
double accentHue(quint32 litHex);

// Downscales to `pixelWidth` (halving first while more than twice as wide); null when it does not
// apply (already narrower, or 8 pixels or less).
QImage resized(const QImage& image, int pixelWidth);
// Every pixel's hue rotated by `degrees` about the grey axis; null within 0.5 degrees of no turn.
QImage turned(const QImage& image, double degrees);

class ResizeCache {
public:
    static ResizeCache& shared();
    explicit ResizeCache(int capacity = 24);
    // The picture `name` (decoded as `image`) at `pixelWidth`, turned by `hue` degrees.
    QImage image(const QString& name, const QImage& image, int pixelWidth, double hue);
    static QString keyOf(const QString& name, int pixelWidth, double hue);
    int count() const;
    bool holds(const QString& key) const;
    void clear();

private:
    mutable QMutex m_lock;
    QCache<QString, QImage> m_images;
};

} // namespace CardPicture

} // namespace qm
