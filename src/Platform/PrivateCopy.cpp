/*
 * Stores bytes in a nameless file and hands them back as a read-only mapping. `write`, `copy` and
 * Writer each get a descriptor from the same helper, fill the file and pass descriptor and byte
 * count to `mapped`, which checks the length before mapping. The resulting object is the sole
 * owner of the mapping: moves pass it on and the destructor unmaps it. A failure at any stage ends
 * in an empty object.
 */
#include "Platform/PrivateCopy.h"

#include "Platform/OwnedFd.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qm {

namespace {

// A new file in `folder` that no name leads to, open for reading and writing; -1 on failure.
int privateCopyUnnamedFile(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    // These three errors are taken to mean that unnamed files are not supported here. Others, such
    // as a missing folder, would stop a named file as well.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // No unnamed files on this file system: a fresh name, unlinked as soon as it is made.
    const OwnedFd dir(::open(path.constData(), kOpenDir | O_NOFOLLOW));
    if (!dir)
        return -1;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray name = ".private-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // O_EXCL refuses a name already taken, the one error worth another try. Creating and
        // unlinking both go through `dir`, so they act on the same folder even if its path changes
        // in between.
        const int made = ::openat(dir.fd, name.constData(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made >= 0) {
            ::unlinkat(dir.fd, name.constData(), 0);
            return made;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// What a Writer gathers before writing it out.
constexpr std::size_t privateCopyPiece = std::size_t(1) << 20;

} // namespace

PrivateCopy::~PrivateCopy()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

PrivateCopy::PrivateCopy(PrivateCopy&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

PrivateCopy& PrivateCopy::operator=(PrivateCopy&& other) noexcept
{
    // Without this test, moving an object onto itself would unmap the bytes and keep their old
    // address.
    if (this != &other) {
        if (m_data)
            ::munmap(m_data, m_size);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

// Maps `fd` once it is known to be a regular file of exactly `size` bytes (closing it: the mapping
// keeps the file).
PrivateCopy PrivateCopy::mapped(int fd, std::uint64_t size)
{
    // Takes the descriptor over on failure too, which is why callers first set their own to -1.
    const OwnedFd file(fd);
    struct stat st;
    PrivateCopy out;
    // mmap refuses a length of zero, so a copy of no bytes is empty like a failed one. The length
    // must match because touching a mapped page beyond the file's end raises SIGBUS.
    if (size == 0 || size > std::uint64_t(SIZE_MAX) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || std::uint64_t(st.st_size) != size)
        return out;
    void* at = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED)
        return out;
    out.m_data = at;
    out.m_size = std::size_t(size);
    return out;
}

PrivateCopy PrivateCopy::write(const QString& folder, std::initializer_list<std::string_view> parts)
{
    OwnedFd file(privateCopyUnnamedFile(folder));
    if (!file)
        return {};
    std::uint64_t size = 0;
    for (std::string_view part : parts) {
        if (!writeAll(file.fd, part.data(), part.size()))
            return {};
        size += part.size();
    }
    return mapped(std::exchange(file.fd, -1), size);
}

PrivateCopy PrivateCopy::copy(const QString& folder, int source, std::uint64_t size)
{
    OwnedFd file(privateCopyUnnamedFile(folder));
    if (!file)
        return {};
    off_t from = 0;
    std::uint64_t copied = 0;
    bool inKernel = true;
    char buffer[1 << 16];
    while (copied < size) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(size - copied, 1u << 30));
        ssize_t n = -1;
        if (inKernel) {
            // With `from` passed in, the kernel advances that variable and leaves the source's own
            // offset alone.
            n = ::copy_file_range(source, &from, file.fd, nullptr, want, 0);
            // The kernel cannot copy between these two files: the loop goes on with pread from the
            // same `from`, keeping what is already copied.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                inKernel = false;
                continue;
            }
        } else {
            n = ::pread(source, buffer, std::min(want, sizeof buffer), from);
            if (n > 0 && !writeAll(file.fd, buffer, std::size_t(n)))
                return {};
            from += n > 0 ? n : 0;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};   // the source ended early or could not be read
        copied += std::uint64_t(n);
    }
    return mapped(std::exchange(file.fd, -1), size);
}

PrivateCopy::Writer::Writer(const QString& folder) : m_fd(privateCopyUnnamedFile(folder))
{
    if (m_fd >= 0)
        m_pending.reserve(privateCopyPiece);
}

PrivateCopy::Writer::~Writer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PrivateCopy::Writer::flush()
{
    // A descriptor of -1 is the mark of failure: later calls see it, and the destructor has
    // nothing left to close.
    if (m_fd >= 0 && !writeAll(m_fd, m_pending.data(), m_pending.size())) {
        ::close(std::exchange(m_fd, -1));
    }
    m_pending.clear();
    return m_fd >= 0;
}

bool PrivateCopy::Writer::append(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    // Counts bytes still pending too, as `pad` needs the position in the finished file.
    m_size += bytes.size();
    if (m_pending.size() + bytes.size() <= privateCopyPiece) {
        m_pending.append(bytes);
        return true;
    }
    // Earlier bytes must go out first to keep the order. With 1,000,000 pending, another 100,000
    // would exceed the piece of 1,048,576, so the pending ones are written and the new ones
    // gathered. A block of a whole piece or more skips the buffer.
    if (!flush())
        return false;
    if (bytes.size() >= privateCopyPiece) {
        if (writeAll(m_fd, bytes.data(), bytes.size()))
            return true;
        ::close(std::exchange(m_fd, -1));
        return false;
    }
    m_pending.append(bytes);
    return true;
}

bool PrivateCopy::Writer::pad(std::size_t alignment)
{
    static constexpr char zeros[64] = {};
    // At size 130 and alignment 64 the gap is 62. At 128 the outer remainder turns 64 into 0.
    // `alignment` must not be zero.
    const std::size_t gap = std::size_t((alignment - m_size % alignment) % alignment);
    return gap <= sizeof zeros ? append(std::string_view(zeros, gap)) : append(std::string(gap, '\0'));
}

PrivateCopy PrivateCopy::Writer::finish()
{
    if (!flush())
        return {};
    // Giving the descriptor away leaves the Writer closed: later appends return false.
    return mapped(std::exchange(m_fd, -1), m_size);
}

void PrivateCopy::release() const
{
    if (m_data)
        ::madvise(m_data, m_size, MADV_DONTNEED);
}

void PrivateCopy::release(std::size_t from, std::size_t size) const
{
    if (!m_data || from >= m_size)
        return;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    // madvise needs a start on a page boundary. With 4096-byte pages, `from` 5000 and `size` 3000
    // give 4096 to 8000, and the kernel extends that to the page's end at 8192. Neighbouring bytes
    // dropped this way are read back from the file.
    const std::size_t start = from / page * page;
    const std::size_t end = std::min(m_size, from + size);
    ::madvise(static_cast<char*>(m_data) + start, end - start, MADV_DONTNEED);
}

} // namespace qm
