#pragma once

// Bytes that never change once made, kept where the system may drop them: written into a file of
// the program's own folder that has no name (O_TMPFILE; where the file system lacks it, a file made
// and unlinked at once), so that nothing else can open, change or truncate it under the mapping, and
// mapped read-only. Its pages are clean and backed by the file: the system reads them back when they
// are touched again, and `release` gives up the process's hold on them once a use of them is over.
//
// Any thread; `release` may run while other threads read (they fault the file's pages back in).
// Making one fails (an empty copy) when the folder cannot hold the file (no such folder, a link in
// its place, no room) or the bytes cannot all be written or read; the caller then keeps its bytes in
// memory. Nothing throws.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

class PrivateCopy {
public:
    PrivateCopy() = default;
    ~PrivateCopy();
    PrivateCopy(PrivateCopy&& other) noexcept;
    PrivateCopy& operator=(PrivateCopy&& other) noexcept;
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // `parts` one after the other in a new unnamed file in `folder`, mapped.
    static PrivateCopy write(const QString& folder, std::initializer_list<std::string_view> parts);
    // The first `size` bytes of the open file `source` (read from its start, its own offset left as
    // it was) in a new unnamed file in `folder`, mapped; empty when fewer could be read.
    static PrivateCopy copy(const QString& folder, int source, std::uint64_t size);

    explicit operator bool() const { return m_data != nullptr; }
    const char* data() const { return static_cast<const char*>(m_data); }
    std::size_t size() const { return m_size; }
    // Lets the pages touched since go (they stay the file's, read back when needed).
    void release() const;
    // The same for the pages of the `size` bytes from `from` on (and the rest of the first one's page).
    void release(std::size_t from, std::size_t size) const;

    // A copy written piece by piece (a megabyte held at a time), for bytes too many to gather in
    // memory first. Once a piece fails to go in, the rest are ignored and `finish` gives an empty
    // copy.
    class Writer {
    public:
        explicit Writer(const QString& folder);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        bool append(std::string_view bytes);
        // Zeros up to the next multiple of `alignment`.
        bool pad(std::size_t alignment);
        std::uint64_t size() const { return m_size; }
        bool ok() const { return m_fd >= 0; }
        PrivateCopy finish();

    private:
        bool flush();
        int m_fd = -1;
        std::uint64_t m_size = 0;
        std::string m_pending;
    };

private:
    static PrivateCopy mapped(int fd, std::uint64_t size);
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace qm
