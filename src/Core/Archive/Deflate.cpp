/*
 * Decodes raw deflate streams through zlib into one reused buffer, and keeps a running CRC-32.
 * `feed` hands each decoded piece to the sink before the next pass overwrites the buffer, so a
 * sink must use or copy its bytes at once. `finish` settles whether the stream really ended, and
 * `reset` must come before another stream, since a finished one ignores input.
 */
#include "Core/Archive/Deflate.h"

#include "Core/Archive/ArchiveError.h"

#include <algorithm>
#include <climits>

namespace qm {

Inflater::Inflater(std::size_t outputCapacity)
    : m_output(new char[outputCapacity])
    , m_capacity(outputCapacity)
{
    // The minus sign selects deflate without header or trailer; 15 allows the full 32 KB window.
    if (inflateInit2(&m_stream, -15) != Z_OK)
        throw ArchiveError::unknownError(QStringLiteral("inflateInit2 failed"));
}

Inflater::~Inflater()
{
    inflateEnd(&m_stream);
}

void Inflater::reset()
{
    if (inflateReset(&m_stream) != Z_OK)
        throw ArchiveError::unknownError(QStringLiteral("inflateReset failed"));
    m_finished = false;
}

void Inflater::feed(const char* data, std::size_t size, bool last, const Sink& sink)
{
    if (m_finished)
        return;
    // zlib counts input in 32-bit units; the extractor's chunks are far smaller.
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = uInt(std::min<std::size_t>(size, UINT_MAX));
    while (true) {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_output.get());
        m_stream.avail_out = uInt(m_capacity);
        const int status = inflate(&m_stream, Z_NO_FLUSH);
        const std::size_t produced = m_capacity - m_stream.avail_out;
        // Z_BUF_ERROR is not listed because it only means no progress was possible, as when the
        // previous pass used up the input and exactly filled the buffer.
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_STREAM_ERROR || status == Z_MEM_ERROR)
            throw ArchiveError::corrupted(QStringLiteral("deflate stream error"));
        if (produced > 0)
            sink(m_output.get(), produced);
        if (status == Z_STREAM_END) {
            m_finished = true;
            return;
        }
        // With a full output buffer zlib may still hold decoded bytes, so used-up input alone does
        // not end the loop.
        const bool drained = m_stream.avail_in == 0 && m_stream.avail_out != 0;
        if (!last && drained)
            return;
        if (last && produced == 0)
            throw ArchiveError::corrupted(QStringLiteral("compressed data ends early"));
    }
}

void Inflater::finish(const Sink& sink)
{
    while (!m_finished)
        feed(nullptr, 0, true, sink);
}

void Crc32::update(const char* data, std::size_t size)
{
    uLong running = m_value;
    while (size > 0) {
        const uInt step = uInt(std::min<std::size_t>(size, UINT_MAX));
        running = crc32(running, reinterpret_cast<const Bytef*>(data), step);
        data += step;
        size -= step;
    }
    m_value = std::uint32_t(running);
}

} // namespace qm
