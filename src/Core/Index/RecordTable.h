#pragma once

// RecordTable: the index's records by folder path, the same to its callers as a QHash of them
// (find, insert, emplace, remove, erase while iterating, operator[], value; copies shared until
// changed) in less room. The records sit side by side in blocks that never move (the first few small,
// then blocks of `blockSize`), so the table's growth copies no record and leaves no record's room
// unused but the last block's end; a separate open-addressed index of 8-byte slots (the record's
// number and the high half of its key's hash) finds them, doubling as it fills to half. A removed
// record's place is taken by the last record, so the records stay side by side: iteration goes over
// them in that order, which callers must not rely on, as they must not on a QHash's.
//
// Thread: a value like QHash; a table shared by copies may be read by any number of threads, changed
// only by one holding the only copy. Fails only as the allocator does.

#include <QList>
#include <QString>
#include <QtCore/qhashfunctions.h>
#include <QtCore/qshareddata.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace qm {

template <typename T>
class RecordTable {
    struct Entry {
        QString key;
        T value;
    };

    // Blocks 0..growingBlocks-1 hold firstBlock, 2 * firstBlock, ... entries, every later one blockSize.
    static constexpr qsizetype firstBlock = 8;
    static constexpr int growingBlocks = 7;
    static constexpr qsizetype blockSize = firstBlock << (growingBlocks - 1);   // 512: ~150 KiB of records
    static constexpr qsizetype inGrowingBlocks = firstBlock * ((qsizetype(1) << growingBlocks) - 1);

    static constexpr qsizetype blockCapacity(std::size_t b)
    {
        return b < std::size_t(growingBlocks) ? firstBlock << b : blockSize;
    }

    struct Data : QSharedData {
        std::vector<Entry*> blocks;
        std::vector<quint64> index;   // 0: empty; else the entry's number + 1, the hash's high half above
        qsizetype count = 0;

        Data() = default;
        Data(const Data& other) : QSharedData(other)
        {
            reserveEntries(other.count);
            for (qsizetype i = 0; i < other.count; ++i)
                new (place(i)) Entry(*other.entry(i));
            count = other.count;
            index = other.index;
        }
        Data& operator=(const Data&) = delete;
        ~Data()
        {
            for (qsizetype i = 0; i < count; ++i)
                entry(i)->~Entry();
            for (std::size_t b = 0; b < blocks.size(); ++b)
                ::operator delete(static_cast<void*>(blocks[b]));
        }

        static std::pair<std::size_t, qsizetype> locate(qsizetype i)
        {
            if (i < inGrowingBlocks) {
                const auto b = std::size_t(std::bit_width(quint64(i / firstBlock + 1)) - 1);
                return {b, i - firstBlock * ((qsizetype(1) << b) - 1)};
            }
            const qsizetype j = i - inGrowingBlocks;
            return {std::size_t(growingBlocks) + std::size_t(j / blockSize), j % blockSize};
        }
        void* place(qsizetype i)
        {
            const auto [b, at] = locate(i);
            return blocks[b] + at;
        }
        Entry* entry(qsizetype i) const
        {
            const auto [b, at] = locate(i);
            return blocks[b] + at;
        }
        qsizetype entryCapacity() const
        {
            qsizetype n = 0;
            for (std::size_t b = 0; b < blocks.size(); ++b)
                n += blockCapacity(b);
            return n;
        }
        void reserveEntries(qsizetype n)
        {
            for (qsizetype have = entryCapacity(); have < n; have = entryCapacity()) {
                const qsizetype size = blockCapacity(blocks.size());
                blocks.push_back(static_cast<Entry*>(::operator new(std::size_t(size) * sizeof(Entry))));
            }
        }

        static quint64 hashOf(QStringView key) { return quint64(qHash(key, 0)); }
        static quint32 tag(quint64 hash) { return quint32(hash >> 32); }
        std::size_t mask() const { return index.size() - 1; }

        // The slot holding `key`'s entry, else the empty slot it would take (the index is never full).
        std::size_t slotOf(QStringView key, quint64 hash) const
        {
            const quint32 t = tag(hash);
            for (std::size_t s = std::size_t(hash) & mask();; s = (s + 1) & mask()) {
                const quint64 slot = index[s];
                if (slot == 0)
                    return s;
                if (quint32(slot >> 32) == t && entry(qsizetype(quint32(slot)) - 1)->key == key)
                    return s;
            }
        }
        // -1 when absent.
        qsizetype indexOf(QStringView key) const
        {
            if (count == 0)
                return -1;
            const quint64 slot = index[slotOf(key, hashOf(key))];
            return slot ? qsizetype(quint32(slot)) - 1 : -1;
        }

        void rehash(std::size_t capacity)
        {
            index.assign(capacity, 0);
            for (qsizetype i = 0; i < count; ++i) {
                const quint64 hash = hashOf(entry(i)->key);
                std::size_t s = std::size_t(hash) & mask();
                while (index[s] != 0)
                    s = (s + 1) & mask();
                index[s] = (quint64(tag(hash)) << 32) | quint64(i + 1);
            }
        }
        static std::size_t indexSizeFor(qsizetype entries)
        {
            return std::max<std::size_t>(16, std::bit_ceil(std::size_t(entries) * 2));
        }
        void growFor(qsizetype entries)
        {
            if (std::size_t(entries) * 2 > index.size())
                rehash(indexSizeFor(entries));
        }

        // The entry of `key`, made of `make()` when absent; true when made.
        template <typename Make>
        std::pair<qsizetype, bool> findOrMake(QString&& key, Make&& make)
        {
            growFor(count + 1);
            const quint64 hash = hashOf(key);
            const std::size_t s = slotOf(key, hash);
            if (index[s] != 0)
                return {qsizetype(quint32(index[s])) - 1, false};
            reserveEntries(count + 1);
            new (place(count)) Entry{std::move(key), make()};
            index[s] = (quint64(tag(hash)) << 32) | quint64(count + 1);
            return {count++, true};
        }

        // Removes entry `i`; the last entry takes its place.
        void removeAt(qsizetype i)
        {
            clearSlot(slotOfEntry(i));
            const qsizetype last = count - 1;
            if (i != last) {
                const std::size_t moved = slotOfEntry(last);
                *entry(i) = std::move(*entry(last));
                index[moved] = (index[moved] & ~quint64(0xffffffffu)) | quint64(i + 1);
            }
            entry(last)->~Entry();
            count = last;
        }
        std::size_t slotOfEntry(qsizetype i) const
        {
            std::size_t s = std::size_t(hashOf(entry(i)->key)) & mask();
            while (quint32(index[s]) != quint32(i + 1))
                s = (s + 1) & mask();
            return s;
        }
        // Empties slot `s`, moving back the slots after it that would no longer be found.
        void clearSlot(std::size_t s)
        {
            for (std::size_t next = (s + 1) & mask();; next = (next + 1) & mask()) {
                const quint64 slot = index[next];
                if (slot == 0)
                    break;
                const std::size_t home = std::size_t(hashOf(entry(qsizetype(quint32(slot)) - 1)->key)) & mask();
                // The slot may move to `s` unless its home lies in (s, next].
                const bool between = s <= next ? (home > s && home <= next) : (home > s || home <= next);
                if (!between) {
                    index[s] = slot;
                    s = next;
                }
            }
            index[s] = 0;
        }
    };

    template <bool Const>
    class Iterator {
        using Table = std::conditional_t<Const, const Data, Data>;
        using Value = std::conditional_t<Const, const T, T>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = qsizetype;
        using value_type = T;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Table* d, qsizetype i) : m_d(d), m_i(i) {}
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iterator(const Iterator<false>& other) : m_d(other.m_d), m_i(other.m_i)
        {
        }

        const QString& key() const { return m_d->entry(m_i)->key; }
        Value& value() const { return m_d->entry(m_i)->value; }
        Value& operator*() const { return value(); }
        Value* operator->() const { return &value(); }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++m_i;
            return was;
        }
        bool operator==(const Iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        friend class RecordTable;
        friend class Iterator<true>;
        Table* m_d = nullptr;
        qsizetype m_i = 0;
    };

    // The keys alone, as QHash's key iterators give them.
    class KeyIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = qsizetype;
        using value_type = QString;
        using pointer = const QString*;
        using reference = const QString&;

        explicit KeyIterator(Iterator<true> at) : m_at(at) {}
        const QString& operator*() const { return m_at.key(); }
        const QString* operator->() const { return &m_at.key(); }
        KeyIterator& operator++()
        {
            ++m_at;
            return *this;
        }
        KeyIterator operator++(int)
        {
            KeyIterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const KeyIterator& o) const { return m_at == o.m_at; }
        bool operator!=(const KeyIterator& o) const { return m_at != o.m_at; }

    private:
        Iterator<true> m_at;
    };

public:
    using key_type = QString;
    using mapped_type = T;
    using size_type = qsizetype;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    RecordTable() = default;
    RecordTable(std::initializer_list<std::pair<QString, T>> list)
    {
        for (const auto& [k, v] : list)
            insert(k, v);
    }

    qsizetype size() const { return d ? d->count : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }
    // How many records the table holds before its index doubles.
    qsizetype capacity() const { return d ? qsizetype(d->index.size() / 2) : 0; }
    // The bytes of the new blocks the table's next `records` insertions would take from the heap
    // (0 when they fit), so that a caller may prepare for them. A large index is a mapping of its own.
    std::size_t growthBytes(qsizetype records) const
    {
        const qsizetype need = size() + records;
        std::size_t bytes = 0;
        qsizetype room = d ? d->entryCapacity() : 0;
        for (std::size_t b = d ? d->blocks.size() : 0; room < need; ++b) {
            room += blockCapacity(b);
            bytes += std::size_t(blockCapacity(b)) * sizeof(Entry);
        }
        return bytes;
    }

    void reserve(qsizetype n)
    {
        if (n <= size())
            return;
        detach();
        d->reserveEntries(n);
        d->growFor(n);
    }
    // The bytes the table holds of its own: its blocks of records (used or not) and its index.
    std::size_t heldBytes() const
    {
        return d ? std::size_t(d->entryCapacity()) * sizeof(Entry) + d->index.size() * sizeof(quint64) : 0;
    }
    // Gives back the index's room beyond what its records need.
    void squeeze()
    {
        if (!d || d->index.size() <= Data::indexSizeFor(d->count))
            return;
        detach();
        d->rehash(Data::indexSizeFor(d->count));
    }
    void clear() { d.reset(); }

    bool contains(const QString& key) const { return d && d->indexOf(key) >= 0; }
    // The record's place in iteration (0 for the first record a loop over the table meets), -1 when
    // absent; the places hold while the table is unchanged, so a reader can number the records by
    // iterating and find them again by path without an index of its own.
    qsizetype positionOf(QStringView key) const { return d ? d->indexOf(key) : -1; }
    T value(const QString& key) const { return value(key, T()); }
    T value(const QString& key, const T& fallback) const
    {
        const qsizetype i = d ? d->indexOf(key) : -1;
        return i < 0 ? fallback : d->entry(i)->value;
    }
    QList<QString> keys() const
    {
        QList<QString> out;
        out.reserve(size());
        for (auto it = cbegin(); it != cend(); ++it)
            out.append(it.key());
        return out;
    }

    T& operator[](const QString& key)
    {
        detach();
        return d->entry(d->findOrMake(QString(key), [] { return T(); }).first)->value;
    }
    const T operator[](const QString& key) const { return value(key); }

    iterator insert(const QString& key, const T& value) { return emplace(QString(key), value); }
    iterator insert(const QString& key, T&& value) { return emplace(QString(key), std::move(value)); }
    // As QHash's: a record already under `key` is replaced, keeping its key.
    template <typename... Args>
    iterator emplace(QString&& key, Args&&... args)
    {
        detach();
        bool made = false;
        const qsizetype i = d->findOrMake(std::move(key), [&] {
                                 made = true;
                                 return T(std::forward<Args>(args)...);
                             }).first;
        if (!made)
            d->entry(i)->value = T(std::forward<Args>(args)...);
        return iterator(d.data(), i);
    }
    template <typename... Args>
    iterator emplace(const QString& key, Args&&... args)
    {
        return emplace(QString(key), std::forward<Args>(args)...);
    }

    bool remove(const QString& key)
    {
        const qsizetype i = d ? d->indexOf(key) : -1;
        if (i < 0)
            return false;
        detach();
        d->removeAt(i);
        return true;
    }
    T take(const QString& key)
    {
        const qsizetype i = d ? d->indexOf(key) : -1;
        if (i < 0)
            return T();
        detach();
        T out = std::move(d->entry(i)->value);
        d->removeAt(i);
        return out;
    }
    // The iterator after `it` in iteration: the same place, now holding the last record.
    iterator erase(iterator it) { return erase(const_iterator(it)); }
    iterator erase(const_iterator it)
    {
        const qsizetype i = it.m_i;
        detach();
        d->removeAt(i);
        return iterator(d.data(), i);
    }

    iterator find(const QString& key)
    {
        const qsizetype i = d ? d->indexOf(key) : -1;
        if (i < 0)
            return end();
        detach();
        return iterator(d.data(), i);
    }
    const_iterator find(const QString& key) const { return constFind(key); }
    const_iterator constFind(const QString& key) const
    {
        const qsizetype i = d ? d->indexOf(key) : -1;
        return i < 0 ? cend() : const_iterator(d.data(), i);
    }

    iterator begin()
    {
        detach();
        return iterator(d.data(), 0);
    }
    iterator end()
    {
        detach();
        return iterator(d.data(), d->count);
    }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator cbegin() const { return const_iterator(d.data(), 0); }
    const_iterator cend() const { return const_iterator(d.data(), size()); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }

    // Whether the two share their records (a copy not changed since).
    bool isSharedWith(const RecordTable& other) const { return d == other.d; }

    KeyIterator keyBegin() const { return KeyIterator(cbegin()); }
    KeyIterator keyEnd() const { return KeyIterator(cend()); }

    bool operator==(const RecordTable& other) const
    {
        if (d == other.d)
            return true;
        if (size() != other.size())
            return false;
        for (auto it = cbegin(); it != cend(); ++it) {
            const auto there = other.constFind(it.key());
            if (there == other.cend() || !(there.value() == it.value()))
                return false;
        }
        return true;
    }
    bool operator!=(const RecordTable& other) const { return !(*this == other); }

private:
    void detach()
    {
        if (!d)
            d = new Data;
        else
            d.detach();
    }

    QExplicitlySharedDataPointer<Data> d;
};

} // namespace qm
