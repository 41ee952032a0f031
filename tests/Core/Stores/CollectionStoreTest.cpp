/*
 * Exercises CollectionStore against real files: the JSON list in collections.json and the cover
 * pictures under Covers. Each test builds a store over the fixture's directory, drives it through
 * its public calls, then compares the store's answers with what is on disk. Saving and cover work
 * can finish after the call that starts them, so tests drain the store before reading the list,
 * and wait for callbacks or signals before checking results. Building a second store on the same
 * directory shows what was really persisted, as opposed to what the first one merely remembers.
 */
#include "StoresFixture.h"

#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/Settings/UnreadableStore.h"

#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using qm::CollectionStore;
using qm::FileCollection;

namespace {

class CollectionTest : public DefaultsFixture {
protected:
    // Every store made in one test shares the directory, the prompter and the mounts. The lambda
    // captures the fixture and reads roots when it is called, so a store must not outlive the test
    // object.
    std::unique_ptr<CollectionStore> make()
    {
        return std::make_unique<CollectionStore>(dir(), prompter, CollectionStore::Options{[this] { return roots; }});
    }
    QString jsonPath() const { return dir() + "/collections.json"; }
    // A file that can't be opened gives the same empty result as an empty file, so a test that
    // needs a real baseline has to check the bytes as well.
    QByteArray stored()
    {
        QFile f(jsonPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QDir::Files matches regular files only. A FIFO that was set aside doesn't show up here,
    // which is why the FIFO test lists with QDir::System instead.
    QStringList setAside() const
    {
        return QDir(dir()).entryList({"collections.unreadable-*"}, QDir::Files, QDir::Name);
    }
    QString picture(const QString& name, int w, int h, QColor colour = Qt::red)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir() + "/" + name;
        EXPECT_TRUE(image.save(path, "PNG", 100));   // stored, not compressed: quick to write
        return path;
    }
    // Turns the callback form of setCover into a plain call. The optional tells "no answer yet"
    // from "refused": it stays empty until the callback runs, and a timeout is reported as a
    // failure and returned as false.
    bool setCoverNow(CollectionStore& store, const QUuid& id, const QString& path)
    {
        std::optional<bool> result;
        store.setCover(id, path, [&](bool ok) { result = ok; });
        // Scaling a 4000x3000 picture down takes seconds on a machine kept busy.
        EXPECT_TRUE(qmtest::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(60)));
        // The callback only tells whether the cover was accepted. Draining as well lets callers
        // read collections.json straight away and find the outcome of this call in it.
        store.drain();
        return result.value_or(false);
    }

    ScriptedPrompter prompter;
    qm::VanishedPaths::Mounts roots;
};

// A complete entry holding just the five required keys. Note and cover are left out, and lists
// built from it still load, so those two are optional.
QJsonObject object(const QString& id, const QString& symbol = FileCollection::defaultSymbol)
{
    return {{"id", id}, {"name", "Tunes"}, {"symbol", symbol}, {"paths", QJsonArray{"/a/b", "/c"}},
            {"created", 12.5}};
}

} // namespace

TEST_F(CollectionTest, AFileMissingARequiredKeyIsSetAsideAndTheStoreStartsEmpty)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const char* key : {"symbol", "created", "paths", "name", "id"}) {
        SCOPED_TRACE(key);
        // Clears what the previous key left behind, because the check below expects exactly one
        // file set aside per round.
        for (const QString& old : setAside())
            QFile::remove(dir() + "/" + old);
        QJsonObject o = object(id);
        o.remove(key);
        // The first entry is valid and only the second lacks a key. The expected count of 0
        // therefore shows that one bad entry rejects the whole list, not just itself.
        const QByteArray bad = QJsonDocument(QJsonArray{object(QUuid::createUuid().toString(QUuid::WithoutBraces)), o}).toJson();
        ASSERT_TRUE(qmtest::writeFile(jsonPath(), bad));
        // The name carries whole seconds, so the time is taken before and after the load and both
        // bounds are inclusive.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        auto store = make();
        EXPECT_EQ(store->count(), 0);
        ASSERT_EQ(setAside().size(), 1);
        const QString name = setAside()[0];
        // Cuts the prefix and the five characters of ".json", so
        // "collections.unreadable-1800000000.json" leaves 1800000000. A name with an extra "-1"
        // would not parse and would give 0, failing the lower bound.
        const qint64 seconds = name.mid(QString("collections.unreadable-").size()).chopped(5).toLongLong();
        EXPECT_GE(seconds, before);
        EXPECT_LE(seconds, QDateTime::currentSecsSinceEpoch());
        EXPECT_TRUE(name.endsWith(".json"));
        // The file must be moved, not copied: the old path is gone and the bytes under the new
        // name are unchanged, so the user's data can still be recovered.
        EXPECT_FALSE(QFile::exists(jsonPath()));
        QFile aside(dir() + "/" + name);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bad);
    }
}

TEST_F(CollectionTest, ASecondSetAsideInTheSameSecondGetsANumber)
{
    // A fixed time is passed in so that both calls want the same name; with the real clock the
    // collision would depend on timing.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    ASSERT_TRUE(qmtest::writeFile(jsonPath(), "not json"));
    EXPECT_TRUE(qm::UnreadableStore::setAside(jsonPath(), now));
    ASSERT_TRUE(qmtest::writeFile(jsonPath(), "[{}]"));
    EXPECT_TRUE(qm::UnreadableStore::setAside(jsonPath(), now));
    // The listing is sorted by name and '-' comes before '.', so the numbered file is listed first
    // although it was created second.
    EXPECT_EQ(setAside(), (QStringList{"collections.unreadable-1800000000-1.json",
                                       "collections.unreadable-1800000000.json"}));
}

TEST_F(CollectionTest, LegacySymbolsAreRewrittenAtOnceAndOtherFilesAreLeftAlone)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray legacy = QJsonDocument(QJsonArray{object(id, "music.note.list"), object(QUuid::createUuid().toString(QUuid::WithoutBraces), "music.note")}).toJson();
    ASSERT_TRUE(qmtest::writeFile(jsonPath(), legacy));
    {
        auto store = make();
        ASSERT_EQ(store->count(), 2);
        EXPECT_EQ(store->collections()[0].symbol, FileCollection::defaultSymbol);
        EXPECT_EQ(store->collections()[1].symbol, FileCollection::defaultSymbol);
        store->drain();
    }
    const QByteArray rewritten = stored();
    // "music.note" is also the start of "music.note.list", so this one search covers both old
    // symbols.
    EXPECT_FALSE(rewritten.contains("music.note"));
    // The input had plain slashes and a lower-case id. Escaped slashes and an upper-case id show
    // that the store's own format was written, with four-space indentation and "created" sorted
    // before "id".
    EXPECT_TRUE(rewritten.contains(R"("\/a\/b")"));
    EXPECT_TRUE(rewritten.contains(id.toUpper().toUtf8()));
    EXPECT_TRUE(rewritten.contains("\n    "));
    EXPECT_LT(rewritten.indexOf("\"created\""), rewritten.indexOf("\"id\""));

    // Neither list holds an old symbol, so loading must not save. The second one has a lower-case
    // id and unescaped slashes, which a needless rewrite would change; the modification time also
    // catches a rewrite with equal bytes.
    for (const QByteArray& untouched : {QByteArray("[]"), QJsonDocument(QJsonArray{object(id, "star")}).toJson()}) {
        ASSERT_TRUE(qmtest::writeFile(jsonPath(), untouched));
        const QDateTime modified = QFileInfo(jsonPath()).lastModified();
        auto store = make();
        store->drain();
        EXPECT_EQ(stored(), untouched);
        EXPECT_EQ(QFileInfo(jsonPath()).lastModified(), modified);
    }
}

TEST_F(CollectionTest, MembersNotesAndNamesFollowTheirRules)
{
    auto store = make();
    const FileCollection c = store->create("Field", QString("  "));
    // Creating and updating treat notes differently: create keeps a blank note as given and turns
    // only a null string into no note, while update trims the text and turns a blank result into
    // no note.
    EXPECT_EQ(store->collection(c.id)->note, std::optional<QString>("  "));
    EXPECT_EQ(store->create("Empty note", QString()).note, std::nullopt);
    store->update(c.id, "Field 2", QString("  "));
    EXPECT_EQ(store->collection(c.id)->note, std::nullopt);
    store->update(c.id, "Field 2", QString("\n about birds \t"));
    EXPECT_EQ(store->collection(c.id)->note, std::optional<QString>("about birds"));
    EXPECT_EQ(store->collection(c.id)->symbol, FileCollection::defaultSymbol);

    // Repeats are dropped both within one call and against earlier members, and the first position
    // wins: /x, /y, /x and then /y, /z end as /x, /y, /z.
    store->add({"/x", "/y", "/x"}, c.id);
    store->add({"/y", "/z"}, c.id);
    EXPECT_EQ(store->collection(c.id)->paths, (QStringList{"/x", "/y", "/z"}));
    // Exact bytes: a decomposed name is another path here.
    const QString composed = QString::fromUtf8("/caf\u00e9");
    const QString decomposed = QString::fromUtf8("/cafe\u0301");
    store->add({composed, decomposed}, c.id);
    // Three members plus two spellings of the same visible name make 5. Normalising the text would
    // merge the spellings and give 4.
    EXPECT_EQ(store->collection(c.id)->paths.size(), 5);
    store->remove("/y", c.id);
    store->remove("/not-a-member", c.id);
    EXPECT_EQ(store->collection(c.id)->paths, (QStringList{"/x", "/z", composed, decomposed}));
    store->drain();

    // A new store has to read everything back from disk. The count is 2 because "Empty note" was
    // created as well, and the whole-value comparison covers the fields and the order of the
    // paths.
    auto again = make();
    ASSERT_EQ(again->count(), 2);
    EXPECT_EQ(again->collections()[0], *store->collection(c.id));
}

TEST_F(CollectionTest, KeepOnlyDropsVanishedMembersOnMountedVolumesOnly)
{
    const QString media = qmtest::makeTempDir("media");
    ASSERT_TRUE(QDir().mkpath(media + "/Away"));
    // Declares media a removable root. Away is only a plain directory below it with nothing
    // mounted there, so it plays the part of an unplugged volume.
    roots.removableRoots = {media};
    const QString unlisted = makeFile("unlisted");
    auto store = make();
    const FileCollection c = store->create("C");
    // Each member has a different reason to stay or go. The first exists on disk though it isn't
    // in the kept list; the second is missing from an ordinary folder and is the one dropped; the
    // third is missing below a removable root, so it may come back; the fourth was never created
    // but is in the kept list.
    const QStringList members{unlisted, dir() + "/gone-folder/file", media + "/Away/track", dir() + "/listed"};
    store->add(members, c.id);
    std::optional<int> dropped;
    store->keepOnly({dir() + "/listed"}, c.id, [&](int n) { dropped = n; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return dropped.has_value(); }));
    EXPECT_EQ(*dropped, 1);
    EXPECT_EQ(store->collection(c.id)->paths, (QStringList{unlisted, media + "/Away/track", dir() + "/listed"}));
}

TEST_F(CollectionTest, SetCoverScalesDownOnlyAndWritesUnderCovers)
{
    auto store = make();
    const FileCollection c = store->create("Covers");
    // The longer side is limited to 1024 and the ratio is kept. 4000x3000 is scaled by 0.256 to
    // 1024x768, while 800x600 already fits and is not enlarged. For thin pictures the short side
    // is rounded rather than cut: 1500x1 gives 0.68, which becomes 1 and not an empty image, and
    // 3x2048 gives 1.5, which becomes 2.
    const struct {
        int w, h, expectedW, expectedH;
    } cases[] = {{4000, 3000, 1024, 768}, {800, 600, 800, 600}, {1500, 1, 1024, 1}, {3, 2048, 2, 1024}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
        ASSERT_TRUE(setCoverNow(*store, c.id, picture("big.png", k.w, k.h)));
        const QString file = store->coverPath(c.id);
        // The path comes from the collection's id and not from the picture's name, so every round
        // replaces the cover of the one before at the same place.
        EXPECT_EQ(file, dir() + "/Covers/" + qm::StoreFormat::uuidText(c.id) + ".png");
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.size(), QSize(k.expectedW, k.expectedH));
        EXPECT_TRUE(store->collection(c.id)->hasCover);
        // Right after setCover the picture is at hand without a wait, unlike in a freshly loaded
        // store, where the first request finds nothing.
        EXPECT_EQ(store->cover(c.id)->size(), QSize(k.expectedW, k.expectedH));
    }
    EXPECT_TRUE(stored().contains(qm::StoreFormat::uuidText(c.id).toUtf8() + ".png"));
}

TEST_F(CollectionTest, ANonImageChangesNothing)
{
    auto store = make();
    const FileCollection c = store->create("C");
    ASSERT_TRUE(setCoverNow(*store, c.id, picture("p.png", 10, 10, Qt::blue)));
    QFile coverFile(store->coverPath(c.id));
    ASSERT_TRUE(coverFile.open(QIODevice::ReadOnly));
    const QByteArray coverBytes = coverFile.readAll();
    // Closed so that the same QFile can be opened again below and read from the start.
    coverFile.close();
    store->drain();
    const QByteArray json = stored();

    // Three ways to be refused: a file that is no picture, a path that doesn't exist, and a good
    // picture for an id the store doesn't know.
    EXPECT_FALSE(setCoverNow(*store, c.id, makeFile("notes.txt", "just text")));
    EXPECT_FALSE(setCoverNow(*store, c.id, dir() + "/absent.png"));
    EXPECT_FALSE(setCoverNow(*store, QUuid::createUuid(), picture("q.png", 5, 5)));
    ASSERT_TRUE(coverFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(coverFile.readAll(), coverBytes);
    // setCoverNow drains after each refusal, so a save queued by mistake would have reached the
    // file by now.
    EXPECT_EQ(stored(), json);
    EXPECT_TRUE(store->collection(c.id)->hasCover);
}

TEST_F(CollectionTest, AStoredCoverValueNeverNamesAFile)
{
    // Lies directly above Covers, where "../x.png" would lead if the stored value were used as a
    // path. Creating Covers makes that path resolvable, so a store that followed it would really
    // hit this file.
    const QString victim = makeFile("x.png", "precious");
    ASSERT_TRUE(QDir().mkpath(dir() + "/Covers"));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject hostile = object(id);
    hostile.insert("cover", "../x.png");
    QJsonObject lowerCase = object(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The collection's own id, but in lower case. It is refused too: a cover value counts only if
    // it is exactly the name the store itself would write.
    lowerCase.insert("cover", lowerCase.value("id").toString().toLower() + ".png");
    ASSERT_TRUE(qmtest::writeFile(jsonPath(), QJsonDocument(QJsonArray{hostile, lowerCase}).toJson()));

    auto store = make();
    ASSERT_EQ(store->count(), 2);
    EXPECT_FALSE(store->collections()[0].hasCover);
    EXPECT_FALSE(store->collections()[1].hasCover);
    EXPECT_EQ(store->cover(store->collections()[0].id), std::nullopt);
    // Both calls are ones that delete a cover, so these are the steps at which a store following
    // the stored name would remove the file outside Covers.
    store->removeCover(store->collections()[0].id);
    store->deleteCollection(store->collections()[0].id);
    store->drain();
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
    EXPECT_FALSE(stored().contains("x.png"));
}

TEST_F(CollectionTest, RemovingAndDeletingTouchOnlyTheCollectionsOwnCover)
{
    auto store = make();
    const FileCollection a = store->create("A");
    const FileCollection b = store->create("B");
    ASSERT_TRUE(setCoverNow(*store, a.id, picture("a.png", 20, 20)));
    ASSERT_TRUE(setCoverNow(*store, b.id, picture("b.png", 20, 20)));
    store->removeCover(a.id);
    store->drain();
    EXPECT_FALSE(QFile::exists(store->coverPath(a.id)));
    EXPECT_FALSE(store->collection(a.id)->hasCover);
    EXPECT_EQ(store->cover(a.id), std::nullopt);
    // Removing A's cover must leave B's file alone, although both lie in the same folder.
    EXPECT_TRUE(QFile::exists(store->coverPath(b.id)));

    store->deleteCollection(b.id);
    store->drain();
    EXPECT_FALSE(QFile::exists(store->coverPath(b.id)));
    EXPECT_EQ(store->count(), 1);
    EXPECT_FALSE(stored().contains(qm::StoreFormat::uuidText(b.id).toUtf8()));
}

TEST_F(CollectionTest, ACoverIsDecodedOffTheMainThreadAndAFailedDecodeIsRetried)
{
    QUuid id;
    {
        // This store is closed before the next one opens, so the picture it holds in memory is
        // gone and the second store has to decode it from disk.
        auto store = make();
        id = store->create("C").id;
        ASSERT_TRUE(setCoverNow(*store, id, picture("p.png", 30, 20)));
    }
    auto store = make();
    EXPECT_EQ(store->cover(id), std::nullopt);   // not at hand yet
    int ready = 0;
    // The connection is made after cover() has already started the decode, so the signal must not
    // be emitted from within that call; it would be missed and the wait would time out.
    QObject::connect(store.get(), &CollectionStore::coverReady, [&] { ++ready; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return ready == 1; }));
    ASSERT_TRUE(store->cover(id).has_value());
    EXPECT_EQ(store->cover(id)->size(), QSize(30, 20));

    // Built before the file is spoiled and holding no decoded picture. The earlier store already
    // has its copy, so it could not show a failed decode.
    auto broken = make();
    ASSERT_TRUE(qmtest::writeFile(store->coverPath(id), "not a png any more"));
    int brokenReady = 0;
    QObject::connect(broken.get(), &CollectionStore::coverReady, [&] { ++brokenReady; });
    EXPECT_EQ(broken->cover(id), std::nullopt);
    // coverReady is emitted for a failed decode too. The failure isn't remembered: the next
    // cover() call starts another attempt, which brings the count to 2.
    ASSERT_TRUE(qmtest::waitUntil([&] { return brokenReady == 1; }));
    EXPECT_EQ(broken->cover(id), std::nullopt);   // tried again
    ASSERT_TRUE(qmtest::waitUntil([&] { return brokenReady == 2; }));
    EXPECT_TRUE(broken->collection(id)->hasCover);   // the name stays
}

TEST_F(CollectionTest, DeleteAsksUnlessEmptyAndRelocationSavesOnce)
{
    auto store = make();
    const FileCollection empty = store->create("Empty");
    const FileCollection full = store->create("Full");
    store->add({"/m/1", "/m/2"}, full.id);
    std::optional<bool> result;
    store->requestDelete(empty.id, [&](bool ok) { result = ok; });
    // An empty collection is settled without a question, and the callback has run by the time
    // requestDelete returns.
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_TRUE(prompter.requests.isEmpty());

    // The first value is the index of the chosen button in the list checked below, so 1 means
    // "Cancel" and the request must answer false.
    prompter.script = {{1, false, {}}};
    store->requestDelete(full.id, [&](bool ok) { result = ok; });
    EXPECT_EQ(result, std::optional<bool>(false));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].message, QString::fromUtf8("Delete the collection \u201CFull\u201D?"));
    EXPECT_EQ(prompter.requests[0].information,
              QString::fromUtf8("It holds 2 files. Deleting it only forgets them \u2014 no file of yours is touched."));
    EXPECT_EQ(prompter.requests[0].buttons, (QStringList{"Delete", "Cancel"}));
    store->requestDelete(QUuid::createUuid(), [&](bool ok) { result = ok; });
    EXPECT_EQ(result, std::optional<bool>(false));

    int changes = 0;
    QObject::connect(store.get(), &CollectionStore::collectionsChanged, [&] { ++changes; });
    // The function returns nullopt when nothing changed, so the store can tell moved lists from
    // untouched ones. Two paths move here, yet collectionsChanged must fire just once.
    store->relocate([](const QStringList& p) {
        QStringList out = p;
        out.replaceInStrings("/m/", "/n/");
        return out == p ? std::nullopt : std::optional<QStringList>(out);
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store->collection(full.id)->paths, (QStringList{"/n/1", "/n/2"}));
}

TEST_F(CollectionTest, NamePromptTrimsAndRefusesBlanks)
{
    const struct {
        qm::PromptAnswer answer;
        std::optional<QString> expected;
    } cases[] = {{{0, false, "  Birds \n"}, QString("Birds")}, {{0, false, "   "}, std::nullopt},
                 {{1, false, "Birds"}, std::nullopt}};
    for (const auto& c : cases) {
        prompter.script = {c.answer};
        // Starts with a value that no row expects, so a callback that never ran can't pass for the
        // nullopt of a refused name.
        std::optional<QString> got = QString("unset");
        qm::NamePrompt::ask(prompter, "Rename", "", "Old", [&](std::optional<QString> name) { got = name; });
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(prompter.requests.last().initialText, "Old");
    EXPECT_EQ(prompter.requests.last().placeholder, "Name");
    EXPECT_EQ(prompter.requests.last().buttons, (QStringList{"Save", "Cancel"}));
}

TEST_F(CollectionTest, AShortWriteLeavesTheSavedListWhole)
{
    auto store = make();
    const FileCollection c = store->create("Kept");
    store->add({"/a", "/b"}, c.id);
    store->drain();
    const QByteArray before = stored();
    ASSERT_TRUE(before.contains("Kept"));
    {
        // 16 bytes is too little for a list with even one collection, so the save is cut short.
        // The drain has to stay inside this block, because the write must happen while the limit
        // is in force.
        qmtest::FileSizeLimit limit(16);
        if (!limit.isSet())
            GTEST_SKIP() << "cannot limit the size of written files here";
        store->update(c.id, "Renamed", std::nullopt);
        store->drain();
    }
    EXPECT_EQ(stored(), before) << "the old list stays until a whole new one is written";
    // The first store was given the new name, so only a fresh one shows what the file on disk
    // still holds.
    const std::optional<FileCollection> reread = make()->collection(c.id);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->name, "Kept");
}

// A FIFO in place of a stored file or a picture must never freeze the start or the quit: each load
// returns at once, says why, and loses nothing (the FIFO is moved aside or left where it is, never
// read). A watchdog feeds the FIFO an end of file after 20 s, so that a load that blocks fails the
// test instead of hanging it.
TEST_F(CollectionTest, AFifoInPlaceOfAStoredFileOrPictureNeverBlocks)
{
    QUuid coverId;
    QString coverFile;
    {
        auto store = make();
        coverId = store->create("With cover").id;
        ASSERT_TRUE(setCoverNow(*store, coverId, picture("c.png", 20, 20)));
        coverFile = store->coverPath(coverId);
    }
    const QByteArray savedList = stored();
    ASSERT_FALSE(savedList.isEmpty());

    // One place where a FIFO can turn up, with the code that then reads it. Each load checks its
    // own results, while the loop below prepares the files and measures whether the load blocked.
    struct Case {
        const char* name;
        QString fifo;
        std::function<void()> load;   // returns once the load has given its answer
    };
    const Case cases[] = {
        {"collections.json", jsonPath(),
         [&] {
             auto store = make();
             EXPECT_EQ(store->count(), 0);
             // The FIFO moved aside, not read.
             ASSERT_EQ(QDir(dir()).entryList({"collections.unreadable-*"}, QDir::System).size(), 1);
             // The path must be usable again after the FIFO was moved away: the next save puts a
             // regular file there.
             store->create("After");
             store->drain();
             EXPECT_TRUE(QFileInfo(jsonPath()).isFile());
         }},
        {"a collection's cover", coverFile,
         [&] {
             auto store = make();
             int ready = 0;
             QObject::connect(store.get(), &CollectionStore::coverReady, [&] { ++ready; });
             EXPECT_EQ(store->cover(coverId), std::nullopt);
             // Longer than the watchdog's 20 s, so a blocked decode is released first and reported
             // as blocked instead of ending as a plain timeout here.
             ASSERT_TRUE(qmtest::waitUntil([&] { return ready == 1; }, std::chrono::seconds(30)));
             EXPECT_EQ(store->cover(coverId), std::nullopt);
             EXPECT_TRUE(store->collection(coverId)->hasCover);
             store->drain();   // the quit waits for the cover queue
         }},
        {"a picture chosen as a cover", dir() + "/chosen.png",
         [&] {
             auto store = make();
             EXPECT_FALSE(setCoverNow(*store, coverId, dir() + "/chosen.png"));
         }},
        {"defaults.plist", dir() + "/other-defaults.plist",
         [&] {
             qm::Defaults other(dir() + "/other-defaults.plist");
             EXPECT_FALSE(other.contains("anything"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& old : QDir(dir()).entryList({"*.unreadable-*"}, QDir::Files | QDir::System))
            QFile::remove(dir() + "/" + old);
        // The first case saves a different list, so the saved one is put back each round; without
        // it the later cases would not find coverId.
        ASSERT_TRUE(qmtest::writeFile(jsonPath(), savedList));
        // mkfifo fails if anything already exists at the path, so the stored file has to make way
        // first.
        QFile::remove(c.fifo);
        ASSERT_EQ(::mkfifo(QFile::encodeName(c.fifo).constData(), 0600), 0);

        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::atomic<bool> fed = false;
        std::thread watchdog([&] {
            {
                std::unique_lock lock(mutex);
                // True means the load finished in time, and the thread leaves without touching the
                // FIFO. The predicate also covers a load that is done before this wait begins.
                if (finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
                    return;
            }
            fed = true;   // a blocked reader gets an end of file
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the open fails
            // at once if nobody is reading; otherwise opening and closing gives the blocked reader
            // its end of file.
            const int fd = ::open(QFile::encodeName(c.fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        c.load();
        {
            // done is set under the mutex so that the change can't slip in between the watchdog's
            // check and its sleep, which would lose the wake-up.
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_one();
        // Has to come before the locals the thread refers to go away, and before fed is judged. A
        // failed ASSERT inside a load leaves only that lambda, so the join is still reached.
        watchdog.join();
        EXPECT_FALSE(fed) << "the load waited on the FIFO";
        QFile::remove(c.fifo);
    }
}
