// Interoperability with libplist, the reference implementation of the format: documents written by
// our writer read identically with libplist, and documents libplist writes read identically with ours.
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace qm;

namespace {

// plist_t is a plain void pointer, which is why the unique_ptr holds void. plist_free releases a
// node with everything below it, so only a root may be held this way: a child held too would be
// freed twice.
struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Builds the libplist tree recursively. A container takes over each child it is given, so the
// caller owns and frees just the returned root. The switch goes by exact type: an int or a
// QStringList is not converted but ends in the default branch, so the documents spell their
// integers as qlonglong.
plist_t toLibplist(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toLibplist(it.value()));
        return dict;
    }
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : v.toList())
            plist_array_append_item(array, toLibplist(item));
        return array;
    }
    case QMetaType::QString:
        return plist_new_string(v.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(v.toBool());
    case QMetaType::LongLong:
        // The cast keeps the bit pattern: -5 goes in as 18446744073709551611, and the opposite
        // cast in fromLibplist turns that number back into -5.
        return plist_new_uint(std::uint64_t(v.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), std::uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
        // libplist keeps dates as whole seconds and microseconds since 2001.
        const qint64 ms = v.toDateTime().toMSecsSinceEpoch() - qint64(PropertyList::unixToReferenceOffset) * 1000;
        // For 2023-11-14 22:13:20.125 ms is 721692800125, giving 721692800 seconds and 125000
        // microseconds. Before 2001 both parts are zero or negative, because / and % truncate
        // toward zero, and their sum still gives the right instant.
        return plist_new_date(int32_t(ms / 1000), int32_t((ms % 1000) * 1000));
    }
    default:
        // ADD_FAILURE marks the test failed but does not return, so a valid node must still be
        // handed to the container being built.
        ADD_FAILURE() << "no libplist form for " << v.typeName();
        return plist_new_string("");
    }
}

// Copies a libplist tree into Qt values. The node is only borrowed and stays with its owner, but
// the strings, data and keys libplist hands out are fresh allocations that have to be freed here.
QVariant fromLibplist(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // A null value is the sign that the iteration has ended. The key is a copy to free
            // each round, while the value still belongs to the dictionary and must not be freed.
            plist_dict_next_item(node, it, &key, &value);
            if (!value)
                break;
            map.insert(QString::fromUtf8(key), fromLibplist(value));
            std::free(key);
        }
        std::free(it);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            list.append(fromLibplist(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        const QString out = QString::fromUtf8(s);
        std::free(s);
        return out;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Values above the signed maximum wrap to negatives, undoing the cast made in toLibplist.
        return qlonglong(u);
    }
    case PLIST_REAL: {
        double r = 0;
        plist_get_real_val(node, &r);
        return r;
    }
    case PLIST_DATA: {
        char* p = nullptr;
        uint64_t n = 0;
        plist_get_data_val(node, &p, &n);
        const QByteArray out(p, qsizetype(n));
        std::free(p);
        return out;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Rounds to the nearest millisecond: 124999 microseconds becomes 125 ms, where integer
        // division would give 124 and the comparison would fail.
        const qint64 ms = qint64(sec) * 1000 + std::llround(usec / 1000.0);
        return QDateTime::fromMSecsSinceEpoch(ms + qint64(PropertyList::unixToReferenceOffset) * 1000, Qt::UTC);
    }
    default:
        // None of the test documents holds this text, so an unhandled node type shows up as a
        // mismatch.
        return QStringLiteral("<unexpected libplist node>");
    }
}

QByteArray libplistEncode(const QVariant& v)
{
    PlistPtr root(toLibplist(v));
    char* bytes = nullptr;
    uint32_t length = 0;
    // If nothing is written, bytes stays null and length 0, so the result is empty and the
    // caller's ASSERT_FALSE on isEmpty stops the test.
    plist_to_bin(root.get(), &bytes, &length);
    const QByteArray out(bytes, qsizetype(length));
    // The QByteArray above made its own copy, so libplist's buffer can be released before
    // returning.
    plist_to_bin_free(bytes);
    return out;
}

QVariant libplistDecode(const QByteArray& bytes)
{
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    // An unreadable file gives an invalid QVariant, which differs from each test document.
    if (!root)
        return {};
    PlistPtr guard(root);
    return fromLibplist(root);
}

QString repeated(const QString& s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Document {
    const char* name;
    QVariant value;
};

std::vector<Document> documents()
{
    std::vector<Document> docs;
    docs.push_back({"empty dictionary", QVariantMap{}});
    // The integers step through the storage widths: 200 fits one unsigned byte, 40000 two,
    // 3000000000 four, and 1 << 40 needs eight. Of the reals, 0.25 is exact even as a float, 1/3
    // is not, and 1e300 is beyond a float's range.
    docs.push_back({"scalars", QVariantMap{
        {QStringLiteral("zero"), qlonglong(0)},
        {QStringLiteral("byte"), qlonglong(200)},
        {QStringLiteral("short"), qlonglong(40000)},
        {QStringLiteral("word"), qlonglong(3000000000LL)},
        {QStringLiteral("long"), qlonglong(1) << 40},
        {QStringLiteral("max"), std::numeric_limits<qlonglong>::max()},
        {QStringLiteral("negative"), qlonglong(-5)},
        {QStringLiteral("min"), std::numeric_limits<qlonglong>::min()},
        {QStringLiteral("quarter"), 0.25},
        {QStringLiteral("third"), 1.0 / 3.0},
        {QStringLiteral("huge"), 1e300},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("date"), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20, 125), Qt::UTC)},
        {QStringLiteral("data"), QByteArray("\x00\xff\x10 bytes", 9)},
        {QStringLiteral("empty string"), QString()},
        {QStringLiteral("empty data"), QByteArray()},
    }});
    // The format keeps counts up to 14 in an object's first byte and writes longer ones as a
    // separate integer. The repeated texts have 440 and 300 characters, so that integer needs two
    // bytes, once for ASCII and once for UTF-16.
    docs.push_back({"strings", QVariantList{
        QStringLiteral("ascii"),
        repeated(QStringLiteral("long ascii "), 40),
        QStringLiteral("Ünïcödé"),
        QStringLiteral("日本語のファイル名"),
        QStringLiteral("surrogates 🎵🎶"),
        repeated(QStringLiteral("ü"), 300),
    }});
    {
        // Enough objects for two-byte references, long containers, a large data blob for wide offsets.
        QVariantList records;
        for (int i = 0; i < 400; ++i)
            records.append(QVariantMap{{QStringLiteral("path"), QStringLiteral("/home/user/folder %1").arg(i)},
                                       {QStringLiteral("bytes"), qlonglong(i) * 4096},
                                       {QStringLiteral("children"), QVariantList{qlonglong(i), qlonglong(i + 1)}}});
        docs.push_back({"many records", QVariantMap{{QStringLiteral("records"), records},
                                                    {QStringLiteral("blob"), QByteArray(70000, 'x')}}});
    }
    {
        QVariant nested = QStringLiteral("leaf");
        // Makes 100 levels, alternating from a dictionary around the leaf (i = 0) to a list
        // outermost (i = 99).
        for (int i = 0; i < 100; ++i)
            nested = (i % 2) ? QVariant(QVariantList{nested}) : QVariant(QVariantMap{{QStringLiteral("k"), nested}});
        docs.push_back({"nested", nested});
    }
    return docs;
}

} // namespace

TEST(PropertyListReference, OurFilesReadIdenticallyWithLibplist)
{
    for (const Document& doc : documents()) {
        SCOPED_TRACE(doc.name);
        const QByteArray ours = PropertyList::encode(doc.value);
        ASSERT_FALSE(ours.isEmpty());
        EXPECT_EQ(libplistDecode(ours), doc.value);
    }
}

TEST(PropertyListReference, LibplistFilesReadIdenticallyWithOurs)
{
    for (const Document& doc : documents()) {
        SCOPED_TRACE(doc.name);
        const QByteArray theirs = libplistEncode(doc.value);
        ASSERT_FALSE(theirs.isEmpty());
        QString error;
        EXPECT_EQ(PropertyList::decode(theirs, &error), doc.value) << error.toStdString();
        // The streaming reader agrees with the whole-document decode.
        PropertyListReader reader;
        ASSERT_TRUE(reader.open(theirs, &error)) << error.toStdString();
        EXPECT_EQ(reader.root().toVariant(), doc.value);
    }
}

TEST(PropertyListReference, SharedKeysAndStringsAreWrittenOnce)
{
    // 2,000 records with the same keys and the same short kind text: every repeated key or text
    // costs only a reference, so the file stays far below one copy per record.
    QVariantList records;
    // The integers all differ, so they cannot be shared. With two-byte references and offsets a
    // record takes 9 bytes of dictionary, 3 of integer, 2 for its entry in the array and 4 of
    // offsets, 18 in all.
    for (int i = 0; i < 2000; ++i)
        records.append(QVariantMap{{QStringLiteral("modificationDate"), qlonglong(1000 + i)},
                                   {QStringLiteral("kind"), QStringLiteral("public.folder")}});
    const QByteArray bytes = PropertyList::encode(records);
    // A record's own bytes are its dictionary, its integer and their offsets: under 20, while the
    // texts alone would take 35.
    EXPECT_LT(bytes.size(), 2000 * 20);
    EXPECT_EQ(libplistDecode(bytes), QVariant(records));
}
