/*
 * Exercises a settings store kept as a binary property list, and the helper that moves an
 * unreadable file out of its way. Most tests follow one path: prepare a file, open a store on it,
 * change values, let them reach the disk by flush or by the end of the store, then open a second
 * store on the same path to see what was really written. Damaged files are checked for surviving
 * byte for byte under a new name. The shared store is process-wide state, so its tests reset it
 * around their work.
 */
#include "Platform/Defaults.h"
#include "Platform/FileSetAside.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace qm;

namespace {

// Matches numbered names as well as plain ones, so the count also shows a second set-aside made
// within the same second.
QStringList setAsideFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("defaults.unreadable-*")}, QDir::Files);
}

// A binary property list {"QVR.big": <`dataBytes` zero bytes>} written sparsely: the data is a hole
// made by resizing the file (ftruncate), so a file of hundreds of MiB costs nothing on disk and
// nothing to write. Decoded whole it is a valid dictionary.
bool writeSparsePropertyList(const QString& path, qint64 dataBytes)
{
    // The eight magic bytes fill offsets 0 to 7, which puts the first object, the dictionary, at
    // offset 8.
    QByteArray head("bplist00");
    head += char(0xD1);   // a dictionary of one entry: key object 1, value object 2
    head += char(1);
    head += char(2);
    head += char(0x57);   // the key: an ASCII string of 7 characters
    head += "QVR.big";
    head += char(0x4F);   // the value: data whose length follows as an 8-byte integer
    head += char(0x13);
    // Property lists store numbers with the high byte first, so the shift starts at 56 and ends at
    // 0.
    for (int shift = 56; shift >= 0; shift -= 8)
        head += char((dataBytes >> shift) & 0xFF);
    // Where each object starts: the dictionary at 8 after the magic, the key at 11 after the
    // dictionary's three bytes, and the data at 19 after the key's marker and seven characters.
    // Any change to the head must be carried over here.
    const QList<int> offsets{8, 11, 19};
    // The head is 29 bytes long, so with 16 data bytes the offset table starts at 45.
    const qint64 table = head.size() + dataBytes;
    QByteArray tail;
    for (int offset : offsets)
        tail += char(offset);
    // The fixed 32-byte trailer starts here: six unused bytes, two size bytes and three 8-byte
    // numbers. Readers find it by counting back from the end of the file, so nothing may follow
    // it.
    tail += QByteArray(6, '\0');
    tail += char(1);   // offsets are one byte
    tail += char(1);   // object references are one byte
    const auto eight = [&tail](qint64 value) {
        for (int shift = 56; shift >= 0; shift -= 8)
            tail += char((value >> shift) & 0xFF);
    };
    // The three numbers are the count of objects, the index of the top object (0, the dictionary)
    // and the position of the offset table, in that order.
    eight(offsets.size());
    eight(0);
    eight(table);
    QFile file(path);
    // Resizing comes before the seek so that the gap exists as zeros and the tail lands right
    // behind it. The chain stops at the first step that fails, and a short write counts as failure
    // too.
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(table)
           && file.seek(table) && file.write(tail) == tail.size();
}

} // namespace

TEST(Defaults, ValuesPersistAcrossInstancesWithTheirKinds)
{
    const QString path = qmtest::makeTempDir() + QStringLiteral("/defaults.plist");
    {
        // The block ends this store before the next one opens the same path. No flush is called,
        // so the values must have been written by the time it is destroyed.
        Defaults store(path);
        store.setValue(QStringLiteral("QVR.flag"), true);
        store.setValue(QStringLiteral("QVR.count"), 42);
        store.setValue(QStringLiteral("QVR.width"), 286.5);
        store.setValue(QStringLiteral("QVR.name"), QStringLiteral("blue"));
        store.setValue(QStringLiteral("QVR.list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        store.setValue(QStringLiteral("QVR.gone"), 1);
        store.remove(QStringLiteral("QVR.gone"));
        store.setValue(QStringLiteral("QVR.alsoGone"), 2);
        // Storing an invalid QVariant has the same effect as remove: the key is gone after the
        // reload.
        store.setValue(QStringLiteral("QVR.alsoGone"), QVariant());
    }
    Defaults store(path);
    EXPECT_FALSE(store.loadFailed());
    EXPECT_EQ(store.boolValue(QStringLiteral("QVR.flag")), true);
    EXPECT_EQ(store.integerValue(QStringLiteral("QVR.count")), 42);
    EXPECT_EQ(store.realValue(QStringLiteral("QVR.width")), 286.5);
    EXPECT_EQ(store.stringValue(QStringLiteral("QVR.name")), QStringLiteral("blue"));
    EXPECT_EQ(store.stringListValue(QStringLiteral("QVR.list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(store.contains(QStringLiteral("QVR.gone")));
    EXPECT_FALSE(store.contains(QStringLiteral("QVR.alsoGone")));
    // Seven keys were set and two taken away again, which leaves five.
    EXPECT_EQ(store.keys().size(), 5);
}

TEST(Defaults, AValueOfTheWrongKindReadsAsMissing)
{
    // Values as another program may have stored them, read back from the file.
    const QString path = qmtest::makeTempDir() + QStringLiteral("/defaults.plist");
    // Encoded directly instead of through setValue, so that the getters alone are judged on what a
    // file can hold.
    const QVariantMap stored{
        {QStringLiteral("bool"), true},
        {QStringLiteral("int"), qlonglong(300)},
        {QStringLiteral("whole real"), 300.0},
        {QStringLiteral("fraction"), 2.5},
        {QStringLiteral("digits"), QStringLiteral("3")},
        {QStringLiteral("mixed list"), QVariantList{QStringLiteral("a"), qlonglong(1)}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}},
        {QStringLiteral("data"), QByteArray("xy")},
    };
    ASSERT_TRUE(OwnFileWriter::writeFile(path, PropertyList::encode(stored)));
    Defaults store(path);

    struct Case {
        const char* key;
        bool asBool, asInteger, asReal, asString, asData, asArray, asDictionary, asStringList;
    };
    // The getters convert only between numbers, and only without loss: 300.0 reads as an integer,
    // 2.5 does not. A bool is no number, the string "3" is not parsed, and a list with one
    // non-string is an array but no string list.
    const Case cases[] = {
        {"bool", true, false, false, false, false, false, false, false},
        {"int", false, true, true, false, false, false, false, false},
        {"whole real", false, true, true, false, false, false, false, false},
        {"fraction", false, false, true, false, false, false, false, false},
        {"digits", false, false, false, true, false, false, false, false},
        {"mixed list", false, false, false, false, false, true, false, false},
        {"dict", false, false, false, false, false, false, true, false},
        {"data", false, false, false, false, true, false, false, false},
        {"missing", false, false, false, false, false, false, false, false},
    };
    // Checks only whether each getter answers at all; the two converted numbers are compared by
    // value after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(store.boolValue(key).has_value(), c.asBool);
        EXPECT_EQ(store.integerValue(key).has_value(), c.asInteger);
        EXPECT_EQ(store.realValue(key).has_value(), c.asReal);
        EXPECT_EQ(store.stringValue(key).has_value(), c.asString);
        EXPECT_EQ(store.dataValue(key).has_value(), c.asData);
        EXPECT_EQ(store.arrayValue(key).has_value(), c.asArray);
        EXPECT_EQ(store.dictionaryValue(key).has_value(), c.asDictionary);
        EXPECT_EQ(store.stringListValue(key).has_value(), c.asStringList);
    }
    EXPECT_EQ(store.integerValue(QStringLiteral("whole real")), 300);
    EXPECT_EQ(store.realValue(QStringLiteral("int")), 300.0);
}

TEST(Defaults, FileIsABinaryPropertyListThatPlistutilReads)
{
    // An independent reader is used because a fault shared by the store's own encoder and decoder
    // would cancel out in a plain reload. Without the tool the test is skipped, not failed.
    const QString plistutil = QStandardPaths::findExecutable(QStringLiteral("plistutil"));
    if (plistutil.isEmpty())
        GTEST_SKIP() << "plistutil is not installed";
    const QString path = qmtest::makeTempDir() + QStringLiteral("/defaults.plist");
    {
        Defaults store(path);
        store.setValue(QStringLiteral("QVR.settings.accent"), QStringLiteral("grün"));
        store.setValue(QStringLiteral("QVR.settings.folderCounts"), 400);
        store.setValue(QStringLiteral("QVR.settings.showHidden"), false);
    }
    // Looks at the raw bytes first, since the tool's output would not show which form the file was
    // in.
    EXPECT_TRUE(qmtest::readFile(path).startsWith("bplist00"));
    QProcess process;
    process.start(plistutil, {QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("xml")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString xml = QString::fromUtf8(process.readAllStandardOutput());
    // The accent value holds a non-ASCII letter, so the text encoding is checked along with the
    // kinds. Searching for fragments keeps the test independent of key order and layout.
    for (const char* expected : {"<key>QVR.settings.accent</key>", "<string>grün</string>",
                                 "<key>QVR.settings.folderCounts</key>", "<integer>400</integer>",
                                 "<key>QVR.settings.showHidden</key>", "<false/>"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(xml.contains(QString::fromUtf8(expected)));
    }
}

TEST(Defaults, ACorruptFileIsSetAsideAndNeverOverwritten)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Source of the truncated case: cutting the last five bytes damages the trailer, while the
    // opening magic stays intact. A check of the first bytes alone would therefore accept it.
    const QByteArray valid = PropertyList::encode(QVariantMap{{QStringLiteral("QVR.a"), 1}});
    const Case cases[] = {
        {"garbage", QByteArray("not a property list at all, just text")},
        {"empty file", QByteArray()},
        {"truncated", valid.left(valid.size() - 5)},
        {"not a dictionary", PropertyList::encode(QVariantList{1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that the count of set-aside files at the end belongs to
        // this case alone.
        const QString dir = qmtest::makeTempDir();
        const QString path = dir + QStringLiteral("/defaults.plist");
        ASSERT_TRUE(qmtest::writeFile(path, c.bytes));

        Defaults store(path);
        EXPECT_TRUE(store.loadFailed());
        // A failed load does not make the store read-only here: the damaged file has moved away,
        // so its path is free to be written.
        EXPECT_FALSE(store.isReadOnly());
        EXPECT_FALSE(store.loadError().isEmpty());
        EXPECT_TRUE(store.keys().isEmpty());
        const QString aside = store.setAsidePath();
        EXPECT_EQ(QFileInfo(aside).absolutePath(), dir);
        EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(QStringLiteral("defaults.unreadable-")));
        EXPECT_TRUE(aside.endsWith(QStringLiteral(".plist")));
        // The damaged content must survive unchanged, and it is read again after the flush to show
        // that new settings go to the original path and not to this copy.
        EXPECT_EQ(qmtest::readFile(aside), c.bytes);

        store.setValue(QStringLiteral("QVR.b"), true);
        store.flush();
        EXPECT_EQ(qmtest::readFile(aside), c.bytes);
        Defaults reread(path);
        EXPECT_FALSE(reread.loadFailed());
        EXPECT_EQ(reread.boolValue(QStringLiteral("QVR.b")), true);
        // Still one file: opening the second store found a readable file and set nothing aside.
        EXPECT_EQ(setAsideFiles(dir).size(), 1);
    }
}

// A settings file of hundreds of MiB (a runaway writer, a file put in its place) is judged by its
// size and set aside unread: it was read whole at every start (1.57 GB resident for a 1.5 GB file),
// and even a well-formed one loaded. A file of the same form within the limit still loads.
TEST(Defaults, AFileAboveTheLimitIsSetAsideUnread)
{
    struct Case {
        const char* name;
        qint64 dataBytes;
        bool loads;
    };
    // Head and tail add 64 bytes to the data, so the first file is 80 bytes long and the second is
    // 64 bytes over 64 MiB.
    const Case cases[] = {
        {"small, well formed", 16, true},
        {"well formed, 64 MiB", qint64(64) * 1024 * 1024, false},
        {"256 MiB", qint64(256) * 1024 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = qmtest::makeTempDir();
        const QString path = dir + QStringLiteral("/defaults.plist");
        ASSERT_TRUE(writeSparsePropertyList(path, c.dataBytes));
        // Taken before the store opens, because the file is no longer at this path afterwards.
        const qint64 size = QFileInfo(path).size();

        Defaults store(path);
        EXPECT_EQ(store.loadFailed(), !c.loads) << store.loadError().toStdString();
        if (c.loads) {
            EXPECT_EQ(store.dataValue(QStringLiteral("QVR.big")), QByteArray(c.dataBytes, '\0'));
            continue;
        }
        EXPECT_TRUE(store.keys().isEmpty());
        EXPECT_FALSE(store.isReadOnly());
        EXPECT_TRUE(store.loadError().contains(QStringLiteral("larger than"))) << store.loadError().toStdString();
        // Compares sizes only; reading the content back would load hundreds of MiB into the test
        // itself.
        EXPECT_EQ(QFileInfo(store.setAsidePath()).size(), size);
        // Gone from its path, so it was moved and not copied, and the next flush can create a new
        // small file there.
        EXPECT_FALSE(QFileInfo::exists(path));
        store.setValue(QStringLiteral("QVR.b"), true);
        store.flush();
        EXPECT_EQ(Defaults(path).boolValue(QStringLiteral("QVR.b")), true);
    }
}

TEST(Defaults, AFileThatCannotBeSetAsideIsKeptAndChangesStayInMemory)
{
    const QString dir = qmtest::makeTempDir();
    const QString path = dir + QStringLiteral("/defaults.plist");
    const QByteArray damaged("bplist00 damaged beyond reading");
    ASSERT_TRUE(qmtest::writeFile(path, damaged));
    // Every name the file could be set aside under, for the seconds around now, is taken.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Covers 33 seconds, from two before now to thirty after, with each attempt number in each
    // second. The store has to open within that span, or it would find a free name and the test
    // would fail.
    for (qint64 s = now - 2; s <= now + 30; ++s)
        for (int n = 0; n < FileSetAside::maxAttempts; ++n)
            ASSERT_TRUE(qmtest::writeFile(dir + QLatin1Char('/') + FileSetAside::candidateName(QStringLiteral("defaults.plist"), s, n), "x"));

    Defaults store(path);
    EXPECT_TRUE(store.loadFailed());
    // With no free name the damaged file stays where it is, and writing would destroy it. The
    // store therefore turns read-only and reports no set-aside path.
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_TRUE(store.setAsidePath().isEmpty());
    store.setValue(QStringLiteral("QVR.kept"), 5);
    // Changes are still accepted and readable while the store lives, although the file keeps its
    // old bytes.
    EXPECT_EQ(store.integerValue(QStringLiteral("QVR.kept")), 5);
    EXPECT_EQ(qmtest::readFile(path), damaged);

    // A folder where the file should be cannot be read: it is left alone as well.
    const QString folderPath = qmtest::makeTempDir() + QStringLiteral("/defaults.plist");
    ASSERT_TRUE(QDir().mkpath(folderPath));
    Defaults blocked(folderPath);
    EXPECT_TRUE(blocked.loadFailed());
    EXPECT_TRUE(blocked.isReadOnly());
    blocked.setValue(QStringLiteral("QVR.kept"), 5);
    // The change made just before must not have replaced the folder with a file.
    EXPECT_TRUE(QFileInfo(folderPath).isDir());
}

// A folder that can no longer be written (here a file in its place, which stops root as well) is
// said once for the run of failed writes, not for each change tried again; the changes stay in
// memory, and once a write succeeds they are all on disk and a later failure is said again.
TEST(Defaults, AWriteThatFailsIsSaidOnceAndTriedAgain)
{
    const QString dir = qmtest::makeTempDir() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/defaults.plist");
    Defaults store(path, nullptr, std::chrono::milliseconds(0));
    QStringList said;
    // The list is filled through the signal, so its size is the number of times a failure was
    // announced.
    QObject::connect(&store, &Defaults::writeFailed, [&](const QString& reason) { said << reason; });
    store.setValue(QStringLiteral("QVR.first"), 1);
    store.flush();
    // Shows that writing worked before the folder is broken; otherwise the failures below would
    // prove nothing.
    ASSERT_TRUE(store.writeError().isEmpty());

    ASSERT_TRUE(QDir(dir).removeRecursively());
    ASSERT_TRUE(qmtest::writeFile(dir, "not a folder"));
    // Three different values, so that each round has a real change to write and fails anew.
    for (int i = 2; i <= 4; ++i) {
        store.setValue(QStringLiteral("QVR.later"), i);
        store.flush();
    }
    // Gives notices that may wait in the event loop the chance to arrive before they are counted;
    // without it a second one could be missed.
    QCoreApplication::processEvents();
    EXPECT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(store.writeError().isEmpty());
    EXPECT_EQ(store.integerValue(QStringLiteral("QVR.later")), 4);

    ASSERT_TRUE(QFile::remove(dir));
    ASSERT_TRUE(QDir().mkpath(dir));
    // A new change after the folder is back. The reread store must also hold 4 for QVR.later,
    // whose own writes failed, so a successful write carries earlier changes with it.
    store.setValue(QStringLiteral("QVR.last"), 5);
    store.flush();
    EXPECT_TRUE(store.writeError().isEmpty());
    Defaults reread(path);
    EXPECT_EQ(reread.integerValue(QStringLiteral("QVR.later")), 4);
    EXPECT_EQ(reread.integerValue(QStringLiteral("QVR.last")), 5);

    // Breaks the folder a second time. The success in between ended the first run of failures, so
    // this one is announced as well and the count goes from 1 to 2.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    ASSERT_TRUE(qmtest::writeFile(dir, "not a folder"));
    store.setValue(QStringLiteral("QVR.last"), 6);
    store.flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(said.size(), 2);
}

TEST(Defaults, ChangesSignalOnlyWhenTheStoredValueChanges)
{
    const QString path = qmtest::makeTempDir() + QStringLiteral("/defaults.plist");
    Defaults store(path);
    QStringList changed;
    QObject::connect(&store, &Defaults::valueChanged, [&](const QString& key) { changed << key; });

    store.setValue(QStringLiteral("k"), 1);
    store.setValue(QStringLiteral("k"), 1);               // same value
    store.setValue(QStringLiteral("k"), qlonglong(1));    // same after widening
    store.setValue(QStringLiteral("k"), 1.0);             // another kind: a change
    store.setValue(QStringLiteral("k"), true);            // another kind again
    // Removing a key that is not there changes nothing and stays silent.
    store.remove(QStringLiteral("absent"));
    store.setValue(QStringLiteral("p"), QVariant::fromValue(QPoint(1, 2)));   // refused
    store.remove(QStringLiteral("k"));
    // Four signals: the first 1, then 1.0, then true, then the removal. The two repeats, the
    // absent key and the refused point add none.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("k")}));
    EXPECT_FALSE(store.contains(QStringLiteral("p")));
}

// What setValue keeps is what the file gives back, whatever the kind it was given in, and storing
// it again changes nothing: both in memory and after a reload.
TEST(Defaults, AValueReadsAsTheFileGivesItBack)
{
    const QVariantMap nested{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringList{QStringLiteral("x")}}};
    // Chosen for edges: integers of several widths, a value beyond 32 bits, both zeros, NaN, a
    // null and an empty string, a lone surrogate, an embedded zero character, an empty list and
    // nested containers.
    const QVariant values[] = {
        true, false, 0, -7, qlonglong(1) << 40, uint(4000000000u), short(-3), QVariant::fromValue<quint8>(200),
        1.5, -0.0, 0.0, std::nan(""), double(float(0.1f)), QVariant::fromValue(0.1f),
        QString(), QStringLiteral(""), QStringLiteral("blue"), QStringLiteral("caf\u00e9 \u2603"),
        QString(QChar(0xd800)), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringList{}, QStringList{QStringLiteral("a"), QString()},
        QVariantList{1, true, 2.5, QStringLiteral("t"), QVariantList{QStringList{QStringLiteral("deep")}}, nested},
        nested, QByteArray("\x00\x01", 2),
        QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC),
    };
    const QString path = qmtest::makeTempDir() + QStringLiteral("/defaults.plist");
    Defaults store(path);
    int changes = 0;
    QObject::connect(&store, &Defaults::valueChanged, [&] { ++changes; });
    for (int i = 0; i < int(std::size(values)); ++i) {
        const QVariant& value = values[i];
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(i).arg(QString::fromLatin1(value.typeName())).toStdString());
        const QString key = QStringLiteral("k%1").arg(i);
        // The encoder and decoder define what is expected, so the test asks for agreement between
        // memory and file and not for particular kinds.
        const QVariant expected = PropertyList::decode(PropertyList::encode(value));
        ASSERT_TRUE(expected.isValid());
        store.setValue(key, value);
        const QVariant held = store.value(key);
        EXPECT_EQ(held.typeId(), expected.typeId());
        // Encoded bytes are compared because plain equality misleads here: NaN differs from
        // itself, and -0.0 equals 0.0.
        EXPECT_EQ(PropertyList::encode(held), PropertyList::encode(expected));
        if (expected.typeId() == QMetaType::QString) {
            // QString treats a null and an empty string as equal, so nullness is compared
            // separately.
            EXPECT_EQ(held.toString().isNull(), expected.toString().isNull());
        }
        store.setValue(key, value);      // the same again
        store.setValue(key, expected);   // and as the file gives it back
        // One change per value: the first setValue counts, and the two repeats must not. After the
        // third value, for example, the count is 3.
        EXPECT_EQ(changes, i + 1);
    }
    // A list holding something the file cannot hold is refused whole.
    store.setValue(QStringLiteral("bad"), QVariantList{1, QVariant::fromValue(QPoint(1, 2))});
    EXPECT_FALSE(store.contains(QStringLiteral("bad")));

    store.flush();
    Defaults reread(path);
    for (int i = 0; i < int(std::size(values)); ++i) {
        SCOPED_TRACE(i);
        const QString key = QStringLiteral("k%1").arg(i);
        // Compares the reloaded store with the live one, again by bytes and kind, so what was held
        // in memory is what the file returned.
        EXPECT_EQ(PropertyList::encode(reread.value(key)), PropertyList::encode(store.value(key)));
        EXPECT_EQ(reread.value(key).typeId(), store.value(key).typeId());
    }
}

TEST(Defaults, SharedStoreLivesInTheConfigFolder)
{
    // Drops any shared store left by an earlier test, so the path is checked on a newly made one.
    Defaults::resetShared();
    const QString expected = Paths::configFolder() + QStringLiteral("/defaults.plist");
    EXPECT_EQ(Defaults::shared().filePath(), expected);
    Defaults::shared().setValue(QStringLiteral("QVR.sharedProbe"), QStringLiteral("yes"));
    // The reset between writing and reading forces a new store, so the answer comes from the file
    // and not from memory.
    Defaults::resetShared();
    EXPECT_EQ(Defaults::shared().stringValue(QStringLiteral("QVR.sharedProbe")), QStringLiteral("yes"));
    // Takes the probe out again and resets once more, so that later tests do not meet it.
    Defaults::shared().remove(QStringLiteral("QVR.sharedProbe"));
    Defaults::resetShared();
}

// A process that changes the shared store and simply ends (no quit wiring of its own, as a
// command-line run or a test) still leaves the change on disk: the store writes it when the
// application object goes, not from its writer thread racing the process's exit (which freed Qt's
// globals under it). The child is this program again, running the next test alone.
TEST(Defaults, TheSharedStoreIsWrittenWhenTheApplicationEnds)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Does two jobs: it tells the child where to keep its settings, and its presence is what stops
    // the child test from skipping itself.
    env.insert(QStringLiteral("QM_DEFAULTS_EXIT_CONFIG"), config.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Defaults.ChildChangesTheSharedStoreAndEnds")});
    // Waits up to 300000 ms, five minutes, so a slow machine does not fail the test.
    ASSERT_TRUE(child.waitForFinished(300000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

    // Opened only after the child has ended, since the write under test happens during its
    // shutdown.
    Defaults written(config.path() + QStringLiteral("/Quillmoor/defaults.plist"));
    EXPECT_EQ(written.integerValue(QStringLiteral("exit.check")), 42);
}

// The child of the test above (skipped unless it runs as that child).
TEST(Defaults, ChildChangesTheSharedStoreAndEnds)
{
    const QString config = qEnvironmentVariable("QM_DEFAULTS_EXIT_CONFIG");
    if (config.isEmpty())
        GTEST_SKIP() << "runs as the child of TheSharedStoreIsWrittenWhenTheApplicationEnds";
    // Has to come before the first use of the shared store, whose path is settled from the config
    // folder; the parent looks for the file below this one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    // No flush or reset follows on purpose: either would write the value early and leave the
    // parent nothing to prove.
    Defaults::shared().setValue(QStringLiteral("exit.check"), 42);
}

TEST(FileSetAside, NamesKeepTheFolderAndTheLastExtension)
{
    struct Case {
        const char* file;
        int attempt;
        const char* expected;
    };
    // Attempt 0 adds no number; later ones append it after the seconds. Only the last dot splits
    // off an extension, so a.b.json keeps a.b in front. A leading dot or a trailing one starts no
    // extension, and the suffix then goes at the very end.
    const Case cases[] = {
        {"collections.json", 0, "collections.unreadable-1700000000.json"},
        {"collections.json", 1, "collections.unreadable-1700000000-1.json"},
        {"storage-index.plist", 99, "storage-index.unreadable-1700000000-99.plist"},
        {"data", 0, "data.unreadable-1700000000"},
        {"a.b.json", 0, "a.b.unreadable-1700000000.json"},
        {".hidden", 0, ".hidden.unreadable-1700000000"},
        {"trailing.", 0, "trailing..unreadable-1700000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(FileSetAside::candidateName(QString::fromUtf8(c.file), 1700000000, c.attempt), QString::fromUtf8(c.expected));
    }
}

TEST(FileSetAside, MovesToTheFirstFreeNameAndNeverReplaces)
{
    const QString dir = qmtest::makeTempDir();
    // The 999 ms are cut off, so the name carries 1700000000 and not the next second.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000999, Qt::UTC);   // rounds toward zero
    const QString path = dir + QStringLiteral("/collections.json");

    ASSERT_TRUE(qmtest::writeFile(path, "first"));
    EXPECT_EQ(FileSetAside::setAside(path, when), dir + QStringLiteral("/collections.unreadable-1700000000.json"));
    ASSERT_TRUE(qmtest::writeFile(path, "second"));
    // Same file and same second as before, so the plain name is taken and attempt 1 is used; the
    // first copy must keep its content.
    EXPECT_EQ(FileSetAside::setAside(path, when), dir + QStringLiteral("/collections.unreadable-1700000000-1.json"));
    EXPECT_EQ(qmtest::readFile(dir + QStringLiteral("/collections.unreadable-1700000000.json")), "first");
    EXPECT_EQ(qmtest::readFile(dir + QStringLiteral("/collections.unreadable-1700000000-1.json")), "second");
    EXPECT_FALSE(QFile::exists(path));

    // All 100 names taken: nothing moves.
    for (int n = 2; n < FileSetAside::maxAttempts; ++n)
        ASSERT_TRUE(qmtest::writeFile(dir + QLatin1Char('/') + FileSetAside::candidateName(QStringLiteral("collections.json"), 1700000000, n), "taken"));
    ASSERT_TRUE(qmtest::writeFile(path, "third"));
    // An empty result is the only sign of failure, so callers must check it; the file itself stays
    // in place with its content.
    EXPECT_TRUE(FileSetAside::setAside(path, when).isEmpty());
    EXPECT_EQ(qmtest::readFile(path), "third");
    EXPECT_EQ(qmtest::readFile(dir + QStringLiteral("/collections.unreadable-1700000000-1.json")), "second");

    // A source that does not exist gives the same empty result.
    EXPECT_TRUE(FileSetAside::setAside(dir + QStringLiteral("/missing.json"), when).isEmpty());
}
