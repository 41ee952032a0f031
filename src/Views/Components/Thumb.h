#pragma once

#include "ThumbSource.h"

#include <QColor>
#include "Theme/PaintedImageItem.h"
#include <QTimer>

#include <chrono>
#include <optional>

namespace qm {

// The square picture of one file: draws at once whatever the thumbnail cache holds in memory (a
// preview under the current key, else the file's icon), then upgrades itself through one load per
// key: the icon, a preview remembered in memory or on disk, and, after the view has stayed on screen
// for a moment of patience, a freshly rendered one. Folders and packages never ask for a preview, nor
// does anything while previews are switched off in the settings. A picture delivered for another key
// (a changed file, another whole-point side) is never drawn; a load whose view left the screen or
// whose key changed is dropped by generation. Painting reads only memory tables. Main thread only; a
// failed render leaves the icon.
class Thumb : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY itemChanged)
    Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY itemChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize WRITE setFileSize NOTIFY itemChanged)
    Q_PROPERTY(bool isPackage READ isPackage WRITE setIsPackage NOTIFY itemChanged)
    Q_PROPERTY(bool isDirectory READ isDirectory WRITE setIsDirectory NOTIFY itemChanged)
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY itemChanged)
    Q_PROPERTY(qreal side READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY cornerChanged)
    Q_PROPERTY(bool lights MEMBER m_lights NOTIFY lightsChanged)
    Q_PROPERTY(QColor washColor READ washColor WRITE setWashColor NOTIFY washColorChanged)
    Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY pictureChanged)

public:
    explicit Thumb(QQuickItem* parent = nullptr);
    ~Thumb() override;

    // The whole record at once (one key change instead of one per field).
    void setItem(const FileItem& item);
    const FileItem& item() const { return m_item; }

    QString path() const { return m_item.path; }
    void setPath(const QString& path);
    QDateTime modified() const { return m_item.modified; }
    void setModified(const QDateTime& modified);
    qint64 fileSize() const { return m_item.size; }
    void setFileSize(qint64 size);
    bool isPackage() const { return m_item.isPackage; }
    void setIsPackage(bool isPackage);
    bool isDirectory() const { return m_item.isDirectory; }
    void setIsDirectory(bool isDirectory);
    int kind() const { return int(m_item.kind); }
    void setKind(int kind);
    qreal side() const { return m_side; }
    void setSide(qreal side);
    qreal corner() const { return m_corner; }
    void setCorner(qreal corner);
    QColor washColor() const { return m_wash; }
    void setWashColor(const QColor& colour);

    // Made once per change of the record or side (paint and every binding on the picture read it).
    ThumbKey key() const
    {
        if (!m_key)
            m_key = ThumbKey::make(m_item, m_side);
        return *m_key;
    }
    // The picture to draw now: the loaded one under the current key, else the memory tier's, else an
    // icon already made; nothing when none is known.
    std::optional<Artwork> artwork() const;
    bool showsPreview() const;

    // How long the view must stay on screen before it asks for a render; injected by tests.
    void setPatience(std::chrono::milliseconds patience) { m_patience.setInterval(patience); }
    // Whether a render waits for the patience to run out: the view's only deferred work, so while
    // this is false nothing more is asked for until the key or the screen changes.
    bool awaitsRender() const { return m_patience.isActive(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void itemChanged();
    void sideChanged();
    void cornerChanged();
    void lightsChanged();
    void washColorChanged();
    void pictureChanged();

protected:
    // An icon (or the plain square before one is known) looks the same for every file showing it:
    // the rows of one kind share one picture instead of each painting its own. A preview is the
    // file's own.
    QString sharedLook() const override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;

private:
    struct Loaded {
        ThumbKey key;
        Artwork artwork;
    };

    bool onScreen() const;
    bool loadWanted() const;
    void keyMayHaveChanged();
    void pictureMayHaveChanged();
    void restart();
    void cancel();
    void deliver(quint64 generation, const ThumbKey& key, Artwork artwork, bool onlyWhenNew);
    void render(quint64 generation);

    FileItem m_item;
    qreal m_side = 0;
    mutable std::optional<ThumbKey> m_key;
    qreal m_corner = 6;
    bool m_lights = false;
    QColor m_wash = QColor(255, 255, 255);
    std::optional<Loaded> m_loaded;
    ThumbKey m_taskKey;
    bool m_taskLive = false; // a load for m_taskKey ran or runs since the view last came on screen
    bool m_keyPending = false; // the record changed; the picture follows at the next polish
    quint64 m_generation = 0;
    QTimer m_patience;
};

} // namespace qm
