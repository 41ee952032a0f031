#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <functional>

namespace qm {

// Pictures that many drawn items show alike (a card plate, a glyph, a drop shadow of one size and
// colour), kept once per look. An item asks for the picture of its look by a key that names all it
// depends on (kind of drawing, colours, size, pixel ratio); the first asker has it made, later ones
// get the same image, and the picture goes when the last holder lets it go. Any thread (the scene
// graph's sync may run on its own thread): lookups are locked, and `make` runs outside the lock, so a
// picture asked for twice at once may be made twice, the first kept. Nothing fails: a null picture
// from `make` is kept and shared like any other.
class SharedPictures {
public:
    static SharedPictures& shared();

    // The picture for `key`, made by `make` when nobody holds one. The caller holds it until it calls
    // release(key) (once for each acquire).
    QImage acquire(const QString& key, const std::function<QImage()>& make);
    void release(const QString& key);
    // For a holder that keeps the key of the picture it holds (empty: none): takes the picture for
    // `key`, then lets the one `held` named go (so an unchanged look is not made again), and keeps
    // `key` in `held`; letGo lets the held picture go.
    QImage hold(QString& held, const QString& key, const std::function<QImage()>& make);
    void letGo(QString& held);

    // How many pictures are held, and how many times `make` was called: for a look at the sharing.
    qsizetype size() const;
    qint64 made() const;

private:
    struct Entry {
        QImage picture;
        int holders = 0;
    };
    mutable QMutex m_lock;
    QHash<QString, Entry> m_entries;
    qint64 m_made = 0;
};

} // namespace qm
