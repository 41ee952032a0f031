#pragma once

// A small sorted map kept as one pointer to one block: a folder record holds sixteen of them, most
// empty or of a few entries, and a hash, tree or list object per map would cost more than the entries.
//
// The block holds a reference count, the size and the entries (sorted by key); its capacity is what
// the allocator gave it. An empty map is a null pointer and owns nothing. Copies share the block until
// one of them changes (copy on write). `squeeze` gives back spare room and, where a `FlatMapPacking`
// says how and every entry fits, keeps the entries packed (narrower numbers, strings by number), in
// the narrowest of its forms that holds every entry: a packed map of one entry may sit in the pointer
// itself. Reading a packed map gives the same keys and values; changing it unpacks it first.
// Iteration, `value` and `contains` read every form. Plain values: any thread, one writer at a time.
//
// A record's packed maps may then be gathered into one block (`FlatMapGathering`): each keeps its
// header and entries there, the block counting the maps (and their copies) that point into it, so that
// a record's maps cost the allocator one block instead of one each. Changing a gathered map moves it
// out into a block of its own first, as changing any packed map does.

#include <QList>
#include <QString>
#include <QTypeInfo>
#include <QtGlobal>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace qm {

template <typename K, typename V>
struct FlatMapEntry {
    K key;
    V value;
    bool operator==(const FlatMapEntry&) const = default;
};

// How a squeezed map may keep its entries: `packs`, a `Packed` entry, `pack` (nullopt when an entry
// does not fit) and `key`/`value` reading one back; where `narrows`, a still smaller `Narrow` entry
// made from a packed one (`narrow`, nullopt when it does not fit) and read back by `key`/`value` as
// well; where `inlines`, a lone entry as one word with its lowest bit set (`inlineWord`, nullopt when
// it does not fit; `inlineKey`, `inlineValue`). By default entries are kept as they are.
template <typename K, typename V>
struct FlatMapPacking {
    static constexpr bool packs = false;
    static constexpr bool narrows = false;
    static constexpr bool inlines = false;
    using Packed = FlatMapEntry<K, V>;
};

inline bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// What maps take from the allocator (benchmarks print it): the maps with entries, those kept in their
// pointer, those with a block of their own (the bytes the allocator hands out for it, its word before
// the block among them) and those gathered with others (their headers and entries).
struct FlatMapFigures {
    qint64 maps = 0;
    qint64 inlined = 0;
    qint64 ownBlocks = 0;
    std::size_t ownBytes = 0;
    qint64 gathered = 0;
    std::size_t gatheredBytes = 0;
    void add(const FlatMapFigures& o)
    {
        maps += o.maps;
        inlined += o.inlined;
        ownBlocks += o.ownBlocks;
        ownBytes += o.ownBytes;
        gathered += o.gathered;
        gatheredBytes += o.gatheredBytes;
    }
};

// The start of a block of gathered maps: how many maps point into it.
struct FlatMapBlock {
    std::atomic<int> ref;
    quint32 bytes;
    static void release(FlatMapBlock* block)
    {
        if (block->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            block->~FlatMapBlock();
            std::free(block);
        }
    }
};

// Gathers maps' packed blocks into one: each map is `measure`d, then `gather` makes the block when two
// or more can go into it and moves each there. Maps of any kind may go into one block. One thread,
// the maps' only writer; fails only as the allocator does (the maps then stay as they were).
class FlatMapGathering {
public:
    template <typename Map>
    void measure(const Map& map)
    {
        if (const std::size_t bytes = map.gatherableBytes()) {
            m_bytes += bytes;
            ++m_maps;
        }
    }
    // False when there is nothing to gather.
    bool makeBlock()
    {
        if (m_maps < 2)
            return false;
        void* p = std::malloc(sizeof(FlatMapBlock) + m_bytes);
        if (!p)
            return false;
        m_block = new (p) FlatMapBlock;
        m_block->ref.store(m_maps, std::memory_order_relaxed);
        m_block->bytes = quint32(m_bytes);
        m_at = sizeof(FlatMapBlock);
        return true;
    }
    template <typename Map>
    void gather(Map& map)
    {
        if (m_block)
            m_at += map.gatherInto(reinterpret_cast<char*>(m_block), m_at);
    }

private:
    std::size_t m_bytes = 0;
    int m_maps = 0;
    FlatMapBlock* m_block = nullptr;
    std::size_t m_at = 0;
};

template <typename K, typename V>
class FlatMap {
    using Packing = FlatMapPacking<K, V>;
    using Packed = typename Packing::Packed;

public:
    using Entry = FlatMapEntry<K, V>;
    // Numbers and packed values are handed out by value, strings by reference.
    using KeyRef = std::conditional_t<std::is_arithmetic_v<K>, K, const K&>;
    using ValueRef = std::conditional_t<Packing::packs || std::is_arithmetic_v<V>, V, const V&>;

    class const_iterator {
    public:
        const_iterator(const FlatMap* map, quint32 at) : m_map(map), m_at(at) {}
        KeyRef key() const { return m_map->keyAt(m_at); }
        ValueRef value() const { return m_map->valueAt(m_at); }
        ValueRef operator*() const { return value(); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

    private:
        const FlatMap* m_map;
        quint32 m_at;
    };

    FlatMap() = default;
    FlatMap(std::initializer_list<std::pair<K, V>> init)
    {
        for (const auto& p : init)
            (*this)[p.first] = p.second;
    }
    FlatMap(const FlatMap& o) : d(o.d)
    {
        if (!d || isInline())
            return;
        if (isGathered(d))
            blockOf(d)->ref.fetch_add(1, std::memory_order_relaxed);
        else
            d->ref.fetch_add(1, std::memory_order_relaxed);
    }
    FlatMap(FlatMap&& o) noexcept : d(std::exchange(o.d, nullptr)) {}
    FlatMap& operator=(const FlatMap& o)
    {
        FlatMap copy(o);
        std::swap(d, copy.d);
        return *this;
    }
    FlatMap& operator=(FlatMap&& o) noexcept
    {
        std::swap(d, o.d);
        return *this;
    }
    ~FlatMap() { release(d); }

    V& operator[](const K& key)
    {
        return slot(key, [](const K& k) { return k; });
    }
    // operator[] looked up by a view of the key (a QStringView for QString keys): the key is copied
    // only when it is new.
    template <typename View>
    V& slot(const View& key)
    {
        return slot(key, [](const View& k) { return K(k.toString()); });
    }
    // The same, with the key made by `makeKey(view)` when it is new.
    template <typename View, typename MakeKey>
    V& slot(const View& key, MakeKey&& makeKey)
    {
        const quint32 n = size32();
        const quint32 at = lowerBound(key);
        if (at < n && keyAt(at) == key) {
            makeRoom(n);
            return entries()[at].value;
        }
        makeRoom(n + 1);
        Entry* e = entries();
        std::memmove(static_cast<void*>(e + at + 1), static_cast<const void*>(e + at), (n - at) * sizeof(Entry));
        new (e + at) Entry{K(makeKey(key)), V{}};
        d->bits = n + 1;
        return e[at].value;
    }
    V value(const K& key, const V& fallback = V()) const
    {
        const quint32 at = lowerBound(key);
        return at < size32() && keyAt(at) == key ? V(valueAt(at)) : fallback;
    }
    bool contains(const K& key) const
    {
        const quint32 at = lowerBound(key);
        return at < size32() && keyAt(at) == key;
    }
    void insert(const K& key, const V& value) { (*this)[key] = value; }
    qsizetype size() const { return size32(); }
    bool isEmpty() const { return size32() == 0; }
    void clear()
    {
        release(d);
        d = nullptr;
    }
    void reserve(qsizetype n)
    {
        if (n > size())
            makeRoom(quint32(n));
    }
    // Gives back the room the map grew into, packing its entries where they fit.
    void squeeze()
    {
        if (!d)
            return;
        const quint32 n = size32();
        if (n == 0) {
            clear();
            return;
        }
        if constexpr (Packing::packs) {
            if (isInline() || isPacked(d))
                return;
            if (Header* h = packedFrom(entries(), n)) {
                release(d);
                d = h;
                return;
            }
        }
        if (d->ref.load(std::memory_order_acquire) == 1 && capacityOf(d) > n)
            resize(n);
    }
    // Makes the map hold `n` entries sorted by key, no two keys equal, in the form `squeeze` would
    // leave them: a map counted in one go is made once, not grown and then packed.
    void assignSqueezed(const Entry* sorted, quint32 n)
    {
        clear();
        if (n == 0)
            return;
        if constexpr (Packing::packs)
            if ((d = packedFrom(sorted, n)))
                return;
        d = allocate(std::size_t(n) * sizeof(Entry));
        std::uninitialized_copy(sorted, sorted + n, entries());
        d->bits = n;
    }
    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(size());
        for (quint32 i = 0; i < size32(); ++i)
            out.append(K(keyAt(i)));
        return out;
    }
    // Appends an entry whose key is larger than every key present (the reader's files are sorted).
    void appendOrInsert(const K& key, const V& value)
    {
        const quint32 n = size32();
        if (n != 0 && !(keyAt(n - 1) < key)) {
            (*this)[key] = value;
            return;
        }
        makeRoom(n + 1);
        new (entries() + n) Entry{key, value};
        d->bits = n + 1;
    }
    FlatMapFigures figures() const
    {
        FlatMapFigures f;
        if (!d)
            return f;
        f.maps = 1;
        if (isInline()) {
            f.inlined = 1;
            return f;
        }
        if (isGathered(d)) {
            f.gathered = 1;
            f.gatheredBytes = packedBytes();
            return f;
        }
        f.ownBlocks = 1;
        f.ownBytes = malloc_usable_size(d) + sizeof(std::size_t);
        return f;
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size32()); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    friend bool operator==(const FlatMap& a, const FlatMap& b)
    {
        const quint32 n = a.size32();
        if (n != b.size32())
            return false;
        if (a.d == b.d)
            return true;
        for (quint32 i = 0; i < n; ++i)
            if (!(a.keyAt(i) == b.keyAt(i)) || !(a.valueAt(i) == b.valueAt(i)))
                return false;
        return true;
    }

private:
    static_assert(QTypeInfo<K>::isRelocatable && QTypeInfo<V>::isRelocatable,
                  "entries are moved as bytes when the block grows");
    static_assert(std::is_trivially_copyable_v<Packed> || !Packing::packs);
    static_assert(alignof(Entry) <= 8 && alignof(Packed) <= 8);

    friend class FlatMapGathering;

    struct Header {
        // The copies sharing the block; for a gathered map, how far its header lies past the block's start.
        std::atomic<int> ref;
        // The size; the top bit says the entries are packed, the next that they are narrow, the third
        // that they are gathered.
        quint32 bits;
    };
    static constexpr quint32 packedBit = 0x80000000u;
    static constexpr quint32 narrowBit = 0x40000000u;
    static constexpr quint32 gatheredBit = 0x20000000u;
    static constexpr quint32 sizeMask = 0x1fffffffu;
    static constexpr bool narrows = Packing::packs && Packing::narrows;

    // A map of one entry that fits a word is kept in the pointer itself, its lowest bit set (a
    // block's address never has it).
    static constexpr bool inlines = Packing::inlines && sizeof(quintptr) == 8;
    static bool isInline(const Header* h) { return inlines && (reinterpret_cast<quintptr>(h) & 1); }
    bool isInline() const { return isInline(d); }
    // Packed in either form.
    static bool isPacked(const Header* h) { return h->bits & (packedBit | narrowBit); }
    static bool isNarrow(const Header* h) { return h->bits & narrowBit; }
    static bool isGathered(const Header* h) { return h->bits & gatheredBit; }
    static FlatMapBlock* blockOf(Header* h)
    {
        return reinterpret_cast<FlatMapBlock*>(reinterpret_cast<char*>(h) - h->ref.load(std::memory_order_relaxed));
    }
    // The header and entries of a packed map.
    std::size_t packedBytes() const
    {
        if constexpr (Packing::packs) {
            if constexpr (narrows)
                if (isNarrow(d))
                    return sizeof(Header) + size32() * sizeof(typename Packing::Narrow);
            return sizeof(Header) + size32() * sizeof(Packed);
        }
        return 0;
    }
    // The room the map would take among gathered maps (a multiple of 8), 0 when it may not go there:
    // only a packed block of its own, shared with no copy, is gathered.
    std::size_t gatherableBytes() const
    {
        if (!d || isInline() || !isPacked(d) || isGathered(d) || d->ref.load(std::memory_order_acquire) != 1)
            return 0;
        return (packedBytes() + 7) & ~std::size_t(7);
    }
    // Moves the map's block to `at` bytes past `block`'s start; the room it took there.
    std::size_t gatherInto(char* block, std::size_t at)
    {
        const std::size_t room = gatherableBytes();
        if (room == 0)
            return 0;
        Header* h = reinterpret_cast<Header*>(block + at);
        std::memcpy(static_cast<void*>(h), static_cast<const void*>(d), packedBytes());
        h->ref.store(int(at), std::memory_order_relaxed);
        h->bits |= gatheredBit;
        d->~Header();
        std::free(d);
        d = h;
        return room;
    }
    quint32 size32() const
    {
        if (!d)
            return 0;
        return isInline() ? 1 : d->bits & sizeMask;
    }
    static char* payload(Header* h) { return reinterpret_cast<char*>(h) + sizeof(Header); }
    static const char* payload(const Header* h) { return reinterpret_cast<const char*>(h) + sizeof(Header); }
    Entry* entries() { return reinterpret_cast<Entry*>(payload(d)); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(payload(d)); }
    const Packed* packed() const { return reinterpret_cast<const Packed*>(payload(d)); }
    template <typename Form>
    const Form* packedAs() const { return reinterpret_cast<const Form*>(payload(d)); }
    static quint32 capacityOf(const Header* h)
    {
        return quint32((malloc_usable_size(const_cast<Header*>(h)) - sizeof(Header)) / sizeof(Entry));
    }

    KeyRef keyAt(quint32 i) const
    {
        if constexpr (inlines)
            if (isInline())
                return Packing::inlineKey(quint64(reinterpret_cast<quintptr>(d)));
        if constexpr (Packing::packs)
            if (isPacked(d)) {
                if constexpr (narrows)
                    if (isNarrow(d))
                        return Packing::key(packedAs<typename Packing::Narrow>()[i]);
                return Packing::key(packed()[i]);
            }
        return entries()[i].key;
    }
    ValueRef valueAt(quint32 i) const
    {
        if constexpr (inlines)
            if (isInline())
                return Packing::inlineValue(quint64(reinterpret_cast<quintptr>(d)));
        if constexpr (Packing::packs)
            if (isPacked(d)) {
                if constexpr (narrows)
                    if (isNarrow(d))
                        return Packing::value(packedAs<typename Packing::Narrow>()[i]);
                return Packing::value(packed()[i]);
            }
        return entries()[i].value;
    }
    template <typename Key>
    quint32 lowerBound(const Key& key) const
    {
        quint32 lo = 0;
        quint32 hi = size32();
        while (lo < hi) {
            const quint32 mid = lo + (hi - lo) / 2;
            if (keyAt(mid) < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    static Header* allocate(std::size_t bytes)
    {
        void* p = std::malloc(sizeof(Header) + bytes);
        if (!p)
            throw std::bad_alloc();
        Header* h = new (p) Header;
        h->ref.store(1, std::memory_order_relaxed);
        h->bits = 0;
        return h;
    }
    static void release(Header* h)
    {
        if (!h || isInline(h))
            return;
        if (isGathered(h)) {
            FlatMapBlock::release(blockOf(h));
            return;
        }
        if (h->ref.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (!isPacked(h)) {
            if constexpr (!std::is_trivially_destructible_v<Entry>) {
                Entry* e = reinterpret_cast<Entry*>(payload(h));
                std::destroy(e, e + (h->bits & sizeMask));
            }
        }
        h->~Header();
        std::free(h);
    }
    // Reallocates an unshared, unpacked block for `capacity` entries.
    void resize(quint32 capacity)
    {
        void* p = std::realloc(static_cast<void*>(d), sizeof(Header) + std::size_t(capacity) * sizeof(Entry));
        if (!p)
            throw std::bad_alloc();
        d = static_cast<Header*>(p);
    }
    // Makes the block this map's own, unpacked, with room for `need` entries.
    void makeRoom(quint32 need)
    {
        const quint32 n = size32();
        if (d && !isInline() && !isPacked(d) && d->ref.load(std::memory_order_acquire) == 1) {
            if (capacityOf(d) < need)
                resize(std::max({need, n * 2, 2u}));
            return;
        }
        Header* h = allocate(std::size_t(std::max({need, n, 1u})) * sizeof(Entry));
        Entry* e = reinterpret_cast<Entry*>(payload(h));
        for (quint32 i = 0; i < n; ++i)
            new (e + i) Entry{K(keyAt(i)), V(valueAt(i))};
        h->bits = n;
        release(d);
        d = h;
    }
    // The `n` entries in the narrowest packed form they all fit (a lone entry in a word, as the
    // pointer), or null when one of them fits none.
    static Header* packedFrom(const Entry* from, quint32 n)
    {
        if constexpr (inlines) {
            if (n == 1)
                if (const auto word = Packing::inlineWord(from[0].key, from[0].value))
                    return reinterpret_cast<Header*>(quintptr(*word));
        }
        Header* h = nullptr;
        if constexpr (narrows)
            h = packedCopy<typename Packing::Narrow>(from, n, narrowBit);
        if (!h)
            h = packedCopy<Packed>(from, n, packedBit);
        return h;
    }
    // A copy of the `n` entries packed as `Form` (Packed or Narrow), or null when one of them does
    // not fit.
    template <typename Form>
    static Header* packedCopy(const Entry* from, quint32 n, quint32 formBit)
    {
        static_assert(std::is_trivially_copyable_v<Form> && alignof(Form) <= 8);
        Header* h = allocate(std::size_t(n) * sizeof(Form));
        Form* p = reinterpret_cast<Form*>(payload(h));
        for (quint32 i = 0; i < n; ++i) {
            std::optional<Form> one;
            if (const auto packedOne = Packing::pack(from[i].key, from[i].value)) {
                if constexpr (std::is_same_v<Form, Packed>)
                    one = packedOne;
                else
                    one = Packing::narrow(*packedOne);
            }
            if (!one) {
                h->~Header();
                std::free(h);
                return nullptr;
            }
            p[i] = *one;
        }
        h->bits = n | formBit;
        return h;
    }

    Header* d = nullptr;
};

} // namespace qm
