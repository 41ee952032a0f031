// The folder pane (list at its three widths, grid, a folder that cannot be read) in the gallery,
// on a fixture folder: folders, pictures with thumbnails, audio with tempo marks, a git repository.

#include "ViewRegistry.h"

#include "Core/Browser/Browser.h"
#include "Core/Git/GitReader.h"
#include "Core/Git/GitStatus.h"
#include "FolderView/FolderListModel.h"
#include "FolderView/MainPaneModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

using qm::viewshot::View;

namespace {

// Builds a small folder on disk, puts it under git, opens it in a browser and registers five
// pictures of the folder pane. For the list and grid views listSetup runs the steps in order:
// makeFixture writes the files and one commit, readGit waits for the status, and fixtureBrowser
// waits for the listing. The results are handed over as the defaults of FolderListModel and
// MainPaneModel, and as the fixture's mode property. The unreadable folder goes without the first
// two steps and opens an empty, locked directory instead.
void writeListedFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Draws a 320 by 240 gradient running from a in the top left corner to b in the bottom right, with
// a white disc on it, so the thumbnails can be told apart by colour.
void picture(const QString& path, QColor a, QColor b)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    // A new QImage holds uninitialised pixels; this fill covers the whole rectangle, so none of
    // them show.
    p.fillRect(image.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(220, 80), 30, 30);
    // Painting has to be finished before the image is saved. The file format follows from the
    // path's suffix.
    p.end();
    image.save(path);
}

// Runs one git command in dir and blocks until it ends, for at most ten seconds, so that the next
// command finds the index and files this one left. Without a git executable it does nothing.
void git(const QString& dir, const QStringList& args)
{
    if (const auto exe = qm::GitReader::findExecutable()) {
        QProcess p;
        p.setWorkingDirectory(dir);
        // The identity is passed with -c ahead of the subcommand, where git takes its global
        // options, so the commit needs no configured user on the machine.
        p.start(*exe, QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Fixture"), QStringLiteral("-c"),
                                  QStringLiteral("user.email=fixture@example.invalid")} + args);
        p.waitForFinished(10000);
    }
}

// Returns the path of the finished folder, which listSetup passes on both as the place to read git
// from and as the browser's start.
QString makeFixture(const QString& root)
{
    const QString dir = root + QStringLiteral("/Fixture");
    QDir().mkpath(dir + QStringLiteral("/Albums/one"));
    QDir().mkpath(dir + QStringLiteral("/Holiday 2024"));
    QDir().mkpath(dir + QStringLiteral("/quillmoor-repo"));
    writeListedFile(dir + QStringLiteral("/quillmoor-repo/README.md"), "# readme\n");
    writeListedFile(dir + QStringLiteral("/Albums/one/cover.txt"), "cover\n");
    picture(dir + QStringLiteral("/Beach.png"), QColor(0x2f, 0x80, 0xed), QColor(0xf2, 0xc9, 0x4c));
    picture(dir + QStringLiteral("/Forest.png"), QColor(0x11, 0x99, 0x8e), QColor(0x38, 0xef, 0x7d));
    picture(dir + QStringLiteral("/Sunset.png"), QColor(0xee, 0x09, 0x79), QColor(0xff, 0x6a, 0x00));
    // The audio files are runs of zero bytes without tags, so their media facts cannot come from
    // the content; fixtureBrowser supplies them for the first two, and the wav stays without.
    writeListedFile(dir + QStringLiteral("/Night Drive.mp3"), QByteArray(4096, '\0'));
    writeListedFile(dir + QStringLiteral("/Morning Run.flac"), QByteArray(8192, '\0'));
    writeListedFile(dir + QStringLiteral("/Untitled Loop.wav"), QByteArray(2048, '\0'));
    writeListedFile(dir + QStringLiteral("/Budget.pdf"), "%PDF-1.4\n%%EOF\n");
    // The name holds tags and an entity: a row that took it for rich text would not show it
    // literally.
    writeListedFile(dir + QStringLiteral("/<b>Report<b> &amp; notes.txt"), "plain\n");
    writeListedFile(dir + QStringLiteral("/main.cpp"), "int main() {}\n");
    // The fixture is a working copy: files committed and changed since, a rename, one staged, the
    // rest new.
    writeListedFile(dir + QStringLiteral("/Loop draft.wav"), QByteArray(2048, '\0'));
    git(dir, {QStringLiteral("init"), QStringLiteral("-q")});
    // Only what is named here enters the commit. Night Drive.mp3 and Morning Run.flac, for
    // example, stay untracked.
    git(dir, {QStringLiteral("add"), QStringLiteral("Beach.png"), QStringLiteral("Forest.png"), QStringLiteral("main.cpp"),
              QStringLiteral("Budget.pdf"), QStringLiteral("Albums"), QStringLiteral("Loop draft.wav")});
    git(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("first")});
    // The new text also has another length, 25 bytes after 14, so git sees the change even if both
    // writes fall within the same timestamp.
    writeListedFile(dir + QStringLiteral("/main.cpp"), "int main() { return 0; }\n");
    writeListedFile(dir + QStringLiteral("/Albums/one/cover.txt"), "changed\n");
    // git mv refuses a target that already exists, so the untracked file of that name has to go
    // first.
    QFile::remove(dir + QStringLiteral("/Untitled Loop.wav"));
    git(dir, {QStringLiteral("mv"), QStringLiteral("Loop draft.wav"), QStringLiteral("Untitled Loop.wav")});
    git(dir, {QStringLiteral("add"), QStringLiteral("Sunset.png")});
    return dir;
}

// The fixture's git reading, for the rows' badges (the fixture lies outside the home folder).
void readGit(qm::viewshot::Fixture& f, const QString& dir)
{
    const auto exe = qm::GitReader::findExecutable();
    if (!exe)
        return;
    // The status works with a plain pointer to the cache. QObject emits destroyed from its own
    // destructor, after that of GitStatus has run, so the cache outlives its user.
    auto* cache = new qm::GitSnapshotCache;
    auto* status = new qm::GitStatus(qm::GitStatus::Setup{exe, {f.folder}, cache}, f.keep);
    QObject::connect(status, &QObject::destroyed, [cache] { delete cache; });
    status->refresh(dir, true);
    QDeadlineTimer deadline(10000);
    // Events are processed here because the setup runs before any picture is taken and must not
    // return halfway through a reading; the deadline ends the wait after ten seconds at the
    // latest.
    while (!deadline.hasExpired() && status->isReading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qm::FolderListModel::setDefaultGitStatus(status);
}

// A browser on the fixture folder, listed, with media facts patched in as the probe would.
qm::Browser* fixtureBrowser(qm::viewshot::Fixture& f, const QString& start)
{
    qm::BrowserSettings values;
    values.openDashboardOnLaunch = false;
    // The settings are captured by value, as the browser keeps living after this function has
    // returned and its locals are gone.
    auto* browser = new qm::Browser(start, [values] { return values; }, {}, f.keep);
    QDeadlineTimer deadline(5000);
    // The facts and the selection below refer to listed files, so the listing gets up to five
    // seconds to finish first.
    while (!deadline.hasExpired() && (browser->isLoading() || browser->isListing()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qm::MediaInfo night;
    night.duration = 245;
    night.bpm = 124;
    night.codec = QStringLiteral("MP3");
    night.artist = QStringLiteral("Low Tide");
    night.album = QStringLiteral("Coastline");
    night.title = QStringLiteral("Night Drive (Extended)");
    // The counterpart to the first track: a fractional, estimated tempo and no artist, album or
    // title.
    qm::MediaInfo morning;
    morning.duration = 3725;
    morning.bpm = 171.6;
    morning.bpmIsEstimated = true;
    morning.codec = QStringLiteral("FLAC");
    browser->applyMedia(start + QStringLiteral("/Night Drive.mp3"), night);
    browser->applyMedia(start + QStringLiteral("/Morning Run.flac"), morning);
    browser->flushCounts();
    // Two files are selected, and Budget.pdf, one of them, is then also set as the single
    // selection. For the locked folder these paths name files that do not exist.
    browser->setSelected({start + QStringLiteral("/Forest.png"), start + QStringLiteral("/Budget.pdf")});
    browser->setSelection(start + QStringLiteral("/Budget.pdf"));
    qm::MainPaneModel::setDefaultBrowser(browser);
    return browser;
}

// The files must exist before git is read and the folder is listed, hence the order. The mode is
// the one thing that differs between the list and grid setups.
void listSetup(qm::viewshot::Fixture& f, const char* mode)
{
    const QString dir = makeFixture(f.folder);
    readGit(f, dir);
    fixtureBrowser(f, dir);
    f.properties[QStringLiteral("mode")] = QString::fromLatin1(mode);
}

} // namespace

// The three list views share one setup and one mode; the width classes come from the picture
// widths alone, 1100, 800 and 600.
QM_VIEWSHOT_VIEW(folderlistfull, {.name = "folder.list",
                                  .description = "The folder pane as a list, full width class",
                                  .source = "qrc:/viewshot/views/FolderPaneFixture.qml",
                                  .size = {1100, 620},
                                  .setup = [](qm::viewshot::Fixture& f) { listSetup(f, "list"); },
                                  .settleMs = 900,
                                  .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(folderlistmedium, {.name = "folder.list.medium",
                                    .description = "The folder pane as a list, medium width class",
                                    .source = "qrc:/viewshot/views/FolderPaneFixture.qml",
                                    .size = {800, 620},
                                    .setup = [](qm::viewshot::Fixture& f) { listSetup(f, "list"); },
                                    .settleMs = 900,
                                    .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(folderlistcompact, {.name = "folder.list.compact",
                                     .description = "The folder pane as a list, compact width class",
                                     .source = "qrc:/viewshot/views/FolderPaneFixture.qml",
                                     .size = {600, 620},
                                     .setup = [](qm::viewshot::Fixture& f) { listSetup(f, "list"); },
                                     .settleMs = 900})
QM_VIEWSHOT_VIEW(foldergrid, {.name = "folder.grid",
                              .description = "The folder pane as an icon grid",
                              .source = "qrc:/viewshot/views/FolderPaneFixture.qml",
                              .size = {1000, 700},
                              .setup = [](qm::viewshot::Fixture& f) { listSetup(f, "grid"); },
                              .settleMs = 2000})
QM_VIEWSHOT_VIEW(folderunreadable, {.name = "folder.state.error",
                                    .description = "A folder that cannot be read: the error state with Retry",
                                    .source = "qrc:/viewshot/views/FolderPaneFixture.qml",
                                    .size = {800, 620},
                                    .setup = [](qm::viewshot::Fixture& f) {
                                        const QString locked = f.folder + QStringLiteral("/Locked");
                                        QDir().mkpath(locked);
                                        // An empty permission set takes away reading for everyone,
                                        // the owner included. It is applied after the folder has
                                        // been made and before the browser opens it.
                                        QFile::setPermissions(locked, QFileDevice::Permissions());
                                        fixtureBrowser(f, locked);
                                        f.properties[QStringLiteral("mode")] = QStringLiteral("list");
                                    },
                                    .settleMs = 300})
