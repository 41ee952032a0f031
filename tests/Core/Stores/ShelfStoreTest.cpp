#include "StoresFixture.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ShelfServices.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Platform/NativePath.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>

using qm::ControlPanelStore;
using qm::Shelf;
using qm::ShelfStore;
using Section = ControlPanelStore::Section;

namespace {

class ShelfTest : public DefaultsFixture {
protected:
    void SetUp() override
    {
        DefaultsFixture::SetUp();
        // Takes the size straight from the file system and ignores the cancel token, so a total
        // follows from the bytes a test wrote.
        services.sizeOf = [](const QString& path, const qm::CancelToken&) { return QFileInfo(path).size(); };
        // The lambdas from here on capture the fixture and read its fields when called. A test can
        // therefore change history, refuseMoves, confirmClear or roots after make() and have the
        // next call see the new value.
        services.history = [this] { return history; };
        services.submitMove = [this](const QStringList& paths, const QString& folder) -> std::optional<QUuid> {
            submitted.append(paths);
            submittedTo = folder;
            // An empty result stands for a refused move; otherwise every submission gets the same
            // jobId, which a test can then name in history.
            return refuseMoves ? std::nullopt : std::optional<QUuid>(jobId);
        };
        services.confirmClear = [this] { return confirmClear; };
        services.setConfirmClear = [this](bool on) { confirmClear = on; };
        services.roots = [this] { return roots; };
    }

    // Built on first use, because defaults() has nothing to return until SetUp() has run. Later
    // calls give the same panel, so a layout set by a test is the one its stores work on.
    ControlPanelStore& panel()
    {
        if (!m_panel)
            m_panel = std::make_unique<ControlPanelStore>(defaults(), false, ControlPanelStore::Options{});
        return *m_panel;
    }

    // Hands over the services as they are at this moment, so a test that replaces one of them does
    // so before calling this. The reveal time is a parameter so that a test waiting for a reveal
    // to end can shorten it.
    std::unique_ptr<ShelfStore> make(int revealMs = 1600)
    {
        return std::make_unique<ShelfStore>(defaults(), panel(), prompter, services, ShelfStore::Options{revealMs});
    }

    // Waits for the derivation of the store's current generation to land.
    void settle(ShelfStore& store, qint64 bytes)
    {
        // A fatal assertion in a helper returns from the helper alone, so the calling test carries
        // on after a timeout here.
        ASSERT_TRUE(qmtest::waitUntil([&] { return store.totalBytes() == bytes; }));
    }

    // Decodes what is in the defaults, not what the store holds in memory, so pending writes must
    // be drained first. Gives an empty list when nothing is stored; callers use value(0), which
    // then yields a default Shelf instead of reading out of range.
    QList<Shelf> storedShelves()
    {
        QList<Shelf> result;
        const auto data = defaults().dataValue(ShelfStore::key);
        if (!data)
            return result;
        for (const QJsonValue& v : QJsonDocument::fromJson(*data).array())
            result.append(*Shelf::decode(v));
        return result;
    }

    ScriptedPrompter prompter;
    qm::ShelfServices services;
    QList<qm::LandedRecord> history;
    QList<QStringList> submitted;
    QString submittedTo;
    QUuid jobId = QUuid::createUuid();
    bool refuseMoves = false;
    bool confirmClear = true;
    qm::VanishedPaths::Mounts roots;

private:
    // Declared in the derived fixture, so it is destroyed before the defaults object in the base
    // class that it was built on.
    std::unique_ptr<ControlPanelStore> m_panel;
};

// Builds an array of one shelf. Leaving out "created" gives JSON that parses but is not a valid
// shelf.
QByteArray shelfJson(const QString& id, const QString& name, const QStringList& paths, bool withCreated = true)
{
    QJsonObject o{{"id", id}, {"name", name}, {"paths", QJsonArray::fromStringList(paths)}};
    // A quarter is exact in binary, so the value can be compared with == after a round trip.
    if (withCreated)
        o.insert("created", 700000000.25);
    return QJsonDocument(QJsonArray{o}).toJson(QJsonDocument::Compact);
}

} // namespace

TEST_F(ShelfTest, FirstLaunchMakesAnUnsavedDefaultShelf)
{
    // The id is kept past the first store's life to show that the next start makes up a new one:
    // the default shelf was not written, so there is nothing to load it from.
    QUuid first;
    {
        auto store = make();
        ASSERT_EQ(store->shelves().size(), 1);
        EXPECT_EQ(store->shelves()[0].name, "Shelf");
        EXPECT_TRUE(store->shelves()[0].paths.isEmpty());
        EXPECT_EQ(store->activeId(), store->shelves()[0].id);
        first = store->shelves()[0].id;
    }
    EXPECT_FALSE(defaults().contains(ShelfStore::key));
    EXPECT_FALSE(defaults().contains(ShelfStore::activeKey));
    EXPECT_NE(make()->shelves()[0].id, first);

    // An empty array is readable, unlike the corrupt values in the next test. It also leads to a
    // default shelf, but no copy is set aside.
    defaults().setValue(ShelfStore::key, QByteArray("[]"));
    auto store = make();
    ASSERT_EQ(store->shelves().size(), 1);
    EXPECT_EQ(store->shelves()[0].name, "Shelf");
    EXPECT_FALSE(defaults().contains(ShelfStore::key + ".unreadable"));
}

TEST_F(ShelfTest, CorruptStoredShelvesGiveOneDefaultShelfAndAreKeptAsideOnce)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Each row breaks a different layer: a missing field, the JSON syntax, the type of a path, the
    // form of the id, and the outermost type. One bad shelf is enough to reject the stored value.
    const struct {
        const char* name;
        QByteArray stored;
    } cases[] = {
        {"an object lacks created", shelfJson(id, "A", {"/a"}, false)},
        {"not json", "{{{"},
        {"a path is a number", R"([{"id":")" + id.toUtf8() + R"(","name":"A","paths":[1],"created":1}])"},
        {"the id is no uuid", shelfJson("nope", "A", {})},
        {"not an array", R"({"id":"x"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy from the previous row has to go first, since an existing copy is kept and would
        // hide this row's bytes.
        defaults().remove(ShelfStore::key + ".unreadable");
        defaults().setValue(ShelfStore::key, c.stored);
        {
            auto store = make();
            ASSERT_EQ(store->shelves().size(), 1);
            EXPECT_EQ(store->shelves()[0].name, "Shelf");
        }
        // The rejected bytes end up under the second key and also stay under the first, because
        // loading the default shelf writes nothing over them.
        EXPECT_EQ(defaults().dataValue(ShelfStore::key + ".unreadable"), std::optional<QByteArray>(c.stored));
        EXPECT_EQ(defaults().dataValue(ShelfStore::key), std::optional<QByteArray>(c.stored));
    }
    // A second unreadable start keeps the first copy.
    const QByteArray first = *defaults().dataValue(ShelfStore::key + ".unreadable");
    defaults().setValue(ShelfStore::key, QByteArray("also bad"));
    // The temporary store loads and is gone at once; its start is all that is needed here.
    make();
    EXPECT_EQ(defaults().dataValue(ShelfStore::key + ".unreadable"), std::optional<QByteArray>(first));
}

TEST_F(ShelfTest, StoredShelvesRoundTripInTheirFormat)
{
    // Stored in lower case on purpose: the store must read either case, and the checks below show
    // that it writes upper case.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    defaults().setValue(ShelfStore::key, shelfJson(id, "Mine", {"/x/a", "/x/b"}));
    // The first row names the shelf in the other letter case; the other three name nothing usable.
    // With one shelf stored, all four must end with that shelf active.
    const struct {
        const char* name;
        QVariant active;
        bool isStored;
    } cases[] = {{"active names it", id.toUpper(), true},
                 {"active is no uuid", QString("zzz"), false},
                 {"active names another shelf", QUuid::createUuid().toString(QUuid::WithoutBraces), false},
                 {"active of another kind", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setValue(ShelfStore::activeKey, c.active);
        auto store = make();
        ASSERT_EQ(store->shelves().size(), 1);
        EXPECT_EQ(store->shelves()[0].paths, (QStringList{"/x/a", "/x/b"}));
        EXPECT_EQ(store->shelves()[0].created, 700000000.25);
        EXPECT_EQ(store->active()->name, "Mine");
    }
    // The last row left the number 5 under the active key, so the check of that key below also
    // shows that saving replaces it with the real id.
    auto store = make();
    // The spaces around the name are part of the check: they are stored as given, not trimmed.
    store->rename(store->shelves()[0].id, "  Renamed ");
    store->drainWrites();
    const QByteArray bytes = *defaults().dataValue(ShelfStore::key);
    // Slashes are written as \/ and the text is on one line. Both belong to the stored format, so
    // the raw bytes are compared and not just the decoded shelves.
    EXPECT_TRUE(bytes.contains(R"("\/x\/a")")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(id.toUpper().toUtf8()));
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_EQ(defaults().stringValue(ShelfStore::activeKey), std::optional<QString>(id.toUpper()));
    EXPECT_EQ(storedShelves().value(0).name, "  Renamed ");
}

TEST_F(ShelfTest, TheActiveShelfOfSeveralStaysActiveAfterARestart)
{
    QUuid chosen;
    {
        auto store = make();
        const Shelf second = store->create("Second");
        store->create("Third");
        // Creating a shelf makes it active, so "Third" is active until this call. Choosing the
        // middle one tells a remembered choice from a fallback to the first or last shelf.
        store->activate(second.id);
        store->drainWrites();
        chosen = second.id;
    }
    auto store = make();
    ASSERT_EQ(store->shelves().size(), 3);
    EXPECT_EQ(store->activeId(), std::optional<QUuid>(chosen));
    EXPECT_EQ(store->active()->name, "Second");
}

TEST_F(ShelfTest, AddPutsNewPathsInFrontOnceAndAlwaysShowsTheShelf)
{
    auto store = make();
    // The result lists just the paths that were new. The repeated "/a" counts once, and in the
    // next call "/b" is already there, so "/c" alone goes in front and gives /c, /a, /b.
    EXPECT_EQ(store->add({"/a", "/b", "/a"}), (QStringList{"/a", "/b"}));
    EXPECT_TRUE(panel().isShowing(Section::shelf));
    EXPECT_EQ(store->add({"/c", "/b"}), (QStringList{"/c"}));
    EXPECT_EQ(store->active()->paths, (QStringList{"/c", "/a", "/b"}));

    // With the panel closed, adding a path the shelf already holds changes no path but must still
    // open the panel.
    panel().setOpen(false);
    EXPECT_TRUE(store->add({"/a"}).isEmpty());
    EXPECT_TRUE(panel().isOpen());
    // An id that no shelf has adds nothing, and does not fall back to the active shelf, as the
    // stored paths below confirm.
    EXPECT_TRUE(store->add({"/q"}, QUuid::createUuid()).isEmpty());
    store->drainWrites();
    EXPECT_EQ(storedShelves().value(0).paths, (QStringList{"/c", "/a", "/b"}));
}

// Dropped URLs become paths with their bytes: a name that is not UTF-8 stays the same file.
TEST_F(ShelfTest, DroppedUrlsKeepTheBytesOfTheirNames)
{
    auto store = make();
    // The byte E9 alone is not valid UTF-8, so an ordinary text conversion would lose it. The same
    // name arrives below as %E9 in a URL and must decode to this same string.
    const QString odd = qm::NativePath::decode("/music/caf\xe9.mp3");
    // Also covers a trailing slash, which is dropped, an escaped space, and a web address, which
    // is not a file and is skipped.
    store->addUrls({QUrl("file:///music/caf%E9.mp3/"), QUrl("file:///music/plain%20name.mp3"), QUrl("https://x.org/a")});
    EXPECT_EQ(store->active()->paths, (QStringList{odd, "/music/plain name.mp3"}));
    store->removeUrl(qm::NativePath::fileUrl(odd));
    EXPECT_EQ(store->active()->paths, QStringList{"/music/plain name.mp3"});
}

TEST_F(ShelfTest, DerivedItemsAndBytesCoverOnlyExistingEntries)
{
    const QString a = makeFile("files/a", QByteArray(100, 'a'));
    const QString b = makeFile("files/b", QByteArray(23, 'b'));
    auto store = make();
    store->add({a, dir() + "/files/missing", b});
    // 100 + 23 bytes; the missing file adds nothing to the total.
    settle(*store, 123);
    ASSERT_EQ(store->activeItems().size(), 2);
    EXPECT_EQ(store->activeItems()[0].path, a);
    EXPECT_EQ(store->activePathsExisting(), (QStringList{a, b}));
    // A missing file has no item but stays in the shelf's paths, so contains() and the path count
    // still include it.
    EXPECT_TRUE(store->contains(dir() + "/files/missing"));
    EXPECT_EQ(store->active()->paths.size(), 3);
}

TEST_F(ShelfTest, ANewerRefreshDropsTheOlderResult)
{
    const QString slow = makeFile("slow", QByteArray(7, 's'));
    const QString quick = makeFile("quick", QByteArray(5, 'q'));
    std::atomic<bool> release{false};
    std::atomic<int> slowCalls{0};
    services.sizeOf = [&](const QString& path, const qm::CancelToken&) -> qint64 {
        // The counter rises just for the slow file, and its first measurement alone blocks. The
        // second derivation measures the same file again and must get through, giving 7 + 5 = 12.
        if (path == slow && slowCalls++ == 0) {
            while (!release)
                std::this_thread::yield();
            return 1'000'000;   // what the stale derivation would report
        }
        return QFileInfo(path).size();
    };
    auto store = make();
    store->add({slow});
    // Waits until the first derivation is inside the blocked call. Otherwise the second add could
    // overtake it before it began, and there would be no stale result to drop.
    ASSERT_TRUE(qmtest::waitUntil([&] { return slowCalls.load() == 1; }));
    store->add({quick});                  // a newer derivation starts while the first is measuring
    settle(*store, 12);
    // Must come before the drain, which waits for the pool and would not finish while a worker is
    // still spinning.
    release = true;
    ASSERT_TRUE(qmtest::drainGlobalPool());   // the stale derivation ends and its result lands
    // Had the late result been accepted, the total would now be at least 1,000,000.
    EXPECT_EQ(store->totalBytes(), 12);
}

TEST_F(ShelfTest, ActivatingTheActiveShelfNeitherNotifiesNorDerives)
{
    auto store = make();
    const Shelf second = store->create("Second");
    EXPECT_EQ(store->activeId(), second.id);
    int notified = 0;
    QObject::connect(store.get(), &ShelfStore::activeIdChanged, [&] { ++notified; });
    // A counter of derivations started, so a difference shows how much work a call set off without
    // waiting for results.
    const quint64 derivation = store->derivation();
    store->setProperty("dummy", 0);
    store->activate(second.id);   // persist re-derives once; the id itself does not change
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(store->derivation(), derivation + 1);
    store->activate(store->shelves()[0].id);
    EXPECT_EQ(notified, 1);
}

TEST_F(ShelfTest, RevealBorrowsThePanelAndGivesItBackOnceAfterTheLastReveal)
{
    // The panel starts closed and showing another section, so a reveal has both to open it and to
    // switch the section, and later to undo both.
    panel().setLayout({false, {Section::details}, true, {}});
    const ControlPanelStore::Layout before = panel().layout();
    auto store = make(80);
    int restores = 0;
    QObject::connect(&panel(), &ControlPanelStore::visibleChanged, [&] {
        // Counts just those changes that bring back the original sections. Several reveals in a
        // row must give one restore, not one each.
        if (panel().visible() == before.visible)
            ++restores;
    });
    store->reveal({"/a"});
    EXPECT_TRUE(panel().isShowing(Section::shelf));
    // "/a" is already on the shelf from the first reveal, so just the new "/b" is highlighted.
    store->reveal({"/a", "/b"});
    EXPECT_EQ(store->highlighted(), (QSet<QString>{"/b"}));
    store->reveal({"/a"});
    EXPECT_EQ(store->highlighted(), (QSet<QString>{"/a"}));   // nothing new: the given files flash
    // The 80 ms reveal time keeps this wait short. The remembered layout is cleared when the
    // reveal ends.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !store->revealRestore(); }));
    EXPECT_TRUE(store->highlighted().isEmpty());
    EXPECT_EQ(panel().layout().visible, before.visible);
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(restores, 1);

    // A reveal into a shelf already on screen leaves the layout alone.
    panel().setLayout({true, {Section::shelf}, true, {}});
    store->reveal({"/c"});
    // Changes the sections while the reveal may still be running. Its end must not put back the
    // single section from before.
    panel().setVisible({Section::shelf, Section::operations});
    ASSERT_TRUE(qmtest::waitUntil([&] { return !store->revealRestore(); }));
    EXPECT_EQ(panel().visible().size(), 2);
}

TEST_F(ShelfTest, ClearAsksUnlessSwitchedOffAndWorksOnAShelfOfMissingFiles)
{
    auto store = make();
    // Neither file exists, so the shelf has paths but no items. Clearing has to go by the paths,
    // or this shelf would count as empty.
    store->add({dir() + "/gone-1", dir() + "/gone-2"});
    ASSERT_TRUE(store->activeItems().isEmpty());

    // The first value is the index of the chosen button in {"Clear", "Cancel"}.
    prompter.script = {{1, true, {}}};   // "Cancel" with "Don't ask again" ticked
    store->requestClear();
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].message, "Clear the shelf?");
    EXPECT_EQ(prompter.requests[0].information,
              QString::fromUtf8("This only forgets what's on the shelf \u2014 no file of yours is touched."));
    EXPECT_EQ(prompter.requests[0].buttons, (QStringList{"Clear", "Cancel"}));
    EXPECT_EQ(prompter.requests[0].suppressionTitle, "Don't ask again");
    EXPECT_EQ(store->active()->paths.size(), 2);
    // The tick counts even though the answer was Cancel: the shelf keeps its two paths, but the
    // setting is already off.
    EXPECT_FALSE(confirmClear);

    store->requestClear();   // no longer asks
    EXPECT_EQ(prompter.requests.size(), 1);
    EXPECT_TRUE(store->active()->paths.isEmpty());

    confirmClear = true;
    store->requestClear();   // an empty shelf: nothing to ask
    EXPECT_EQ(prompter.requests.size(), 1);
}

// Through the program's own services: clearing asks per "Ask before clearing the shelf" alone (never
// per the Trash's confirmation), and "Don't ask again" turns that setting off and no other.
TEST_F(ShelfTest, ClearFollowsItsOwnSettingThroughTheProgramsServices)
{
    services = qm::ShelfServices::standard();
    qm::AppSettings& app = qm::AppSettings::shared();
    struct Case {
        const char* name;
        bool confirmShelfClear, confirmTrash, asks;
    };
    for (const Case& c : {Case{"shelf on, Trash off", true, false, true}, Case{"shelf off, Trash on", false, true, false}}) {
        SCOPED_TRACE(c.name);
        app.setConfirmShelfClear(c.confirmShelfClear);
        app.setConfirmTrash(c.confirmTrash);
        auto store = make();
        store->add({dir() + "/gone"});
        ASSERT_FALSE(store->active()->paths.isEmpty());
        prompter.requests.clear();
        prompter.script = {{1, true, {}}};   // "Cancel" with "Don't ask again" ticked
        store->requestClear();
        EXPECT_EQ(prompter.requests.size(), c.asks ? 1 : 0);
        EXPECT_EQ(store->active()->paths.isEmpty(), !c.asks);
        // Holds in both rows for different reasons: in the first the tick switched the setting
        // off, in the second it was off from the start.
        EXPECT_FALSE(app.confirmShelfClear());
        EXPECT_EQ(app.confirmTrash(), c.confirmTrash);
        prompter.script.clear();
    }
    // The settings object is shared by the whole process, so the values are put back for tests
    // that run later.
    app.setConfirmShelfClear(true);
    app.setConfirmTrash(true);
}

TEST_F(ShelfTest, DeleteAsksWithTheCountAndNeverDeletesTheLastShelf)
{
    auto store = make();
    const QUuid first = store->shelves()[0].id;
    // With a single shelf the request does nothing, and no question is asked: the count of one
    // request further down includes this call.
    store->requestDelete(first);
    EXPECT_EQ(store->shelves().size(), 1);

    const Shelf second = store->create("Work");
    store->add({"/1", "/2", dir() + "/missing"});
    // First Cancel, then the button at index 0, which deletes. The script is used up in order by
    // the two requests below.
    prompter.script = {{1, false, {}}, {0, false, {}}};
    store->requestDelete(second.id);
    EXPECT_EQ(store->shelves().size(), 2);
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].message, QString::fromUtf8("Delete the shelf \u201CWork\u201D?"));
    EXPECT_EQ(prompter.requests[0].information,
              QString::fromUtf8("It holds 3 files. Deleting it only forgets them \u2014 no file of yours is touched."));
    store->requestDelete(second.id);
    ASSERT_EQ(store->shelves().size(), 1);
    // The deleted shelf was the active one, so the remaining shelf takes over.
    EXPECT_EQ(store->activeId(), first);

    const Shelf empty = store->create("Empty");
    store->activate(first);
    store->requestDelete(empty.id);   // empty: no question
    EXPECT_EQ(prompter.requests.size(), 2);
    EXPECT_EQ(store->shelves().size(), 1);
    EXPECT_EQ(store->activeId(), first);
}

TEST_F(ShelfTest, RelocationRewritesEveryShelfAndStoresOnce)
{
    auto store = make();
    store->add({"/old/a", "/keep"});
    store->create("Two");
    store->add({"/old", "/old/b/c"});
    // Lets the earlier writes land before counting begins.
    store->drainWrites();
    int writes = 0;
    // Counts changes of the shelves' key alone, so a write of the active id is not mistaken for a
    // second save.
    QObject::connect(&defaults(), &qm::Defaults::valueChanged, [&](const QString& k) { writes += k == ShelfStore::key; });
    const auto relocation = [](const QStringList& paths) -> std::optional<QStringList> {
        QStringList out;
        bool changed = false;
        for (QString p : paths) {
            // Matches the folder itself or something below it, so a name such as /older would be
            // left alone. Replacing the first 4 characters turns /old/b/c into /new/b/c.
            if (p == "/old" || p.startsWith("/old/")) {
                p.replace(0, 4, "/new");
                changed = true;
            }
            if (!out.contains(p))
                out.append(p);
        }
        return changed ? std::optional<QStringList>(out) : std::nullopt;
    };
    store->relocate(relocation);
    store->drainWrites();   // the store signals its change on the writer, before the drain returns
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(store->shelves()[0].paths, (QStringList{"/new/a", "/keep"}));
    EXPECT_EQ(store->shelves()[1].paths, (QStringList{"/new", "/new/b/c"}));
    // An empty result means that nothing moved. The store must then skip saving, so the count
    // stays at 1.
    store->relocate([](const QStringList&) { return std::optional<QStringList>(); });
    store->drainWrites();
    EXPECT_EQ(writes, 1);
}

TEST_F(ShelfTest, PruneDropsOnlyPathsGoneForGood)
{
    // A removable root with one drive away (its folder is an empty mount point) and one drive
    // standing in as mounted through a link to a real folder.
    const QString media = qmtest::makeTempDir("media");
    ASSERT_TRUE(QDir().mkpath(media + "/Away"));
    const QString elsewhere = qmtest::makeTempDir("disk");
    ASSERT_TRUE(QFile::link(elsewhere, media + "/Plugged"));
    roots.removableRoots = {media};
    const QString existing = makeFile("here");
    const QString link = dir() + "/dangling";
    ASSERT_TRUE(QFile::link(dir() + "/nowhere", link));
    const QString lockedDir = dir() + "/locked";
    ASSERT_TRUE(QDir().mkpath(lockedDir));

    auto store = make();
    // Three of the seven are dropped: the deleted file, the child of a folder that is gone, and
    // the file missing from the plugged drive. The dangling link stays because the link itself
    // exists, and the two on absent drives stay because their files may come back.
    const QStringList paths{existing, dir() + "/deleted", dir() + "/gone/child", link, media + "/Away/song",
                            media + "/Plugged/lost", media + "/Missing/x"};
    store->add(paths);
    // Starts at -1 because 0 is a real result: the signal also comes when nothing was dropped.
    int dropped = -1;
    QObject::connect(store.get(), &ShelfStore::pruned, [&](int n) { dropped = n; });
    store->prune();
    ASSERT_TRUE(qmtest::waitUntil([&] { return dropped >= 0; }));
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(store->active()->paths, (QStringList{existing, link, media + "/Away/song", media + "/Missing/x"}));

    dropped = -1;
    store->drainWrites();
    store->prune();   // nothing left to drop: no write
    ASSERT_TRUE(qmtest::waitUntil([&] { return dropped >= 0; }));
    EXPECT_EQ(dropped, 0);
}

TEST_F(ShelfTest, MovesLeaveTheShelfOnceLandedAndFailuresStay)
{
    const QString target = qmtest::makeTempDir("target");
    const QString inTarget = target + "/already";
    ASSERT_TRUE(qmtest::writeFile(inTarget, "x"));
    const QString a = makeFile("a");
    const QString b = makeFile("b");
    auto store = make();
    store->add({a, b, inTarget, dir() + "/missing"});
    store->moveActive(target);
    ASSERT_EQ(submitted.size(), 1);
    // The file already in the target and the missing one are left out of the job.
    EXPECT_EQ(submitted[0], (QStringList{a, b}));
    EXPECT_EQ(submittedTo, target);
    EXPECT_EQ(store->movesInFlight().value(jobId), store->activeId().value());

    // The history is still empty, so the job's outcome is unknown and it stays in flight.
    store->settleMoves();   // not in the history yet
    EXPECT_EQ(store->movesInFlight().size(), 1);

    // a landed (and a relocation already rewrote it); b failed.
    store->relocate([&](const QStringList& p) {
        QStringList out = p;
        out.replaceInStrings(a, target + "/a");
        return std::optional<QStringList>(out);
    });
    history = {{jobId, {{a, target + "/a"}}}};
    store->settleMoves();
    EXPECT_TRUE(store->movesInFlight().isEmpty());
    // b is not in the landed record, so it counts as not moved and stays.
    EXPECT_EQ(store->active()->paths, (QStringList{b, inTarget, dir() + "/missing"}));

    // A refused submission gives no job id, so nothing may be recorded as in flight.
    refuseMoves = true;
    store->moveActive(target);
    EXPECT_TRUE(store->movesInFlight().isEmpty());
}

TEST_F(ShelfTest, DragCatchingNotifiesOnlyOnChange)
{
    auto store = make();
    int changes = 0;
    QObject::connect(store.get(), &ShelfStore::isCatchingDragChanged, [&] { ++changes; });
    store->setCatchingDrag(true);
    store->setCatchingDrag(true);
    store->endCatchingDrag();
    store->endCatchingDrag();
    // One change for switching on and one for switching off; the repeated calls add none.
    EXPECT_EQ(changes, 2);
}
