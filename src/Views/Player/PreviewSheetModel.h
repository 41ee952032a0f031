#pragma once

// What the preview sheet shows of one file: the header (the kind's symbol and colour, the name, the
// size text) and one body by kind. Pictures and PDF pages are drawn at the sheet's size by the
// thumbnail helper process, never in the window's process (a hostile download can take down only the
// helper; with no helper installed the sheet shows the icon and facts instead); songs and films play
// in the sheet's own media player once the file has been read as media on a worker (a regular file
// only, within a time budget: a FIFO or a hung demuxer never reaches the player; a file that is no
// media shows its icon and facts), which tells a film's picture from a song's cover; text and code show their first 1 MiB as plain text, read on a
// worker (a regular file only, so a FIFO never blocks); anything else shows its icon and facts.
// Results for a path that is no longer shown are dropped. Main thread only.

#include "Models/FileItem.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qm {

class Mailbox;
class ThumbnailRenderer;

class PreviewSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed)
    Q_PROPERTY(int pixelSide READ pixelSide WRITE setPixelSide NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(int tone READ tone NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)      // "picture", "media", "text", "facts"
    // The file holds a picture to show (a film); a song's cover art is no picture: Qt's player would
    // render it as a film without a frame rate and die of a division by zero. Known once read.
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY changed)
    Q_PROPERTY(QUrl url READ url NOTIFY changed)   // what the player plays: empty until read as media
    Q_PROPERTY(QImage picture READ picture NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    Q_PROPERTY(QStringList facts READ facts NOTIFY changed)
    Q_PROPERTY(QDateTime modified READ modified NOTIFY changed)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY changed)
    Q_PROPERTY(int kindValue READ kindValue NOTIFY changed)

public:
    static constexpr qint64 kTextLimit = 1024 * 1024;

    explicit PreviewSheetModel(QObject* parent = nullptr);
    ~PreviewSheetModel() override;

    // The renderer of pictures and pages for new models; unset: the helper process where installed.
    static void setDefaultRenderer(std::shared_ptr<ThumbnailRenderer> renderer);

    QString path() const { return m_path; }
    void setPath(const QString& path);
    int pixelSide() const { return m_pixelSide; }
    void setPixelSide(int side);
    QString name() const;
    QString sizeText() const;
    QString symbol() const;
    int tone() const;
    QString body() const { return m_body; }
    bool isVideo() const;
    QUrl url() const;
    QImage picture() const { return m_picture; }
    QString text() const { return m_text; }
    bool loading() const { return m_loading; }
    QStringList facts() const;
    QDateTime modified() const;
    qint64 fileSize() const;
    int kindValue() const;

    Q_INVOKABLE QString timeText(double seconds) const { return MediaInfo::time(seconds); }

    // The body a file of this kind and content type gets (no renderer: pictures show their facts).
    static QString bodyFor(const FileItem& item, bool canRender);
    // The first `limit` bytes of a regular file as text; none for anything else.
    static std::optional<QString> readText(const QString& path, qint64 limit = kTextLimit);

Q_SIGNALS:
    void changed();
    void contentChanged();

private:
    void load();

    QString m_path;
    int m_pixelSide = 1040;
    std::optional<FileItem> m_item;
    QString m_body = QStringLiteral("facts");
    QImage m_picture;
    QString m_text;
    bool m_loading = false;
    bool m_playable = false;     // read as media: the player may have it
    bool m_hasPicture = false;   // and it holds a picture stream that is no cover
    int m_generation = 0;
    std::shared_ptr<ThumbnailRenderer> m_renderer;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
