#pragma once

// What a record seldom holds, one pointer each where the usual types take three or four words: a
// text (OptionalText: the project a build folder belongs to, the folder a scope mark names), a
// short list of texts (SeldomTexts: the project markers met in a folder) and a block of members few
// records set (SharedOnHeap). Absent or empty is a null pointer; otherwise the value sits on the heap,
// its characters shared with the value it was made from. Plain values: any thread, one writer at a
// time; fail only as allocating fails.

#include <QSharedData>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>

namespace qm {

// One value on the heap, or none; a copy of the holder copies the value.
template <typename T>
class CopiedOnHeap {
public:
    CopiedOnHeap() = default;
    explicit CopiedOnHeap(const T& value) : m_value(std::make_unique<T>(value)) {}
    CopiedOnHeap(const CopiedOnHeap& other) : m_value(other ? std::make_unique<T>(*other) : nullptr) {}
    CopiedOnHeap(CopiedOnHeap&&) noexcept = default;
    CopiedOnHeap& operator=(const CopiedOnHeap& other)
    {
        CopiedOnHeap copy(other);
        m_value.swap(copy.m_value);
        return *this;
    }
    CopiedOnHeap& operator=(CopiedOnHeap&&) noexcept = default;

    explicit operator bool() const { return bool(m_value); }
    const T& operator*() const { return *m_value; }
    const T* get() const { return m_value.get(); }
    // The value, made empty first when there is none.
    T& made()
    {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }
    void reset() { m_value.reset(); }

private:
    std::unique_ptr<T> m_value;
};

// One value on the heap, or none, shared by the holders copied from one another (a reference count,
// as Qt's own values share theirs): copying a holder copies a pointer, and changing the value through
// one holder copies it first while others share it. None reads, and compares, as a value made empty
// (T()). Several threads may each hold a copy.
template <typename T>
class SharedOnHeap {
public:
    explicit operator bool() const { return bool(m_block); }
    // The value, or an empty one when there is none.
    const T& value() const
    {
        static const T empty;
        return m_block ? m_block->value : empty;
    }
    // The value to change, made empty first when there is none, copied first when shared.
    T& made()
    {
        if (!m_block)
            m_block = new Block;
        else
            m_block.detach();
        return m_block->value;
    }
    void reset() { m_block.reset(); }
    // Whether two holders share one value (a test of sharing, not of equal values).
    bool shares(const SharedOnHeap& other) const { return m_block && m_block == other.m_block; }

    friend bool operator==(const SharedOnHeap& a, const SharedOnHeap& b)
    {
        return a.m_block == b.m_block || a.value() == b.value();
    }

private:
    struct Block : QSharedData {
        Block() = default;
        Block(const Block& other) : QSharedData(), value(other.value) {}
        T value;
    };
    QExplicitlySharedDataPointer<Block> m_block;
};

// Reads as a std::optional<QString> does; an empty text that is present stays apart from an absent one.
class OptionalText {
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}                            // NOLINT: as std::optional
    OptionalText(const QString& text) : m_text(text) {}         // NOLINT: as std::optional
    OptionalText(const std::optional<QString>& text)            // NOLINT: as std::optional
    {
        if (text)
            m_text = CopiedOnHeap<QString>(*text);
    }

    bool has_value() const { return bool(m_text); }
    explicit operator bool() const { return has_value(); }
    const QString& operator*() const { return *m_text; }
    const QString* operator->() const { return m_text.get(); }
    // The text, or an empty one when absent.
    const QString& valueOrEmpty() const
    {
        static const QString empty;
        return m_text ? *m_text : empty;
    }
    void reset() { m_text.reset(); }
    std::optional<QString> toOptional() const { return m_text ? std::optional<QString>(*m_text) : std::nullopt; }
    operator std::optional<QString>() const { return toOptional(); }   // NOLINT: read where an optional is asked for

    friend bool operator==(const OptionalText& a, const OptionalText& b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }

private:
    CopiedOnHeap<QString> m_text;
};

// Reads as the QStringList it holds (an empty one when none).
class SeldomTexts {
public:
    SeldomTexts() = default;
    SeldomTexts(const QStringList& texts) { assign(texts); }   // NOLINT: as a QStringList
    SeldomTexts(std::initializer_list<QString> texts) { assign(QStringList(texts)); }

    const QStringList& list() const
    {
        static const QStringList none;
        return m_texts ? *m_texts : none;
    }
    operator const QStringList&() const { return list(); }   // NOLINT: read where a list is asked for
    bool isEmpty() const { return !m_texts; }
    qsizetype size() const { return list().size(); }
    bool contains(const QString& text) const { return list().contains(text); }
    QStringList::const_iterator begin() const { return list().begin(); }
    QStringList::const_iterator end() const { return list().end(); }
    void append(const QString& text) { m_texts.made().append(text); }

    friend bool operator==(const SeldomTexts& a, const SeldomTexts& b) { return a.list() == b.list(); }
    friend bool operator==(const SeldomTexts& a, const QStringList& b) { return a.list() == b; }

private:
    void assign(const QStringList& texts)
    {
        if (!texts.isEmpty())
            m_texts = CopiedOnHeap<QStringList>(texts);
    }

    CopiedOnHeap<QStringList> m_texts;
};

} // namespace qm
