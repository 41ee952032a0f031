#pragma once

// Binary property lists ("bplist00"): the format of every store file and of the defaults file.
//
// Two ways in:
// - PropertyList::encode / decode convert whole values to and from QVariant (small stores, defaults).
// - PropertyListWriter streams a large document out, and PropertyListReader reads one in place
//   through PlistNode handles without building a tree (the storage index: hundreds of thousands of
//   records). Both run in linear time; the reader's memory is the file plus its offset table.
//
// Value kinds and their QVariant forms: dictionary (QVariantMap), array (QVariantList), string (QString),
// integer (qlonglong), real (double), boolean (bool), date (QDateTime, UTC), data (QByteArray).
// Hostile input (truncated, bit-flipped, cyclic or out-of-range references, huge counts, deep nesting)
// fails with an error message; it never crashes or hangs.

#include <QByteArray>
#include <QIODevice>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class PropertyListWriter {
public:
    PropertyListWriter();
    // Streams the document into `sink` as it is written (the caller keeps the device open until
    // finishToSink()); only the bytes of short shared values and the object table stay in memory.
    // Given a folder, what a document holds until its end (the container section, a byte per
    // object) goes out as it is made to files with no name there instead of staying in memory; where
    // they cannot be made it stays in memory, and where the files fail later the document fails.
    explicit PropertyListWriter(QIODevice* sink, const QString& spillFolder = {});
    // A fragment of a document: written apart, on any thread, with the calls below, and put in its
    // place by append(). It holds any number of keys and values at its top level, every container
    // it opens closed. It cannot be finished on its own.
    struct Fragment {};
    explicit PropertyListWriter(Fragment);
    ~PropertyListWriter();
    PropertyListWriter(const PropertyListWriter&) = delete;
    PropertyListWriter& operator=(const PropertyListWriter&) = delete;

    // Containers are opened, filled and closed; in a dictionary every value is preceded by key().
    void beginDictionary();
    void beginArray();
    void end();

    void key(QStringView key);
    void key(QLatin1StringView key);
    // An integer as a key: its decimal text, as key() writes that text.
    void integerKey(qint64 key);

    void writeString(QStringView value);
    void writeInteger(qint64 value);
    void writeReal(double value);
    void writeBool(bool value);
    void writeDate(double secondsSince2001);   // the format's own epoch: 2001-01-01 00:00:00 UTC
    void writeDateTime(const QDateTime& value);
    void writeData(QByteArrayView value);
    // A dictionary of two integers, { firstKey: first, secondKey: second }: the same bytes as
    // beginDictionary(), key(), writeInteger(), key(), writeInteger(), end(), in one call.
    void writeIntegerPair(QLatin1StringView firstKey, qint64 first, QLatin1StringView secondKey, qint64 second);
    // Writes any value of the kinds listed above (QVariantHash and QStringList are accepted too).
    // Returns false, writing nothing, for a value of any other kind.
    bool writeVariant(const QVariant& value);

    // Puts a fragment's top-level keys and values in here, in order, as though they were written here
    // with the same calls: the document's bytes are those the calls would have made. Only the
    // numbering of the values and the lookup of shared ones run here; their bytes were made with the
    // fragment. The fragment is empty afterwards, ready to be written again. A fragment left open, or
    // one whose keys and values do not fit this place, fails the document.
    void append(PropertyListWriter& fragment);
    // Writes `count` items here in order, `write(out, from, to)` writing items [from, to) into `out`,
    // runs of `run` items at once: on `threads` threads of their own into fragments, each appended
    // on this thread as soon as the runs before it are, and on this thread too, which writes a run
    // in place when its turn comes before any thread took it and, beside one or two threads, a later
    // run as a fragment while the one it waits for is still being written (a run per thread and one
    // more made ahead). The
    // same bytes as writing every item here, which is what happens for no threads or a single run.
    // Returns false, the document unfinished, once `stop` is set; a failure of `write` is rethrown
    // here once the threads are done.
    using WriteRun = std::function<void(PropertyListWriter&, std::size_t, std::size_t)>;
    bool writeInOrder(std::size_t count, std::size_t run, int threads, const WriteRun& write,
                      const std::atomic<bool>* stop = nullptr);
    // The threads writeInOrder() is best given from the calling thread: one fewer than the cores it
    // may run on (it writes runs itself), at most four; none on a single core.
    static int fragmentThreads();

    // The finished document: exactly one top-level value, every container closed. Returns an empty
    // array when the writer is unbalanced, was given a value of another kind, or nests deeper than
    // PropertyListReader::maxDepth. After a successful finish() the writer is empty and can be reused.
    QByteArray finish();
    // The same for a writer with a sink: writes the rest of the document to it. False when the writer
    // was misused (as above) or the sink refused bytes; what reached the sink is then incomplete.
    // A writer without a sink returns false here, and one with a sink an empty array from finish().
    bool finishToSink();

private:
    bool finishDocument();
    // append() in two steps: the fragment's values put in here, then the fragment emptied.
    void absorb(const PropertyListWriter& fragment);
    void restart();
    struct State;
    std::unique_ptr<State> d;
};

class PropertyListReader;

// A handle on one value inside a PropertyListReader's document. Handles are cheap to copy and valid
// as long as the reader lives. Asking a value for a kind it is not gives the "missing" answer:
// std::nullopt, an invalid node or a count of 0. A handle knows its value's kind and extent from the
// moment it is made, so asking again costs nothing.
class PlistNode {
public:
    enum class Kind { Invalid, Dictionary, Array, String, Integer, Real, Boolean, Date, Data };

    PlistNode() = default;

    inline Kind kind() const;
    bool isValid() const { return kind() != Kind::Invalid; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isArray() const { return kind() == Kind::Array; }

    std::optional<QString> string() const;
    // The string into `out`, reusing its room; false (and `out` untouched) when this is not a string.
    bool stringInto(QString& out) const;
    // Whether this is a string of exactly `text`, made without a QString for plain ASCII.
    bool hasText(QLatin1StringView text) const;
    std::optional<qint64> integer() const;
    std::optional<double> real() const;          // integers read as reals too
    std::optional<bool> boolean() const;
    std::optional<double> dateSince2001() const; // seconds since 2001-01-01 UTC
    std::optional<QDateTime> dateTime() const;
    std::optional<QByteArray> data() const;

    // Arrays and dictionaries.
    qsizetype count() const;
    PlistNode at(qsizetype index) const;          // array element
    QString keyAt(qsizetype index) const;         // dictionary entry's key
    PlistNode keyNodeAt(qsizetype index) const;   // the same as a node (a string)
    PlistNode valueAt(qsizetype index) const;     // dictionary entry's value
    PlistNode value(QStringView key) const;       // dictionary lookup; invalid when absent
    PlistNode value(QLatin1StringView key) const;
    bool contains(QLatin1StringView key) const { return value(key).isValid(); }

    // The object numbers of a dictionary entry's key and value, without reading those objects (a
    // decoder that knows what a number means reads nothing more); noObject when out of range.
    static constexpr std::uint64_t noObject = ~std::uint64_t(0);
    std::uint64_t keyIdAt(qsizetype index) const { return refAt(Kind::Dictionary, index, 0); }
    std::uint64_t valueIdAt(qsizetype index) const { return refAt(Kind::Dictionary, index, m_count); }
    std::uint64_t idAt(qsizetype index) const { return refAt(Kind::Array, index, 0); }   // an array element's
    // A dictionary's key and value numbers all at once (`keys` and `values` hold count() each).
    void entryIds(std::uint64_t* keys, std::uint64_t* values) const;

    // The value's object number in its document. Writers store a key (and often a short string) once
    // and refer to it wherever it is used, so a decoder can remember what a number meant.
    std::uint64_t id() const { return m_object; }
    // Where the value lies in the document and where its entry in the offset table is, in bytes from
    // the start: a decoder of a large mapped file gives back the pages it has passed.
    struct Place {
        std::uint64_t object = 0;
        std::uint64_t tableEntry = 0;
    };
    Place place() const;

    // For a decoder of a document opened with Check::onAccess: marks this container as read. False
    // (and the reader marked damaged) when it was claimed before or is not a container: a decoder
    // that claims each container it walks reads a shared or cyclic one once and fails, instead of
    // reading it over and over.
    bool claim() const;

    // The whole subtree as a QVariant (invalid QVariant for an invalid node, and for a damaged,
    // cyclic or too deeply nested subtree of a document opened with Check::onAccess).
    QVariant toVariant() const;

private:
    friend class PropertyListReader;
    PlistNode(const PropertyListReader* reader, std::uint64_t object);
    // The index-th element of an array, or key (or value) of a dictionary; invalid when out of range.
    PlistNode element(Kind container, qsizetype index, bool dictionaryValue) const;
    template <typename Unit>
    PlistNode lookup(const Unit* key, qsizetype size) const;
    struct VariantCache;
    QVariant toVariant(VariantCache& cache, int depth) const;
    inline bool current() const;
    std::uint64_t refAt(Kind container, qsizetype index, std::uint64_t skip) const;
    const PropertyListReader* m_reader = nullptr;
    std::uint64_t m_object = 0;
    std::uint64_t m_body = 0;      // offset of the value's body
    std::uint64_t m_count = 0;     // bytes, characters or entries, by kind
    std::uint32_t m_generation = 0;
    std::uint8_t m_marker = 0;
};

class PropertyListReader {
public:
    PropertyListReader();
    ~PropertyListReader();
    PropertyListReader(const PropertyListReader&) = delete;
    PropertyListReader& operator=(const PropertyListReader&) = delete;

    // How much open() checks.
    // - whole: the whole document (header, trailer, offset table, every object's bounds and
    //   references, no reference cycles, nesting depth) in one linear pass before the first node.
    //   Scalars may be shared between containers, but a container reached twice is refused, so
    //   walking an opened document always takes time linear in its size.
    // - onAccess: the header, trailer and offset table only; every object is checked as a node is
    //   made of it, and a damaged one (or a reference out of range, or a key that is not a string)
    //   gives an invalid node and marks the reader damaged(). For a decoder that walks a document of
    //   known shape once, claim()ing each container: it checks and decodes in one pass, and must
    //   treat a damaged reader as a failed read.
    enum class Check { whole, onAccess };

    // On failure returns false and sets `error`. Re-opening invalidates earlier nodes. Nodes may be
    // read from several threads at once.
    bool open(QByteArray bytes, QString* error = nullptr, Check check = Check::whole);
    PlistNode root() const;
    // The node of object number `object` (an invalid one, the reader marked damaged, when there is
    // no such object).
    PlistNode node(std::uint64_t object) const;

    // Whether a node met damage in a document opened with Check::onAccess, and what it was.
    bool damaged() const;
    QString damage() const;

    static constexpr int maxDepth = 512;

private:
    friend class PlistNode;
    struct State;
    std::unique_ptr<State> d;
    // The open document's number (0: none), beside d for the nodes' inline checks.
    std::uint32_t m_generation = 0;
};

// A handle outliving a re-open of its reader must not read out of bounds.
bool PlistNode::current() const
{
    return m_reader && m_generation == m_reader->m_generation;
}

PlistNode::Kind PlistNode::kind() const
{
    if (!current())
        return Kind::Invalid;
    // The format's markers, by their high nibble (see PropertyListFormat.h).
    switch (m_marker >> 4) {
    case 0x0: return Kind::Boolean;
    case 0x1: return Kind::Integer;
    case 0x2: return Kind::Real;
    case 0x3: return Kind::Date;
    case 0x4: return Kind::Data;
    case 0x5:
    case 0x6: return Kind::String;
    case 0xA: return Kind::Array;
    case 0xD: return Kind::Dictionary;
    default: return Kind::Invalid;
    }
}

class PropertyList {
public:
    // Encodes `value` (see the kinds above). Returns an empty array when a value inside has another kind.
    static QByteArray encode(const QVariant& value);
    // Decodes a whole document; on failure returns an invalid QVariant and sets `error`.
    static QVariant decode(const QByteArray& bytes, QString* error = nullptr);
    // Whether a value of this kind is written as a signed integer (its toLongLong()); unsigned 64-bit
    // kinds are not among them, as they may not fit.
    static constexpr bool isSignedInteger(int typeId)
    {
        switch (typeId) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
        }
    }

    // Seconds between the Unix epoch and the format's epoch (2001-01-01 00:00:00 UTC).
    static constexpr double unixToReferenceOffset = 978307200.0;
};

} // namespace qm
