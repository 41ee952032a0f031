#include "Core/Index/FileList.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace qm {

// ---- FileEntry

QString FileEntry::name() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

size_t qHash(const FileEntry& e, size_t seed)
{
    return qHashMulti(seed, e.path, e.bytes, e.modified, e.arrived, e.kind, e.isPackage);
}

// ---- FileKinds

namespace {

// Numbers are handed out under a lock; texts are read without one: a chunk, once published, never
// moves or changes.
struct KindTable {
    static constexpr int chunkSize = 256;
    static constexpr int chunkCount = 256;
    std::array<std::atomic<QString*>, chunkCount> chunks{};
    std::mutex lock;
    QHash<QString, quint16> numbers;
    int used = 0;

    KindTable() { numberLocked(QStringLiteral("other")); }

    quint16 numberLocked(const QString& kind)
    {
        auto it = numbers.constFind(kind);
        if (it != numbers.constEnd())
            return *it;
        if (used >= chunkSize * chunkCount)
            return 0;   // "other"
        const int n = used++;
        QString* chunk = chunks[std::size_t(n / chunkSize)].load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new QString[chunkSize];
            chunks[std::size_t(n / chunkSize)].store(chunk, std::memory_order_release);
        }
        chunk[n % chunkSize] = QString(kind.constData(), kind.size());   // a copy of its own
        numbers.insert(chunk[n % chunkSize], quint16(n));
        return quint16(n);
    }
};

KindTable& kindTable()
{
    static KindTable* table = new KindTable;   // lives to the end: lists may be read at exit
    return *table;
}

} // namespace

quint16 FileKinds::number(const QString& kind)
{
    // The walk names a handful of kinds over and over: the last few are remembered per thread, so
    // that a number mostly costs no lock and no hashing.
    struct Recent {
        QString text;
        quint16 number = 0;
    };
    thread_local std::array<Recent, 16> recent{};
    thread_local std::size_t next = 0;
    thread_local std::size_t filled = 0;
    for (std::size_t i = 0; i < filled; ++i)
        if (recent[i].text == kind)
            return recent[i].number;
    KindTable& table = kindTable();
    quint16 n;
    {
        std::lock_guard guard(table.lock);
        n = table.numberLocked(kind);
    }
    recent[next] = Recent{FileKinds::text(n), n};
    next = (next + 1) % recent.size();
    filled = std::max(filled, next == 0 ? recent.size() : next);
    return n;
}

const QString& FileKinds::text(quint16 number)
{
    KindTable& table = kindTable();
    const QString* chunk = table.chunks[number / KindTable::chunkSize].load(std::memory_order_acquire);
    return chunk[number % KindTable::chunkSize];
}

// ---- FileList

namespace {

bool fitsLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// The part of `path` below `folder`, or an empty view when the path is not below it.
QStringView relativeTo(QStringView path, const QString& folder)
{
    if (folder.isEmpty() || path.size() <= folder.size() || !path.startsWith(folder))
        return {};
    if (folder.endsWith(u'/'))
        return path.mid(folder.size());
    if (path[folder.size()] != u'/' || path.size() == folder.size() + 1)
        return {};
    return path.mid(folder.size() + 1);
}

} // namespace

FileList::FileList(std::initializer_list<FileEntry> entries)
{
    reserve(qsizetype(entries.size()));
    for (const FileEntry& e : entries)
        append(e);
}

FileList::FileList(const QList<FileEntry>& entries)
{
    reserve(entries.size());
    for (const FileEntry& e : entries)
        append(e);
}

FileList::Item FileList::make(QStringView text, bool whole, qint64 bytes, Instant modified, Instant arrived,
                              quint16 kind, bool isPackage)
{
    Data& data = *d;
    Item item{bytes, modified, arrived, quint32(data.names.size()), quint32(text.size()), kind, 0};
    if (whole)
        item.flags |= Item::whole;
    if (isPackage)
        item.flags |= Item::package;
    if (fitsLatin1(text)) {
        const std::size_t at = data.names.size();
        data.names.resize(at + std::size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i)
            data.names[at + std::size_t(i)] = char(text[i].unicode());
    } else {
        item.flags |= Item::wide;
        data.names.append(reinterpret_cast<const char*>(text.utf16()), std::size_t(text.size()) * 2);
    }
    data.live += byteSize(item);
    return item;
}

FileList::Data& FileList::writable(const QString& folder)
{
    if (!d) {
        d = new Data;
        d->folder = folder;
    } else {
        d.detach();
    }
    return *d;
}

void FileList::append(const FileEntry& entry, const QString& folder)
{
    Data& data = writable(folder);
    const QStringView relative = relativeTo(entry.path, data.folder);
    const bool whole = relative.isEmpty();
    data.items.push_back(make(whole ? QStringView(entry.path) : relative, whole, entry.bytes, entry.modified,
                              entry.arrived, FileKinds::number(entry.kind), entry.isPackage));
}

void FileList::append(const FileFacts& file, const QString& folder)
{
    Data& data = writable(folder);
    const quint16 kind = file.kind ? FileKinds::number(*file.kind) : 0;
    if (data.folder == folder && !folder.isEmpty()) {
        data.items.push_back(make(file.name, false, file.bytes, file.modified, file.arrived, kind, file.isPackage));
        return;
    }
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += file.name;
    const QStringView relative = relativeTo(path, data.folder);
    const bool whole = relative.isEmpty();
    data.items.push_back(make(whole ? QStringView(path) : relative, whole, file.bytes, file.modified, file.arrived,
                              kind, file.isPackage));
}

void FileList::append(const FileList& other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        d = other.d;
        return;
    }
    reserve(size() + other.size());
    for (const FileEntry& e : other)
        append(e);
}

void FileList::insert(qsizetype at, const FileFacts& file, const QString& folder)
{
    append(file, folder);
    std::rotate(d->items.begin() + at, d->items.end() - 1, d->items.end());
}

void FileList::insert(qsizetype at, const FileEntry& entry, const QString& folder)
{
    append(entry, folder);
    std::rotate(d->items.begin() + at, d->items.end() - 1, d->items.end());
}

void FileList::dropName(const Item& item) { d->live -= byteSize(item); }

// Names of dropped files stay in the buffer until they are more than half of it.
void FileList::compactIfSparse()
{
    Data& data = *d;
    if (data.names.size() < 256 || data.names.size() <= 2 * data.live)
        return;
    std::string names;
    names.reserve(data.live);
    for (Item& item : data.items) {
        const std::size_t size = byteSize(item);
        const quint32 at = quint32(names.size());
        names.append(data.names, item.nameAt, size);
        item.nameAt = at;
    }
    data.names = std::move(names);
}

void FileList::removeLast()
{
    if (isEmpty())
        return;
    d.detach();
    dropName(d->items.back());
    d->items.pop_back();
    compactIfSparse();
}

void FileList::truncate(qsizetype n)
{
    if (n >= size())
        return;
    if (n <= 0) {
        clear();
        return;
    }
    d.detach();
    for (std::size_t i = std::size_t(n); i < d->items.size(); ++i)
        dropName(d->items[i]);
    d->items.resize(std::size_t(n));
    compactIfSparse();
}

void FileList::reserve(qsizetype n)
{
    if (n <= 0 || !d)
        return;   // the first file added says which folder the list is of
    d.detach();
    d->items.reserve(std::size_t(n));
}

void FileList::squeeze()
{
    if (!d || (d->items.capacity() == d->items.size() && d->names.capacity() == d->names.size()))
        return;
    d.detach();
    compactIfSparse();
    d->items.shrink_to_fit();
    d->names.shrink_to_fit();
}

Instant FileList::touchAt(qsizetype i) const
{
    const Item& item = d->items[std::size_t(i)];
    return item.arrived >= item.modified ? item.arrived : item.modified;
}

void FileList::pathInto(qsizetype i, QString& out) const
{
    const Item& item = d->items[std::size_t(i)];
    out.resize(0);
    if (!(item.flags & Item::whole)) {
        out += d->folder;
        if (!d->folder.endsWith(u'/'))
            out += u'/';
    }
    const char* chars = d->names.data() + item.nameAt;
    if (item.flags & Item::wide)
        out += QStringView(reinterpret_cast<const char16_t*>(chars), qsizetype(item.nameSize));
    else
        out += QLatin1StringView(chars, qsizetype(item.nameSize));
}

FileEntry FileList::at(qsizetype i) const
{
    const Item& item = d->items[std::size_t(i)];
    FileEntry e;
    const bool whole = item.flags & Item::whole;
    e.path.reserve((whole ? 0 : d->folder.size() + 1) + qsizetype(item.nameSize));
    pathInto(i, e.path);
    e.bytes = item.bytes;
    e.modified = item.modified;
    e.arrived = item.arrived;
    e.kind = FileKinds::text(item.kind);
    e.isPackage = item.flags & Item::package;
    return e;
}

QList<FileEntry> FileList::toList() const
{
    QList<FileEntry> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

void FileList::sortLargestFirst()
{
    if (size() < 2)
        return;
    d.detach();
    std::stable_sort(d->items.begin(), d->items.end(), [](const Item& a, const Item& b) { return a.bytes > b.bytes; });
}

void FileList::sortNewestFirst()
{
    if (size() < 2)
        return;
    d.detach();
    std::stable_sort(d->items.begin(), d->items.end(),
                     [](const Item& a, const Item& b) { return a.modified > b.modified; });
}

FileList FileList::picked(std::vector<std::size_t> order, qsizetype n) const
{
    FileList out;
    if (isEmpty() || n <= 0)
        return out;
    out.d = new Data;
    out.d->folder = d->folder;
    order.resize(std::min(order.size(), std::size_t(n)));
    out.d->items.reserve(order.size());
    for (std::size_t k : order) {
        Item item = d->items[k];
        const std::size_t size = byteSize(item);
        item.nameAt = quint32(out.d->names.size());
        out.d->names.append(d->names, d->items[k].nameAt, size);
        out.d->live += size;
        out.d->items.push_back(item);
    }
    return out;
}

FileList FileList::largest(qsizetype n) const
{
    std::vector<std::size_t> order(static_cast<std::size_t>(size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return d->items[a].bytes > d->items[b].bytes; });
    return picked(std::move(order), n);
}

FileList FileList::newest(qsizetype n) const
{
    std::vector<std::size_t> order(static_cast<std::size_t>(size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return d->items[a].modified > d->items[b].modified; });
    return picked(std::move(order), n);
}

bool operator==(const FileList& a, const FileList& b)
{
    if (a.size() != b.size())
        return false;
    if (a.d == b.d)
        return true;
    QString pa, pb;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const FileList::Item& x = a.d->items[std::size_t(i)];
        const FileList::Item& y = b.d->items[std::size_t(i)];
        if (x.bytes != y.bytes || x.modified != y.modified || x.arrived != y.arrived || x.kind != y.kind
            || (x.flags & FileList::Item::package) != (y.flags & FileList::Item::package))
            return false;
        a.pathInto(i, pa);
        b.pathInto(i, pb);
        if (pa != pb)
            return false;
    }
    return true;
}

} // namespace qm
