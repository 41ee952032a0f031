#include "Platform/PropertyListWriterParts.h"

#include "Platform/ParallelChunks.h"

#include <QStringList>
#include <QtEndian>

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace qm {

using namespace plist;

// ---------------------------------------------------------------------------------------------
// Writer
//
// Scalars are written straight into the output buffer as they arrive, and the buffer goes to the sink
// whenever it is full (about a megabyte). A container's object number is taken when it opens (so the
// root is object 0); its references gather on a stack and, when it closes, go to the container
// section, kept aside until the last scalar is out: containers follow all scalars in the file, in the
// order they closed. The section keeps each reference as a variable-length difference from the one
// before it (most are a few numbers apart: half the size of the written form), and finish() writes
// them out as fixed-width numbers.
//
// Each object leaves one byte behind, its size (0 for a container, 255 for a long value whose size is
// kept aside), and a bit telling whether it is a container. finish() notes each container's offset as
// it writes the section out (a table that grows as the section gives its room back) and then makes the
// offset table in one pass. Given a folder to spill into, the section and the size bytes go out to
// files with no name there as they are made and are read back once at the end (a 1M-file index: 36 MB
// and 10 MB the save no longer holds). Short values
// met again (keys, short strings, small integers, booleans) are written once and referred to by
// number.
//
// A fragment is written the same way into a writer of its own on another thread, numbering from 0;
// append() numbers its values on from the document's, in order, and looks up the shared ones, so that
// the document is the one the same calls would have made in place.

using namespace plist::writer;

struct PropertyListWriter::State {
    // Object numbers are 32-bit: a document of four billion objects is far beyond any store, and
    // half-size references keep the writer's side buffers small.
    using ObjectId = std::uint32_t;
    static constexpr std::uint64_t maxObjects = 0xFFFFFFFFull;
    static constexpr qsizetype sinkBuffer = 1 << 20;
    static constexpr std::uint8_t containerSize = 0;
    static constexpr std::uint8_t longSize = 255;

    // The document's bytes not yet handed to the sink (all of them without a sink) are the first
    // `used` bytes of `out`, whose size is the room; `flushed` bytes went before them.
    QByteArray out;
    char* buf = nullptr;
    qsizetype used = 0;
    QIODevice* sink = nullptr;
    std::uint64_t flushed = 0;

    std::uint64_t objects = 0;
    // Per object: its size, containerSize or longSize. Given a spill, those of the first
    // `sizesSpilled` objects went out to it a stretch at a time (`sizesSpill`), `sizes` holding the
    // rest.
    BlockArray<std::uint8_t> sizes;
    BlockArray<std::uint64_t> longSizes;     // sizes of the long values, in object order
    std::unique_ptr<Spill> sizesSpill;
    std::uint64_t sizesSpilled = 0;
    QString spillFolder;
    std::uint64_t containers = 0;
    // A bit per object, set for a container: in words of 64 objects, the last one being filled.
    BlockArray<std::uint64_t> containerBits;
    std::uint64_t containerWord = 0;
    // Per container, by its number in opening order: its offset in the section, set as the section
    // goes out. A closed container is known there by its object number; its number among containers
    // is the count of containers before it, counted per 64 objects in `containersBefore`.
    ContainerOffsets containerAt;
    std::vector<std::uint32_t> containersBefore;
    // Per closed container: (count << 2 | repeated << 1 | dictionary), its object number as a
    // difference from the one closed before, then its keys, each a difference from the one before
    // it (the first from the first key of the dictionary closed before), then its values or
    // elements as putValues() writes them. A dictionary whose keys are those of the last one of its
    // size in the block (`repeated`, see RepeatedKeys) has its values only.
    RecordBlocks section;
    std::uint64_t sectionSize = 0;        // as written, with four-byte references
    ObjectId lastClosed = 0;
    ObjectId lastFirstKey = 0;
    ObjectId lastShared = 0;              // the last value below its container's newest (see putValues)
    RepeatedKeys keysMet;                 // of the section's block being filled

    struct Frame {
        ObjectId object;
        bool dictionary;
        bool keyPending;
        std::size_t start;                // into `stack`
    };
    std::vector<Frame> frames;
    std::vector<ObjectId> stack;          // open containers' references (dict: key, value pairs)

    bool haveRoot = false;
    bool failed = false;

    // A fragment numbers its own values from 0, keeps all its bytes (no header, no sink) and shares
    // small integers and booleans through the table below like texts, so that each value it met
    // first is listed there. What it places at its top level, and each container it closes with
    // its references, are kept in order for append() (absorb) to number again.
    bool fragment = false;
    struct Item {
        ObjectId object;
        bool key;
    };
    std::vector<Item> top;
    struct Closed {
        ObjectId object;
        bool dictionary;
        std::uint32_t references;         // how many of `closedReferences` are its
    };
    std::vector<Closed> closed;
    std::vector<ObjectId> closedReferences;
    std::size_t deepest = 0;              // containers open at once at most
    std::vector<ObjectId> renumbered;     // while absorbing: a fragment's objects by their own numbers

    // Shared values: open addressing over 8-byte slots (part of the hash, the value's number among
    // them), each value's whole hash, object, length and bytes kept aside in `uniques` and `kept`
    // (the sink may have the written ones already). Neither grows by copying what it holds; the
    // slots alone are laid out again when they fill, from `uniques` in order.
    struct Slot {
        std::uint32_t tag;                // the hash's high half
        std::uint32_t unique;             // + 1; 0 = empty
    };
    struct Unique {
        std::uint64_t hash;
        const char* bytes;
        ObjectId object;
        std::uint32_t length;
    };
    ZeroedArray<Slot> slots;
    BlockArray<Unique> uniques;
    ByteBlocks kept;
    struct Recent {
        std::uint64_t hash = 0;
        std::uint32_t length = 0;         // 0 = empty: no value is empty
        ObjectId object = 0;
        char bytes[48];
    };
    static constexpr std::size_t recentSlots = 1024;
    std::unique_ptr<Recent[]> recents = std::make_unique<Recent[]>(recentSlots);
    static constexpr qsizetype maxShared = 4096;   // longer keys are written each time
    // Integers of one or two bytes and booleans, by value (object + 1; 0 = not written yet): no
    // other value has their encodings.
    std::unique_ptr<ObjectId[]> smallIntegers;
    ObjectId booleans[2] = {0, 0};
    // Short texts (keys, kinds) by where they are: a text written from a literal or a table is found
    // again without encoding or hashing it. The text is compared too, so a reused buffer is never
    // mistaken for what it held before.
    struct KnownText {
        const void* at = nullptr;
        std::uint32_t bytes = 0;
        bool wide = false;
        ObjectId object = 0;
        char text[32];
    };
    // Integer keys by value (direct-mapped; object + 1, 0 = not yet met): a day or an hour used as a
    // key is made into text and looked for among the shared values once.
    struct IntegerKey {
        qint64 value = 0;
        ObjectId object = 0;
    };
    static constexpr int integerKeyBits = 12;
    std::unique_ptr<IntegerKey[]> integerKeys;
    static constexpr int knownTextBits = 8;
    std::unique_ptr<KnownText[]> knownTexts = std::make_unique<KnownText[]>(std::size_t(1) << knownTextBits);

    // The slot for a text of `bytes` bytes (UTF-16 units when `wide`) at `at`; null when the text is
    // too long to be kept. `found` tells whether the slot holds it.
    KnownText* knownText(const void* at, std::size_t bytes, bool wide, bool& found)
    {
        found = false;
        if (bytes == 0 || bytes > sizeof KnownText::text)
            return nullptr;
        const std::uint64_t h = (std::uint64_t(std::uintptr_t(at)) ^ bytes) * 0x9E3779B97F4A7C15ull;
        KnownText* k = &knownTexts[h >> (64 - knownTextBits)];
        found = k->at == at && k->bytes == bytes && k->wide == wide
            && (bytes <= 16 ? sameBytes(k->text, static_cast<const char*>(at), bytes)
                            : std::memcmp(k->text, at, bytes) == 0);
        return k;
    }

    static void remember(KnownText* k, const void* at, std::size_t bytes, bool wide, ObjectId object)
    {
        if (!k)
            return;
        k->at = at;
        k->bytes = std::uint32_t(bytes);
        k->wide = wide;
        k->object = object;
        std::memcpy(k->text, at, bytes);
    }

    explicit State(QIODevice* sink = nullptr, const QString& spillFolder = {}) : sink(sink), spillFolder(spillFolder)
    {
        out.resize(sink ? sinkBuffer : 4096);
        buf = out.data();
        std::memcpy(buf, "bplist00", headerSize);
        used = headerSize;
        slots = ZeroedArray<Slot>(sink ? 1 << 16 : 1 << 10);
        if (sink && !spillFolder.isEmpty()) {
            section.spillTo(spillFolder);
            sizesSpill = std::make_unique<Spill>(spillFolder);
            if (!sizesSpill->ok())
                sizesSpill.reset();
        }
    }

    explicit State(PropertyListWriter::Fragment)
        : sizes(false), longSizes(false), fragment(true), uniques(false), kept(64 << 10)
    {
        out.resize(64 << 10);
        buf = out.data();
        slots = ZeroedArray<Slot>(1 << 12);
    }

    // A fragment empty again, keeping the room it grew (a thread writes one fragment after another).
    void clearFragment()
    {
        used = 0;
        objects = 0;
        sizes.clear();
        longSizes.clear();
        containers = 0;
        containerBits.clear();
        containerWord = 0;
        frames.clear();
        stack.clear();
        failed = false;
        top.clear();
        closed.clear();
        closedReferences.clear();
        deepest = 0;
        std::fill_n(slots.data(), slots.size(), Slot{});
        uniques.clear();
        kept.clear();
        std::fill_n(recents.get(), recentSlots, Recent{});
        std::fill_n(knownTexts.get(), std::size_t(1) << knownTextBits, KnownText{});
        if (integerKeys)
            std::fill_n(integerKeys.get(), std::size_t(1) << integerKeyBits, IntegerKey{});
    }

    std::uint64_t position() const { return flushed + std::uint64_t(used); }

    // Room for `n` more bytes at buf + used.
    char* room(qsizetype n)
    {
        if (used + n > out.size()) [[unlikely]]
            grow(n);
        return buf + used;
    }

    void grow(qsizetype n)
    {
        if (sink) {
            flushOut();
            if (used + n <= out.size())
                return;
        }
        out.resize(std::max(used + n, out.size() * 2));
        buf = out.data();
    }

    // Hands the gathered bytes to the sink. After a refused write the rest of the document is
    // dropped as it comes: the finish fails.
    void flushOut()
    {
        if (!sink || used == 0)
            return;
        if (!failed && sink->write(buf, used) != used)
            failed = true;
        flushed += std::uint64_t(used);
        used = 0;
    }

    // `n` bytes made elsewhere, straight to the sink when there is one.
    void put(const char* p, qsizetype n)
    {
        if (sink) {
            flushOut();
            if (!failed && sink->write(p, n) != n)
                failed = true;
            flushed += std::uint64_t(n);
            return;
        }
        std::memcpy(room(n), p, std::size_t(n));
        used += n;
    }

    ObjectId newObject(std::uint64_t size)
    {
        if (objects >= maxObjects - 1)
            failed = true;
        if (size == containerSize || size < longSize) {
            sizes.push_back(std::uint8_t(size));
        } else {
            sizes.push_back(longSize);
            longSizes.push_back(size);
        }
        markObject(objects, size == containerSize);
        if (sizes.size() == spillSizesAt) [[unlikely]]
            spillSizes();
        return ObjectId(objects++);
    }

    void markObject(std::uint64_t object, bool container)
    {
        containerWord |= std::uint64_t(container) << (object & 63);
        if ((object & 63) == 63) {
            containerBits.push_back(containerWord);
            containerWord = 0;
        }
    }

    void addSizes(const std::uint8_t* from, std::size_t k)
    {
        if (!sizesSpill) {
            sizes.append(from, k);
            return;
        }
        while (k > 0) {
            const std::size_t n = std::min(k, spillSizesAt - sizes.size());
            sizes.append(from, n);
            if (sizes.size() == spillSizesAt)
                spillSizes();
            from += n;
            k -= n;
        }
    }

    // With a spill, the sizes held go out once they fill the first of their blocks.
    static constexpr std::size_t spillSizesAt = BlockArray<std::uint8_t>::firstCount;
    [[gnu::noinline]] void spillSizes()
    {
        if (!sizesSpill)
            return;
        for (std::size_t i = 0; i < sizes.size(); i += BlockArray<std::uint8_t>::firstCount)
            sizesSpill->put(&sizes[i], std::min(sizes.size() - i, BlockArray<std::uint8_t>::firstCount));
        sizesSpilled += sizes.size();
        sizes.clear();
    }

    // Called before every value: checks the value has a place and records the reference.
    void place(ObjectId object)
    {
        if (frames.empty()) {
            if (fragment)
                top.push_back(Item{object, false});
            else
                haveRoot = true;
            return;
        }
        Frame& f = frames.back();
        f.keyPending = false;
        stack.push_back(object);
    }

    bool canPlace() const
    {
        if (failed)
            return false;
        if (frames.empty())
            return fragment || !haveRoot;
        const Frame& f = frames.back();
        return !f.dictionary || f.keyPending;
    }

    static std::uint32_t tagOf(std::uint64_t h) { return std::uint32_t(h >> 32); }

    void growSlots()
    {
        slots = ZeroedArray<Slot>(slots.size() * 2);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t u = 0; u < uniques.size(); ++u) {
            const std::uint64_t h = uniques[u].hash;
            std::size_t i = h & mask;
            while (slots[i].unique)
                i = (i + 1) & mask;
            slots[i] = Slot{tagOf(h), std::uint32_t(u + 1)};
        }
    }

    // The value just encoded at buf + used, `n` bytes, as an object: a new one, or when `dedupe` an
    // equal one written before.
    ObjectId commit(qsizetype n, bool dedupe)
    {
        const char* p = buf + used;
        if (!dedupe || n > maxShared) {
            used += n;
            return newObject(std::uint64_t(n));
        }
        const std::uint64_t h = hashShort(p, std::size_t(n));
        // The values met lately first: a small table that stays in the cache, before the whole one.
        Recent* recent = nullptr;
        if (n <= qsizetype(sizeof Recent::bytes)) {
            recent = &recents[h & (recentSlots - 1)];
            if (recent->hash == h && recent->length == std::uint32_t(n) && sameBytes(recent->bytes, p, std::size_t(n)))
                return recent->object;
        }
        const ObjectId object = shared(p, n, h);
        if (recent) {
            recent->hash = h;
            recent->length = std::uint32_t(n);
            recent->object = object;
            std::memcpy(recent->bytes, p, std::size_t(n));
        }
        return object;
    }

    // The value at `p` (not yet taken as written) as an equal one met before, else as a new object.
    ObjectId shared(const char* p, qsizetype n, std::uint64_t h)
    {
        std::size_t slot;
        if (const ObjectId* met = lookUp(p, n, h, slot))
            return *met;
        used += n;
        return addShared(p, n, h, slot);
    }

    // The object of an equal value met before, else null and the free slot the value would take.
    const ObjectId* lookUp(const char* p, qsizetype n, std::uint64_t h, std::size_t& slot)
    {
        const std::size_t mask = slots.size() - 1;
        const std::uint32_t tag = tagOf(h);
        std::size_t i = h & mask;
        while (slots[i].unique) {
            if (slots[i].tag == tag) {
                const Unique& u = uniques[slots[i].unique - 1];
                if (u.hash == h && u.length == std::uint32_t(n) && sameBytes(u.bytes, p, std::size_t(n)))
                    return &u.object;
            }
            i = (i + 1) & mask;
        }
        slot = i;
        return nullptr;
    }

    // A new object for a value not met before, kept in the table at the free `slot` lookUp() gave.
    ObjectId addShared(const char* p, qsizetype n, std::uint64_t h, std::size_t slot)
    {
        const ObjectId object = newObject(std::uint64_t(n));
        uniques.push_back(Unique{h, kept.keep(p, std::size_t(n)), object, std::uint32_t(n)});
        slots[slot] = Slot{tagOf(h), std::uint32_t(uniques.size())};
        if (uniques.size() * 2 > slots.size())
            growSlots();
        return object;
    }

    void scalar(qsizetype n, bool dedupe)
    {
        if (!canPlace()) {
            failed = true;
            return;
        }
        place(commit(n, dedupe));
    }

    bool canKey()
    {
        if (failed || (frames.empty() ? !fragment : !frames.back().dictionary || frames.back().keyPending)) {
            failed = true;
            return false;
        }
        return true;
    }

    void placeKey(ObjectId object)
    {
        if (frames.empty()) {
            top.push_back(Item{object, true});
            return;
        }
        frames.back().keyPending = true;
        stack.push_back(object);
    }

    void addKey(qsizetype n)
    {
        if (canKey())
            placeKey(commit(n, true));
    }

    // A value kept by its own value rather than its bytes: `known` holds its object + 1 once written.
    void sharedScalar(ObjectId& known, qsizetype n)
    {
        if (!canPlace()) {
            failed = true;
            return;
        }
        if (fragment) {
            place(commit(n, true));
            return;
        }
        if (!known) {
            known = newObject(std::uint64_t(n)) + 1;
            used += n;
        }
        place(known - 1);
    }

    void begin(bool dictionary)
    {
        // Deeper than the reader accepts would make a file that cannot be read back.
        if (!canPlace() || frames.size() >= std::size_t(PropertyListReader::maxDepth)) {
            failed = true;
            return;
        }
        const ObjectId object = newObject(containerSize);
        ++containers;
        place(object);
        frames.push_back(Frame{object, dictionary, false, stack.size()});
        deepest = std::max(deepest, frames.size());
    }

    // The number of the container that is object `object` among the containers.
    std::uint32_t containerOf(std::uint64_t object) const
    {
        const std::size_t word = std::size_t(object >> 6);
        const std::uint64_t bits = word < containerBits.size() ? containerBits[word] : containerWord;
        return containersBefore[word] + countBits(bits & ((std::uint64_t(1) << (object & 63)) - 1));
    }

    void countContainers()
    {
        containersBefore.assign(containerBits.size() + 1, 0);
        std::uint32_t count = 0;
        for (std::size_t word = 0; word < containerBits.size(); ++word) {
            containersBefore[word] = count;
            count += countBits(containerBits[word]);
        }
        containersBefore[containerBits.size()] = count;
    }

    // Records the closed container and its references in the section (a fragment keeps them as
    // they are, for absorb()).
    void close(const Frame& f)
    {
        const std::size_t n = stack.size() - f.start;
        if (fragment) {
            closed.push_back(Closed{f.object, f.dictionary, std::uint32_t(n)});
            closedReferences.insert(closedReferences.end(), stack.begin() + std::ptrdiff_t(f.start), stack.end());
        } else {
            closeWith(f.object, f.dictionary, stack.data() + f.start, n);
        }
        stack.resize(f.start);
    }

    // The container that is object `object`, closed on its `n` references.
    void closeWith(ObjectId object, bool dictionary, const ObjectId* r, std::size_t n)
    {
        const std::size_t count = dictionary ? n / 2 : n;
        sectionSize += std::uint64_t(markerSize(count)) + 4 * std::uint64_t(n);
        bool fresh;
        char* const start = section.room(18 + 5 * n, fresh);   // two numbers and n, the last stored eight bytes wide
        if (fresh) {
            // Each block starts from nothing, so that blocks can be read apart from each other.
            lastClosed = 0;
            lastFirstKey = 0;
            lastShared = 0;
            keysMet.clear();
        }
        const bool repeated = dictionary && keysMet.repeat(r, count, 2);
        char* p = putVarint(start, (std::uint64_t(count) << 2) | (repeated ? 2 : 0) | (dictionary ? 1 : 0));
        p = putVarint(p, zigzag(std::int64_t(object) - std::int64_t(lastClosed)));
        lastClosed = object;
        auto put = [&p](const ObjectId* refs, std::size_t count, std::size_t step, std::int64_t previous) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::int64_t ref = refs[i * step];
                p = putVarint(p, zigzag(ref - previous));
                previous = ref;
            }
        };
        if (dictionary) {
            if (!repeated)
                put(r, count, 2, lastFirstKey);
            p = putValues(p, r + 1, count, 2, object, lastShared);
            if (count > 0)
                lastFirstKey = r[0];
        } else {
            p = putValues(p, r, n, 1, object, lastShared);
        }
        section.commit(std::size_t(p - start), std::uint64_t(markerSize(count)) + 4 * std::uint64_t(n));
    }

    template <typename Text>
    [[gnu::noinline]] ObjectId newKey(Text key, KnownText* known)
    {
        char* p = room(markerSize(std::uint64_t(key.size())) + 2 * key.size());
        const ObjectId object = commit(encode(p, key), true);
        remember(known, key.data(), std::size_t(key.size()) * sizeof(*key.data()), sizeof(*key.data()) == 2, object);
        return object;
    }

    // The object of a key's text: one met before at the same place, else encoded and shared.
    template <typename Text>
    ObjectId keyObject(Text key)
    {
        bool found;
        KnownText* known = knownText(key.data(), std::size_t(key.size()) * sizeof(*key.data()),
                                     sizeof(*key.data()) == 2, found);
        return found ? known->object : newKey(key, known);
    }

    ObjectId integerKeyObject(qint64 value)
    {
        if (!integerKeys)
            integerKeys = std::make_unique<IntegerKey[]>(std::size_t(1) << integerKeyBits);
        IntegerKey& k = integerKeys[std::uint64_t(value) & ((std::uint64_t(1) << integerKeyBits) - 1)];
        if (k.object && k.value == value)
            return k.object - 1;
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        const QLatin1StringView key(text, end - text);
        char* p = room(markerSize(std::uint64_t(key.size())) + key.size());
        const ObjectId object = commit(encode(p, key), true);
        k = IntegerKey{value, object + 1};
        return object;
    }

    // An integer's object: small ones are written once and shared by value, others each time.
    ObjectId integerObject(qint64 value)
    {
        if (value >= 0 && value <= 0xFFFF && fragment) {
            const int bytes = value <= 0xFF ? 1 : 2;
            char* p = room(1 + bytes);
            p[0] = char(MarkerInt | (bytes - 1));
            putBigEndian(p + 1, std::uint64_t(value), bytes);
            return commit(1 + bytes, true);
        }
        if (value >= 0 && value <= 0xFFFF) {
            if (!smallIntegers)
                smallIntegers = std::make_unique<ObjectId[]>(0x10000);
            ObjectId& known = smallIntegers[std::size_t(value)];
            if (!known) {
                const int bytes = value <= 0xFF ? 1 : 2;
                char* p = room(1 + bytes);
                p[0] = char(MarkerInt | (bytes - 1));
                putBigEndian(p + 1, std::uint64_t(value), bytes);
                known = newObject(std::uint64_t(1 + bytes)) + 1;
                used += 1 + bytes;
            }
            return known - 1;
        }
        const int bytes = value < 0 ? 8 : bytesForUnsigned(std::uint64_t(value));
        char* p = room(1 + bytes);
        p[0] = char(MarkerInt | log2Size(bytes));
        if (bytes == 4)
            qToBigEndian(std::uint32_t(value), p + 1);
        else
            qToBigEndian(std::uint64_t(value), p + 1);
        return commit(1 + bytes, false);
    }

    [[gnu::noinline]] void newString(QStringView value, KnownText* known)
    {
        char* p = room(markerSize(std::uint64_t(value.size())) + 2 * value.size());
        const ObjectId object = commit(encode(p, value), value.size() <= 64);
        place(object);
        remember(known, value.utf16(), std::size_t(value.size()) * 2, true, object);
    }

    void absorb(const State& f);
    void take(const char* p, std::size_t n);
    bool finishDocument();
    void writeSection(int refSize);
    void writeBlock(const char* p, std::size_t size, char* q, std::uint64_t at);
    void writeOffsetTable(std::uint64_t base, int offsetSize, SpillReading& spilledSizes);
};

PropertyListWriter::PropertyListWriter() : d(std::make_unique<State>()) {}

PropertyListWriter::PropertyListWriter(QIODevice* sink, const QString& spillFolder)
    : d(std::make_unique<State>(sink, spillFolder))
{
}

PropertyListWriter::PropertyListWriter(Fragment) : d(std::make_unique<State>(Fragment{})) {}

PropertyListWriter::~PropertyListWriter() = default;

void PropertyListWriter::beginDictionary() { d->begin(true); }
void PropertyListWriter::beginArray() { d->begin(false); }

void PropertyListWriter::end()
{
    if (d->failed || d->frames.empty() || d->frames.back().keyPending) {
        d->failed = true;
        return;
    }
    const State::Frame f = d->frames.back();
    d->frames.pop_back();
    d->close(f);
}

// Keys and strings: a text met before is placed at once; anything else is encoded (out of line, so
// that the common case stays small).
void PropertyListWriter::key(QStringView key)
{
    if (d->canKey())
        d->placeKey(d->keyObject(key));
}

void PropertyListWriter::key(QLatin1StringView key)
{
    if (d->canKey())
        d->placeKey(d->keyObject(key));
}

void PropertyListWriter::integerKey(qint64 key)
{
    if (d->canKey())
        d->placeKey(d->integerKeyObject(key));
}

void PropertyListWriter::writeString(QStringView value)
{
    bool found;
    State::KnownText* known = d->knownText(value.utf16(), std::size_t(value.size()) * 2, true, found);
    if (!d->canPlace())
        d->failed = true;
    else if (found)
        d->place(known->object);
    else
        d->newString(value, known);
}

void PropertyListWriter::writeInteger(qint64 value)
{
    if (!d->canPlace())
        d->failed = true;
    else
        d->place(d->integerObject(value));
}

void PropertyListWriter::writeIntegerPair(QLatin1StringView firstKey, qint64 first, QLatin1StringView secondKey,
                                          qint64 second)
{
    // As the six calls would: the dictionary's number first, then each key and value in turn.
    d->begin(true);
    if (d->failed)
        return;
    const State::Frame f = d->frames.back();
    d->frames.pop_back();
    d->stack.push_back(d->keyObject(firstKey));
    d->stack.push_back(d->integerObject(first));
    d->stack.push_back(d->keyObject(secondKey));
    d->stack.push_back(d->integerObject(second));
    d->close(f);
}

void PropertyListWriter::writeReal(double value)
{
    char* p = d->room(9);
    p[0] = char(MarkerReal | 3);
    qToBigEndian(std::bit_cast<std::uint64_t>(value), p + 1);
    d->scalar(9, false);
}

void PropertyListWriter::writeBool(bool value)
{
    char* p = d->room(1);
    p[0] = char(value ? MarkerTrue : MarkerFalse);
    d->sharedScalar(d->booleans[value ? 1 : 0], 1);
}

void PropertyListWriter::writeDate(double secondsSince2001)
{
    char* p = d->room(9);
    p[0] = char(MarkerDate);
    qToBigEndian(std::bit_cast<std::uint64_t>(secondsSince2001), p + 1);
    d->scalar(9, false);
}

void PropertyListWriter::writeDateTime(const QDateTime& value)
{
    const double unixSeconds = double(value.toMSecsSinceEpoch()) / 1000.0;
    writeDate(unixSeconds - PropertyList::unixToReferenceOffset);
}

void PropertyListWriter::writeData(QByteArrayView value)
{
    char* p = d->room(markerSize(std::uint64_t(value.size())) + value.size());
    const int m = putMarker(p, MarkerData, std::uint64_t(value.size()));
    if (!value.isEmpty())
        std::memcpy(p + m, value.data(), std::size_t(value.size()));
    d->scalar(m + value.size(), false);
}

bool PropertyListWriter::writeVariant(const QVariant& value)
{
    if (d->failed)
        return false;
    if (PropertyList::isSignedInteger(value.typeId())) {
        writeInteger(value.toLongLong());
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        beginDictionary();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            key(it.key());
            if (!writeVariant(it.value()))
                return false;
        }
        end();
        return true;
    }
    case QMetaType::QVariantHash: {
        // Through a map, so that keys come sorted and equal hashes give equal files.
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return writeVariant(map);
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        beginArray();
        for (const QVariant& v : list)
            if (!writeVariant(v))
                return false;
        end();
        return true;
    }
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        beginArray();
        for (const QString& s : list)
            writeString(s);
        end();
        return true;
    }
    case QMetaType::QString:
        writeString(value.toString());
        return true;
    case QMetaType::Bool:
        writeBool(value.toBool());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return d->failed = true, false;
        writeInteger(qint64(u));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        writeReal(value.toDouble());
        return true;
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid())
            return d->failed = true, false;
        writeDateTime(value.toDateTime());
        return true;
    case QMetaType::QByteArray:
        writeData(value.toByteArray());
        return true;
    default:
        d->failed = true;
        return false;
    }
}

void PropertyListWriter::append(PropertyListWriter& fragment)
{
    absorb(fragment);
    fragment.restart();
}

void PropertyListWriter::absorb(const PropertyListWriter& fragment)
{
    if (!fragment.d->fragment || d->fragment)
        d->failed = true;
    else
        d->absorb(*fragment.d);
}

void PropertyListWriter::restart()
{
    if (d->fragment)
        d->clearFragment();
    else
        d = std::make_unique<State>(Fragment{});
}

// The fragment's objects in its order, numbered on from this document's: its containers and the
// values it did not share as new objects, each value it shared as the one met before here when there
// is one (else as a new one, shared from then on). The bytes of the values that are new here go out
// in runs straight from the fragment's; then its closed containers are recorded with their
// references numbered again, and its top-level keys and values placed here.
void PropertyListWriter::State::absorb(const State& f)
{
    if (failed)
        return;
    if (f.failed || !f.frames.empty() || frames.size() + f.deepest > std::size_t(PropertyListReader::maxDepth)) {
        failed = true;
        return;
    }
    renumbered.resize(std::size_t(f.objects));
    const char* p = f.buf;
    const char* run = p;   // the start of the bytes not yet taken
    std::size_t longs = 0;
    const std::size_t sharedCount = f.uniques.size();
    constexpr std::size_t ahead = 8;
    std::uint64_t i = 0;
    for (std::size_t u = 0;; ++u) {
        // The objects up to the next shared one are new here, in order: their sizes taken over a
        // stretch at a time (a fragment's blocks are all as large as the first).
        const std::uint64_t next = u < sharedCount ? f.uniques[u].object : f.objects;
        if (objects + (next - i) >= maxObjects - 1)
            failed = true;
        while (i < next) {
            constexpr std::size_t stretch = BlockArray<std::uint8_t>::firstCount;
            const std::uint8_t* from = &f.sizes[i];
            const std::size_t k = std::size_t(std::min<std::uint64_t>(next - i, stretch - (i & (stretch - 1))));
            addSizes(from, k);
            std::uint64_t bytes = 0;
            std::uint32_t empty = 0;
            std::uint32_t long_ = 0;
            for (std::size_t j = 0; j < k; ++j) {
                renumbered[i + j] = ObjectId(objects + j);
                markObject(objects + j, from[j] == containerSize);
                bytes += from[j];
                empty += from[j] == containerSize;
                long_ += from[j] == longSize;
            }
            objects += k;
            containers += empty;
            p += bytes;
            for (std::uint32_t l = 0; l < long_; ++l, ++longs) {
                longSizes.push_back(f.longSizes[longs]);
                p += f.longSizes[longs] - longSize;
            }
            i += k;
        }
        if (u == sharedCount)
            break;
        // A shared value: the one met here before, else new from here on.
        const std::uint64_t h = f.uniques[u].hash;
        if (u + ahead < sharedCount)
            __builtin_prefetch(&slots[f.uniques[u + ahead].hash & (slots.size() - 1)]);
        const std::uint8_t size = f.sizes[i];
        const std::uint64_t n = size == longSize ? f.longSizes[longs++] : size;
        const ObjectId* met = nullptr;
        std::size_t slot = 0;
        ObjectId* known = nullptr;   // small integers and booleans are kept by value
        const std::uint8_t marker = std::uint8_t(p[0]);
        if (marker == MarkerFalse || marker == MarkerTrue) {
            known = &booleans[marker == MarkerTrue ? 1 : 0];
        } else if (marker == MarkerInt || marker == (MarkerInt | 1)) {
            if (!smallIntegers)
                smallIntegers = std::make_unique<ObjectId[]>(0x10000);
            const std::size_t value = marker == MarkerInt ? std::uint8_t(p[1])
                                                          : std::size_t(std::uint8_t(p[1])) << 8 | std::uint8_t(p[2]);
            known = &smallIntegers[value];
        } else {
            met = lookUp(p, qsizetype(n), h, slot);
        }
        if (known && *known)
            met = known;   // object + 1
        if (met) {
            renumbered[i] = known ? *met - 1 : *met;
            take(run, std::size_t(p - run));
            run = p + n;
        } else if (known) {
            renumbered[i] = newObject(n);
            *known = renumbered[i] + 1;
        } else {
            renumbered[i] = addShared(p, qsizetype(n), h, slot);
        }
        p += n;
        ++i;
    }
    take(run, std::size_t(p - run));

    std::vector<ObjectId> references;
    const ObjectId* r = f.closedReferences.data();
    for (const Closed& c : f.closed) {
        references.resize(c.references);
        for (std::uint32_t k = 0; k < c.references; ++k)
            references[k] = renumbered[r[k]];
        r += c.references;
        closeWith(renumbered[c.object], c.dictionary, references.data(), c.references);
    }
    for (const Item& item : f.top) {
        if (item.key) {
            if (!canKey())
                return;
            placeKey(renumbered[item.object]);
        } else {
            if (!canPlace()) {
                failed = true;
                return;
            }
            place(renumbered[item.object]);
        }
    }
}

// `n` bytes made elsewhere, into the output as it fills (many of them straight to the sink).
void PropertyListWriter::State::take(const char* p, std::size_t n)
{
    if (sink && n >= 4096) {
        put(p, qsizetype(n));
        return;
    }
    if (!sink) {
        std::memcpy(room(qsizetype(n)), p, n);
        used += qsizetype(n);
        return;
    }
    while (n > 0) {
        if (used == out.size())
            flushOut();
        const std::size_t k = std::min(n, std::size_t(out.size() - used));
        std::memcpy(buf + used, p, k);
        used += qsizetype(k);
        p += k;
        n -= k;
    }
}

bool PropertyListWriter::finishDocument() { return d->finishDocument(); }

QByteArray PropertyListWriter::finish()
{
    if (d->sink || !finishDocument())
        return {};
    QByteArray out = std::move(d->out);
    out.resize(d->used);
    out.squeeze();
    d = std::make_unique<State>();
    return out;
}

bool PropertyListWriter::finishToSink()
{
    if (!d->sink)
        return false;
    const bool done = finishDocument();
    d = std::make_unique<State>(d->sink, d->spillFolder);
    return done;
}

bool PropertyListWriter::State::finishDocument()
{
    if (failed || fragment || !frames.empty() || !haveRoot)
        return false;
    slots = {};
    uniques = {};
    kept = {};
    if (sectionSize >> 40)
        return false;   // beyond what the offsets below are kept in
    const int refSize = bytesForUnsigned(objects - 1);
    const std::uint64_t base = position();   // the containers start here
    if (!sink)
        room(qsizetype(sectionSize + objects * 8 + trailerSize));
    if (objects % 64 != 0)
        containerBits.push_back(containerWord);   // the last word, filled no further
    SpillReading spilledSizes;
    if (!readBack(sizesSpill, spilledSizes) || !section.finish())
        return false;
    countContainers();
    containerAt.reset(containers, sectionSize >> 32 != 0);
    writeSection(refSize);
    if (failed)
        return false;

    // The root closes last, so it is the object furthest in (a lone scalar is at the header's end).
    const std::uint64_t tableOffset = position();
    const std::uint64_t maxOffset = (containerBits[0] & 1) ? base + containerAt.at(0) : headerSize;
    const int offsetSize = bytesForUnsigned(maxOffset);
    writeOffsetTable(base, offsetSize, spilledSizes);

    // Trailer: 5 unused bytes, sort version, offset-int size, reference size, object count,
    // top object, offset-table offset.
    char* p = room(trailerSize);
    std::memset(p, 0, 6);
    p[6] = char(offsetSize);
    p[7] = char(refSize);
    putBigEndian(p + 8, objects, 8);
    putBigEndian(p + 16, 0, 8);   // the root is always object 0
    putBigEndian(p + 24, tableOffset, 8);
    used += trailerSize;
    flushOut();
    return !failed;
}

namespace {

// Writes `count` references, differences from `previous` and then from each other, `refSize` bytes
// wide at `q`, and also at `keep` when given; returns the first.
template <int refSize>
std::int64_t takeReferences(const char*& p, char* q, std::uint64_t count, std::int64_t previous, std::uint32_t* keep)
{
    if (count == 0)
        return previous;
    const std::int64_t first = previous + unzigzag(takeVarint(p));
    previous = first;
    for (std::uint64_t i = 0;; ++i, q += refSize) {
        if constexpr (refSize == 4)
            put32(q, std::uint32_t(previous));
        else
            putBigEndian(q, std::uint64_t(previous), refSize);
        if (keep)
            keep[i] = std::uint32_t(previous);
        if (i + 1 == count)
            return first;
        previous += unzigzag(takeVarint(p));
    }
}

std::int64_t takeReferences(const char*& p, char* q, std::uint64_t count, std::int64_t previous, int refSize,
                            std::uint32_t* keep = nullptr)
{
    switch (refSize) {
    case 4: return takeReferences<4>(p, q, count, previous, keep);
    case 2: return takeReferences<2>(p, q, count, previous, keep);
    default: return takeReferences<1>(p, q, count, previous, keep);
    }
}

// Reads `count` values as putValues() wrote them, of the container that is object `container`, and
// writes them `refSize` bytes wide at `q`.
template <int refSize>
void takeValues(const char*& p, char* q, std::uint64_t count, std::int64_t container, std::int64_t& lastShared)
{
    std::int64_t newest = container;
    for (std::uint64_t i = 0; i < count; ++i, q += refSize) {
        const std::uint64_t v = takeVarint(p);
        std::int64_t ref;
        if (v & 1) {
            ref = lastShared + unzigzag(v >> 1);
            lastShared = ref;
        } else {
            ref = newest + 1 + std::int64_t(v >> 1);
            newest = ref;
        }
        if constexpr (refSize == 4)
            put32(q, std::uint32_t(ref));
        else
            putBigEndian(q, std::uint64_t(ref), refSize);
    }
}

void takeValues(const char*& p, char* q, std::uint64_t count, std::int64_t container, std::int64_t& lastShared,
                int refSize)
{
    switch (refSize) {
    case 4: return takeValues<4>(p, q, count, container, lastShared);
    case 2: return takeValues<2>(p, q, count, container, lastShared);
    default: return takeValues<1>(p, q, count, container, lastShared);
    }
}

// Writes the `count` references at `refs` `refSize` bytes wide at `q`.
void putReferences(char* q, const std::uint32_t* refs, std::uint64_t count, int refSize)
{
    for (std::uint64_t i = 0; i < count; ++i, q += refSize) {
        if (refSize == 4)
            put32(q, refs[i]);
        else
            putBigEndian(q, refs[i], refSize);
    }
}

// Reads one block of the section: for each container, in the order they closed, `place(dictionary,
// count, object)` gives where it goes, its marker written and room for its references `refSize` bytes
// wide after it, which are then written there.
template <typename Place>
void readBlock(const char* p, std::size_t size, int refSize, Place&& place)
{
    const char* const end = p + size;
    std::int64_t container = 0;
    std::int64_t firstKey = 0;
    std::int64_t lastShared = 0;
    RepeatedKeys keysMet;
    while (p < end) {
        const std::uint64_t head = takeVarint(p);
        const bool dictionary = head & 1;
        const bool repeated = head & 2;
        const std::uint64_t count = head >> 2;
        container += unzigzag(takeVarint(p));
        char* q = place(dictionary, count, std::uint64_t(container));
        if (repeated) {
            putReferences(q, keysMet.keys(count), count, refSize);
            firstKey = keysMet.keys(count)[0];
        } else if (dictionary) {
            firstKey = takeReferences(p, q, count, firstKey, refSize, keysMet.room(count));
        }
        if (dictionary)
            q += count * std::uint64_t(refSize);
        takeValues(p, q, count, container, lastShared, refSize);
    }
}

} // namespace

// One block with four-byte references into `q`, which has room for the block's `written` bytes and
// goes at `at` in the section.
void PropertyListWriter::State::writeBlock(const char* p, std::size_t size, char* q, std::uint64_t at)
{
    const char* const start = q;
    readBlock(p, size, 4, [&](bool dictionary, std::uint64_t count, std::uint64_t object) {
        containerAt.set(containerOf(object), at + std::uint64_t(q - start));
        q += putMarker(q, dictionary ? MarkerDict : MarkerArray, count);
        char* const references = q;
        q += (dictionary ? 2 : 1) * count * 4;
        return references;
    });
}

// The containers in the order they closed, their references written `refSize` bytes wide, each
// container's offset noted as it goes out. Four bytes wide, the blocks are written out a few at a
// time on as many threads, as far as the cores this thread may use go.
void PropertyListWriter::State::writeSection(int refSize)
{
    std::vector<RecordBlocks::Block>& blocks = section.blocks();   // finished
    if (refSize == 4 && blocks.size() > 1) {
        std::uint64_t blockAt = 0;   // where the wave's first block goes in the section
        constexpr std::size_t wave = 4;
        const int cores = fragmentThreads() + 1;
        std::vector<ZeroedArray<char, false>> outs(wave);
        std::vector<std::uint64_t> room(wave, 0);
        for (std::size_t first = 0; first < blocks.size(); first += wave) {
            const std::size_t n = std::min(wave, blocks.size() - first);
            for (std::size_t i = 0; i < n; ++i)
                if (room[i] < blocks[first + i].written) {
                    room[i] = blocks[first + i].written;
                    outs[i] = ZeroedArray<char, false>(room[i]);
                }
            std::uint64_t at[wave];
            for (std::size_t i = 0; i < n; ++i) {
                at[i] = blockAt;
                blockAt += blocks[first + i].written;
            }
            forChunks(qsizetype(n), std::min(int(n), cores), [&](int, qsizetype from, qsizetype to) {
                for (qsizetype i = from; i < to; ++i) {
                    const RecordBlocks::Block& b = blocks[first + std::size_t(i)];
                    writeBlock(section.bytes(b), b.used, outs[std::size_t(i)].data(), at[i]);
                }
            });
            for (std::size_t i = 0; i < n; ++i) {
                containerAt.give(section.giveBack(blocks[first + i]));
                put(outs[i].data(), qsizetype(blocks[first + i].written));
            }
        }
        section.clear();
        return;
    }
    std::uint64_t at = 0;
    for (RecordBlocks::Block& b : blocks) {
        readBlock(section.bytes(b), b.used, refSize, [&](bool dictionary, std::uint64_t count, std::uint64_t object) {
            containerAt.set(containerOf(object), at);
            const std::uint64_t n = dictionary ? 2 * count : count;
            const qsizetype bytes = qsizetype(std::uint64_t(markerSize(count)) + n * std::uint64_t(refSize));
            char* q = room(bytes);
            used += bytes;
            at += std::uint64_t(bytes);
            return q + putMarker(q, dictionary ? MarkerDict : MarkerArray, count);
        });
        section.giveBack(b);
    }
    section.clear();
}

// One offset per object in number order: scalars follow each other from the header on, containers
// are where the section put them. The objects' sizes come from `spilledSizes` as far as they were
// spilled (a whole number of chunks), then from memory.
void PropertyListWriter::State::writeOffsetTable(std::uint64_t base, int offsetSize, SpillReading& spilledSizes)
{
    std::uint64_t scalarAt = headerSize;
    std::size_t longs = 0;
    std::uint64_t container = 0;
    constexpr std::uint64_t chunk = BlockArray<std::uint8_t>::firstCount;
    for (std::uint64_t first = 0; first < objects; first += chunk) {
        const std::uint64_t last = std::min(objects, first + chunk);
        const bool spilled = first < sizesSpilled;
        const std::uint8_t* const sizesHere = spilled
            ? reinterpret_cast<const std::uint8_t*>(spilledSizes.data()) + first
            : &sizes[std::size_t(first - sizesSpilled)];
        char* p = room(qsizetype((last - first) * std::uint64_t(offsetSize)));
        auto fill = [&](auto put) {
            for (std::uint64_t i = first; i < last; ++i, p += offsetSize) {
                const std::uint8_t size = sizesHere[i - first];
                std::uint64_t at;
                if (size == containerSize) {
                    at = base + containerAt.at(container++);
                } else {
                    at = scalarAt;
                    scalarAt += size == longSize ? longSizes[longs++] : size;
                }
                put(p, at);
            }
        };
        switch (offsetSize) {
        case 1: fill([](char* q, std::uint64_t v) { *q = char(v); }); break;
        case 2: fill([](char* q, std::uint64_t v) { qToBigEndian(std::uint16_t(v), q); }); break;
        case 4: fill([](char* q, std::uint64_t v) { qToBigEndian(std::uint32_t(v), q); }); break;
        default: fill([](char* q, std::uint64_t v) { qToBigEndian(v, q); }); break;
        }
        used += qsizetype((last - first) * std::uint64_t(offsetSize));
        if (spilled)
            spilledSizes.passed(last, last == sizesSpilled);
    }
}

} // namespace qm
