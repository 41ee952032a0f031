// Every file the program keeps in its own folders, each with a link planted in its place (or in
// place of its folder) that names a document of the user's: a save through the real store leaves
// the document byte for byte as it was and puts the store in the link's place as a regular file.

#include "App/LoginItem.h"
#include "Core/Duplicates/DuplicateFreedStore.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Duplicates/StoreFiles.h"
#include "Core/History/HistoryStore.h"
#include "Core/Index/IndexFile.h"
#include "Core/Index/IndexJournal.h"
#include "Core/Index/NameTable.h"
#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Platform/Defaults.h"
#include "Platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

#include <functional>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// lstat looks at the entry itself and does not follow it, so a planted link that is still there
// gives false even when the document it names is a regular file. A missing path gives false too.
bool storeLinksIsRegular(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A collection store of its own over the support folder, answering no questions.
class StoreLinksPrompter : public StorePrompter {
public:
    void ask(const PromptRequest&, std::function<void(const PromptAnswer&)>) override {}
};

} // namespace

// A table pairs each store file with a function that saves it. One loop then plants the link, runs
// the save and checks both ends, so a new store file needs only a new row.
TEST(StoreLinks, ASaveThroughAPlantedLinkNeverWritesTheUsersFile)
{
    const QString support = RuntimeEnvironment::supportDirectory();
    const QString outside = qmtest::makeTempDir(QStringLiteral("documents"));
    // This is the source image for both cover cases. It lies beside the case folders, so it never
    // shows up in a listing of a victim's folder.
    const QString picture = outside + QStringLiteral("/picture.png");
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    StoreLinksPrompter prompter;

    struct Case {
        const char* name;
        // Left empty for the cover cases, since the path depends on a collection created after
        // this table is built; the loop then asks the store for it.
        QString path;                          // the store's file
        std::function<bool(const QString&)> save;   // saves through the real store; false when it failed
        bool linkFolder = false;               // the link is planted in place of the file's folder
    };
    // The rows capture these two by reference and run only in the loop, after both have been
    // filled in below.
    CollectionStore* collections = nullptr;
    QUuid collection;
    const std::vector<Case> cases{
        {"file-name cache", support + QStringLiteral("/file-names.cache"),
         [](const QString& path) { return NameTable().save(path, 42); }},
        {"storage index", IndexFile::defaultPath(),
         [](const QString& path) { return IndexFile::save(path, StorageSnapshot{}); }},
        {"index journal", IndexJournal::pathFor(IndexFile::defaultPath()),
         [](const QString& path) { return IndexJournal::reset(path, IndexJournal::FileIdentity{1, 2, 3, 4}); }},
        {"storage history", HistoryStore::Files::standard().history,
         [](const QString& path) {
             HistoryStore store({}, {}, HistoryStore::Files{path, path + QStringLiteral(".bulk")}, 400);
             HistoryStore::Reading reading;
             reading.volumeUsed = 1000;
             reading.volumeFree = 2000;
             store.record(reading, 50, 1000);
             store.flush();
             // The result of the save is read from the store still being dirty after the flush.
             return !store.isDirty();
         }},
        {"bulk events", HistoryStore::Files::standard().bulk,
         [](const QString& path) {
             // The two paths change places from the row above: here the link stands at the bulk
             // file, and the history rows go to a neighbour of it.
             HistoryStore store({}, {}, HistoryStore::Files{path + QStringLiteral(".rows"), path}, 400);
             BulkEvent event;
             event.directory = QStringLiteral("/home/u/Downloads/x");
             event.startedAt = 1.0e9 - 600;
             event.endedAt = 1.0e9;
             event.id = BulkEvent::makeId(event.directory, BulkEvent::slotOf(event.startedAt));
             event.files = 2500;
             event.bytes = 123456;
             store.recordBulk({event}, 1.0e9);
             store.flush();
             return !store.isDirty();
         }},
        {"collections", support + QStringLiteral("/collections.json"),
         [&](const QString&) {
             collections->create(QStringLiteral("Trip"));
             collections->drain();
             // No result is taken from the store here, so the checks in the loop decide whether
             // the file was written.
             return true;
         }},
        {"collection cover", QString(),
         [&](const QString&) {
             bool done = false, ok = false;
             collections->setCover(collection, picture, [&](bool worked) { done = true, ok = worked; });
             collections->drain();
             // The wait covers an answer that arrives after the drain; ok counts only once done is
             // set.
             return qmtest::waitUntil([&] { return done; }, 20s) && ok;
         }},
        {"covers folder", QString(),
         [&](const QString&) {
             bool done = false, ok = true;
             collections->setCover(collection, picture, [&](bool worked) { done = true, ok = worked; });
             collections->drain();
             // The sense is turned round: the case passes only when the store reports that it did
             // not set the cover. Since ok starts true, only an answer of false can pass.
             return qmtest::waitUntil([&] { return done; }, 20s) && !ok;   // refused
         },
         true},
        {"defaults", Paths::configFolder() + QStringLiteral("/links-defaults.plist"),
         [](const QString& path) {
             Defaults defaults(path);
             defaults.setValue(QStringLiteral("QVR.settings.test"), 7);
             defaults.flush();
             return true;
         }},
        {"freed by duplicates", DuplicateStoreFiles::supportPath(QString::fromLatin1(DuplicateFreedStore::fileName)),
         [](const QString& path) { return DuplicateStoreFiles::write(path, "freed"); }},
        {"duplicate scan stamp", DuplicateStoreFiles::supportPath(QString::fromLatin1(DuplicateScanStampStore::fileName)),
         [](const QString& path) { return DuplicateStoreFiles::write(path, "stamp"); }},
        {"login entry", LoginItem::entryPath(),
         [](const QString&) { return LoginItem::set(true, QStringLiteral("/usr/bin/quillmoor")); }},
    };

    CollectionStore store(support, prompter, CollectionStore::Options{});
    collections = &store;
    collection = store.create(QStringLiteral("Covered")).id;
    // Drained before the loop, so that saving this collection does not overlap with the planting
    // of links.
    store.drain();

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.path.isEmpty() ? store.coverPath(collection) : c.path;
        // For a folder link the parent of the file is replaced: with a path of a/b/c the link
        // stands at a/b.
        const QString linked = c.linkFolder ? QFileInfo(path).path() : path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
        // The order matters: this takes away a file or a link without touching its target, and
        // fails on a real folder, which the next line clears. Run first on a link to a folder, the
        // recursive removal could empty the folder behind it.
        QFile::remove(linked);
        QDir(linked).removeRecursively();
        // The victim: a document, or for a folder link a folder holding one.
        const QString victimFolder = outside + QStringLiteral("/case-%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(victimFolder));
        // The victim bears the store file's own name, so through a folder link the store's path
        // leads exactly to it: in the eighth case, to that name inside case-7.
        const QString victim = victimFolder + QLatin1Char('/') + QFileInfo(path).fileName();
        const QByteArray theirs = QByteArray("a document of the user's, kept whole: ") + c.name;
        ASSERT_TRUE(qmtest::writeFile(victim, theirs));
        ASSERT_TRUE(QFile::link(c.linkFolder ? victimFolder : victim, linked));

        EXPECT_TRUE(c.save(path));
        EXPECT_EQ(qmtest::readFileBytes(victim), theirs);
        // The listing, hidden entries included, shows any temporary or extra file that a save left
        // beside the document through the link.
        EXPECT_EQ(QDir(victimFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(victim).fileName()});
        // Skipped for a folder link, where the path still leads through the link to the victim,
        // and these checks would pass on the user's document.
        if (!c.linkFolder) {
            EXPECT_TRUE(storeLinksIsRegular(path));
            EXPECT_GT(QFileInfo(path).size(), 0);
        }
        QFile::remove(linked);
    }
}
