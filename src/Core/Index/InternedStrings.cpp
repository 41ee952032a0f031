#include "Core/Index/InternedStrings.h"

#include <QHash>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace qm {

namespace {

// Texts sit in chunks that, once published, never move: a number's text is read without the lock.
struct Table {
    static constexpr quint32 chunkSize = 4096;
    static constexpr quint32 chunkCount = 65536;
    std::unique_ptr<std::atomic<QString*>[]> chunks{new std::atomic<QString*>[chunkCount]{}};
    std::mutex lock;
    QHash<QString, quint32> numbers;
    quint32 used = 0;

    std::optional<quint32> numberLocked(const QString& text)
    {
        auto it = numbers.constFind(text);
        if (it != numbers.constEnd())
            return *it;
        if (used >= chunkSize * chunkCount)
            return std::nullopt;
        const quint32 n = used++;
        QString* chunk = chunks[n / chunkSize].load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new QString[chunkSize];
            chunks[n / chunkSize].store(chunk, std::memory_order_release);
        }
        chunk[n % chunkSize] = text;
        numbers.insert(chunk[n % chunkSize], n);
        return n;
    }
};

Table& table()
{
    static Table* t = new Table;   // lives to the end: maps may be read at exit
    return *t;
}

} // namespace

std::optional<quint32> InternedStrings::number(const QString& text)
{
    // The walk hands in the same per-thread key strings folder after folder: the characters' address
    // answers first, no hashing (each slot keeps a copy, so that the address is never another text's).
    struct Recent {
        QString text;
        quint32 number = 0;
    };
    thread_local std::array<Recent, 256> recent{};
    const QChar* characters = text.constData();
    Recent& slot = recent[(quintptr(characters) >> 4 ^ quintptr(characters) >> 12) % recent.size()];
    if (slot.text.constData() == characters && slot.text.size() == text.size() && !text.isEmpty())
        return slot.number;
    // A thread asks for the same few hundred texts over and over: it keeps what it was told.
    thread_local QHash<QString, quint32> known;
    auto remember = [&](quint32 n) {
        QString copy = text;   // shares the characters, unless they are raw data, which may go away: never kept
        if (copy.data_ptr().d_ptr())
            slot = Recent{std::move(copy), n};
    };
    auto it = known.constFind(text);
    if (it != known.constEnd()) {
        remember(*it);
        return *it;
    }
    Table& t = table();
    std::optional<quint32> n;
    {
        std::lock_guard guard(t.lock);
        n = t.numberLocked(text);
    }
    if (n) {
        if (known.size() >= 16384)
            known.clear();
        known.insert(InternedStrings::text(*n), *n);
        remember(*n);
    }
    return n;
}

const QString& InternedStrings::text(quint32 number)
{
    const QString* chunk = table().chunks[number / Table::chunkSize].load(std::memory_order_acquire);
    return chunk[number % Table::chunkSize];
}

} // namespace qm
