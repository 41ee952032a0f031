/*
 * Checks that a StorageSnapshot encoded by IndexFile and decoded again is the same snapshot, and
 * that input which cannot be read is refused with a message. Tests either go straight from encode
 * to decode, or turn the encoded bytes into a plain tree, alter it and encode it again to stand
 * for older or wrong files. Damage below that level is done on the bytes themselves, at places
 * found with a PropertyListReader. The later tests also look at what the loaded snapshot shares in
 * memory: the characters of folder keys and names, and the block of seldom used members.
 */
#include "Core/Index/IndexFile.h"
#include "Platform/NativePath.h"
#include "Platform/PropertyList.h"

#include "KeyChecks.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using namespace qm;

namespace {

// The two dates are easily swapped: last modified comes first, arrival second. The kind is "image"
// whatever the path says.
FileEntry entry(const QString& path, qint64 bytes, Instant modified, Instant arrived)
{
    return FileEntry{path, bytes, modified, arrived, QStringLiteral("image"), false};
}

// Fills the stored fields with values that differ from their defaults, so a field lost in writing
// or reading breaks the equality in the round trip. Lists stay far below the lengths at which
// writing trims them. DamagedFilesFailCleanly also leans on this shape: exactly two folders, one
// entry in "recent", and a linked project in "/h". Keep these when adding fields.
StorageSnapshot sample()
{
    StorageSnapshot s;
    DirectoryAggregate r;
    r.byKind["image"] = {2, 300};
    r.byExtension["image|png"] = {2, 300};
    // One entry arrived when it was last modified and one later, because the arrival is stored
    // only where it differs. The half second is exact in binary, so dates can be compared for
    // equality.
    r.notable = {entry("/h/a.png", 100, 1000.5, 1000.5), entry("/h/b.png", 200, 2000, 2500)};
    // Negative days and slots are valid keys and must keep their sign through the text keys of the
    // file.
    r.ageByDay[-3] = {1, 100};
    r.ageByDay[9000] = {1, 200};
    r.ageBeyondWindow["older"] = {4, 4};
    r.touchedByDay[9000] = 2;
    r.bytesTouchedByDay[9000] = 300;
    r.touchedByHour[23] = 2;
    r.weekendByHour[0] = 1;
    r.arrivedTouchByDay[9000] = 1;
    r.arrivalsBySlot[-5] = 1;
    r.arrivalBytesBySlot[-5] = 7;
    r.recent = {entry("/h/b.png", 200, 2000, 2500)};
    r.emptyFiles = 1;
    r.excluded = {3, 0};
    r.sizable = {entry("/h/b.png", 200, 2000, 2500)};
    r.subfolders = {"x", "Tool.app"};
    r.editSeldom().packages = {{"Tool.app", 12}};
    r.editSeldom().markers = {"makefile"};
    r.hasRepository = true;
    r.scope = ScopeMark::userFolder("/h/out");
    r.rebuildable = true;
    r.editSeldom().linkedProject = QStringLiteral("/h/proj");
    r.isDownloads = true;
    r.editSeldom().downloads = {entry("/h/d.zip", 5, 1, 1)};
    r.editSeldom().downloadsByDay[1] = {1, 5};
    r.editSeldom().downloadsEmptyByDay[1] = 1;
    r.captures = {entry("/h/Screenshot 1.png", 5, 1, 1)};
    r.editSeldom().recordingsByDay[2] = {1, 9};
    r.screenshotsByDay[2] = {1, 5};
    FileEntry empty = entry("/h/e", 0, 3, 3);
    empty.isPackage = true;
    r.empties = {empty};
    s.directories["/h"] = r;
    // A record with nothing in it must still come back as a folder of its own.
    s.directories["/h/x"] = DirectoryAggregate{};
    s.inaccessible = {"/h/Desktop"};
    s.downloadsFolders = {"/h/Downloads"};
    // The volumes are given as mounted on purpose: the round trip expects that flag to come back
    // false, which would show nothing if it were false here.
    s.roots = {IndexRoot{"/h", VolumeIdentity{"uuid-1", "Disk", "/", true, true}, false},
               IndexRoot{"/h/sim", VolumeIdentity{"uuid-1", "Disk", "/", true, true}, true}};
    s.complete = true;
    s.scannedAt = 123456.25;
    s.fullyScannedAt = 123000;
    s.candidateFloor = 4000000;
    s.version = 8;
    s.zoneIdentifier = "Europe/Stockholm";
    return s;
}

// The stored form of a snapshot, as a plain tree, to edit before decoding.
QVariantMap tree(const StorageSnapshot& s) { return PropertyList::decode(IndexFile::encode(s)).toMap(); }

// Gives a copy, so edits reach the tree only through putRecord. A path without a record gives an
// empty map.
QVariantMap record(const QVariantMap& root, const QString& path)
{
    return root["directories"].toMap()[path].toMap();
}

// A QVariant hands out its map by value, so each level that was changed has to be stored back into
// the one above it.
void putRecord(QVariantMap& root, const QString& path, const QVariantMap& r)
{
    QVariantMap dirs = root["directories"].toMap();
    dirs[path] = r;
    root["directories"] = dirs;
}

} // namespace

TEST(IndexFile, RoundTripKeepsStoredFieldsAndDropsMountedFlag)
{
    const StorageSnapshot s = sample();
    const QByteArray bytes = IndexFile::encode(s);
    ASSERT_FALSE(bytes.isEmpty());
    QString error;
    const auto back = IndexFile::decode(bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // Whether a volume is mounted is not taken from the file, so the expected snapshot differs
    // from the written one in that flag alone.
    StorageSnapshot expected = s;
    for (auto& r : expected.roots)
        r.volume.isMounted = false;
    EXPECT_EQ(*back, expected);
    // Derived fields are never stored.
    StorageSnapshot totals = s;
    // With its totals filled in, the snapshot must still decode to the expected one, whose totals
    // were never built. A total that slipped into the file would show up here.
    totals.rebuildTotals();
    EXPECT_EQ(*IndexFile::decode(IndexFile::encode(totals)), expected);
}

// A nearly empty record shows which keys are written even when they hold nothing and which only
// appear with a value. "modifiedByDay" is among the absent ones because it is an older name that
// is read but no longer written.
TEST(IndexFile, WrittenKeysFollowTheirConditions)
{
    StorageSnapshot s;
    DirectoryAggregate r;
    r.notable = {entry("/h/a", 1, 10, 10)};
    s.directories["/h"] = r;
    const QVariantMap root = tree(s);
    EXPECT_FALSE(root.contains("zoneIdentifier"));
    const QVariantMap stored = root["directories"].toMap()["/h"].toMap();
    for (const char* always : {"byKind", "byExtension", "notable", "emptyFiles", "sizable", "subfolders", "markers",
                               "hasRepository"})
        EXPECT_TRUE(stored.contains(always)) << always;
    for (const char* never : {"ageByDay", "excluded", "scope", "rebuildable", "linkedProject", "isDownloads",
                              "downloads", "empties", "recent", "modifiedByDay"})
        EXPECT_FALSE(stored.contains(never)) << never;
    // Modified and arrived are both 10, so the arrival is left out; the reader fills it in from
    // the modified date.
    EXPECT_FALSE(stored["notable"].toList().first().toMap().contains("arrived"));

    // A count of 3 with 0 bytes is enough for the key to be written. The record is assigned again
    // because the snapshot holds its own copy.
    r.excluded = {3, 0};
    s.directories["/h"] = r;
    EXPECT_TRUE(tree(s)["directories"].toMap()["/h"].toMap().contains("excluded"));
}

// Lists are cut to size in what is written, not in the snapshot being saved. Each list here is one
// entry longer than its limit, so exactly one choice of what to drop or keep is visible.
TEST(IndexFile, WriteTimeTrimsLeaveTheRecordAlone)
{
    StorageSnapshot s;
    DirectoryAggregate r;
    // Sizes fall from 1000 to 850 while dates rise from 0 to 150. The first 150 entries are
    // therefore the largest, and n150 is at once the smallest and the newest: it survives only
    // through the rule for the newest.
    for (int i = 0; i < 151; ++i)
        r.notable.append(entry(QString("/h/n%1").arg(i), 1000 - i, i, i));
    // All are empty, so only the date can choose: e100 is the newest and comes first, e0 is the
    // oldest and is dropped.
    for (int i = 0; i < 101; ++i)
        r.empties.append(entry(QString("/h/e%1").arg(i), 0, i, i));
    // The dates are all the same and the sizes run from 0 to 2000, so the entry of 0 bytes is the
    // one to go and the largest comes first.
    for (int i = 0; i < 2001; ++i)
        r.editSeldom().downloads.append(entry(QString("/h/d%1").arg(i), i, 0, 0));
    s.directories["/h"] = r;
    const auto back = IndexFile::decode(IndexFile::encode(s));
    ASSERT_TRUE(back);
    const DirectoryAggregate& b = back->directories["/h"];
    ASSERT_EQ(b.notable.size(), 151);   // 150 largest, then the newest not among them
    EXPECT_EQ(b.notable.last().path, "/h/n150");
    ASSERT_EQ(b.empties.size(), 100);
    EXPECT_EQ(b.empties.first().path, "/h/e100");
    EXPECT_FALSE(std::any_of(b.empties.begin(), b.empties.end(), [](const FileEntry& e) { return e.path == "/h/e0"; }));
    ASSERT_EQ(b.seldom().downloads.size(), 2000);
    EXPECT_EQ(b.seldom().downloads.first().bytes, 2000);
    // The snapshot still has all 151 entries after encoding.
    EXPECT_EQ(s.directories["/h"].notable.size(), 151);
}

// Reads a file with older key names and most fields missing. Missing fields take defaults instead
// of failing the read, and a key nobody knows is passed over.
TEST(IndexFile, LegacyKeysAndDefaults)
{
    QVariantMap root;
    QVariantMap r;
    r["modifiedByDay"] = QVariantMap{{"12", 3}};
    r["bytesByDay"] = QVariantMap{{"12", 30}};
    // Both hour keys are present here. The older one is ignored as a whole and not merged: hour 4
    // does not appear in the result, only hour 5 from the current key.
    r["modifiedByHour"] = QVariantMap{{"4", 3}};
    r["touchedByHour"] = QVariantMap{{"5", 1}};
    // Only a path and a date are given, so the kind becomes "other" and the arrival equals the
    // modified date. Instants count seconds from the start of 2001 in UTC, which is 978307200 in
    // Unix time, so 978307300 reads back as 100.
    r["notable"] = QVariantList{QVariantMap{{"path", "/h/x"}, {"modified", QDateTime::fromSecsSinceEpoch(978307300, Qt::UTC)}}};
    root["directories"] = QVariantMap{{"/h", r}};
    root["futureKey"] = "ignored";
    const auto s = IndexFile::decode(PropertyList::encode(root));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->complete);
    EXPECT_EQ(s->version, 0);
    EXPECT_EQ(s->scannedAt, distantPast);
    const DirectoryAggregate& a = s->directories["/h"];
    EXPECT_EQ(a.touchedByDay, (DayCounts{{12, 3}}));
    EXPECT_EQ(a.bytesTouchedByDay, (DayCounts{{12, 30}}));
    EXPECT_EQ(a.touchedByHour, (DayCounts{{5, 1}}));   // the current key wins
    ASSERT_EQ(a.notable.size(), 1);
    EXPECT_EQ(a.notable[0].kind, "other");
    EXPECT_EQ(a.notable[0].arrived, a.notable[0].modified);
    EXPECT_DOUBLE_EQ(a.notable[0].modified, 100.0);
    // Written back, only the current keys remain.
    const QVariantMap again = tree(*s)["directories"].toMap()["/h"].toMap();
    EXPECT_TRUE(again.contains("touchedByDay"));
    EXPECT_FALSE(again.contains("modifiedByDay"));
    EXPECT_FALSE(again.contains("bytesByDay"));
}

// A scope that makes no sense is not an error, unlike most wrong types: an unknown rule, an
// unknown word or a number all read as the user's own. The text is split at its first colon only,
// so "userFolder:/a:b" keeps the path "/a:b", and "userFolder:" keeps an empty path.
TEST(IndexFile, ScopeTexts)
{
    struct Case {
        QVariant stored;
        ScopeMark mark;
    } cases[] = {
        {"excluded:trash", ScopeMark::excluded(IndexScope::Rule::trash)},
        {"excluded:nothing", ScopeMark::user()},
        {"somethingElse", ScopeMark::user()},
        {42, ScopeMark::user()},
        {"userFolder:", ScopeMark::userFolder("")},
        {"build:/p/node_modules", ScopeMark::build("/p/node_modules")},
        {"userFolder:/a:b", ScopeMark::userFolder("/a:b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        QVariantMap root{{"directories", QVariantMap{{"/h", QVariantMap{{"scope", c.stored}}}}}};
        const auto s = IndexFile::decode(PropertyList::encode(root));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->directories["/h"].scope, c.mark);
    }
}

// One value of the wrong type anywhere refuses the whole file, so no half-read index is ever
// returned. Each case spoils a fresh copy of a tree that was first shown to decode, which leaves
// the spoilt value as the only cause of the failure.
TEST(IndexFile, WrongTypesFailTheWholeRead)
{
    const QVariantMap good = tree(sample());
    ASSERT_TRUE(IndexFile::decode(PropertyList::encode(good)));
    struct Case {
        const char* trace;
        std::function<void(QVariantMap&)> spoil;
    } cases[] = {
        {"complete as a string", [](QVariantMap& m) { m["complete"] = "yes"; }},
        {"version as a real", [](QVariantMap& m) { m["version"] = 8.5; }},
        {"scannedAt as an integer", [](QVariantMap& m) { m["scannedAt"] = 5; }},
        {"roots as a dictionary", [](QVariantMap& m) { m["roots"] = QVariantMap{}; }},
        {"root without volume",
         [](QVariantMap& m) { m["roots"] = QVariantList{QVariantMap{{"path", "/h"}}}; }},
        {"volume without id",
         [](QVariantMap& m) {
             // A name alone is not enough: the id is the one part of a volume that has to be
             // there, as StoredVolumeDefaults shows from the other side.
             m["roots"] = QVariantList{QVariantMap{{"path", "/h"}, {"volume", QVariantMap{{"name", "x"}}}}};
         }},
        {"entry without path",
         [](QVariantMap& m) {
             QVariantMap r = record(m, "/h");
             r["recent"] = QVariantList{QVariantMap{{"bytes", 1}}};
             putRecord(m, "/h", r);
         }},
        {"stat without bytes",
         [](QVariantMap& m) {
             QVariantMap r = record(m, "/h");
             r["byKind"] = QVariantMap{{"image", QVariantMap{{"count", 1}}}};
             putRecord(m, "/h", r);
         }},
        {"day key with letters",
         [](QVariantMap& m) {
             QVariantMap r = record(m, "/h");
             // A day key must be a number to its last character; "12a" may not be taken as 12.
             r["touchedByDay"] = QVariantMap{{"12a", 1}};
             putRecord(m, "/h", r);
         }},
        {"hasRepository as an integer",
         [](QVariantMap& m) {
             QVariantMap r = record(m, "/h");
             // A 1 does not count as true.
             r["hasRepository"] = 1;
             putRecord(m, "/h", r);
         }},
        {"subfolders holding a number",
         [](QVariantMap& m) {
             QVariantMap r = record(m, "/h");
             // The first element is fine, so each element has to be checked, not just the start of
             // the list.
             r["subfolders"] = QVariantList{"a", 2};
             putRecord(m, "/h", r);
         }},
        {"legacy key of the wrong type",
         [](QVariantMap& m) {
             QVariantMap r = record(m, "/h");
             // The current key is removed because it wins over the older one; with both present,
             // the wrong type could go unnoticed.
             r.remove("touchedByDay");
             r["modifiedByDay"] = QVariantList{};
             putRecord(m, "/h", r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        QVariantMap spoilt = good;
        c.spoil(spoilt);
        QString error;
        EXPECT_FALSE(IndexFile::decode(PropertyList::encode(spoilt), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(IndexFile::decode(QByteArray("not a property list")));
    // A valid property list is still refused when its root is a list instead of a dictionary.
    EXPECT_FALSE(IndexFile::decode(PropertyList::encode(QVariantList{1, 2})));
}

// With only an id stored, the id serves as the volume's other texts too and its flags are false.
// The slashes at the end of the root's path are removed on reading, so "/media/x//" becomes
// "/media/x".
TEST(IndexFile, StoredVolumeDefaults)
{
    QVariantMap root{{"roots", QVariantList{QVariantMap{{"path", "/media/x//"}, {"volume", QVariantMap{{"id", "V1"}}}}}}};
    const auto s = IndexFile::decode(PropertyList::encode(root));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->roots.size(), 1);
    const IndexRoot& r = s->roots[0];
    EXPECT_EQ(r.path, "/media/x");
    EXPECT_FALSE(r.collapsed);
    EXPECT_EQ(r.volume, (VolumeIdentity{"V1", "V1", "V1", false, false}));
}

// An index that cannot be read is moved out of the way before anything can be saved over it. The
// load has to come before the save here, since it is the load that sets the file aside.
TEST(IndexFile, UnreadableFileIsSetAsideNeverOverwritten)
{
    const QString dir = qmtest::makeTempDir("index");
    const QString path = dir + "/storage-index.plist";
    // The junk opens with the signature of a binary property list, so a look at the first bytes
    // alone would accept it.
    const QByteArray junk("bplist00 this is not a valid index");
    ASSERT_TRUE(qmtest::writeFile(path, junk));
    const auto loaded = IndexFile::load(path);
    EXPECT_FALSE(loaded.loaded);
    ASSERT_TRUE(loaded.setAside);
    EXPECT_EQ(loaded.snapshot, StorageSnapshot{});
    QFile aside(loaded.setAsidePath);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), junk);
    // A later save writes a new file; the set-aside copy stays as it was.
    ASSERT_TRUE(IndexFile::save(path, sample()));
    EXPECT_TRUE(IndexFile::load(path).loaded);
    EXPECT_TRUE(QFile::exists(loaded.setAsidePath));

    // A file that does not exist is not loaded either, but there is nothing to set aside; callers
    // can tell the two apart.
    const auto missing = IndexFile::load(dir + "/none.plist");
    EXPECT_FALSE(missing.loaded);
    EXPECT_FALSE(missing.setAside);
}

// Paths whose names are not UTF-8 keep their bytes through the stored file: the keys of three
// look-alike folders come back apart, with their files' paths.
TEST(IndexFile, PathsThatAreNotUtf8SurviveTheFile)
{
    StorageSnapshot s;
    s.complete = true;
    s.version = StorageSnapshot::currentVersion;
    // None of the bytes ff, fe and fd can occur in UTF-8. A decoding that put the same replacement
    // character for each would make one key of the three folders, which the size check after the
    // loop would catch.
    for (const QByteArray& raw : {QByteArray("/d/x\xff"), QByteArray("/d/x\xfe"), QByteArray("/d/x\xfd")}) {
        const QString key = NativePath::decode(raw);
        DirectoryAggregate record;
        FileEntry entry;
        entry.path = key + NativePath::decode("/f\xe9.bin");
        entry.bytes = 10;
        record.recent.append(entry);
        record.subfolders.append(NativePath::decode("sub\x80"));
        s.directories.insert(key, record);
    }
    ASSERT_EQ(s.directories.size(), 3);
    const auto back = IndexFile::decode(IndexFile::encode(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->directories.size(), 3);
    for (auto it = s.directories.cbegin(); it != s.directories.cend(); ++it) {
        // The names are not valid text, so the trace shows their bytes in hex.
        SCOPED_TRACE(NativePath::encode(it.key()).toHex().toStdString());
        ASSERT_TRUE(back->directories.contains(it.key()));
        EXPECT_EQ(back->directories.value(it.key()).recent.value(0).path, it->recent.value(0).path);
        EXPECT_EQ(NativePath::encode(back->directories.value(it.key()).subfolders.value(0)), QByteArray("sub\x80"));
    }
}

namespace {

// Where a container's references start in `bytes` (containers of fewer than 15 entries).
qsizetype refsOf(const PlistNode& container)
{
    // The object's place is that of its marker byte. A count below 15 fits into the marker itself,
    // so the references follow directly; from 15 on, the count would stand between them.
    return qsizetype(container.place().object) + 1;
}

// Overwrites one object reference in place. Its width is byte 7 of the 32-byte trailer, and the
// bytes go in from the last to the first because the format stores the highest first: with width
// 2, 300 becomes 01 2C. Higher bits that do not fit are dropped, so a value of all ones gives the
// largest reference of that width.
void putRef(QByteArray& bytes, qsizetype at, std::uint64_t value)
{
    const int size = bytes[bytes.size() - 32 + 7];
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xFF);
}

} // namespace

// A damaged or crafted file fails the read with a message: a record shared by two folders, a list
// holding the index itself, references and lengths out of range, a file cut short. None crashes
// or reads anything twice.
TEST(IndexFile, DamagedFilesFailCleanly)
{
    const QByteArray good = IndexFile::encode(sample());
    PropertyListReader reader;
    ASSERT_TRUE(reader.open(good));
    // These nodes describe the undamaged file. Their offsets hold for each spoilt copy too,
    // because the cases overwrite bytes without moving any, or cut only the end.
    const PlistNode dirs = reader.root().value(QLatin1StringView("directories"));
    ASSERT_EQ(dirs.count(), 2);
    const PlistNode record = dirs.value(QLatin1StringView("/h"));
    const PlistNode recent = record.value(QLatin1StringView("recent"));
    ASSERT_EQ(recent.count(), 1);
    const PlistNode linked = record.value(QLatin1StringView("linkedProject"));
    ASSERT_TRUE(linked.isValid());
    const int refSize = good[good.size() - 32 + 7];

    // A dictionary stores the references of all its keys first and those of its values after them.
    // With two folders, reference 3 is thus the second folder's value, and giving it the id of
    // value 0 makes both folders use one record.
    struct Case {
        const char* trace;
        std::function<void(QByteArray&)> spoil;
    } cases[] = {
        {"two folders share one record",
         [&](QByteArray& b) { putRef(b, refsOf(dirs) + 3 * refSize, dirs.valueIdAt(0)); }},
        {"a list holds the index itself", [&](QByteArray& b) { putRef(b, refsOf(recent), reader.root().id()); }},
        {"a list holds its own record", [&](QByteArray& b) { putRef(b, refsOf(recent), record.id()); }},
        {"a reference past the last object", [&](QByteArray& b) { putRef(b, refsOf(recent), ~std::uint64_t(0)); }},
        {"a string longer than the file",
         [&](QByteArray& b) {
             const qsizetype at = qsizetype(linked.place().object);
             // 5F marks a text whose length follows as a number, and 13 marks a number of eight
             // bytes. The text's own characters are then read as that length, which comes out far
             // beyond the size of the file.
             b[at] = char(0x5F);
             b[at + 1] = char(0x13);
         }},
        {"cut before the trailer", [](QByteArray& b) { b.chop(40); }},
        {"cut in half", [](QByteArray& b) { b.truncate(b.size() / 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        QByteArray spoilt = good;
        c.spoil(spoilt);
        QString error;
        EXPECT_FALSE(IndexFile::decode(spoilt, &error));
        EXPECT_FALSE(error.isEmpty());
    }

    // Random damage never crashes or hangs the read, whatever it makes of the file.
    QRandomGenerator rng(20261213);   // fixed: failures reproduce
    // Each round overwrites one to six bytes at random places. Some damage still leaves a readable
    // file, for example a changed letter in a name, so no single round is required to fail; only
    // some refusals must occur over the 3000.
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        for (int k = 0, n = 1 + int(rng.bounded(6)); k < n; ++k)
            bytes[rng.bounded(int(bytes.size()))] = char(rng.bounded(256));
        refused += IndexFile::decode(bytes) ? 0 : 1;
    }
    EXPECT_GT(refused, 0);
}

// Large enough for the reader's parallel rounds (slices of 64 records, rounds of 4096) to run,
// each record told apart by its own contents.
TEST(IndexFile, ALargeIndexComesBackWhole)
{
    // 5000 records make one full round and a second of 904, whose last slice holds just 8, so the
    // ends of both are met.
    StorageSnapshot s;
    for (int i = 0; i < 5000; ++i) {
        DirectoryAggregate r;
        r.byKind["image"] = {i, 100 * qint64(i)};
        r.subfolders = {QStringLiteral("s%1").arg(i)};
        // Only some records carry an entry, so that their sizes in the file differ.
        if (i % 7 == 0)
            r.notable = {entry(QStringLiteral("/h/f%1/n.png").arg(i), i, 10 + i, 5 + i)};
        // Padding to four digits makes the order of the texts that of the numbers.
        s.directories[QStringLiteral("/h/f%1").arg(i, 4, 10, QLatin1Char('0'))] = r;
    }
    QString error;
    const auto back = IndexFile::decode(IndexFile::encode(s), &error);
    ASSERT_TRUE(back) << error.toStdString();
    // Keys are compared before whole snapshots so that a lost folder is reported by its name. Both
    // lists are sorted first because the order of the table's keys does not matter here.
    QStringList written = s.directories.keys();
    QStringList read = back->directories.keys();
    written.sort();
    read.sort();
    EXPECT_EQ(read, written);
    EXPECT_EQ(*back, s);
}

// A file that arrived before its last edit (copied in, then changed) keeps both dates, in a
// record's lists and alone.
TEST(IndexFile, AnArrivalBeforeTheLastEditIsKept)
{
    StorageSnapshot s;
    DirectoryAggregate r;
    // The three entries arrive before, after and at the modified date, the last being the case
    // where no arrival is written.
    r.notable = {entry("/h/edited.txt", 10, 2000, 1000), entry("/h/later.txt", 10, 2000, 3000),
                 entry("/h/same.txt", 10, 2000, 2000)};
    r.editSeldom().downloads = {entry("/h/d.zip", 5, 900, 100)};
    r.isDownloads = true;
    s.directories["/h"] = r;
    const auto back = IndexFile::decode(IndexFile::encode(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    const FileList notable = back->directories.value("/h").notable;
    ASSERT_EQ(notable.size(), 3);
    EXPECT_EQ(notable.arrivedAt(0), 1000);
    EXPECT_EQ(notable.modifiedAt(0), 2000);

    // An entry written by itself must follow the same rule as one inside a record's list.
    PropertyListWriter w;
    IndexFile::write(w, FileEntry{"/h/edited.txt", 10, 2000, 1000, QStringLiteral("text"), false});
    const QVariantMap stored = PropertyList::decode(w.finish()).toMap();
    ASSERT_TRUE(stored.contains("arrived"));
    EXPECT_LT(stored.value("arrived").toDateTime(), stored.value("modified").toDateTime());
}

// A listed subfolder with a record of its own reads back as the end of that record's key (its
// characters are the key's), one without as a copy of its own; either reads as written, and changing
// a name read back leaves the key it came from as it was.
TEST(IndexFile, SubfolderNamesReadBackAsTheEndsOfTheirKeys)
{
    StorageSnapshot s;
    s.directories["/"].subfolders = {"h"};
    // "gone" is listed but gets no record below, so there is no key whose characters it could
    // share.
    s.directories["/h"].subfolders = {"gone", "x", "x y", "\u00e9t\u00e9"};
    for (const char* child : {"/h", "/h/x", "/h/x y", "/h/\u00e9t\u00e9"})
        s.directories[QString::fromUtf8(child)].byKind["image"] = {1, 1};
    QString error;
    auto back = IndexFile::decode(IndexFile::encode(s), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(*back, s);
    struct Case {
        const char* parent;
        const char* child;
        bool shared;
    };
    for (const Case& c : {Case{"/", "/h", true}, Case{"/h", "/h/x", true}, Case{"/h", "/h/x y", true},
                          Case{"/h", "/h/\u00e9t\u00e9", true}, Case{"/h", "/h/gone", false}}) {
        const QString child = QString::fromUtf8(c.child);
        SCOPED_TRACE(c.child);
        QStringList& names = back->directories[QString::fromUtf8(c.parent)].subfolders;
        const qsizetype at = names.indexOf(child.mid(child.lastIndexOf(u'/') + 1));
        ASSERT_GE(at, 0);
        const auto key = back->directories.constFind(child);
        if (c.shared) {
            ASSERT_NE(key, back->directories.constEnd());
            // The name must lie inside the key's own characters: "/h/x y" has 6 and "x y" has 3,
            // so the name starts 3 characters into the key. Comparing the texts would not tell
            // sharing from a copy.
            EXPECT_EQ(names[at].constData(), key.key().constData() + key.key().size() - names[at].size());
        } else {
            EXPECT_EQ(key, back->directories.constEnd());
        }
        // Appending has to give the name characters of its own first. If it wrote into the shared
        // ones, the folder's key would change under the table and the lookup below would fail.
        names[at] += QStringLiteral(" renamed");
        EXPECT_TRUE(back->directories.contains(child) == c.shared);
        EXPECT_TRUE(names[at].endsWith(QStringLiteral(" renamed")));
    }
}

// Keys and subfolder names read back as written, sharing characters where a later key has them: a
// key that the next key in the file continues with a '/' is the start of that key's characters (so
// every key of a chain is the start of the last one's), any other key has characters of its own, and
// a name a parent lists is the end of its subfolder's key; the same where the records run over the
// reader's rounds of 4096, whose keys are read a round at a time.
TEST(IndexFile, KeysAndNamesShareTheCharactersOfLaterKeys)
{
    // Numbers run from the first up to but not including the last, padded to two digits so they
    // sort as numbers do.
    auto children = [](const QString& parent, int from, int to) {
        QStringList out;
        for (int i = from; i < to; ++i)
            out.append(parent + QStringLiteral("/s%1").arg(i, 2, 10, QLatin1Char('0')));
        return out;
    };
    struct Case {
        const char* what;
        int before;   // leaf records stored ahead of the case's keys
        QStringList keys;
    };
    // The filler count decides where a case falls in the rounds of 4096. With 4093 ahead, "/r",
    // "/r/a" and "/r/a/b" take places 4093 to 4095 and "/r/a/b/c" opens the next round. With 4090
    // ahead, "/p" and s00 to s04 fit the first round and s05 starts the second. Within each case a
    // parent must come before its children, since it lists them only if its record already exists.
    const std::vector<Case> cases{
        {"a chain of folders", 0, {"/c", "/c/a", "/c/a/b", "/c/a/b/d e", "/c/a/b/d e/f"}},
        {"next keys that are siblings, not children", 0,
         {"/s", "/s/a", "/s/a b", "/s/a b/x", "/s/a-b", "/s/a/x", "/s/ab", "/s/ab/c"}},
        {"the root and keys that are not plain paths", 0, {"/", "/a", "/a/", "/a//b", "/a/b", "/a/b/"}},
        {"a chain over a round's end", 4093, {"/r", "/r/a", "/r/a/b", "/r/a/b/c", "/r/a/b/c/d", "/r/e"}},
        {"a chain ending at a round's last key", 4093, {"/r", "/r/a", "/r/a/b", "/r/c", "/r/c/d"}},
        {"a chain starting at a round's first key", 4096, {"/r", "/r/a", "/r/a/b", "/r/c"}},
        {"names beyond Latin-1", 0,
         {"/\u5199\u771f", "/\u5199\u771f/\u65c5\u884c", "/\u5199\u771f/\u65c5\u884c/\u6d77", "/M\u00fasica",
          "/M\u00fasica/\u00e9t\u00e9", "/M\u00fasica/\u00e9t\u00e9s"}},
        {"subfolders in the parent's round and in the next", 4090, QStringList{"/p"} + children("/p", 0, 12)},
        {"subfolders of several rounds' parents", 4000,
         QStringList{"/p"} + children("/p", 0, 40) + children("/p/s03", 0, 60) + children("/p/s39", 0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorageSnapshot s;
        // "/0/" sorts below the letters that the keys of the padded cases start with, so the
        // fillers are stored ahead of them.
        for (int i = 0; i < c.before; ++i)
            s.directories[QStringLiteral("/0/f%1").arg(i, 5, 10, QLatin1Char('0'))].emptyFiles = i;
        for (const QString& key : c.keys) {
            DirectoryAggregate& r = s.directories[key];
            r.notable = {entry(key + QStringLiteral("/n.png"), 1, 10, 5)};
            const qsizetype slash = key.lastIndexOf(u'/');
            // For a folder directly below the root the cut would leave nothing, so the root is
            // named outright. The lower bound of 0 keeps a key without a slash from asking for a
            // negative length.
            const QString parent = slash == 0 ? QStringLiteral("/") : key.first(std::max<qsizetype>(slash, 0));
            // A key that ends in a slash has no name to list. Looking for the parent first also
            // keeps the index operator from adding a folder that the case does not name.
            if (slash >= 0 && slash < key.size() - 1 && s.directories.contains(parent))
                s.directories[parent].subfolders.append(key.mid(slash + 1));
        }
        QString error;
        const auto back = IndexFile::decode(IndexFile::encode(s), &error);
        ASSERT_TRUE(back) << qPrintable(error);
        EXPECT_EQ(*back, s);
        const DirectoryRecords& loaded = back->directories;
        QStringList keys = loaded.keys();
        std::sort(keys.begin(), keys.end());
        for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
            const QString& key = loaded.constFind(keys[i]).key();
            const QString& next = loaded.constFind(keys[i + 1]).key();
            ASSERT_EQ(key, keys[i]);
            // Only the very next key counts. "/s/a" is followed by "/s/a b", so it keeps its own
            // characters although "/s/a/x" comes later. The root does too, because the next key
            // would have to start with "//".
            const bool continued = !key.isEmpty() && next.startsWith(key + u'/');
            // Both directions are checked: keys that continue each other must share one
            // allocation, and others must not.
            EXPECT_EQ(key.data_ptr().d == next.data_ptr().d, continued) << qPrintable(key);
            if (continued) {
                EXPECT_EQ(key.constData(), next.constData()) << qPrintable(key);
            }
        }
        qmtest::expectNamesAreTheEndsOfTheirKeys(loaded);
    }
}

// What a record seldom holds reads back as written: a linked project absent, present but empty, or
// a path; markers none or some; a copy changed apart from the record it came from.
TEST(IndexFile, SeldomFieldsKeepAbsentApartFromEmpty)
{
    struct Case {
        const char* name;
        std::optional<QString> linked;
        QStringList markers;
    };
    // The first two cases differ only in absent against empty; an empty text must not be taken for
    // no project.
    for (const Case& c : {Case{"none", std::nullopt, {}}, Case{"empty project", QString(""), {"makefile"}},
                          Case{"a project", QStringLiteral("/h/p"), {"makefile", "package.json"}}}) {
        SCOPED_TRACE(c.name);
        StorageSnapshot s;
        DirectoryAggregate& r = s.directories["/h"];
        r.setSeldom(&SeldomMembers::linkedProject, c.linked);
        r.setSeldom(&SeldomMembers::markers, c.markers);
        r.scope = ScopeMark::build(QStringLiteral("/h"));
        QString error;
        const auto back = IndexFile::decode(IndexFile::encode(s), &error);
        ASSERT_TRUE(back) << error.toStdString();
        const DirectoryAggregate read = back->directories.value(QStringLiteral("/h"));
        EXPECT_EQ(read.seldom().linkedProject.toOptional(), c.linked);
        EXPECT_EQ(read.seldom().markers, c.markers);
        EXPECT_EQ(read.scope, ScopeMark::build(QStringLiteral("/h")));
        // The copy is changed after reading, and what was read has to stay as it was.
        DirectoryAggregate copy = read;
        copy.editSeldom().markers.append(QStringLiteral("cargo.toml"));
        copy.editSeldom().linkedProject = QStringLiteral("/elsewhere");
        EXPECT_EQ(read.seldom().markers, c.markers);
        EXPECT_EQ(read.seldom().linkedProject.toOptional(), c.linked);
        EXPECT_NE(copy, read);
    }
}

// The members few folders set live in a block of their own, shared by copies: a record with all of
// them, one or none is equal to its copy, a changed copy leaves the record it came from as it was,
// and each reads back from the file as written, with a block only where one is set.
TEST(IndexFile, SeldomMembersShareUntilChangedAndReadBack)
{
    struct Case {
        const char* name;
        void (*set)(DirectoryAggregate&);
    };
    const Case cases[] = {
        {"none", [](DirectoryAggregate&) {}},
        {"an empty linked project", [](DirectoryAggregate& r) { r.editSeldom().linkedProject = QString(""); }},
        {"downloads", [](DirectoryAggregate& r) { r.editSeldom().downloads = {entry("/h/d.zip", 5, 1, 1)}; }},
        {"every one",
         [](DirectoryAggregate& r) {
             SeldomMembers& s = r.editSeldom();
             // The second size needs more than 32 bits and must come back whole.
             s.packages = {{"Tool.app", 12}, {"Other.app", qint64(1) << 40}};
             s.markers = {"makefile", "package.json"};
             s.linkedProject = QStringLiteral("/h/proj");
             s.downloads = {entry("/h/d.zip", 5, 1, 1), entry("/h/e.zip", 0, 2, 2)};
             s.downloadsByDay[1] = {2, 5};
             s.downloadsEmptyByDay[1] = 1;
             s.recordingsByDay[-2] = {1, 9};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool none = QByteArray(c.name) == "none";
        // Builds the record from scratch at each call. The later comparison with a new one can
        // therefore detect a change to the first, which a copy sharing its block would not, as it
        // would change along with it.
        auto make = [&c] {
            DirectoryAggregate r;
            r.byKind["image"] = {2, 300};
            r.subfolders = {"x"};
            c.set(r);
            r.squeeze();   // as the walk and the read leave it
            return r;
        };
        const DirectoryAggregate made = make();
        // A linked project that is present but empty counts as set, so it has a block too.
        EXPECT_EQ(made.hasSeldomBlock(), !none);

        DirectoryAggregate copy = made;
        EXPECT_EQ(copy, made);
        EXPECT_EQ(copy.sharesSeldomBlock(made), !none);
        // Editing must first give the copy a block of its own, or make one where there was none;
        // from then on the two records no longer share.
        copy.editSeldom().downloadsEmptyByDay[7] += 1;
        copy.editSeldom().markers.append(QStringLiteral("cargo.toml"));
        EXPECT_FALSE(copy.sharesSeldomBlock(made));
        EXPECT_NE(copy, made);
        EXPECT_EQ(made, make());
        EXPECT_EQ(made.seldom().downloadsEmptyByDay.value(7), 0);
        EXPECT_FALSE(made.seldom().markers.contains(QStringLiteral("cargo.toml")));

        StorageSnapshot s;
        s.directories["/h"] = made;
        s.directories["/h/x"] = copy;
        QString error;
        const auto back = IndexFile::decode(IndexFile::encode(s), &error);
        ASSERT_TRUE(back) << error.toStdString();
        const DirectoryAggregate read = back->directories.value(QStringLiteral("/h"));
        EXPECT_EQ(read, made);
        EXPECT_EQ(read.hasSeldomBlock(), !none);
        EXPECT_EQ(read.seldom().linkedProject.toOptional(), made.seldom().linkedProject.toOptional());
        EXPECT_EQ(back->directories.value(QStringLiteral("/h/x")), copy);
    }

    // A block whose members were all emptied equals none, and squeezing lets it go.
    DirectoryAggregate emptied;
    // Setting and then emptying a member leaves a block with nothing in it. Equality goes by the
    // contents, so it matches a record that never had one.
    emptied.editSeldom().markers = {"makefile"};
    emptied.editSeldom().markers = QStringList();
    EXPECT_EQ(emptied, DirectoryAggregate{});
    emptied.squeeze();
    EXPECT_FALSE(emptied.hasSeldomBlock());
}
