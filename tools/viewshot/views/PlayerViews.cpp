// The player's views: the transport bar playing a song, a film, muted and while the position is
// dragged; the video overlay; and the preview sheet of a picture, a PDF page, a text file, a film (its
// player's frame and position line; the stand-in file decodes to no picture) and a file with no
// preview. The player is the real engine over a still player (nothing is decoded).

#include "ViewRegistry.h"

#include "Views/Player/PlayerBarModel.h"
#include "Views/Player/PreviewSheetModel.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Thumbnails/ThumbnailRenderer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

using qm::viewshot::View;

namespace {

// Loads nothing and plays nothing: the engine's state alone makes the picture.
class PlayerViewsStill : public qm::PlayerBackend {
public:
    void load(int, const QString&) override {}
    void unload() override {}
    void play() override {}
    void pause() override {}
    // Calls `done` before returning, so a seek completes at once and the engine is not left
    // waiting for a player that never moves. An empty function is allowed and skipped.
    void seek(double, std::function<void()> done) override { if (done) done(); }
    void setVolume(float) override {}
    void setMuted(bool) override {}
};

// Describes a file purely in memory: the path under /media is only text, and no file is created
// for it.
qm::FileItem playerViewsFixtureItem(const QString& name, qm::FileKind kind)
{
    qm::FileItem item;
    item.path = QStringLiteral("/media/") + name;
    item.name = name;
    item.kind = kind;
    qm::MediaInfo info;
    // Lengths in seconds: 754 is 12:34 for a film and 213 is 3:33 for a song. The positions the
    // views seek to (301 in the film; 62, 140 and 40 in the song) have to stay below these.
    info.duration = kind == qm::FileKind::video ? 754 : 213;
    // Films carry picture facts and no tags; any other kind gets the song's tags, sample rate and
    // tempo.
    if (kind == qm::FileKind::video) {
        info.pixelWidth = 3840;
        info.pixelHeight = 2160;
        info.frameRate = 29.97;
        info.codec = QStringLiteral("H264");
        info.bitRate = 24'500'000;
    } else {
        info.title = QStringLiteral("Night Drive");
        info.artist = QStringLiteral("The Quiet Hours");
        info.album = QStringLiteral("Low Light");
        info.sampleRate = 44100;
        info.bpm = 124;
    }
    item.media = info;
    return item;
}

// An engine at `at` seconds into an item, read by every bar and overlay the view makes.
qm::PlayerEngine* playerViewsEngine(qm::viewshot::Fixture& f, qm::FileKind kind, double at)
{
    auto* engine = new qm::PlayerEngine(std::make_unique<PlayerViewsStill>(), f.keep);
    // The views load the bar and overlay QML directly and pass no engine in the properties, so the
    // default engine is how they find this one. It has to be set before they are created.
    qm::PlayerBarModel::setDefaultEngine(engine);
    // The default is a plain pointer to a child of `f.keep`. Clearing it when `f.keep` goes keeps
    // a later view from reaching a deleted engine.
    QObject::connect(f.keep, &QObject::destroyed, [] { qm::PlayerBarModel::setDefaultEngine(nullptr); });
    const qm::FileItem item = playerViewsFixtureItem(kind == qm::FileKind::video ? QStringLiteral("Coastline 4K.mp4")
                                                                                  : QStringLiteral("night drive.flac"), kind);
    // The item is also the whole play list. `play` comes before `seek` because the position
    // belongs to the item being played.
    engine->play(item, {item});
    engine->seek(at);
    return engine;
}

// Writes a real file into the fixture's folder, its content chosen by the ending of `name`, and
// gives the sheet its path. Unlike the bar views, the preview needs something on disk to read.
void playerViewsPreview(qm::viewshot::Fixture& f, const QString& name)
{
    qm::QtPlayerBackend::chooseMediaBackend();   // the program's media backend, as main() picks it
    // The real renderer is used, so the picture and PDF previews come from the files written
    // below.
    qm::PreviewSheetModel::setDefaultRenderer(std::shared_ptr<qm::ThumbnailRenderer>(new qm::SystemThumbnailRenderer));
    const QString path = f.folder + QLatin1Char('/') + name;
    if (name.endsWith(QLatin1String(".png"))) {
        QImage image(1200, 800, QImage::Format_RGB32);
        QPainter p(&image);
        // The gradient runs from 0 to 800, the image's height, so its two colours fall exactly on
        // the top and bottom edges.
        QLinearGradient sky(0, 0, 0, 800);
        sky.setColorAt(0, QColor(0x1d3b6b));
        sky.setColorAt(1, QColor(0xf4a259));
        // A new QImage holds undefined pixels, so this first fill has to cover all of it.
        p.fillRect(image.rect(), sky);
        p.setBrush(QColor(0xffe8a3));
        p.setPen(Qt::NoPen);
        // Centre and radii: the sun spans 400 to 640 from the top. The ground is painted
        // afterwards from 620 down and hides its lowest 20 pixels, so the order of these two calls
        // makes it set.
        p.drawEllipse(QPoint(800, 520), 120, 120);
        p.fillRect(0, 620, 1200, 180, QColor(0x22313f));
        // Painting is finished before the image is saved.
        p.end();
        image.save(path);
    } else if (name.endsWith(QLatin1String(".pdf"))) {
        QPdfWriter pdf(path);
        // The PDF writer counts in its own resolution, 1200 dots to the inch by default in Qt,
        // which is why the coordinates below are so large.
        QPainter p(&pdf);
        QFont font = p.font();
        font.setPointSize(28);
        p.setFont(font);
        p.drawText(QRect(0, 0, pdf.width(), 1200), Qt::AlignCenter, QStringLiteral("Quarterly Storage Report"));
        // `font` is a copy, so a new size takes effect only once it is set on the painter again.
        font.setPointSize(12);
        p.setFont(font);
        // Lines stand 320 units apart, about 19 points at 1200 dots to the inch, which leaves room
        // for 12 point text. The last is at 1800 + 11 * 320 = 5320, so all twelve stay on the
        // first page.
        for (int i = 0; i < 12; ++i)
            p.drawText(600, 1800 + i * 320, QStringLiteral("Line %1 of the report's first page.").arg(i + 1));
        // Ending the painter completes the PDF; until then the file is not ready to be read.
        p.end();
    } else if (name.endsWith(QLatin1String(".md"))) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("# Release notes\n\nThe player plays songs and films in the window.\n\n- Space previews\n- Escape closes\n");
    } else {
        // Any other ending lands here, so trip.mp4 and firmware.bin have the same 48,000 bytes and
        // the sheet tells them apart by name. Neither holds a film that could be decoded.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(48'000, '\x7f'));
    }
    // Set last, once the file is complete.
    f.properties[QStringLiteral("path")] = path;
}

} // namespace

QM_VIEWSHOT_VIEW(playerBarAudio, {.name = "player.bar.audio",
                                  .description = "The transport bar playing a song with tempo, rate and artist",
                                  .source = "qrc:/Quillmoor/Player/PlayerBar.qml",
                                  .size = {1280, 75},
                                  .setup = [](qm::viewshot::Fixture& f) { playerViewsEngine(f, qm::FileKind::audio, 62); }})
QM_VIEWSHOT_VIEW(playerBarVideo, {.name = "player.bar.video",
                                  .description = "The transport bar playing a film: the video window button shows",
                                  .source = "qrc:/Quillmoor/Player/PlayerBar.qml",
                                  .size = {1280, 75},
                                  .setup = [](qm::viewshot::Fixture& f) { playerViewsEngine(f, qm::FileKind::video, 301); }})
QM_VIEWSHOT_VIEW(playerBarMuted, {.name = "player.bar.muted",
                                  .description = "The transport bar muted and paused, repeat one, shuffle on",
                                  .source = "qrc:/Quillmoor/Player/PlayerBar.qml",
                                  .size = {1280, 75},
                                  .setup = [](qm::viewshot::Fixture& f) {
                                      qm::PlayerEngine* e = playerViewsEngine(f, qm::FileKind::audio, 140);
                                      e->setMuted(true);
                                      // The helper has already started the song, so this toggle
                                      // pauses it. A second toggle would start it again.
                                      e->togglePlayPause();
                                      // Two steps from a new engine's repeat setting reach repeat
                                      // one; a change to the order of the modes would change this
                                      // picture.
                                      e->cycleRepeat();
                                      e->cycleRepeat();
                                      e->setShuffle(true);
                                  }})
QM_VIEWSHOT_VIEW(playerBarScrubbing, {.name = "player.bar.scrubbing",
                                      .description = "The transport bar while the position is dragged",
                                      .source = "qrc:/Quillmoor/Player/PlayerBar.qml",
                                      .size = {1280, 75},
                                      .setup = [](qm::viewshot::Fixture& f) {
                                          // The song stays at 40 seconds while the engine is told
                                          // that a drag is under way.
                                          playerViewsEngine(f, qm::FileKind::audio, 40)->setScrubbing(true);
                                          // This goes to the bar itself, as no fixture QML stands
                                          // between, so the name has to match a property of
                                          // PlayerBar.qml.
                                          f.properties[QStringLiteral("previewScrubHover")] = true;
                                      }})
QM_VIEWSHOT_VIEW(playerOverlay, {.name = "player.overlay",
                                 .description = "The video overlay of a 4K film (no picture: nothing is decoded)",
                                 .source = "qrc:/Quillmoor/Player/VideoOverlay.qml",
                                 .size = {1100, 700},
                                 .setup = [](qm::viewshot::Fixture& f) { playerViewsEngine(f, qm::FileKind::video, 301); }})
QM_VIEWSHOT_VIEW(previewPicture, {.name = "preview.sheet.picture",
                                  .description = "The preview sheet of a picture",
                                  .source = "qrc:/Quillmoor/Player/PreviewSheet.qml",
                                  .size = {880, 620},
                                  .setup = [](qm::viewshot::Fixture& f) { playerViewsPreview(f, QStringLiteral("sunset.png")); },
                                  .settleMs = 1500,
                                  .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(previewPdf, {.name = "preview.sheet.pdf",
                              .description = "The preview sheet of a PDF's first page",
                              .source = "qrc:/Quillmoor/Player/PreviewSheet.qml",
                              .size = {880, 620},
                              .setup = [](qm::viewshot::Fixture& f) { playerViewsPreview(f, QStringLiteral("report.pdf")); },
                              .settleMs = 1500,
                              .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(previewText, {.name = "preview.sheet.text",
                               .description = "The preview sheet of a text file",
                               .source = "qrc:/Quillmoor/Player/PreviewSheet.qml",
                               .size = {880, 620},
                               .setup = [](qm::viewshot::Fixture& f) { playerViewsPreview(f, QStringLiteral("notes.md")); },
                               .settleMs = 600})
QM_VIEWSHOT_VIEW(previewVideo, {.name = "preview.sheet.video",
                                .description = "The preview sheet of a film: its own player (no picture: nothing is decoded)",
                                .source = "qrc:/Quillmoor/Player/PreviewSheet.qml",
                                .size = {880, 620},
                                .setup = [](qm::viewshot::Fixture& f) { playerViewsPreview(f, QStringLiteral("trip.mp4")); },
                                .settleMs = 600})
QM_VIEWSHOT_VIEW(previewUnknown, {.name = "preview.sheet.unknown",
                                  .description = "The preview sheet of a file with no preview: its icon and facts",
                                  .source = "qrc:/Quillmoor/Player/PreviewSheet.qml",
                                  .size = {880, 620},
                                  .setup = [](qm::viewshot::Fixture& f) { playerViewsPreview(f, QStringLiteral("firmware.bin")); },
                                  .settleMs = 600})
