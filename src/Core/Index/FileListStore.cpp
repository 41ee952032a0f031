#include "Core/Index/FileListStore.h"

#include "Core/Index/IndexRecords.h"
#include "Platform/PrivateCopy.h"

#include <QHash>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace qm {

namespace {

// One mapping lists point into, and how many do.
struct ListMapping {
    PrivateCopy copy;
    std::atomic<qint64> users{0};
};

// Mappings by number (a mapped block's `ref` names its own); a number is reused once its mapping
// has gone. Numbers are taken and given back under the lock; a list's mapping is read without it
// (the list keeps it alive).
struct ListMappings {
    static constexpr std::size_t slots = 4096;
    std::array<std::atomic<ListMapping*>, slots> mappings{};
    std::mutex lock;
};

ListMappings& listMappings()
{
    static ListMappings* all = new ListMappings;   // lives to the end: lists may be dropped at exit
    return *all;
}

ListMapping& mappingOf(const std::atomic<int>& ref)
{
    const int number = -1 - ref.load(std::memory_order_relaxed);
    return *listMappings().mappings[std::size_t(number)].load(std::memory_order_acquire);
}

std::size_t listBlockRoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

namespace {

// Packed blocks (they never grow) are carved from chunks of 2 MiB of their own, one being filled per
// thread, instead of the heap: when they go, as a load's lists move into their mapping, whole chunks
// go back to the system instead of leaving holes among the records' other blocks that the heap
// cannot give back. A chunk counts its blocks and its filling thread, and goes with the last. Such a
// block is told by its `live` of 0 (a packed list's names are all live, and it has at least one).
constexpr std::size_t packedChunkBytes = std::size_t(2) << 20;
constexpr std::size_t packedChunkHead = 64;

struct PackedChunk {
    std::atomic<qint64> users;
};

void dropChunkUser(PackedChunk* chunk)
{
    if (chunk->users.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ::munmap(chunk, packedChunkBytes);
}

PackedChunk* newPackedChunk()
{
    // Twice the size, then the unaligned ends cut off: a block finds its chunk by its address.
    void* at = ::mmap(nullptr, 2 * packedChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t aligned = (start + packedChunkBytes - 1) & ~(packedChunkBytes - 1);
    if (aligned > start)
        ::munmap(at, aligned - start);
    if (aligned + packedChunkBytes < start + 2 * packedChunkBytes)
        ::munmap(reinterpret_cast<void*>(aligned + packedChunkBytes), start + 2 * packedChunkBytes - aligned - packedChunkBytes);
    ::madvise(reinterpret_cast<void*>(aligned), packedChunkBytes, MADV_HUGEPAGE);   // one fault, where the system can
    auto* chunk = new (reinterpret_cast<void*>(aligned)) PackedChunk;
    chunk->users.store(1, std::memory_order_relaxed);   // its filling thread's
    return chunk;
}

struct PackedChunkCursor {
    PackedChunk* chunk = nullptr;
    std::size_t used = 0;
    ~PackedChunkCursor()
    {
        if (chunk)
            dropChunkUser(chunk);
    }
};

} // namespace

void* FileListStore::chunkSpace(std::size_t bytes)
{
    thread_local PackedChunkCursor cursor;
    bytes = (bytes + 7) & ~std::size_t(7);
    if (bytes > packedChunkBytes / 8)
        return nullptr;
    if (!cursor.chunk || cursor.used + bytes > packedChunkBytes) {
        PackedChunk* fresh = newPackedChunk();
        if (!fresh)
            return nullptr;
        if (cursor.chunk)
            dropChunkUser(cursor.chunk);
        cursor.chunk = fresh;
        cursor.used = packedChunkHead;
    }
    void* at = reinterpret_cast<char*>(cursor.chunk) + cursor.used;
    cursor.used += bytes;
    cursor.chunk->users.fetch_add(1, std::memory_order_relaxed);
    return at;
}

void FileListStore::dropFromChunk(void* block)
{
    dropChunkUser(reinterpret_cast<PackedChunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(packedChunkBytes - 1)));
}

QString FileList::Data::mappedFolder() const
{
    const char* self = reinterpret_cast<const char*>(this);
    qint64 folderAt = 0;
    std::memcpy(&folderAt, self + listBlockRoundUp(usedBytes(), 8), sizeof folderAt);
    quint32 length = 0;
    std::memcpy(&length, self + folderAt, sizeof length);
    return QString::fromRawData(reinterpret_cast<const QChar*>(self + folderAt + sizeof length), qsizetype(length));
}

void FileListStore::join(const FileList::Data* block)
{
    mappingOf(block->ref).users.fetch_add(1, std::memory_order_relaxed);
}

void FileListStore::leave(const FileList::Data* block)
{
    const int number = -1 - block->ref.load(std::memory_order_relaxed);
    ListMappings& all = listMappings();
    ListMapping* mapping = all.mappings[std::size_t(number)].load(std::memory_order_acquire);
    if (mapping->users.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    {
        std::lock_guard guard(all.lock);
        all.mappings[std::size_t(number)].store(nullptr, std::memory_order_release);
    }
    delete mapping;
}

qsizetype FileListStore::map(std::span<FileList* const> lists, const QString& folder)
{
    using Data = FileList::Data;
    ListMappings& all = listMappings();
    auto mapping = std::make_unique<ListMapping>();
    std::size_t number = ListMappings::slots;
    {
        std::lock_guard guard(all.lock);
        for (std::size_t i = 0; i < ListMappings::slots && number == ListMappings::slots; ++i)
            if (!all.mappings[i].load(std::memory_order_relaxed))
                number = i;
        if (number == ListMappings::slots)
            return 0;
        all.mappings[number].store(mapping.get(), std::memory_order_release);
    }
    const auto giveBack = [&] {
        std::lock_guard guard(all.lock);
        all.mappings[number].store(nullptr, std::memory_order_release);
    };

    // Each block at a multiple of 8: its header marked as mapped, its rows and names as they are, its
    // folder's offset, then the folder unless the block before had the same.
    PrivateCopy::Writer out(folder);
    std::vector<std::pair<FileList*, std::uint64_t>> moved;   // a list and its block's offset
    QHash<const Data*, std::uint64_t> shared;                 // blocks several lists share, written once
    QString lastFolder;
    std::uint64_t lastFolderAt = 0;
    const int mark = -1 - int(number);
    for (FileList* list : lists) {
        const Data* d = list->d;
        if (!d || !d->packed || d->isMapped())
            continue;
        if (d->ref.load(std::memory_order_relaxed) > 1) {
            if (auto it = shared.constFind(d); it != shared.constEnd()) {
                moved.emplace_back(list, *it);
                continue;
            }
        }
        if (!out.pad(8))
            break;
        const std::uint64_t at = out.size();
        alignas(Data) char header[sizeof(Data)];
        std::memcpy(header, static_cast<const void*>(d), sizeof header);
        std::memcpy(header + (reinterpret_cast<const char*>(&d->ref) - reinterpret_cast<const char*>(d)), &mark,
                    sizeof mark);
        std::memset(header + (reinterpret_cast<const char*>(&d->folder) - reinterpret_cast<const char*>(d)), 0,
                    sizeof(QString));
        const std::size_t used = d->usedBytes();
        out.append({header, sizeof header});
        out.append({reinterpret_cast<const char*>(d + 1), used - sizeof(Data)});
        out.pad(8);
        const bool sameFolder = !moved.empty() && d->folder == lastFolder;
        if (!sameFolder) {
            lastFolder = d->folder;
            lastFolderAt = out.size() + sizeof(qint64);
        }
        const qint64 folderAt = qint64(lastFolderAt) - qint64(at);
        out.append({reinterpret_cast<const char*>(&folderAt), sizeof folderAt});
        if (!sameFolder) {
            const auto length = quint32(d->folder.size());
            out.append({reinterpret_cast<const char*>(&length), sizeof length});
            out.append({reinterpret_cast<const char*>(d->folder.constData()), std::size_t(length) * 2});
        }
        if (d->ref.load(std::memory_order_relaxed) > 1)
            shared.insert(d, at);
        moved.emplace_back(list, at);
    }
    PrivateCopy copy = out.ok() && !moved.empty() ? out.finish() : PrivateCopy();
    if (!copy) {
        giveBack();
        return 0;
    }
    {
        std::lock_guard guard(all.lock);   // others may be letting the mappings' pages go
        mapping->copy = std::move(copy);
        mapping->users.store(qint64(moved.size()), std::memory_order_relaxed);
    }
    const char* base = mapping->copy.data();
    mapping.release();   // owned by the lists now
    for (const auto& [list, at] : moved) {
        Data* heap = list->d;
        list->d = reinterpret_cast<Data*>(const_cast<char*>(base + at));
        FileList::release(heap);
    }
    return qsizetype(moved.size());
}

qsizetype FileListStore::map(StorageSnapshot& snapshot, const QString& folder)
{
    return map(snapshot.directories, folder);
}

qsizetype FileListStore::map(DirectoryRecords& records, const QString& folder)
{
    std::vector<FileList*> lists;
    lists.reserve(std::size_t(records.size()) * 2);
    for (DirectoryAggregate& record : records) {
        for (FileList* list : {&record.notable, &record.recent, &record.sizable, &record.captures, &record.empties})
            if (!list->isEmpty())
                lists.push_back(list);
        if (!record.seldom().downloads.isEmpty())
            lists.push_back(&record.editSeldom().downloads);
    }
    return map(lists, folder);
}

void FileListStore::letPagesGo()
{
    ListMappings& all = listMappings();
    std::lock_guard guard(all.lock);
    for (const auto& slot : all.mappings)
        if (const ListMapping* mapping = slot.load(std::memory_order_acquire))
            mapping->copy.release();
}

FileListStore::Figures FileListStore::figures()
{
    Figures figures;
    ListMappings& all = listMappings();
    std::lock_guard guard(all.lock);
    for (const auto& slot : all.mappings)
        if (const ListMapping* mapping = slot.load(std::memory_order_acquire)) {
            ++figures.mappings;
            figures.bytes += mapping->copy.size();
        }
    return figures;
}

} // namespace qm
