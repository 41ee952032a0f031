#pragma once

// The property-list writer's parts: block storage for what it keeps until the end of a document, the
// variable-length numbers of its container section, and the encoders that put values into bytes.
// Internal to PropertyListWriter.cpp.

#include "Platform/PrivateCopy.h"
#include "Platform/PropertyListFormat.h"

#include <QtEndian>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <new>
#include <thread>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::plist::writer {

// An array whose size is set whole: a table laid out again in a larger one as it fills (zeroed), a
// block of the arrays below (`zeroed` false: every element is written before it is read, so the
// block is not cleared first; clearing the reused heap cost a tenth of a large save). A large one is
// mapped memory of its own, so that once given up it goes back to the system at once instead of
// staying in the heap as free room the rest of a save may not use.
template <typename T, bool zeroed = true>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t n) : m_size(n), m_mapped(n * sizeof(T) >= mappedFrom)
    {
        if (n == 0)
            return;
        void* p = m_mapped ? ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                 : zeroed   ? std::calloc(n, sizeof(T))
                            : std::malloc(n * sizeof(T));
        if (p == MAP_FAILED || !p)
            throw std::bad_alloc();
        // A table of many megabytes is touched all over: one fault per 2 MiB page where the system
        // has them rather than one per 4 KiB (a hint: without them it is plain memory).
        if (m_mapped && n * sizeof(T) >= largePage)
            ::madvise(p, n * sizeof(T), MADV_HUGEPAGE);
        m_data = static_cast<T*>(p);
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ZeroedArray(ZeroedArray&& o) noexcept { swap(o); }
    ZeroedArray& operator=(ZeroedArray&& o) noexcept
    {
        ZeroedArray gone(std::move(o));
        swap(gone);
        return *this;
    }
    ~ZeroedArray()
    {
        if (m_mapped)
            ::munmap(m_data, m_size * sizeof(T));
        else
            std::free(m_data);
    }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    static constexpr std::size_t mappedFrom = 256 << 10;
    static constexpr std::size_t largePage = 2 << 20;
    void swap(ZeroedArray& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_mapped, o.m_mapped);
    }
    T* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

// A growing array kept in fixed blocks: appending never moves what is already stored, so a large
// document costs no copies (and no fresh pages) for regrowth. The first block is small; a document
// that needs more is a large one, and its further blocks are of 2 MiB or more, on large pages where
// the system gives them (ZeroedArray), so that filling them faults once per 2 MiB, not per 4 KiB.
// Emptied, it keeps its blocks to fill again.
template <typename T>
class BlockArray {
public:
    BlockArray() = default;
    // `large` false: every block as small as the first (a fragment of a document, emptied and
    // filled again, holds a few thousand values).
    explicit BlockArray(bool large) : m_laterShift(large ? laterShift : firstShift) {}

    void push_back(T value)
    {
        if (m_next == m_end) [[unlikely]]
            addBlock();
        *m_next++ = value;
        ++m_size;
    }
    void append(const T* values, std::size_t n)
    {
        while (n > 0) {
            if (m_next == m_end)
                addBlock();
            const std::size_t k = std::min(n, std::size_t(m_end - m_next));
            std::memcpy(m_next, values, k * sizeof(T));
            m_next += k;
            m_size += k;
            values += k;
            n -= k;
        }
    }
    T& operator[](std::size_t i) { return at(i); }
    const T& operator[](std::size_t i) const { return const_cast<BlockArray*>(this)->at(i); }
    // Elements from `i` on lie one after another up to the next multiple of `firstCount`.
    static constexpr std::size_t firstCount = std::size_t(1) << 14;
    std::size_t size() const { return m_size; }
    // Empty again, its blocks kept to be filled again.
    void clear()
    {
        m_size = 0;
        m_block = 0;
        if (!m_blocks.empty()) {
            m_next = m_blocks[0].data();
            m_end = m_next + firstCount;
        }
    }

private:
    T& at(std::size_t i)
    {
        if (i < firstCount)
            return m_blocks[0][i];
        i -= firstCount;
        return m_blocks[1 + (i >> m_laterShift)][i & ((std::size_t(1) << m_laterShift) - 1)];
    }
    // The next block: one kept from before clear(), else a new one.
    [[gnu::noinline]] void addBlock()
    {
        if (m_blocks.empty()) {
            m_blocks.emplace_back(firstCount);
            m_block = 0;
        } else if (++m_block == m_blocks.size()) {
            m_blocks.emplace_back(std::size_t(1) << m_laterShift);
        }
        m_next = m_blocks[m_block].data();
        m_end = m_next + (m_block == 0 ? firstCount : std::size_t(1) << m_laterShift);
    }
    static constexpr int firstShift = 14;
    static constexpr int laterShift =
        std::countr_zero(std::max(firstCount, std::bit_ceil((std::size_t(2) << 20) / sizeof(T))));
    int m_laterShift = laterShift;
    std::vector<ZeroedArray<T, false>> m_blocks;
    std::size_t m_block = 0;   // the one being filled
    T* m_next = nullptr;
    T* m_end = nullptr;
    std::size_t m_size = 0;
};

// Where each container begins in the section, by its number in opening order: set while the section
// is written out (by several threads at once, each container once), then read for the offset table.
// Its parts of 2 MiB are taken as they are first needed, so that the table grows while the kept
// section gives its blocks back rather than on top of it: blocks of the section already written out
// are taken first (given()), memory already faulted in. Offsets past 4 GiB keep a fifth byte.
class ContainerOffsets {
public:
    static constexpr std::size_t partBytes = std::size_t(4) << 19;

    void reset(std::size_t count, bool wide)
    {
        m_parts = std::make_unique<Part[]>((count >> partShift) + 1);
        m_low.clear();
        m_high.clear();
        m_spare.clear();
        m_wide = wide;
    }
    // A block of at least partBytes no longer needed, kept for a part to come (a few at most).
    void give(ZeroedArray<char, false>&& block)
    {
        std::lock_guard guard(m_lock);
        if (block.size() >= partBytes && m_spare.size() < 4)
            m_spare.push_back(std::move(block));
    }
    void set(std::size_t container, std::uint64_t at)
    {
        Part& part = m_parts[container >> partShift];
        std::uint32_t* low = part.low.load(std::memory_order_acquire);
        if (!low) [[unlikely]]
            low = add(part);
        low[container & partMask] = std::uint32_t(at);
        if (m_wide)
            part.high[container & partMask] = std::uint8_t(at >> 32);
    }
    std::uint64_t at(std::size_t container) const
    {
        const Part& part = m_parts[container >> partShift];
        const std::uint64_t high = m_wide ? part.high[container & partMask] : 0;
        return high << 32 | part.low.load(std::memory_order_relaxed)[container & partMask];
    }

private:
    static constexpr int partShift = 19;
    static constexpr std::size_t partSize = std::size_t(1) << partShift;
    static constexpr std::size_t partMask = partSize - 1;
    struct Part {
        std::atomic<std::uint32_t*> low{nullptr};
        std::uint8_t* high = nullptr;     // set before `low`
    };
    [[gnu::noinline]] std::uint32_t* add(Part& part)
    {
        std::lock_guard guard(m_lock);
        if (std::uint32_t* low = part.low.load(std::memory_order_relaxed))
            return low;
        if (m_wide) {
            m_high.emplace_back(partSize);
            part.high = m_high.back().data();
        }
        if (m_spare.empty()) {
            m_low.emplace_back(partBytes);
        } else {
            m_low.push_back(std::move(m_spare.back()));
            m_spare.pop_back();
        }
        auto* low = reinterpret_cast<std::uint32_t*>(m_low.back().data());
        part.low.store(low, std::memory_order_release);
        return low;
    }
    std::unique_ptr<Part[]> m_parts;
    std::vector<ZeroedArray<char, false>> m_low;
    std::vector<ZeroedArray<char, false>> m_spare;
    std::vector<ZeroedArray<std::uint8_t, false>> m_high;
    std::mutex m_lock;
    bool m_wide = false;
};

// The ones among a word's bits. The build's baseline processor has no instruction for it, and the
// library's routine is a call away.
inline std::uint32_t countBits(std::uint64_t v)
{
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return std::uint32_t((v * 0x0101010101010101ull) >> 56);
}

// Bytes a document holds until its end, set aside in a file with no name as they come (PrivateCopy)
// and read back once, in order, from a mapping of it, whose pages are let go as they are passed: the
// system may keep them as cache or write them out, and they count against nothing the process holds.
// Made where the folder cannot hold the file, it is not `ok` and the caller keeps its bytes itself;
// a piece that fails to go in later fails the document (`finish` gives an empty mapping).
class Spill {
public:
    explicit Spill(const QString& folder) : m_file(folder) {}
    bool ok() const { return m_file.ok(); }
    // Where the next bytes go.
    std::uint64_t size() const { return m_file.size(); }
    void put(const void* p, std::size_t n) { m_file.append(std::string_view(static_cast<const char*>(p), n)); }
    // What was put, mapped, with eight zero bytes past it (numbers are read eight bytes at a time).
    PrivateCopy finish()
    {
        static constexpr char slack[8] = {};
        m_file.append(std::string_view(slack, sizeof slack));
        return m_file.finish();
    }

private:
    PrivateCopy::Writer m_file;
};

// A spill's mapping read in order, its pages let go behind the reader 2 MiB at a time (each letting
// go makes the other cores forget what they knew of the mapping: one per 16 KiB cost a tenth of a
// save's time).
class SpillReading {
public:
    SpillReading() = default;
    explicit SpillReading(PrivateCopy&& spilled) : m_spilled(std::move(spilled)) {}
    const char* data() const { return m_spilled.data(); }
    // Read up to `to`; `last` when nothing is read after it.
    void passed(std::uint64_t to, bool last = false)
    {
        if (to - m_from < step && !last)
            return;
        m_spilled.release(std::size_t(m_from), std::size_t(to - m_from));
        m_from = to;
    }

private:
    static constexpr std::uint64_t step = 2 << 20;
    PrivateCopy m_spilled;
    std::uint64_t m_from = 0;
};

// Ends `spill`, when there is one, to be read back through `reading`; false when it failed.
inline bool readBack(std::unique_ptr<Spill>& spill, SpillReading& reading)
{
    if (!spill)
        return true;
    PrivateCopy spilled = spill->finish();
    spill.reset();
    if (!spilled)
        return false;
    reading = SpillReading(std::move(spilled));
    return true;
}

// Copies of short byte strings kept in blocks, each whole in one block: what was kept
// stays where it is, so keeping more never copies what is there.
class ByteBlocks {
public:
    ByteBlocks() = default;
    // A first block of `first` bytes (a fragment of a document keeps few values).
    explicit ByteBlocks(std::size_t first) : m_first(first) {}

    // Nothing kept any more, the blocks kept to be filled again.
    void clear()
    {
        m_block = 0;
        if (!m_blocks.empty()) {
            m_next = m_blocks[0].data();
            m_left = m_blocks[0].size();
        }
    }

    const char* keep(const char* p, std::size_t n)
    {
        if (m_left < n) [[unlikely]]
            addBlock(n);
        char* at = m_next;
        std::memcpy(at, p, n);
        m_next += n;
        m_left -= n;
        return at;
    }

private:
    // The first block a megabyte; further ones 2 MiB, on large pages where the system gives them.
    static constexpr std::size_t blockSize = 1 << 20;
    static constexpr std::size_t laterBlockSize = 2 << 20;
    [[gnu::noinline]] void addBlock(std::size_t n)
    {
        // The next block kept from before when the bytes fit, else a new one in its place.
        const std::size_t next = m_blocks.empty() ? 0 : m_block + 1;
        if (next < m_blocks.size() && m_blocks[next].size() < n)
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(next));
        if (next == m_blocks.size() || m_blocks[next].size() < n) {
            const std::size_t size = std::max(n, m_blocks.empty() ? m_first : laterBlockSize);
            m_blocks.emplace(m_blocks.begin() + std::ptrdiff_t(next), size);
        }
        m_block = next;
        m_next = m_blocks[next].data();
        m_left = m_blocks[next].size();
    }
    std::size_t m_block = 0;   // the one being filled
    std::vector<ZeroedArray<char, false>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_first = blockSize;
};

// Records kept in blocks, each record whole in one block, handed back block by block. Each block also
// counts the bytes its records take once written out (`written`), so that blocks can be written out
// apart from each other. The first block is a megabyte; a document that needs more is a large one,
// and its further blocks are 2 MiB, on huge pages where the system gives them, so that filling them
// faults once per block rather than once per page. Blocks are mappings of their own (ZeroedArray): one
// handed back goes back to the system at once, making room for what the write-out needs. From the
// second block on, the next block is mapped and faulted in on a thread of its own while this one
// fills: on a virtual machine the first touch of fresh memory is slow (a fifth of the saving
// thread's time for a 1M-file index's 62 MB of section), and it need not be the filling thread's.
// Given a spill (`spillTo`), each block goes out to it once filled and its memory is filled again:
// blocks of 256 KiB then, one of them held at a time, already faulted in (a 1M-file index's 36 MB of
// section held no more). A spill that fails fails the document (`finish`).
class RecordBlocks {
public:
    RecordBlocks() = default;
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;
    ~RecordBlocks() { waitForNext(); }

    struct Block {
        ZeroedArray<char, false> data;   // empty once spilled
        std::size_t size;
        std::size_t used;
        std::uint64_t written;
        std::uint64_t spilledAt;         // where its bytes are in the spill, once spilled
    };

    // From now on (before the first record) filled blocks go out to a file with no name in `folder`;
    // where it cannot be made they stay here.
    void spillTo(const QString& folder)
    {
        auto spill = std::make_unique<Spill>(folder);
        if (spill->ok())
            m_spill = std::move(spill);
    }

    // Room for a record of at most `n` bytes; `fresh` tells whether it is the first of a new block.
    char* room(std::size_t n, bool& fresh)
    {
        fresh = m_blocks.empty() || m_blocks.back().used + n > m_blocks.back().size;
        if (fresh) [[unlikely]]
            addBlock(n);
        Block& b = m_blocks.back();
        return b.data.data() + b.used;
    }
    void commit(std::size_t n, std::uint64_t written)
    {
        m_blocks.back().used += n;
        m_blocks.back().written += written;
    }
    // Every block, whole: its bytes at bytes(). False when a spill failed.
    bool finish()
    {
        waitForNext();
        m_next = {};
        return readBack(m_spill, m_spilled);   // the last block stays where it is
    }
    std::vector<Block>& blocks() { return m_blocks; }
    const char* bytes(const Block& b) const { return b.data.size() ? b.data.data() : m_spilled.data() + b.spilledAt; }
    // Done with `b` (blocks are given back in order): its memory, or the spill's pages it was read
    // from, let go.
    ZeroedArray<char, false> giveBack(Block& b)
    {
        if (!b.data.size())
            m_spilled.passed(b.spilledAt + b.used, &b == &m_blocks.back() - 1);
        return std::move(b.data);
    }
    void clear()
    {
        waitForNext();
        m_next = {};
        m_blocks.clear();
        m_spill.reset();
        m_spilled = {};
    }

private:
    static constexpr std::size_t firstBlock = 1 << 20;
    static constexpr std::size_t spillBlock = 256 << 10;
    static constexpr std::size_t hugePage = 2 << 20;
    [[gnu::noinline]] void addBlock(std::size_t n)
    {
        // Eight bytes more than the records' room: a number is read eight bytes at a time.
        if (m_blocks.empty()) {
            const std::size_t size = std::max(n, m_spill ? spillBlock : firstBlock);
            m_blocks.push_back(Block{ZeroedArray<char, false>(size + 8), size, 0, 0, 0});
            return;
        }
        if (m_spill) {
            Block& last = m_blocks.back();
            spillOut(last);
            ZeroedArray<char, false> data =
                last.data.size() >= n + 8 ? std::move(last.data) : ZeroedArray<char, false>(std::max(n, spillBlock) + 8);
            last.data = {};
            const std::size_t size = data.size() - 8;
            m_blocks.push_back(Block{std::move(data), size, 0, 0, 0});
            return;
        }
        const std::size_t whole = (n + 8 + hugePage - 1) / hugePage * hugePage;
        waitForNext();
        ZeroedArray<char, false> data = m_next.size() == whole ? std::move(m_next) : ZeroedArray<char, false>(whole);
        m_next = {};
        m_blocks.push_back(Block{std::move(data), whole - 8, 0, 0, 0});
        m_ahead = std::thread([this] {
            try {
                ZeroedArray<char, false> next(hugePage);
                for (std::size_t at = 0; at < hugePage; at += 4096)
                    next.data()[at] = 0;
                m_next = std::move(next);
            } catch (const std::bad_alloc&) {
                // the filling thread maps the block itself, failing there
            }
        });
    }
    void spillOut(Block& b)
    {
        b.spilledAt = m_spill->size();
        m_spill->put(b.data.data(), b.used);
    }
    void waitForNext()
    {
        if (m_ahead.joinable())
            m_ahead.join();
    }
    std::vector<Block> m_blocks;
    ZeroedArray<char, false> m_next;   // the next later block, made by `m_ahead`
    std::thread m_ahead;
    std::unique_ptr<Spill> m_spill;    // while filling, given one
    SpillReading m_spilled;            // once finished: what went to the spill
};

// The keys of the last dictionary of each small size closed in a block of the container section,
// kept alike by its writer and its reader: a dictionary with the same keys as the last one of its
// size is kept without them (most of a large index's dictionaries are records' maps and pairs that
// repeat their keys: a 1M-file index's section 60 -> 49 MB). A block starts knowing none.
class RepeatedKeys {
public:
    static constexpr std::size_t most = 15;   // keys of a dictionary that can be repeated

    void clear() { m_known = 0; }
    // Whether the `count` keys at `keys` (every `step`-th reference) are those last kept for their
    // size; keeps them when they are not.
    bool repeat(const std::uint32_t* keys, std::size_t count, std::size_t step)
    {
        if (count == 0 || count > most)
            return false;
        std::uint32_t* kept = m_keys[count].data();
        if (m_known >> count & 1) {
            std::size_t i = 0;
            while (i < count && kept[i] == keys[i * step])
                ++i;
            if (i == count)
                return true;
        }
        m_known |= 1u << count;
        for (std::size_t i = 0; i < count; ++i)
            kept[i] = keys[i * step];
        return false;
    }
    // Where a dictionary's `count` keys, read, are kept for the ones after it; null when there are
    // too many.
    std::uint32_t* room(std::size_t count)
    {
        if (count == 0 || count > most)
            return nullptr;
        m_known |= 1u << count;
        return m_keys[count].data();
    }
    const std::uint32_t* keys(std::size_t count) const { return m_keys[count].data(); }

private:
    std::array<std::array<std::uint32_t, most>, most + 1> m_keys;
    std::uint32_t m_known = 0;
};

// Numbers below 2^35 in one to five bytes, the length told by the first byte's leading ones
// (0xxxxxxx, 10xxxxxx xxxxxxxx, 110xxxxx ...); a longer one is read and written eight bytes at a
// time, so a record's room has eight bytes to spare past its end.
inline char* putVarint(char* p, std::uint64_t v)
{
    if (v < 0x80) [[likely]] {
        *p = char(v);
        return p + 1;
    }
    const int n = (std::bit_width(v) + 6) / 7;
    const std::uint64_t length = ((std::uint64_t(1) << n) - 2) << (7 * n);
    qToBigEndian((length | v) << (64 - 8 * n), p);
    return p + n;
}

inline std::uint64_t takeVarint(const char*& p)
{
    const std::uint8_t first = std::uint8_t(*p);
    if (first < 0x80) [[likely]] {
        ++p;
        return first;
    }
    const int n = std::countl_one(first) + 1;
    const std::uint64_t v = qFromBigEndian<std::uint64_t>(p) >> (64 - 8 * n);
    p += n;
    return v & ((std::uint64_t(1) << (7 * n)) - 1);
}

// A difference of two object numbers, small either way, as an unsigned number.
inline std::uint64_t zigzag(std::int64_t v) { return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63); }
inline std::int64_t unzigzag(std::uint64_t v) { return std::int64_t(v >> 1) ^ -std::int64_t(v & 1); }

inline void put32(char* p, std::uint32_t v) { qToBigEndian(v, p); }

// A container's values (every `step`-th of `refs`) as numbers at `p`; returns their end. A value past
// the newest of them so far (the container itself at first) is a value made after it: (its distance
// past the newest - 1) << 1. Any other is one met before (a key, a small number, a short string
// shared): its difference from the last such value, zigzagged, << 1 | 1. Values are mostly made
// after their containers, one after another, so that most take a byte (a 1M-file index: 21 MB of
// values in the kept section, 35 as differences from the value before).
inline char* putValues(char* p, const std::uint32_t* refs, std::size_t count, std::size_t step, std::int64_t container,
                       std::uint32_t& lastShared)
{
    std::int64_t newest = container;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t ref = refs[i * step];
        if (ref > newest) {
            p = putVarint(p, std::uint64_t(ref - newest - 1) << 1);
            newest = ref;
        } else {
            p = putVarint(p, zigzag(ref - std::int64_t(lastShared)) << 1 | 1);
            lastShared = std::uint32_t(ref);
        }
    }
    return p;
}

inline void putBigEndian(char* p, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = char(value & 0xFF);
        value >>= 8;
    }
}

// A marker with its count (see appendMarker); returns the bytes written, markerSize(count) of them.
inline int putMarker(char* p, std::uint8_t kind, std::uint64_t count)
{
    if (count < 15) {
        p[0] = char(kind | std::uint8_t(count));
        return 1;
    }
    p[0] = char(kind | 0x0F);
    const int bytes = bytesForUnsigned(count);
    p[1] = char(MarkerInt | log2Size(bytes));
    putBigEndian(p + 2, count, bytes);
    return 2 + bytes;
}

// Copies `n` UTF-16 units as single bytes; false (what was copied is then of no use) when one of them
// is not ASCII.
inline bool narrowAscii(const char16_t* u, qsizetype n, char* p)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(qint16(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, high), zero)) != 0xFFFF)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i) {
        if (u[i] >= 0x80)
            return false;
        p[i] = char(u[i]);
    }
    return true;
}

// The encoding of a string: ASCII as bytes, anything else as big-endian UTF-16. Needs room for
// markerSize(size) + 2 * size bytes; returns the bytes written.
inline qsizetype encode(char* p, QStringView s)
{
    const qsizetype n = s.size();
    const int m = putMarker(p, MarkerAscii, std::uint64_t(n));
    if (narrowAscii(s.utf16(), n, p + m))
        return m + n;
    putMarker(p, MarkerUtf16, std::uint64_t(n));
    const char16_t* u = s.utf16();
    char* q = p + m;
    for (qsizetype i = 0; i < n; ++i)
        qToBigEndian(quint16(u[i]), q + 2 * i);
    return m + 2 * n;
}

inline qsizetype encode(char* p, QLatin1StringView s)
{
    const qsizetype n = s.size();
    std::uint8_t any = 0;
    for (char c : s)
        any |= std::uint8_t(c);
    if (any < 0x80) {
        const int m = putMarker(p, MarkerAscii, std::uint64_t(n));
        std::memcpy(p + m, s.data(), std::size_t(n));
        return m + n;
    }
    const int m = putMarker(p, MarkerUtf16, std::uint64_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        p[m + 2 * i] = '\0';
        p[m + 2 * i + 1] = s.data()[i];
    }
    return m + 2 * n;
}

inline std::uint64_t load64(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline std::uint32_t load32(const char* p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// For the table of shared values: short byte strings, eight bytes at a time (the last eight, or
// the last four, read overlapping what came before).
inline std::uint64_t hashShort(const char* p, std::size_t n)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    std::uint64_t w;
    if (n >= 8) {
        for (; n > 8; p += 8, n -= 8) {
            h = (h ^ load64(p)) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        w = load64(p + n - 8);
    } else if (n >= 4) {
        w = load32(p) | (std::uint64_t(load32(p + n - 4)) << 32);
    } else {
        w = std::uint8_t(p[0]) | (std::uint64_t(std::uint8_t(p[n / 2])) << 8)
            | (std::uint64_t(std::uint8_t(p[n - 1])) << 16);
    }
    h = (h ^ w) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    if (n >= 8 && n <= 16)
        return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
    if (n >= 4 && n < 8)
        return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
    return std::memcmp(a, b, n) == 0;
}

} // namespace qm::plist::writer
