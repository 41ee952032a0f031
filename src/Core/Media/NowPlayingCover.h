#pragma once

// The cover the desktop's player controls show for the file the player holds, at 40 points. At once:
// the file's own thumbnail (its embedded cover art) when memory holds it, else the picture of its
// folder (cover.jpg, folder.jpg and the like beside it) once that has been found and drawn. fetch()
// fetches what is missing: first the file's thumbnail is rendered; a file without a picture of its
// own then has its folder looked at on a worker (entries are checked without following links: a
// link, a FIFO or a folder is no cover) and the chosen picture rendered like any thumbnail, so no
// picture from outside is decoded in this process. Folder answers are remembered per folder and
// version (the folder's change time), none included.
//
// Main thread; the folder look-up runs on the object's pool and comes back through its Mailbox. The
// thumbnail work goes through `Port`, so tests give a fake. Never fails: without a picture the
// controls show none.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Mailbox;

class NowPlayingCover : public QObject {
    Q_OBJECT
public:
    struct Port {
        // The picture the thumbnail memory holds for a file at 40 points; null when none (or an icon).
        std::function<QImage(const QString& path)> cached;
        // Renders a file's 40-point thumbnail into that memory; `done(true)` once there is a picture.
        std::function<void(const QString& path, QObject* context, std::function<void(bool)> done)> render;
    };

    explicit NowPlayingCover(Port port, QObject* parent = nullptr);
    ~NowPlayingCover() override;

    // PNG bytes of the cover known now for `path`; empty when none is.
    QByteArray png(const QString& path) const;
    // Fetches a missing cover; `arrived` runs (on the main thread) when there is one to show.
    // Nothing is fetched when a cover is known already.
    void fetch(const QString& path, std::function<void()> arrived);

    // The picture beside `path` that stands for its folder, by name (cover, folder, front, albumart;
    // .jpg, .jpeg, .png, .webp; any case), a regular file of at most 32 MiB. Blocking.
    static std::optional<QString> besideCover(const QString& path);

private:
    struct Found {
        qint64 version = 0;
        std::optional<QString> cover;
    };
    std::optional<QString> knownBeside(const QString& path) const;
    void lookBeside(const QString& path, std::function<void()> arrived);
    static qint64 folderVersion(const QString& folder);

    Port m_port;
    QHash<QString, Found> m_folders;   // folder -> its picture, by version
    QThreadPool m_pool;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
