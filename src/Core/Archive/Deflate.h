#pragma once

// Raw deflate (ZIP method 8, RFC 1951 without a zlib or gzip wrapper) over zlib, and the CRC-32 that
// every extracted entry is checked against. One Inflater decodes one entry on the extractor's thread;
// it owns its output buffer, so memory stays at one buffer however large the entry. Failures are
// thrown as ArchiveError ("deflate stream error", "compressed data ends early"). `reset` readies it
// for the next entry without giving back its buffers, so a run of small entries allocates nothing.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace qm {

class Inflater {
public:
    // Receives each decoded piece; may throw to stop the entry.
    using Sink = std::function<void(const char* data, std::size_t size)>;

    static constexpr std::size_t fileOutput = 262144;
    static constexpr std::size_t linkOutput = 4096;

    explicit Inflater(std::size_t outputCapacity);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Decodes one chunk of the entry's compressed bytes; `last` when no more follow. Input after the
    // stream's end is ignored.
    void feed(const char* data, std::size_t size, bool last, const Sink& sink);
    // After the last chunk: fails unless the stream has ended.
    void finish(const Sink& sink);
    bool isFinished() const { return m_finished; }
    // Starts a new stream, keeping the buffers.
    void reset();

private:
    z_stream m_stream{};
    std::unique_ptr<char[]> m_output;
    std::size_t m_capacity = 0;
    bool m_finished = false;
};

// The running CRC-32 of the ZIP format (zlib's crc32).
class Crc32 {
public:
    void update(const char* data, std::size_t size);
    std::uint32_t value() const { return m_value; }

private:
    std::uint32_t m_value = 0;
};

} // namespace qm
