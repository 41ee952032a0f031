// Encodes and decodes a nested dictionary of folder-like records (100,000 by default, or the count
// given as the first argument) with our property-list codec, and 10,000 records with libplist for
// comparison. Prints wall time, file size and peak resident memory of each phase.
#include "Platform/PropertyList.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace qm;

namespace {

// A folder tree: every folder has up to `fanout` subfolders, numbered breadth first.
struct Tree {
    int count;
    int fanout = 8;
    QStringList names;   // made before timing: the records' own data, as an index holds it in memory
    // Sets both the number of names and the limit on child indexes, so an index below count always
    // has a name.
    explicit Tree(int n) : count(n)
    {
        names.reserve(n);
        for (int i = 0; i < n; ++i)
            names.append(QStringLiteral("Folder %1").arg(i));
    }
    // Children of i take the next block of fanout numbers: folder 0 has 1 to 8, folder 1 has 9 to
    // 16. Each folder but 0 therefore has exactly one parent, and a recursion from 0 meets every
    // index once.
    int firstChild(int i) const { return i * fanout + 1; }
};

// Writes folder i and, depth first, everything below it, so a parent's dictionary and array stay
// open while its children are written. The index must be below t.count, as names is read without a
// check.
void writeFolder(PropertyListWriter& w, const Tree& t, int i)
{
    w.beginDictionary();
    w.key(QLatin1StringView("name"));
    w.writeString(t.names[i]);
    w.key(QLatin1StringView("size"));
    // Widened before multiplying: at 300,000 records the product passes 2,147,483,647, the limit
    // of a 32-bit int.
    w.writeInteger(qint64(i) * 7919 + 4096);
    w.key(QLatin1StringView("allocated"));
    w.writeInteger(qint64(i) * 8192 + 8192);
    w.key(QLatin1StringView("files"));
    w.writeInteger(i % 300);
    w.key(QLatin1StringView("modified"));
    w.writeDate(700000000.0 + i);
    w.key(QLatin1StringView("kind"));
    w.writeString(u"folder");
    w.key(QLatin1StringView("hidden"));
    w.writeBool(i % 17 == 0);
    w.key(QLatin1StringView("children"));
    w.beginArray();
    // The count cuts the last block short. With 100,000 folders, folder 12,499 starts at 99,993
    // and gets 7 children instead of 8; folder 12,500 would start at 100,001, so it writes an
    // empty array.
    for (int c = t.firstChild(i); c < t.firstChild(i) + t.fanout && c < t.count; ++c)
        writeFolder(w, t, c);
    // Closes the children array; the next call closes the folder's dictionary.
    w.end();
    w.end();
}

QByteArray encodeOurs(const Tree& t)
{
    PropertyListWriter w;
    w.beginDictionary();
    w.key(QLatin1StringView("version"));
    w.writeInteger(3);
    w.key(QLatin1StringView("root"));
    writeFolder(w, t, 0);
    w.end();
    return w.finish();
}

// Walks every record the way the index loader does: typed reads by key.
qint64 walkOurs(const PlistNode& folder, int& records)
{
    ++records;
    // A missing or mistyped size adds nothing to the sum; the record is still counted.
    qint64 total = folder.value(QLatin1StringView("size")).integer().value_or(0);
    (void)folder.value(QLatin1StringView("name")).string();
    (void)folder.value(QLatin1StringView("modified")).dateSince2001();
    (void)folder.value(QLatin1StringView("hidden")).boolean();
    const PlistNode children = folder.value(QLatin1StringView("children"));
    for (qsizetype c = 0; c < children.count(); ++c)
        total += walkOurs(children.at(c), records);
    return total;
}

// Builds the same fields and tree shape as writeFolder, as libplist nodes. Each set or append
// hands the child node to its container, so the caller frees only the outermost one.
plist_t libplistFolder(const Tree& t, int i)
{
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "name", plist_new_string(t.names[i].toUtf8().constData()));
    plist_dict_set_item(d, "size", plist_new_uint(std::uint64_t(i) * 7919 + 4096));
    plist_dict_set_item(d, "allocated", plist_new_uint(std::uint64_t(i) * 8192 + 8192));
    plist_dict_set_item(d, "files", plist_new_uint(std::uint64_t(i % 300)));
    plist_dict_set_item(d, "modified", plist_new_date(700000000 + i, 0));
    plist_dict_set_item(d, "kind", plist_new_string("folder"));
    plist_dict_set_item(d, "hidden", plist_new_bool(i % 17 == 0));
    plist_t children = plist_new_array();
    for (int c = t.firstChild(i); c < t.firstChild(i) + t.fanout && c < t.count; ++c)
        plist_array_append_item(children, libplistFolder(t, c));
    plist_dict_set_item(d, "children", children);
    return d;
}

void resetPeak()
{
    // Writing 5 to clear_refs resets the peak resident size the kernel reports.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // The peak falls to what is resident now, not to zero, so each later figure includes data
    // still held. If the file can't be opened, the old peak simply stays.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    // A second argument sets the size of the libplist comparison; 0 skips it.
    const int libplistCount = argc > 2 ? std::atoi(argv[2]) : 10000;
    // Made before the baseline is read, so the names' memory counts towards the baseline and not
    // towards encoding alone.
    const Tree tree(count);
    std::printf("records: %d (ours), %d (libplist)\n", count, libplistCount);
    qmbench::report(QStringLiteral("baseline peak RSS"), mb(qmbench::peakRssBytes()), QStringLiteral("MiB"));

    QElapsedTimer timer;
    resetPeak();
    timer.start();
    const QByteArray bytes = encodeOurs(tree);
    qmbench::report(QStringLiteral("ours encode"), timer.nsecsElapsed() / 1e9, QStringLiteral("s"));
    qmbench::report(QStringLiteral("ours file size"), mb(bytes.size()), QStringLiteral("MiB"));
    qmbench::report(QStringLiteral("ours encode peak RSS"), mb(qmbench::peakRssBytes()), QStringLiteral("MiB"));

    resetPeak();
    timer.restart();
    PropertyListReader reader;
    QString error;
    if (!reader.open(bytes, &error)) {
        std::fprintf(stderr, "decode failed: %s\n", qPrintable(error));
        return 1;
    }
    // The timer keeps running, so the later reading covers open and walk together.
    const double openSeconds = timer.nsecsElapsed() / 1e9;
    int records = 0;
    const qint64 total = walkOurs(reader.root().value(QLatin1StringView("root")), records);
    qmbench::report(QStringLiteral("ours decode: open (validate)"), openSeconds, QStringLiteral("s"));
    qmbench::report(QStringLiteral("ours decode: open + walk every record"), timer.nsecsElapsed() / 1e9, QStringLiteral("s"));
    qmbench::report(QStringLiteral("ours decode peak RSS"), mb(qmbench::peakRssBytes()), QStringLiteral("MiB"));
    // A subtree lost in encoding or decoding shows up here as a lower count.
    if (records != count) {
        std::fprintf(stderr, "walked %d records, expected %d (total %lld)\n", records, count, total);
        return 1;
    }

    resetPeak();
    timer.restart();
    // Both bytes and the open reader are still alive, so this phase's peak includes them.
    const QVariant whole = PropertyList::decode(bytes);
    qmbench::report(QStringLiteral("ours decode to QVariant"), timer.nsecsElapsed() / 1e9, QStringLiteral("s"));
    qmbench::report(QStringLiteral("ours QVariant peak RSS"), mb(qmbench::peakRssBytes()), QStringLiteral("MiB"));
    if (!whole.isValid())
        return 1;

    if (libplistCount > 0) {
        const Tree small(libplistCount);
        timer.restart();
        const QByteArray oursSmall = encodeOurs(small);
        const double oursEncode = timer.nsecsElapsed() / 1e9;

        plist_t root = plist_new_dict();
        plist_dict_set_item(root, "version", plist_new_uint(3));
        plist_dict_set_item(root, "root", libplistFolder(small, 0));
        // Restarted after the node tree is built: libplist's time covers serializing alone, while
        // ours also covers writing out the records.
        timer.restart();
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &out, &length);
        const double theirEncode = timer.nsecsElapsed() / 1e9;
        plist_free(root);
        // The buffer belongs to libplist's allocator and is separate from the node tree, so each
        // needs its own free.
        plist_to_bin_free(out);

        timer.restart();
        plist_t back = nullptr;
        // Reads the bytes our encoder made, so both decoders work on the same input.
        plist_from_bin(oursSmall.constData(), uint32_t(oursSmall.size()), &back);
        const double theirDecode = timer.nsecsElapsed() / 1e9;
        plist_free(back);

        timer.restart();
        PropertyListReader smallReader;
        int smallRecords = 0;
        if (smallReader.open(oursSmall))
            walkOurs(smallReader.root().value(QLatin1StringView("root")), smallRecords);
        const double oursDecode = timer.nsecsElapsed() / 1e9;

        qmbench::report(QStringLiteral("libplist encode (%1)").arg(libplistCount), theirEncode, QStringLiteral("s"));
        qmbench::report(QStringLiteral("ours encode (%1)").arg(libplistCount), oursEncode, QStringLiteral("s"));
        qmbench::report(QStringLiteral("libplist decode (%1)").arg(libplistCount), theirDecode, QStringLiteral("s"));
        qmbench::report(QStringLiteral("ours decode + walk (%1)").arg(libplistCount), oursDecode, QStringLiteral("s"));
        // Above 1 means ours was faster: 0.02 s against 0.01 s gives 2. The floor of one
        // nanosecond prevents division by zero.
        qmbench::report(QStringLiteral("encode ratio libplist / ours"), theirEncode / std::max(oursEncode, 1e-9), QStringLiteral("x"));
    }
    return 0;
}
