#pragma once

#include <memory>
#include <optional>

namespace qm {

// An optional value kept behind a shared, immutable pointer: copying the holder copies one pointer,
// so large facts (media tags) do not make every copy of a record heavy. Compares by value.
template <typename T>
class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T& value) : m_value(std::make_shared<const T>(value)) {}
    SharedOptional(const std::optional<T>& value)
    {
        if (value)
            m_value = std::make_shared<const T>(*value);
    }

    SharedOptional& operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }
    SharedOptional& operator=(const T& value)
    {
        m_value = std::make_shared<const T>(value);
        return *this;
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b)
    {
        if (a.m_value == b.m_value)
            return true;
        if (!a.m_value || !b.m_value)
            return false;
        return *a.m_value == *b.m_value;
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.m_value; }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace qm
