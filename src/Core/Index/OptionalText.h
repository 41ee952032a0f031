#pragma once

// A text a record seldom has (the project a build folder belongs to, the folder a scope mark names),
// as one pointer where a std::optional<QString> takes four: absent is a null pointer, present a
// QString of its own on the heap (sharing its characters with the text it was made from). An empty
// text that is present stays apart from an absent one. Reads as a std::optional<QString> does.
// Plain values: any thread, one writer at a time; fails only as allocating a QString fails.

#include <QString>

#include <memory>
#include <optional>

namespace qm {

class OptionalText {
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}                                                // NOLINT: as std::optional
    OptionalText(const QString& text) : m_text(std::make_unique<QString>(text)) {}  // NOLINT: as std::optional
    OptionalText(const std::optional<QString>& text)                                // NOLINT: as std::optional
    {
        if (text)
            m_text = std::make_unique<QString>(*text);
    }
    OptionalText(const OptionalText& other) : OptionalText(other.toOptional()) {}
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(const OptionalText& other)
    {
        OptionalText copy(other);
        m_text.swap(copy.m_text);
        return *this;
    }
    OptionalText& operator=(OptionalText&&) noexcept = default;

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
    std::unique_ptr<QString> m_text;
};

} // namespace qm
