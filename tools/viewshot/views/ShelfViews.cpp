// The Details and Shelf sections over fixture data: Details of an audio file with its tempo, a video
// with a family of three, a file in a code project, the compact arrangement and the empty state; the
// Shelf section empty, targeted, with rows just added, with the switcher open and with no folder to
// receive files; the editor sheet; and the landing strip.

#include "ViewRegistry.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StorePrompter.h"
#include "DetailsSection/DetailsModel.h"
#include "Platform/Defaults.h"
#include "ShelfPanel/ShelfSectionModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

using qm::viewshot::View;

namespace {

// Details and Shelf models are built over real files in the fixture's folder and handed to the QML
// through the fixture's properties. Files come first, then a browser that lists them, then the
// model that reads the browser or a shelf store. The objects are parented to f.keep, so they
// outlive the setup that made them. Listing, adding and family lookup finish through the event
// loop; this helper runs events until `done` holds or three seconds pass. It reports no timeout,
// so a setup then carries on with what has arrived.
template <class F>
void shelfViewsSettle(F done)
{
    QDeadlineTimer deadline(3000);
    // The condition is tested before any event is handled, so a state already reached costs
    // nothing. The 20 ms limit bounds one round of events, after which the condition and the
    // deadline are looked at again.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Create `names` in `folder` and return their full paths in the same order; setupShelf relies on
// that order when it splits the list. The contents are filler bytes, so nothing about tempo or
// picture size can be read from them.
QStringList shelfViewsWrite(const QString& folder, const QStringList& names, int bytes = 2048)
{
    QDir().mkpath(folder);
    QStringList out;
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(bytes, 'q'));
        out.append(file.fileName());
    }
    return out;
}

qm::Browser* shelfViewsBrowser(const QString& folder, QObject* keep)
{
    auto* browser = new qm::Browser(folder, &qm::BrowserSettings::fromAppSettings, {}, keep);
    // Rows are required as well as an idle browser, since an idle browser may simply have no rows
    // yet. The folder must therefore hold something visible beforehand: an empty one would use up
    // the full three seconds.
    shelfViewsSettle([browser] { return !browser->isListing() && browser->visibleCount() > 0; });
    return browser;
}

// A details model showing `name` of `browser`'s folder.
qm::DetailsModel* shelfViewsDetails(qm::Browser* browser, const QString& name, QObject* keep,
                                    qm::DetailsModel::ProjectLookup project = {})
{
    qm::DetailsModel::Sources sources = qm::DetailsModel::standardSources();
    // The standard sources are kept except for those a picture has to control: the browser is the
    // given one, nothing is playing, and the player accepts a file and its queue without doing
    // anything.
    sources.browser = browser;
    sources.playing = nullptr;
    sources.project = std::move(project);
    sources.player = [] {
        return qm::DetailsModel::Player([](const qm::FileItem&, const QList<qm::FileItem>&) {});
    };
    auto* model = new qm::DetailsModel(sources, keep);
    // The choice is made on the browser and not on the model, so models sharing a browser share
    // its selection. A name that matches no file picks nothing, which is how the empty state is
    // made.
    for (const qm::FileItem& item : browser->items())
        if (item.name == name)
            browser->pick(item);
    return model;
}

void setupDetails(qm::viewshot::Fixture& f)
{
    const QString media = f.folder + QStringLiteral("/Shoot");
    shelfViewsWrite(media, {"Interview.mov", "Interview_proxy.mov", "Interview.srt", "Night drive.mp3"}, 4096);
    // Resizing gives believable sizes, 48 MB and 9 MB, without writing that much data. It has to
    // happen before a browser lists the folder. The two films and the subtitle file share the stem
    // "Interview" and make up the family of three; the song stays outside it.
    QFile::resize(media + QStringLiteral("/Interview.mov"), 48'000'000);
    QFile::resize(media + QStringLiteral("/Interview_proxy.mov"), 9'000'000);
    const QString code = f.folder + QStringLiteral("/quill");
    shelfViewsWrite(code + QStringLiteral("/src"), {"main.cpp"});
    shelfViewsWrite(code, {"CMakeLists.txt"});

    auto* audioBrowser = shelfViewsBrowser(media, f.keep);
    // The song's details are supplied by hand because the file holds filler. Read as seconds, 247
    // is 4:07. The tempo is fractional and marked as estimated, so the picture shows how both are
    // presented.
    qm::MediaInfo song;
    song.duration = 247;
    song.title = QStringLiteral("Night Drive");
    song.artist = QStringLiteral("The Quiet Hours");
    song.album = QStringLiteral("Late Roads");
    song.sampleRate = 44100;
    song.channels = 2;
    song.bitRate = 320000;
    song.codec = QStringLiteral("MP3");
    song.bpm = 121.4;
    song.bpmIsEstimated = true;
    song.bpmAnalysed = true;
    // The details are applied before the model is made, so they are in the browser by the time the
    // file is picked.
    audioBrowser->applyMedia(media + QStringLiteral("/Night drive.mp3"), song);
    f.properties["audio"] = QVariant::fromValue(shelfViewsDetails(audioBrowser, QStringLiteral("Night drive.mp3"), f.keep));

    // The film needs a second browser on the same folder: picking it in the audio browser would
    // replace the song's selection there.
    auto* videoBrowser = shelfViewsBrowser(media, f.keep);
    qm::MediaInfo clip;
    clip.duration = 1834;
    clip.pixelWidth = 3840;
    clip.pixelHeight = 2160;
    clip.frameRate = 23.976;
    clip.codec = QStringLiteral("ProRes 422");
    videoBrowser->applyMedia(media + QStringLiteral("/Interview.mov"), clip);
    auto* video = shelfViewsDetails(videoBrowser, QStringLiteral("Interview.mov"), f.keep);
    f.properties["video"] = QVariant::fromValue(video);

    auto* codeBrowser = shelfViewsBrowser(code, f.keep);
    // The project is described here and not detected from the disk; its signs include a .git that
    // is never created. The lookup below holds a copy and gives the same answer for any path.
    qm::DetectedProject project;
    project.path = code;
    project.name = QStringLiteral("quill");
    project.kind = QStringLiteral("code");
    project.signals = {QStringLiteral("CMakeLists.txt"), QStringLiteral(".git")};
    project.bytes = 18'400'000;
    project.lastActivityDay = 0;
    auto* inProject = shelfViewsDetails(codeBrowser, QStringLiteral("CMakeLists.txt"), f.keep,
                                        [project](const QString&) { return std::optional<qm::DetectedProject>(project); });
    f.properties["project"] = QVariant::fromValue(inProject);
    // The compact model can share the audio browser because it picks the same file again.
    f.properties["compact"] = QVariant::fromValue(shelfViewsDetails(audioBrowser, QStringLiteral("Night drive.mp3"), f.keep));
    auto* emptyBrowser = shelfViewsBrowser(media, f.keep);
    f.properties["empty"] = QVariant::fromValue(shelfViewsDetails(emptyBrowser, QString(), f.keep));
    // The family is found after the pick, through the event loop, so the setup waits for it before
    // handing over.
    shelfViewsSettle([video] { return video->familyShown(); });
}

// A shelf store of its own on a private defaults file, holding `paths` (and more shelves by name).
qm::ShelfStore* shelfViewsStore(qm::viewshot::Fixture& f, const QString& file, const QStringList& paths,
                                const QStringList& more = {})
{
    // A different `file` for each store keeps their shelves apart, even though the control panel
    // store and the prompt queue are the shared ones.
    auto* defaults = new qm::Defaults(f.folder + QLatin1Char('/') + file, f.keep);
    auto* store = new qm::ShelfStore(*defaults, qm::ControlPanelStore::shared(), qm::PromptQueue::shared(),
                                     qm::ShelfServices::standard(), {}, f.keep);
    for (const QString& name : more)
        store->create(name);
    // Creating shelves may change which one is active, so the first is made active again before
    // the paths are added to it.
    if (!store->shelves().isEmpty())
        store->activate(store->shelves().first().id);
    if (!paths.isEmpty())
        store->add(paths);
    shelfViewsSettle([store, paths] { return store->activeItems().size() == paths.size(); });
    return store;
}

void setupShelf(qm::viewshot::Fixture& f)
{
    const QStringList files = shelfViewsWrite(f.folder + QStringLiteral("/Client work"),
                                              {"Brief v3.pdf", "Moodboard.png", "Invoice 2024-117.pdf", "Logo final final.svg"});
    const QStringList more = shelfViewsWrite(f.folder + QStringLiteral("/Music"), {"Night drive.mp3"});
    // The folders written above are what this browser lists, so they have to exist before it is
    // made.
    auto* browser = shelfViewsBrowser(f.folder, f.keep);
    // This browser shows storage instead of a folder, so it has no place to receive files. Nothing
    // waits for its listing.
    auto* dashboard = new qm::Browser(f.folder, &qm::BrowserSettings::fromAppSettings, {}, f.keep);
    dashboard->setShowStorage(true);
    auto* actions = &qm::FileActions::shared();
    const auto model = [&](qm::ShelfStore* store, qm::Browser* b) {
        return QVariant::fromValue(new qm::ShelfSectionModel(store, b, actions, &qm::CollectionStore::shared(), f.keep));
    };
    f.properties["empty"] = model(shelfViewsStore(f, QStringLiteral("empty.plist"), {}), browser);
    f.properties["targeted"] = model(shelfViewsStore(f, QStringLiteral("targeted.plist"), {}), browser);
    // The store starts with the first two files. Revealing the other two and the song marks three
    // rows as new: 2 + 2 + 1 gives the five items waited for below.
    auto* highlighted = shelfViewsStore(f, QStringLiteral("lit.plist"), files.mid(0, 2));
    highlighted->reveal(files.mid(2) + more);
    shelfViewsSettle([highlighted] { return highlighted->activeItems().size() == 5; });
    f.properties["highlighted"] = model(highlighted, browser);
    // The first shelf is filled with the four files, and three named shelves are created beside it
    // for the switcher to list.
    f.properties["switcher"] = model(shelfViewsStore(f, QStringLiteral("switch.plist"), files,
                                                     {QStringLiteral("Client work"), QStringLiteral("Tax 2024"), QStringLiteral("Mixes")}),
                                     browser);
    f.properties["noFolder"] = model(shelfViewsStore(f, QStringLiteral("nofolder.plist"), files), dashboard);
}

} // namespace

// One picture shows the five models that setupDetails leaves in the properties, so a change to
// their names has to be made in the QML fixture too.
QM_VIEWSHOT_VIEW(panel_details, {.name = "panel.details",
                                 .description = "Details: audio with tempo; a video with a family of three; a file "
                                                "in a code project; compact at 420 points; empty",
                                 .source = "qrc:/viewshot/views/DetailsFixture.qml",
                                 .size = {1710, 800},
                                 .setup = setupDetails,
                                 .settleMs = 500,
                                 .settleOnWallClock = true})

QM_VIEWSHOT_VIEW(panel_shelf, {.name = "panel.shelf",
                               .description = "Shelf: empty; targeted; rows just added; the switcher open; no folder "
                                              "to receive files",
                               .source = "qrc:/viewshot/views/ShelfFixture.qml",
                               .size = {1710, 560},
                               .setup = setupShelf,
                               .settleMs = 500})

QM_VIEWSHOT_VIEW(shelf_editor, {.name = "shelf.editor",
                                .description = "The shelf editor: a new shelf with a name typed; renaming a shelf",
                                .source = "qrc:/viewshot/views/ShelfEditorFixture.qml",
                                .size = {860, 240},
                                .setup = setupShelf,
                                .settleMs = 300})

QM_VIEWSHOT_VIEW(shelf_strip, {.name = "shelf.strip",
                               .description = "The landing strip over the window's edge: with its chip, and with "
                                              "the Shelf section on screen",
                               .source = "qrc:/viewshot/views/ShelfStripFixture.qml",
                               .size = {640, 420},
                               .setup = [](qm::viewshot::Fixture&) { qm::ControlPanelStore::shared().setOpen(false); },
                               .settleMs = 300})
