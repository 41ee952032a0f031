#pragma once

// One file as the index's lists name it (FileEntry), and the compact list a folder record keeps them
// in (FileList).
//
// A FileList holds, in one block, per file a fixed-size item (size, dates, kind number, flags) and the
// file's name relative to the list's folder among the list's names; an empty list is one null
// pointer. Once squeezed, the items are packed: each figure is kept in as few bytes as the list's
// files need (dates as steps from the list's earliest, sizes without their zero high bytes), a list
// with a figure no packed row can hold exactly staying unpacked. Reading gives whole FileEntry
// values, the path joined again, so what a list gives back is exactly what was put in, packed or
// not: a file outside the folder keeps its whole path. Changing a packed list unpacks it. Copies
// share the block until one of them changes (copy on write). A packed block may instead sit in a
// read-only mapping of a file (FileListStore), kept while any list points into it; such a list reads
// the same and unpacks into the heap when changed. Plain values: any thread, one writer at a time.
//
// Kinds are numbered in one table for the process (FileKinds), safe to read and extend from any thread.

#include <QList>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace qm {

using Instant = double;
// The earliest date: 0001-01-01 00:00:00 UTC, the same value everywhere in the index.
inline constexpr Instant distantPast = -63114076800.0;

struct FileEntry {
    QString path;
    qint64 bytes = 0;
    Instant modified = distantPast;
    Instant arrived = distantPast;
    QString kind = QStringLiteral("other");
    bool isPackage = false;

    const QString& id() const { return path; }
    QString name() const;
    // The later of modified and arrived.
    Instant touch() const { return arrived >= modified ? arrived : modified; }
    bool operator==(const FileEntry&) const = default;
};
size_t qHash(const FileEntry& entry, size_t seed = 0);

} // namespace qm

Q_DECLARE_TYPEINFO(qm::FileEntry, Q_RELOCATABLE_TYPE);

namespace qm {

// The kinds files are of, numbered: a list keeps a number per file instead of a string. The table
// only grows; past 65,535 different kinds (only a damaged or hostile file could hold that many) a
// new kind reads as "other".
class FileKinds {
public:
    static quint16 number(const QString& kind);
    static const QString& text(quint16 number);
};

// What a list needs of a file met by a walk, without its path made: the folder's own list names it
// relative to the folder.
struct FileFacts {
    QStringView name;          // the name in its folder
    qint64 bytes = 0;
    Instant modified = distantPast;
    Instant arrived = distantPast;
    const QString* kind = nullptr;
    bool isPackage = false;
    Instant touch() const { return arrived >= modified ? arrived : modified; }
};

// Walks a list of files by place, each given as a whole FileEntry (FileList, FileSelection).
template <typename List>
class FilePlaceIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = FileEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = FileEntry;
    FilePlaceIterator() = default;
    FilePlaceIterator(const List* list, qsizetype at) : m_list(list), m_at(at) {}
    FileEntry operator*() const { return m_list->at(m_at); }
    FilePlaceIterator& operator++()
    {
        ++m_at;
        return *this;
    }
    FilePlaceIterator operator++(int)
    {
        FilePlaceIterator was = *this;
        ++m_at;
        return was;
    }
    bool operator==(const FilePlaceIterator& o) const { return m_at == o.m_at; }

private:
    const List* m_list = nullptr;
    qsizetype m_at = 0;
};

class FileList {
public:
    using const_iterator = FilePlaceIterator<FileList>;

    FileList() = default;
    FileList(std::initializer_list<FileEntry> entries);
    FileList(const QList<FileEntry>& entries);   // NOLINT: lists made elsewhere are assigned as they are

    FileList(const FileList& other);
    FileList(FileList&& other) noexcept : d(std::exchange(other.d, nullptr)) {}
    FileList& operator=(const FileList& other);
    FileList& operator=(FileList&& other) noexcept
    {
        std::swap(d, other.d);
        return *this;
    }
    ~FileList();

    qsizetype size() const { return d ? qsizetype(d->count) : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }

    FileEntry at(qsizetype i) const;
    FileEntry operator[](qsizetype i) const { return at(i); }
    FileEntry value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : FileEntry{}; }
    FileEntry first() const { return at(0); }
    FileEntry constFirst() const { return at(0); }
    FileEntry last() const { return at(size() - 1); }
    FileEntry constLast() const { return at(size() - 1); }
    FileEntry back() const { return last(); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    QList<FileEntry> toList() const;

    // Figures of one file without making its path.
    qint64 bytesAt(qsizetype i) const;
    Instant modifiedAt(qsizetype i) const;
    Instant arrivedAt(qsizetype i) const;
    Instant touchAt(qsizetype i) const;
    bool isPackageAt(qsizetype i) const { return itemAt(i).flags & Item::package; }
    const QString& kindAt(qsizetype i) const { return FileKinds::text(itemAt(i).kind); }
    // The path of one file, made in `out` (reused between calls).
    void pathInto(qsizetype i, QString& out) const;
    // One file's figures, its row read once, and its path made in `path` (reused between calls): for
    // going through every file of a list. `kind` is the kind's shared text.
    struct Figures {
        qint64 bytes;
        Instant modified;
        Instant arrived;
        const QString* kind;
        bool isPackage;
    };
    Figures figuresInto(qsizetype i, QString& path) const;

    // `folder`: the folder the list's files are in; names are kept relative to it (the first file
    // added fixes it). A file elsewhere keeps its whole path.
    void append(const FileEntry& entry, const QString& folder = QString());
    void append(const FileFacts& file, const QString& folder);
    void append(const FileList& other);
    void insert(qsizetype at, const FileFacts& file, const QString& folder);
    void insert(qsizetype at, const FileEntry& entry, const QString& folder = QString());
    void removeLast();
    // Keeps the first `n` files.
    void truncate(qsizetype n);
    void resize(qsizetype n) { truncate(n); }
    void clear();
    // Makes room in a list that has a file already.
    void reserve(qsizetype n);
    // Makes room for `files` more files of `folder` whose names take `nameBytes` (storedNameBytes of
    // each), so that appending them allocates nothing more and a squeeze after them has nothing to give
    // back.
    void reserveFor(const QString& folder, qsizetype files, std::size_t nameBytes);
    // What a file's name takes in the list's block.
    static std::size_t storedNameBytes(QStringView name);

    // Gives back the room the list grew into and packs its files.
    void squeeze();
    // The bytes its block takes (none for an empty list), shared with its copies.
    std::size_t heldBytes() const;
    // Whether its block is in a mapping (FileListStore) rather than the heap.
    bool isMapped() const { return d && d->isMapped(); }

    // Stable sorts.
    void sortLargestFirst();
    void sortNewestFirst();
    // The first `n` files of a stable sort, the rest dropped.
    FileList largest(qsizetype n) const;
    FileList newest(qsizetype n) const;

    friend bool operator==(const FileList& a, const FileList& b);
    friend class FileSelection;
    friend class FileListStore;

private:
    // A file as a list holds it while the list changes: 32 bytes, its name at `nameAt` among the
    // list's names: its length in characters (7 bits a byte, lowest first, the top bit saying more
    // follow), then Latin-1 bytes, or UTF-16 units for an item flagged wide.
    struct Item {
        enum Flag : quint8 { wide = 1, whole = 2, package = 4 };
        qint64 bytes;
        Instant modified;
        Instant arrived;
        quint32 nameAt;
        quint16 kind;
        quint8 flags;
    };
    // The figures of a packed row, in this order, each a whole number of bytes (none when every file
    // of the list has the same): the size; each date as its steps above the list's earliest (a
    // date is a count of 2^-30 s, steps the largest power of two dividing all of the list's); the
    // kind number and flags (flags << 16) above the list's smallest; where its name starts.
    enum Column { bytesColumn, modifiedColumn, arrivedColumn, tagColumn, nameColumn, columnCount };
    struct Layout {
        quint32 shape;     // each column's width in 4 bits, then the two dates' steps in 6 bits each
        quint32 tagBase;
        unsigned width(int column) const { return (shape >> (4 * column)) & 0xfu; }
        unsigned offset(int column) const;
        unsigned stride() const { return offset(columnCount); }
        unsigned dateShift(int column) const { return (shape >> (20 + 6 * (column - modifiedColumn))) & 0x3fu; }
    };
    struct Room {
        quint32 items;
        quint32 names;
    };
    // One block: this header, then either `room.items` items and `room.names` bytes of names, or,
    // packed, the dates' bases (two qint64), `count` rows of the layout's stride and the names in
    // item order. A mapped block (always packed) holds -1 - its mapping's number in `ref`, never
    // changed, a null `folder`, and after its names, at the next multiple of 8, the offset (a qint64,
    // from the block's start) of its folder's length (a quint32) and UTF-16 characters.
    struct Data {
        std::atomic<int> ref;
        quint32 count = 0;
        quint32 namesUsed = 0;
        quint32 live : 31 = 0;   // bytes of names that items still use
        quint32 packed : 1 = 0;
        union {
            Room room{};
            Layout layout;
        };
        QString folder;
        Item* items() { return reinterpret_cast<Item*>(this + 1); }
        const Item* items() const { return reinterpret_cast<const Item*>(this + 1); }
        const qint64* dateBases() const { return reinterpret_cast<const qint64*>(this + 1); }
        const uchar* rows() const { return reinterpret_cast<const uchar*>(dateBases() + 2); }
        char* names() { return const_cast<char*>(std::as_const(*this).names()); }
        const char* names() const
        {
            return packed ? reinterpret_cast<const char*>(rows() + std::size_t(count) * layout.stride())
                          : reinterpret_cast<const char*>(items() + room.items);
        }
        quint64 field(qsizetype i, int column) const;
        Instant date(qsizetype i, int column) const;
        bool isMapped() const { return ref.load(std::memory_order_relaxed) < 0; }
        // The folder; of a mapped block, characters in the mapping (a copy must be made to keep it).
        QString folderText() const { return isMapped() ? mappedFolder() : folder; }
        // The folder as a string of its own, to keep past the block.
        QString ownFolder() const
        {
            return isMapped() ? QString(folderText().constData(), folderText().size()) : folder;
        }
        QString mappedFolder() const;
        // Where the block's bytes end (its names', then a mapped block's folder offset).
        std::size_t usedBytes() const
        {
            return std::size_t(names() - reinterpret_cast<const char*>(this)) + namesUsed;
        }
    };
    struct Name {
        const char* chars;
        quint32 size;   // in characters
        quint32 stored; // in bytes, with the length
    };

    static Data* allocate(const QString& folder, quint32 itemRoom, quint32 nameRoom);
    static void release(Data* data);
    // Makes the block this list's own, unpacked, with room for `items` more files and `nameBytes`
    // more bytes.
    void makeRoom(quint32 items, std::size_t nameBytes);
    void unpack(quint32 items, std::size_t nameBytes);
    // Packs an unpacked list whose files all fit a row; false, the list untouched, when one does not.
    bool pack();
    Item itemAt(qsizetype i) const;
    void pathInto(const Item& item, QString& out) const;
    void add(QStringView text, bool whole, qint64 bytes, Instant modified, Instant arrived, quint16 kind,
             bool isPackage);
    Data& writable(const QString& folder);
    Name nameOf(const Item& item) const;
    void dropName(const Item& item) { d->live -= nameOf(item).stored; }
    void compactIfSparse();
    void compactNames();
    FileList picked(std::vector<std::size_t> order, qsizetype n) const;

    Data* d = nullptr;
};


// Files picked from other lists in an order of their own (say, a whole index's large files largest
// first): each kept as its list, shared, and its place in it, 8 bytes a file, where a FileList of
// them would hold every path whole. What it gives back is what the lists held when picked; the
// lists are plain values, so a change to the records they came from does not show here. Plain
// values: any thread, one writer at a time.
class FileSelection {
public:
    FileSelection() = default;
    FileSelection(const FileList& list);            // NOLINT: each of its files, in its order
    FileSelection(const QList<FileEntry>& entries); // NOLINT: lists made elsewhere are assigned as they are

    qsizetype size() const { return m_places.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_places.isEmpty(); }

    FileEntry at(qsizetype i) const { return list(i).at(m_places[i].at); }
    FileEntry operator[](qsizetype i) const { return at(i); }
    qint64 bytesAt(qsizetype i) const { return list(i).bytesAt(m_places[i].at); }
    bool isPackageAt(qsizetype i) const { return list(i).isPackageAt(m_places[i].at); }
    const QString& kindAt(qsizetype i) const { return list(i).kindAt(m_places[i].at); }
    void pathInto(qsizetype i, QString& out) const { list(i).pathInto(m_places[i].at, out); }
    QList<FileEntry> toList() const;

    using const_iterator = FilePlaceIterator<FileSelection>;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // The file at `at` in `list`; the list is shared, not copied (the same list twice in a row is
    // kept once).
    void append(const FileList& list, qsizetype at);
    // A file of its own (a one-file list).
    void append(const FileEntry& entry);

    friend bool operator==(const FileSelection& a, const FileSelection& b);

private:
    struct Place {
        quint32 list;   // into m_lists
        quint32 at;
    };
    const FileList& list(qsizetype i) const { return m_lists[qsizetype(m_places[i].list)]; }

    // Shared by copies until one of them changes: a copy of a selection of a whole index's files
    // (a dashboard snapshot copied to be figured anew) costs no step per file.
    QList<FileList> m_lists;
    QList<Place> m_places;
};

} // namespace qm
