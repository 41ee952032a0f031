// Hostile input: damaged or crafted documents fail with an error, never crash or hang.
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

using namespace qm;

namespace {

// Big-endian: the loop fills from the last byte back, taking the low eight bits each time, so
// be(0x0108, 2) is 01 08. A value too wide for `bytes` loses its high bytes: be(300, 1) is 2C.
QByteArray be(std::uint64_t v, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xFF);
    return out;
}

// Lays out `objects` (object i at index i) with an offset table and trailer; trailer fields can be
// overridden to craft damaged files.
struct Layout {
    std::vector<QByteArray> objects;
    // Goes into the trailer only. References inside `objects` are raw bytes laid down by the
    // caller, who has to write them in this width for the document to be well formed.
    int refSize = 1;
    int offsetSize = 2;
    std::uint64_t top = 0;
    // The overrides change what the trailer claims, not what is laid out: the offset table still
    // has one entry per object and still sits right behind the last one.
    std::optional<std::uint64_t> countOverride;
    std::optional<std::uint64_t> tableOverride;

    QByteArray bytes() const
    {
        QByteArray out("bplist00");
        std::vector<std::uint64_t> offsets;
        for (const QByteArray& o : objects) {
            // Taken before the object is added, so it is the object's first byte; the first one is
            // 8, just past the header.
            offsets.push_back(std::uint64_t(out.size()));
            out += o;
        }
        const std::uint64_t table = std::uint64_t(out.size());
        for (std::uint64_t o : offsets)
            out += be(o, offsetSize);
        // The trailer is 32 bytes: six zeros, the two sizes at 6 and 7, then count, top object and
        // table offset at 8, 16 and 24. mutate() aims at these same positions.
        out += QByteArray(6, '\0');
        out += char(offsetSize);
        out += char(refSize);
        out += be(countOverride.value_or(objects.size()), 8);
        out += be(top, 8);
        out += be(tableOverride.value_or(table), 8);
        return out;
    }
};

// Takes ints so that markers such as 0xA1 and computed references can be listed without a
// narrowing error; each keeps only its low byte.
QByteArray obj(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out += char(b);
    return out;
}

// Visits everything the document holds through every accessor.
void walk(const PlistNode& node, int depth = 0)
{
    // A failed ASSERT returns from this call alone, which still ends the descent here; the callers
    // above go on with their next child.
    ASSERT_LE(depth, PropertyListReader::maxDepth);
    (void)node.string();
    (void)node.integer();
    (void)node.real();
    (void)node.boolean();
    (void)node.dateTime();
    (void)node.data();
    // The accessors above run on every node whatever its type, so asking for the wrong type is
    // covered too. Results are dropped: getting through is the test.
    for (qsizetype i = 0; i < node.count(); ++i) {
        if (node.isDictionary()) {
            (void)node.keyAt(i);
            (void)node.value(node.keyAt(i));
            walk(node.valueAt(i), depth + 1);
        } else {
            walk(node.at(i), depth + 1);
        }
    }
    (void)node.value(QLatin1StringView("name"));
}

QByteArray nestedArrays(int depth)
{
    // Array i holds array i + 1; the last is empty.
    Layout l;
    // Depth 3 gives A1 01, A1 02, A0: two arrays of one element, then an empty one. Past index 255
    // the reference is cut to a byte here, which the second loop puts right.
    for (int i = 0; i < depth; ++i)
        l.objects.push_back(i + 1 < depth ? obj({0xA1, i + 1}) : obj({0xA0}));
    l.refSize = depth > 255 ? 2 : 1;
    // Rewrites each reference as two bytes, high byte first, to match refSize: index 300 becomes
    // 01 2C. The last array holds no reference and stays as it is.
    if (l.refSize == 2)
        for (int i = 0; i + 1 < depth; ++i)
            l.objects[i] = obj({0xA1, (i + 1) >> 8, (i + 1) & 0xFF});
    return l.bytes();
}

// Damages `bytes` one of five ways, by `round`: flipped bits, truncation, a run of random bytes, an
// absurd trailer field, a marker claiming a huge length.
void mutate(QByteArray& bytes, int round, QRandomGenerator& rng)
{
    // The last case draws from n - 40, so `bytes` has to be longer than 40, the header and trailer
    // together.
    const int n = int(bytes.size());
    switch (round % 5) {
    case 0:   // a few flipped bits
        // One to four flips. Two may hit the same bit and cancel out, so a round can leave the
        // document undamaged.
        for (int k = 0, flips = 1 + int(rng.bounded(4)); k < flips; ++k)
            bytes[rng.bounded(n)] ^= char(1 << rng.bounded(8));
        break;
    case 1:   // truncated
        // Keeps 0 to n - 1 bytes, so at least one is lost and the result may be empty.
        bytes.truncate(rng.bounded(n));
        break;
    case 2:   // a run of random bytes
        for (int at = int(rng.bounded(n)), k = 0; k < 8 && at + k < n; ++k)
            bytes[at + k] = char(rng.bounded(256));
        break;
    case 3: { // an absurd count or size in the trailer
        const int field = int(rng.bounded(5));
        // Positions within the 32-byte trailer, paired by index with the widths below: offset
        // size, reference size, object count, top object, table offset.
        const int offsets[] = {6, 7, 8, 16, 24};
        const int widths[] = {1, 1, 8, 8, 8};
        // The random value is drawn whether or not it is picked, so each such round uses up the
        // same draws. In a one-byte field be() cuts the large values down to FF.
        const std::uint64_t values[] = {0, 1, 3, 0xFF, 0x7FFFFFFF, 0xFFFFFFFFFFFFFFFFull, rng.generate64()};
        const QByteArray v = be(values[rng.bounded(7)], widths[field]);
        bytes.replace(n - 32 + offsets[field], widths[field], v);
        break;
    }
    case 4: { // a marker made to claim a huge length
        // Falls between the header and the trailer: with n = 60 it is 8 to 27, and the trailer
        // starts at 28.
        const int at = 8 + int(rng.bounded(n - 40));
        // A low half of F says the count follows as an integer of its own, and 0x13 announces one
        // of eight bytes, so whatever bytes come next are read as the count. The high half, the
        // object's type, is kept.
        bytes[at] = char((bytes[at] & 0xF0) | 0x0F);
        if (at + 1 < n)
            bytes[at + 1] = char(0x13);
        break;
    }
    }
}

QList<QByteArray> mutationSeeds()
{
    QVariantList records;
    // Blobs run from 0 to 39 bytes, so their lengths are stored both in the marker (up to 14) and
    // after it. The sizes go from 0 to 39000117 and so need integers of different widths.
    for (int i = 0; i < 40; ++i)
        records.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("folder %1").arg(i)},
                                   {QStringLiteral("size"), qlonglong(i) * 1000003},
                                   {QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC)},
                                   {QStringLiteral("tags"), QVariantList{QStringLiteral("ä"), true, 0.5}},
                                   {QStringLiteral("blob"), QByteArray(i, 'b')}});
    return {
        PropertyList::encode(QVariantMap{{QStringLiteral("records"), records}}),
        PropertyList::encode(QVariantList{QStringLiteral("x"), qlonglong(-1), QVariantMap{}}),
        nestedArrays(40),
    };
}

} // namespace

TEST(PropertyListHostile, CraftedDocumentsFailCleanly)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray ascii = obj({0x51, 'a'});
    // Returns the Layout rather than its bytes, so that a trailer field can still be overridden
    // before it is laid out.
    auto layout = [](std::vector<QByteArray> objects, std::uint64_t top = 0) {
        Layout l;
        l.objects = std::move(objects);
        l.top = top;
        return l;
    };
    // A lone boolean makes a valid document of 43 bytes, so the one field changed in each of these
    // is the only reason to refuse it.
    Layout countTooLarge = layout({obj({0x08})});
    countTooLarge.countOverride = 1ull << 60;
    Layout tablePastEnd = layout({obj({0x08})});
    tablePastEnd.tableOverride = 1ull << 40;
    Layout tableInHeader = layout({obj({0x08})});
    tableInHeader.tableOverride = 3;
    Layout badRefSize = layout({obj({0x08})});
    badRefSize.refSize = 9;
    Layout zeroRefSize = layout({obj({0x08})});
    zeroRefSize.refSize = 0;
    Layout zeroObjects = layout({obj({0x08})});
    zeroObjects.countOverride = 0;

    // Length cases claim more than is there: 0x63 promises three UTF-16 units, six bytes, and four
    // follow; 5F 11 FF FF promises 65535 characters and one follows. The container shared twice
    // forms no cycle, yet is refused as well.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header only", QByteArray("bplist00")},
        {"wrong header", layout({obj({0x08})}).bytes().replace(0, 8, "bplist01")},
        {"xml", QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>                                  ")},
        {"object count absurd", countTooLarge.bytes()},
        {"offset table past the end", tablePastEnd.bytes()},
        {"offset table inside the header", tableInHeader.bytes()},
        {"reference size 9", badRefSize.bytes()},
        {"reference size 0", zeroRefSize.bytes()},
        {"no objects", zeroObjects.bytes()},
        {"top object out of range", layout({obj({0x08})}, 5).bytes()},
        {"array referencing itself", layout({obj({0xA1, 0})}).bytes()},
        {"two arrays in a cycle", layout({obj({0xA1, 1}), obj({0xA1, 0})}).bytes()},
        {"container shared twice", layout({obj({0xA2, 1, 1}), obj({0xA0})}).bytes()},
        {"reference out of range", layout({obj({0xA1, 9})}).bytes()},
        {"array count far beyond the file", layout({obj({0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}).bytes()},
        {"string count beyond the file", layout({obj({0x5F, 0x11, 0xFF, 0xFF, 'a'})}).bytes()},
        {"utf-16 string cut short", layout({obj({0x63, 0, 'a', 0, 'b'})}).bytes()},
        {"count marker not an integer", layout({obj({0x5F, 0x51, 3, 'a', 'b', 'c'})}).bytes()},
        {"integer of 32 bytes", layout({obj({0x15, 1, 2, 3, 4})}).bytes()},
        {"real of 2 bytes", layout({obj({0x21, 1, 2})}).bytes()},
        {"null object", layout({obj({0x00})}).bytes()},
        {"uid object", layout({obj({0x80, 1})}).bytes()},
        {"set object", layout({obj({0xC0})}).bytes()},
        {"unknown marker", layout({obj({0x70})}).bytes()},
        {"dictionary key not a string", layout({obj({0xD1, 1, 2}), obj({0x10, 1}), ascii}).bytes()},
        {"nested deeper than allowed", nestedArrays(PropertyListReader::maxDepth + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyListReader reader;
        QString error;
        EXPECT_FALSE(reader.open(c.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(reader.root().isValid());
        EXPECT_FALSE(PropertyList::decode(c.bytes).isValid());
        // Checked as it is read: the open fails, or reading the document does.
        PropertyListReader onAccess;
        // Opening may succeed here, since the damage may only show on reading; then the whole
        // document has to come out as an invalid value, not a partial one.
        if (onAccess.open(c.bytes, nullptr, PropertyListReader::Check::onAccess)) {
            EXPECT_FALSE(onAccess.root().toVariant().isValid());
        }
    }
}

TEST(PropertyListHostile, OddButValidDocumentsRead)
{
    // Shared scalars, the deepest allowed nesting, floats and 16-byte integers are all legal.
    Layout shared;
    // Two entries, key references first and then values: both keys are object 1 ("k") and both
    // values object 2 (7). The repeated key counts twice, and a lookup finds 7 whichever entry it
    // takes.
    shared.objects = {obj({0xD2, 1, 1, 2, 2}), obj({0x51, 'k'}), obj({0x10, 7})};
    PropertyListReader reader;
    QString error;
    ASSERT_TRUE(reader.open(shared.bytes(), &error)) << error.toStdString();
    EXPECT_EQ(reader.root().count(), 2);
    EXPECT_EQ(reader.root().value(QLatin1StringView("k")).integer(), 7);

    // The same reader is opened again on another document. With the maxDepth + 1 case above, this
    // pins the limit from both sides.
    ASSERT_TRUE(reader.open(nestedArrays(PropertyListReader::maxDepth), &error)) << error.toStdString();
    EXPECT_TRUE(reader.root().toVariant().isValid());

    Layout scalars;
    // In order: the float 0.25, then 16-byte integers: -2 in two's complement, 2^64 - 1 (low eight
    // bytes all FF), and 2^64 (a 1 just above them).
    scalars.objects = {obj({0xA4, 1, 2, 3, 4}), obj({0x22, 0x3E, 0x80, 0, 0}),
                       obj({0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}),
                       obj({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                       obj({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})};
    ASSERT_TRUE(reader.open(scalars.bytes(), &error)) << error.toStdString();
    EXPECT_EQ(reader.root().at(0).real(), 0.25);
    EXPECT_EQ(reader.root().at(1).integer(), -2);
    EXPECT_EQ(reader.root().at(2).integer(), std::nullopt);   // 2^64 - 1 does not fit
    // A double cannot hold 2^64 - 1, so this literal rounds to 2^64, the same number as expected
    // of the next element.
    EXPECT_EQ(reader.root().at(2).real(), 18446744073709551615.0);
    // Beyond 64 bits: the nearest real, also as a whole value (never an unset one).
    EXPECT_EQ(reader.root().at(3).integer(), std::nullopt);
    EXPECT_EQ(reader.root().at(3).real(), 18446744073709551616.0);
    EXPECT_EQ(reader.root().toVariant().toList().value(3), QVariant(18446744073709551616.0));
}

TEST(PropertyListHostile, MutatedDocumentsNeverCrashOrHang)
{
    const QList<QByteArray> seeds = mutationSeeds();
    // One generator serves all seeds in turn, so a round's damage depends on every draw before it:
    // a failing round is reproduced by running from the start.
    QRandomGenerator rng(20231114);   // fixed: failures reproduce
    int accepted = 0;
    int total = 0;
    for (const QByteArray& seed : seeds) {
        ASSERT_FALSE(seed.isEmpty());
        // 4000 rounds give each of the five kinds of damage 800 turns per seed.
        for (int round = 0; round < 4000; ++round) {
            QByteArray bytes = seed;
            mutate(bytes, round, rng);
            PropertyListReader reader;
            QString error;
            ++total;
            if (reader.open(bytes, &error)) {
                ++accepted;
                // A damaged document that was accepted has to hold up under every accessor, since
                // its bad parts may lie deep inside.
                walk(reader.root());
                (void)reader.root().toVariant();
            } else {
                EXPECT_FALSE(error.isEmpty());
            }
        }
    }
    // Most damage is caught; some (a flipped bit inside a string) leaves a valid document.
    EXPECT_LT(accepted, total);
}

// A document checked as it is read reads exactly as one checked whole first: the same values, and
// a failure wherever the whole check refuses the document.
TEST(PropertyListHostile, CheckedOnAccessReadsAsCheckedWhole)
{
    QRandomGenerator rng(20261213);   // fixed: failures reproduce
    int refused = 0;
    for (const QByteArray& seed : mutationSeeds()) {
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = seed;
            mutate(bytes, round, rng);
            PropertyListReader whole;
            PropertyListReader onAccess;
            const bool wholeOpens = whole.open(bytes);
            // A refusal at opening and a failure while reading both end as an invalid QVariant, so
            // one comparison with the whole check covers either.
            const QVariant lazily = onAccess.open(bytes, nullptr, PropertyListReader::Check::onAccess)
                ? onAccess.root().toVariant()
                : QVariant();
            SCOPED_TRACE(round);
            ASSERT_EQ(wholeOpens, lazily.isValid());
            if (wholeOpens) {
                ASSERT_EQ(whole.root().toVariant(), lazily);
            }
            else
                ++refused;
        }
    }
    // Had no document been refused, the agreement on failures would have gone untested.
    EXPECT_GT(refused, 0);
}
