#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>

using namespace qm;

namespace {

// Folder-like records [from, to) of the document below, as keys and values of its dictionary.
void buildRecords(PropertyListWriter& w, int from, int to)
{
    for (int i = from; i < to; ++i) {
        w.key(QStringLiteral("/home/u/folder %1").arg(i));
        w.beginDictionary();
        w.key(QLatin1StringView("name"));
        w.writeString(QStringLiteral("file %1 ключ").arg(i % 50));
        w.key(QLatin1StringView("bytes"));
        w.writeInteger(i % 7 == 0 ? i % 300 : (i % 5 == 0 ? -i : i * 1000003LL));
        w.key(QLatin1StringView("modified"));
        w.writeDate(i * 0.5 - 100.25);
        w.key(QLatin1StringView("path"));
        w.writeString(QStringLiteral("/home/u/") + QString(55 + i % 300, QChar(u'a' + i % 26)));
        w.key(QStringView(u"wide ключ"));
        w.writeString(QString(i % 200, QChar(u'é')));
        w.key(QLatin1StringView("caf\xe9"));
        w.writeReal(i / 3.0);
        w.key(QLatin1StringView("list"));
        w.beginArray();
        for (int k = 0; k < i % 20; ++k) {
            switch (k % 5) {
            case 0: w.writeInteger(k * 70000); break;
            case 1: w.writeBool(k % 2 == 0); break;
            case 2: w.writeData(QByteArray(k, char(k))); break;
            case 3: w.beginDictionary(); w.end(); break;
            default: w.writeString(QString::number(k)); break;
            }
        }
        w.end();
        w.key(QLatin1StringView("days"));
        w.beginDictionary();
        for (int d = 0; d < i % 17; ++d) {
            w.key(QLatin1StringView(QByteArray::number(9000 + (i + d) % 40)));
            w.writeInteger(d);
        }
        w.end();
        w.key(QLatin1StringView("flag"));
        w.writeBool(i % 3 == 0);
        w.end();
    }
}

// A document of `records` folder-like records with every kind of value, the shared ones (keys,
// short strings, small integers, booleans) met again and again, strings just under and over the
// lengths that change how they are stored, counts below and above 15, nested and empty containers.
void build(PropertyListWriter& w, int records)
{
    w.beginDictionary();
    buildRecords(w, 0, records);
    w.end();
}

std::string digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

} // namespace

// The writer's bytes are pinned: every stored file written by an earlier version must be written again
// as the same bytes. Sizes cover one-, two- and four-byte object references and offsets, and a document
// many times the streaming buffer; each is also streamed into a device and written twice by one writer,
// and streamed twice more by one writer that sets what it holds aside in files of a folder (the largest
// through several of them) or, the folder missing, keeps it after all.
TEST(PropertyListBytes, DocumentsAreWrittenAsBefore)
{
    struct Case {
        int records;
        qsizetype size;
        const char* digest;
    };
    const Case cases[] = {
        {0, 42, "9261ecceda608ef1"},
        {2, 495, "47d9e938203e3def"},
        {30, 9821, "5afcab4cdf126989"},
        {400, 241095, "cf428465a8de0401"},
        {12000, 8463288, "b67319d01109ed83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        PropertyListWriter w;
        build(w, c.records);
        const QByteArray bytes = w.finish();
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(digest(bytes), c.digest);
        build(w, c.records);
        EXPECT_TRUE(w.finish() == bytes);   // a finished writer starts afresh

        QByteArray streamed;
        QBuffer device(&streamed);
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        PropertyListWriter s(&device);
        build(s, c.records);
        ASSERT_TRUE(s.finishToSink());
        EXPECT_TRUE(streamed == bytes);
        EXPECT_TRUE(PropertyList::decode(bytes).isValid());

        QTemporaryDir folder;
        for (const QString& spill : {folder.path(), folder.filePath(QStringLiteral("missing"))}) {
            QByteArray spilled;
            QBuffer spilledDevice(&spilled);
            ASSERT_TRUE(spilledDevice.open(QIODevice::WriteOnly));
            PropertyListWriter t(&spilledDevice, spill);
            for (int round = 0; round < 2; ++round) {
                build(t, c.records);
                ASSERT_TRUE(t.finishToSink());
            }
            EXPECT_TRUE(spilled == bytes + bytes);
        }
        EXPECT_TRUE(QDir(folder.path()).isEmpty());   // nothing left behind
    }
    // A lone value is a document too.
    PropertyListWriter w;
    w.writeString(QStringLiteral("x"));
    EXPECT_EQ(w.finish().toHex().toStdString(),
              "62706c6973743030517808000000000000010100000000000000010000000000000000000000000000000a");
}

// The one-call forms (an integer key, a dictionary of two integers) write the bytes the plain calls
// write, also where their texts and numbers were met before as other values (a folder named "19000",
// a string "count") or come again after many others, and they fail the document where the plain
// calls would.
TEST(PropertyListBytes, OneCallFormsWriteWhatThePlainCallsWrite)
{
    auto document = [](bool oneCall) {
        PropertyListWriter w;
        w.beginDictionary();
        w.key(QLatin1StringView("names"));
        w.beginArray();
        w.writeString(QStringLiteral("19000"));
        w.writeString(QStringLiteral("count"));
        w.writeInteger(70000);
        w.end();
        const qint64 values[] = {0, 1, 255, 256, 65535, 65536, -1, 1LL << 40, 19000};
        for (int i = 0; i < 3000; ++i) {
            const qint64 day = 18990 + (i * 7919) % 5000;   // keys met again, after many others
            const qint64 count = values[i % std::size(values)];
            const qint64 bytes = values[(i / 3) % std::size(values)] * 3;
            if (oneCall) {
                w.integerKey(day);
                w.writeIntegerPair(QLatin1StringView("count"), count, QLatin1StringView("bytes"), bytes);
            } else {
                const QByteArray text = QByteArray::number(day);
                w.key(QLatin1StringView(text));
                w.beginDictionary();
                w.key(QLatin1StringView("count"));
                w.writeInteger(count);
                w.key(QLatin1StringView("bytes"));
                w.writeInteger(bytes);
                w.end();
            }
        }
        w.end();
        return w.finish();
    };
    const QByteArray plain = document(false);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_TRUE(document(true) == plain);

    struct Misuse {
        const char* what;
        std::function<void(PropertyListWriter&)> write;
    };
    const Misuse misuses[] = {
        {"a pair where a key is due", [](PropertyListWriter& w) {
             w.beginDictionary();
             w.writeIntegerPair(QLatin1StringView("a"), 1, QLatin1StringView("b"), 2);
             w.end();
         }},
        {"an integer key in an array", [](PropertyListWriter& w) {
             w.beginArray();
             w.integerKey(5);
             w.end();
         }},
        {"a second top-level value", [](PropertyListWriter& w) {
             w.writeIntegerPair(QLatin1StringView("a"), 1, QLatin1StringView("b"), 2);
             w.writeIntegerPair(QLatin1StringView("a"), 1, QLatin1StringView("b"), 2);
         }},
    };
    for (const Misuse& m : misuses) {
        SCOPED_TRACE(m.what);
        PropertyListWriter w;
        m.write(w);
        EXPECT_TRUE(w.finish().isEmpty());
    }
}

// Records written in fragments, on threads or not, in runs of one or many, come out as the bytes of
// the same records written in place: values first met in one run are shared by the runs after it
// (also keys too long for their size to fit in a byte), and the threads change nothing, whichever
// runs the writing thread takes itself. While the other threads' runs are held up (until it has
// written one as a fragment), the writing thread beside one or two others writes later runs rather
// than wait for them. On a thread limited to a few cores the writer is given one thread fewer than
// them: none on one core, where every run is written on the writing thread. Set aside in files as it
// is made, the document is the same. A stop or a failing run ends the write.
TEST(PropertyListBytes, RecordsWrittenInFragmentsAreWrittenAsInPlace)
{
    const auto records = [](PropertyListWriter& w, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            buildRecords(w, int(i), int(i) + 1);
            if (i % 3 == 0) {
                w.key(QString(300 + int(i % 2), QChar(u'k')));
                w.writeInteger(qint64(i));
            }
        }
    };
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    struct Case {
        int records;
        std::size_t run;
        int threads;
        bool held = false;   // the other threads' runs wait until the writing thread has written a
                             // fragment, and its first run in place until another thread began one
        int cores = 0;       // > 0: written on a thread limited to as many cores, with the threads
                             // the writer asks for there
        bool spilled = false;   // what the document holds set aside in files of a folder
    };
    const Case cases[] = {
        {30, 1, 0},           {30, 1, 3},          {30, 7, 2},           {400, 13, 3},
        {400, 1000, 3},       {12000, 97, 1},      {12000, 500, 4},      {12000, 12000, 2},
        {3000, 7, 1},         {400, 10, 1, true},  {400, 10, 2, true},   {400, 10, 0, false, 1},
        {400, 10, 0, false, 2},   {12000, 97, 1, false, 0, true},   {12000, 500, 4, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, runs of " << c.run << ", " << c.threads
                                        << " threads, " << (c.held ? "held, " : "") << c.cores << " cores"
                                        << (c.spilled ? ", spilled" : ""));
        if (c.cores > CPU_COUNT(&allowed))
            continue;   // this machine cannot be limited to that many
        PropertyListWriter plain;
        plain.beginDictionary();
        records(plain, 0, std::size_t(c.records));
        plain.end();
        const QByteArray expected = plain.finish();

        std::mutex lock;
        std::condition_variable changed;
        std::thread::id writing;
        PropertyListWriter* document = nullptr;
        bool othersBegun = false;   // a run begun on another thread
        bool fragmentHere = false;  // a fragment written on the writing thread
        std::vector<std::thread::id> writers;
        const auto run = [&](PropertyListWriter& w, std::size_t from, std::size_t to) {
            const bool here = std::this_thread::get_id() == writing;
            {
                std::unique_lock guard(lock);
                writers.push_back(std::this_thread::get_id());
                if (c.held && &w == document) {
                    changed.wait(guard, [&] { return othersBegun; });
                } else if (c.held && !here) {
                    othersBegun = true;
                    changed.notify_all();
                    changed.wait(guard, [&] { return fragmentHere; });
                }
            }
            records(w, from, to);
            if (here && &w != document) {
                std::lock_guard guard(lock);
                fragmentHere = true;
                changed.notify_all();
            }
        };
        QByteArray streamed;
        int threads = c.threads;
        bool written = false;
        const auto write = [&] {
            writing = std::this_thread::get_id();
            if (c.cores > 0) {
                cpu_set_t limited;
                CPU_ZERO(&limited);
                for (int cpu = 0, taken = 0; taken < c.cores; ++cpu)
                    if (CPU_ISSET(cpu, &allowed)) {
                        CPU_SET(cpu, &limited);
                        ++taken;
                    }
                if (::sched_setaffinity(0, sizeof limited, &limited) != 0)
                    return;
                threads = PropertyListWriter::fragmentThreads();
            }
            QBuffer device(&streamed);
            device.open(QIODevice::WriteOnly);
            QTemporaryDir folder;
            PropertyListWriter w(&device, c.spilled ? folder.path() : QString());
            document = &w;
            w.beginDictionary();
            written = w.writeInOrder(std::size_t(c.records), c.run, threads, run);
            w.end();
            written = written && w.finishToSink();
        };
        std::thread(write).join();
        ASSERT_TRUE(written);
        EXPECT_TRUE(streamed == expected);
        if (c.cores > 0) {
            EXPECT_EQ(threads, std::min(c.cores - 1, 4));
        }
        if (c.cores == 1) {
            EXPECT_EQ(std::count(writers.begin(), writers.end(), writing), std::ptrdiff_t(writers.size()));
        }
    }

    const auto writeAll = [](const std::atomic<bool>* stop, const PropertyListWriter::WriteRun& write) {
        PropertyListWriter w;
        w.beginDictionary();
        const bool done = w.writeInOrder(400, 10, 3, write, stop);
        return done;
    };
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(writeAll(&stop, [](PropertyListWriter& f, std::size_t from, std::size_t to) {
        buildRecords(f, int(from), int(to));
    }));
    EXPECT_THROW(writeAll(nullptr,
                          [](PropertyListWriter& f, std::size_t from, std::size_t to) {
                              if (from >= 200)
                                  throw std::runtime_error("run failed");
                              buildRecords(f, int(from), int(to));
                          }),
                 std::runtime_error);
}

// A fragment's top-level values go where it is appended, also as the whole document or as an
// array's elements; a fragment that does not fit its place, is left open, nests too deep or is
// appended into another fails the document. A fragment is empty once appended.
TEST(PropertyListBytes, FragmentsFitTheirPlace)
{
    using Write = std::function<void(PropertyListWriter&)>;
    const Write elements = [](PropertyListWriter& w) {
        w.writeInteger(7);
        w.writeString(QStringLiteral("seven"));
        w.writeBool(true);
        w.beginArray();
        w.writeInteger(7);
        w.end();
    };
    struct Fits {
        const char* what;
        Write plain;      // the whole document in place
        Write opening;    // before the fragment
        Write fragment;
        Write closing;    // after it
    };
    const Write nothing = [](PropertyListWriter&) {};
    const Write beginArray = [](PropertyListWriter& w) { w.beginArray(); };
    const Write end = [](PropertyListWriter& w) { w.end(); };
    const Fits fits[] = {
        {"the whole document", [](PropertyListWriter& w) { w.writeString(QStringLiteral("alone")); }, nothing,
         [](PropertyListWriter& w) { w.writeString(QStringLiteral("alone")); }, nothing},
        {"an array's elements around others",
         [&](PropertyListWriter& w) {
             w.beginArray();
             w.writeString(QStringLiteral("seven"));
             elements(w);
             w.writeInteger(7);
             w.end();
         },
         [](PropertyListWriter& w) {
             w.beginArray();
             w.writeString(QStringLiteral("seven"));
         },
         elements,
         [](PropertyListWriter& w) {
             w.writeInteger(7);
             w.end();
         }},
        {"nothing at all", [&](PropertyListWriter& w) { w.beginArray(); w.end(); }, beginArray, nothing, end},
    };
    for (const Fits& f : fits) {
        SCOPED_TRACE(f.what);
        PropertyListWriter plain;
        f.plain(plain);
        const QByteArray expected = plain.finish();
        ASSERT_FALSE(expected.isEmpty());
        PropertyListWriter w;
        PropertyListWriter fragment(PropertyListWriter::Fragment{});
        f.opening(w);
        f.fragment(fragment);
        w.append(fragment);
        f.closing(w);
        EXPECT_TRUE(w.finish() == expected);
        EXPECT_TRUE(fragment.finish().isEmpty());   // never a document of its own
    }

    struct Misfit {
        const char* what;
        Write opening;
        Write fragment;
    };
    const Misfit misfits[] = {
        {"a key in an array", beginArray, [](PropertyListWriter& w) { w.key(QLatin1StringView("k")); }},
        {"a value where a key is due",
         [](PropertyListWriter& w) { w.beginDictionary(); }, [](PropertyListWriter& w) { w.writeInteger(1); }},
        {"two values as the whole document", nothing, [](PropertyListWriter& w) {
             w.writeInteger(1);
             w.writeInteger(2);
         }},
        {"left open", beginArray, [](PropertyListWriter& w) { w.beginArray(); }},
        {"too deep", beginArray, [](PropertyListWriter& w) {
             for (int i = 0; i < PropertyListReader::maxDepth; ++i)
                 w.beginArray();
             for (int i = 0; i < PropertyListReader::maxDepth; ++i)
                 w.end();
         }},
    };
    for (const Misfit& m : misfits) {
        SCOPED_TRACE(m.what);
        PropertyListWriter w;
        PropertyListWriter fragment(PropertyListWriter::Fragment{});
        m.opening(w);
        m.fragment(fragment);
        w.append(fragment);
        for (int i = 0; i < PropertyListReader::maxDepth + 1; ++i)
            w.end();
        EXPECT_TRUE(w.finish().isEmpty());
    }
    PropertyListWriter outer(PropertyListWriter::Fragment{});
    PropertyListWriter inner(PropertyListWriter::Fragment{});
    outer.beginArray();
    inner.writeInteger(1);
    outer.append(inner);
    outer.end();
    PropertyListWriter w;
    w.append(outer);
    EXPECT_TRUE(w.finish().isEmpty());
}
