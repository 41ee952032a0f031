/*
 * Checks the property list code from both ends: values go through encode() and decode(), through
 * PropertyListReader's nodes, and through PropertyListWriter's calls into memory or a device.
 * Misuse of the writer is looked for only in the result of finish() or finishToSink(), not at the
 * call that caused it. On the reading side, a wrong kind, key or index gives an empty optional or
 * an invalid node. One test covers replacing a file on disk through OwnFileWriter.
 */
#include "Platform/OwnFileWriter.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace qm;

namespace {

// Shared by the round-trip and the reader tests. The reader test relies on its shape: six entries
// in the folder, eleven in the list, and the smallest integer at list index 5, so a change here
// needs a change there.
QVariant sampleDocument()
{
    QVariantMap inner;
    inner.insert(QStringLiteral("name"), QStringLiteral("Photos"));
    inner.insert(QStringLiteral("size"), qlonglong(123456789012));
    inner.insert(QStringLiteral("ratio"), 0.25);
    inner.insert(QStringLiteral("hidden"), false);
    inner.insert(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
    // The format stores a date as a double counting seconds, and a quarter second is exact in
    // binary, so the 250 ms come back without rounding.
    inner.insert(QStringLiteral("modified"),
                 QDateTime(QDate(2024, 2, 29), QTime(12, 30, 15, 250), Qt::UTC));
    QVariantMap root;
    root.insert(QStringLiteral("folder"), inner);
    root.insert(QStringLiteral("unicode ключ"), QStringLiteral("naïve – 🎵"));
    // 255, 256 and 65536 lie where an integer outgrows one and two bytes, while -1 and the minimum
    // check that the sign survives. The empty string, list and dictionary are values of their own
    // and must not be dropped.
    root.insert(QStringLiteral("list"),
                QVariantList{qlonglong(-1), qlonglong(0), qlonglong(255), qlonglong(256), qlonglong(65536),
                             qlonglong(std::numeric_limits<qint64>::min()),
                             qlonglong(std::numeric_limits<qint64>::max()), true, QString(), QVariantList{},
                             QVariantMap{}});
    return root;
}

} // namespace

TEST(PropertyList, RoundTripsEveryKind)
{
    const QVariant doc = sampleDocument();
    const QByteArray bytes = PropertyList::encode(doc);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("bplist00"));
    QString error;
    const QVariant back = PropertyList::decode(bytes, &error);
    ASSERT_TRUE(back.isValid()) << error.toStdString();
    EXPECT_EQ(back, doc);
    const QVariantMap folder = back.toMap().value(QStringLiteral("folder")).toMap();
    // QVariant compares numbers across types, so an integer read back as a double could still
    // equal the original. The types are therefore checked separately.
    EXPECT_EQ(folder.value(QStringLiteral("size")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(folder.value(QStringLiteral("ratio")).typeId(), QMetaType::Double);
    EXPECT_EQ(folder.value(QStringLiteral("hidden")).typeId(), QMetaType::Bool);
    // QDateTime equality compares instants, not time zones, so the equality above does not show
    // that the date is in UTC.
    EXPECT_EQ(folder.value(QStringLiteral("modified")).toDateTime().timeSpec(), Qt::UTC);
}

// Types the format has no separate form for are written as the nearest plain kind: a hash returns
// as a map, a string list as a variant list, int and unsigned as qlonglong, float as double. A
// time at +1 hour returns as the same instant in UTC.
TEST(PropertyList, OtherQtFormsReadBackAsThePlainKinds)
{
    struct Case {
        const char* name;
        QVariant written;
        QVariant read;
    };
    const Case cases[] = {
        {"hash", QVariantHash{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}},
         QVariantMap{{QStringLiteral("a"), qlonglong(1)}, {QStringLiteral("b"), qlonglong(2)}}},
        {"string list", QStringList{QStringLiteral("x"), QStringLiteral("ÿ")},
         QVariantList{QStringLiteral("x"), QStringLiteral("ÿ")}},
        {"int", 7, qlonglong(7)},
        {"unsigned", 4000000000u, qlonglong(4000000000)},
        {"float", 0.5f, 0.5},
        {"local time", QDateTime::fromSecsSinceEpoch(1700000000, Qt::OffsetFromUTC, 3600),
         QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant back = PropertyList::decode(PropertyList::encode(c.written));
        EXPECT_EQ(back, c.read);
        // Needed beside the equality, since QVariant treats 7 as an int and 7 as a qlonglong as
        // equal.
        EXPECT_EQ(back.typeId(), c.read.typeId());
    }
    // Latin-1 lookups match keys stored in either string form.
    PropertyListReader reader;
    ASSERT_TRUE(reader.open(PropertyList::encode(QVariantMap{{QStringLiteral("café"), 1}, {QStringLiteral("cafe"), 2}})));
    // Byte e9 is é in Latin-1. That key is not ASCII and so is stored as UTF-16, while "cafe" is
    // stored as ASCII.
    EXPECT_EQ(reader.root().value(QLatin1StringView("caf\xe9")).integer(), 1);
    EXPECT_EQ(reader.root().value(QLatin1StringView("cafe")).integer(), 2);
    // A mere prefix of a stored key must not match.
    EXPECT_FALSE(reader.root().value(QLatin1StringView("caf")).isValid());
}

TEST(PropertyList, ReaderGivesTypedAccessAndMissingForOtherKinds)
{
    PropertyListReader reader;
    QString error;
    ASSERT_TRUE(reader.open(PropertyList::encode(sampleDocument()), &error)) << error.toStdString();
    const PlistNode root = reader.root();
    ASSERT_TRUE(root.isDictionary());
    const PlistNode folder = root.value(QLatin1StringView("folder"));
    ASSERT_TRUE(folder.isDictionary());
    EXPECT_EQ(folder.value(QLatin1StringView("name")).string(), QStringLiteral("Photos"));
    EXPECT_EQ(folder.value(QStringView(u"size")).integer(), 123456789012);
    // An integer may be read as a real, and this one is below 2^53, so the double is exact. There
    // is no such leniency between strings, booleans and numbers, as the next checks show.
    EXPECT_EQ(folder.value(QLatin1StringView("size")).real(), 123456789012.0);
    EXPECT_EQ(folder.value(QLatin1StringView("name")).integer(), std::nullopt);
    EXPECT_EQ(folder.value(QLatin1StringView("hidden")).integer(), std::nullopt);
    EXPECT_EQ(folder.value(QLatin1StringView("ratio")).boolean(), std::nullopt);
    EXPECT_FALSE(folder.value(QLatin1StringView("absent")).isValid());
    EXPECT_EQ(root.value(QStringView(u"unicode ключ")).string(), QStringLiteral("naïve – 🎵"));
    EXPECT_EQ(folder.count(), 6);
    EXPECT_EQ(folder.at(0).kind(), PlistNode::Kind::Invalid);   // not an array
    EXPECT_FALSE(folder.valueAt(99).isValid());
    const PlistNode list = root.value(QLatin1StringView("list"));
    EXPECT_EQ(list.count(), 11);
    EXPECT_EQ(list.at(5).integer(), std::numeric_limits<qint64>::min());
    EXPECT_FALSE(list.at(-1).isValid());
    EXPECT_FALSE(list.at(11).isValid());
    EXPECT_FALSE(PlistNode().toVariant().isValid());
}

TEST(PropertyList, ReadStringsTakeTheRoomTheyNeed)
{
    // A loaded index holds its folders' paths and names as read: a string read into a block rounded
    // up for growth (80 characters in room for 119) costs a third more for as long as it is kept.
    const QList<QString> texts{QStringLiteral("a"), QString(15, u'b'), QString(80, u'p'), QString(300, u'q'),
                               QStringLiteral("naïve – 🎵")};
    QVariantList list;
    for (const QString& t : texts)
        list.append(t);
    PropertyListReader reader;
    ASSERT_TRUE(reader.open(PropertyList::encode(QVariantMap{{QStringLiteral("texts"), list}})));
    const PlistNode read = reader.root().value(QLatin1StringView("texts"));
    ASSERT_EQ(read.count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].size());
        const std::optional<QString> s = read.at(i).string();
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(*s, texts[i]);
        // Allows four spare characters: the 80-character text may have room for 84, so a block
        // with room for 119 fails.
        EXPECT_LE(s->capacity(), s->size() + 4);
        // Read again into a string that has room, it reuses that room.
        QString into(400, u'x');
        // The string has room for 400 characters, so an unchanged address after the read shows
        // that no new block was allocated.
        const QChar* before = into.constData();
        ASSERT_TRUE(read.at(i).stringInto(into));
        EXPECT_EQ(into, texts[i]);
        if (texts[i].size() == 80) {
            EXPECT_EQ(into.constData(), before);
        }
    }
}

// Each case makes one mistake, and the writer has to remember it until finish(), which then
// returns no bytes. Later calls do not clear it: "value without key" still closes its dictionary
// and is refused all the same.
TEST(PropertyList, WriterRefusesUnbalancedOrUnsupportedInput)
{
    struct Case {
        const char* name;
        void (*build)(PropertyListWriter&);
    };
    const Case cases[] = {
        {"nothing", [](PropertyListWriter&) {}},
        {"open container", [](PropertyListWriter& w) { w.beginArray(); }},
        {"two roots", [](PropertyListWriter& w) { w.writeInteger(1); w.writeInteger(2); }},
        {"value without key", [](PropertyListWriter& w) { w.beginDictionary(); w.writeInteger(1); w.end(); }},
        {"key without value", [](PropertyListWriter& w) { w.beginDictionary(); w.key(QLatin1StringView("k")); w.end(); }},
        {"key in array", [](PropertyListWriter& w) { w.beginArray(); w.key(QLatin1StringView("k")); w.writeBool(true); w.end(); }},
        {"end at top", [](PropertyListWriter& w) { w.writeBool(true); w.end(); }},
        {"unsupported kind", [](PropertyListWriter& w) { w.writeVariant(QVariant::fromValue(QPoint(1, 2))); }},
        {"nested unsupported kind", [](PropertyListWriter& w) { w.writeVariant(QVariantList{QVariant(1), QVariant::fromValue(QPoint())}); }},
        {"invalid date", [](PropertyListWriter& w) { w.writeVariant(QDateTime()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyListWriter writer;
        c.build(writer);
        EXPECT_TRUE(writer.finish().isEmpty());
    }
    // An invalid QVariant has no form in the format, so even as the root it yields no bytes.
    EXPECT_TRUE(PropertyList::encode(QVariant()).isEmpty());
}

TEST(PropertyList, WriteFileReplacesAtomically)
{
    const QString dir = qmtest::makeTempDir();
    // The test does not create "sub" itself, so the first write has to cope with a missing folder,
    // and the second finds a file already in place.
    const QString path = dir + QStringLiteral("/sub/store.plist");
    const QByteArray first = PropertyList::encode(QVariantMap{{QStringLiteral("a"), 1}});
    const QByteArray second = PropertyList::encode(QVariantMap{{QStringLiteral("b"), 2}});
    QString error;
    ASSERT_TRUE(OwnFileWriter::writeFile(path, first, &error)) << error.toStdString();
    ASSERT_TRUE(OwnFileWriter::writeFile(path, second, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), second);
    // /proc accepts no new directories, even from root, so this write fails whatever rights the
    // test runs with.
    EXPECT_FALSE(OwnFileWriter::writeFile(QStringLiteral("/proc/quillmoor-no/such.plist"), first, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A document streamed into a device is the same bytes as one finished in memory, also when it is
// many times the streaming buffer and its shared keys and short strings were written long before
// they are met again; a refused write fails the finish.
TEST(PropertyList, StreamedDocumentEqualsTheFinishedOne)
{
    // Run unchanged against each writer, so any difference in the bytes comes from where they go.
    // The keys inside the records repeat 40000 times and the names every 500 records, while the
    // path keys are all distinct.
    auto build = [](PropertyListWriter& w) {
        w.beginDictionary();
        for (int i = 0; i < 40000; ++i) {
            w.key(QStringLiteral("/home/u/folder %1").arg(i));
            w.beginDictionary();
            w.key(QLatin1StringView("name"));
            w.writeString(QStringLiteral("file %1 ключ").arg(i % 500));
            w.key(QLatin1StringView("bytes"));
            // Mixes integer widths: every seventh value is the small i itself, the others grow to
            // 39999119997, which needs eight bytes.
            w.writeInteger(i % 7 == 0 ? i : i * 1000003LL);
            w.key(QLatin1StringView("modified"));
            w.writeDate(i * 0.5);
            w.key(QLatin1StringView("long"));
            w.writeString(QString(80, QChar(u'a' + i % 26)));
            w.key(QLatin1StringView("flag"));
            w.writeBool(i % 3 == 0);
            w.end();
        }
        w.end();
    };
    PropertyListWriter inMemory;
    build(inMemory);
    const QByteArray expected = inMemory.finish();
    // 4 << 20 is 4194304 bytes, a floor that keeps the document large if the builder is changed.
    ASSERT_GT(expected.size(), 4 << 20);

    QByteArray streamed;
    QBuffer device(&streamed);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    PropertyListWriter writer(&device);
    build(writer);
    EXPECT_TRUE(writer.finish().isEmpty());   // a streaming writer hands nothing back here
    ASSERT_TRUE(writer.finishToSink());
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of data.
    EXPECT_TRUE(streamed == expected);
    EXPECT_TRUE(PropertyList::decode(streamed).isValid());

    QBuffer closed;   // not open: every write is refused
    PropertyListWriter refused(&closed);
    // The builder runs to its end although the device takes nothing; the failure surfaces in
    // finishToSink().
    build(refused);
    EXPECT_FALSE(refused.finishToSink());
    PropertyListWriter noSink;
    noSink.writeBool(true);
    // The document is complete, but without a device there is nowhere to deliver it, so this
    // counts as failure.
    EXPECT_FALSE(noSink.finishToSink());
}
