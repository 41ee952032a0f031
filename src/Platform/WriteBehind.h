#pragma once

#include <QIODevice>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qm {

// Passes a large file's bytes on to it from a thread of its own, so that whatever makes them (the
// index's document, the name table's cache) goes on while the file takes in the megabytes before.
// The bytes are gathered into whole megabytes aligned for the disk, written past the page cache
// (O_DIRECT): copying a large file into the cache cost more than the encoding's own thread on a
// virtual machine (342 MB: 1.1 s of system time against 0.09 s direct; the name table's 43 MB
// cache, 0.37 s), and the commit's sync has nothing left to write but the last piece, written the
// usual way. Where the file system refuses direct writes every piece goes the usual way, started on
// its way to the disk every few megabytes as it comes. The writing thread waits when a few
// megabytes are queued. A refused write fails the save like the file's own: the writes after it are
// refused at once, and finish() says so.
//
// One thread writes into it at a time; the file's descriptor (an OwnFileWriter's handle()) is left
// alone by its owner until finish() has returned. An aligned piece that cannot be had throws
// std::bad_alloc, as a full heap would.
class WriteBehind final : public QIODevice {
public:
    explicit WriteBehind(int fd) : m_fd(fd)
    {
        const int flags = ::fcntl(m_fd, F_GETFL);
        m_direct = flags != -1 && ::fcntl(m_fd, F_SETFL, flags | O_DIRECT) == 0;
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_thread = std::thread([this] { drain(); });
    }
    ~WriteBehind() override { finish(); }

    // Waits for every byte handed over to be written (or refused); false when one was refused. The
    // file is the caller's again after it.
    bool finish()
    {
        if (m_thread.joinable()) {
            if (m_filling.size > 0)
                queue();
            {
                std::lock_guard guard(m_lock);
                m_closing = true;
            }
            m_changed.notify_all();
            m_thread.join();
            if (m_direct)
                ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_DIRECT);
        }
        return !m_failed;
    }
    // Why a write was refused (after finish()), or 0.
    int error() const { return m_error; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        for (qint64 at = 0; at < size;) {
            if (!m_filling.data && !takeSpare())
                return -1;
            const qint64 n = std::min(size - at, pieceSize - m_filling.size);
            std::memcpy(m_filling.data.get() + m_filling.size, data + at, std::size_t(n));
            m_filling.size += n;
            at += n;
            if (m_filling.size == pieceSize && !queue())
                return -1;
        }
        return size;
    }

private:
    struct FreeAligned {
        void operator()(char* p) const { std::free(p); }
    };
    struct Piece {
        std::unique_ptr<char, FreeAligned> data;
        qint64 size = 0;
    };

    // A piece to fill: a spare one, or a new one while few are under way.
    bool takeSpare()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_queued.size() < maxQueued || m_failed; });
        if (m_failed)
            return false;
        if (!m_spare.empty()) {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
            m_filling.size = 0;
            return true;
        }
        lock.unlock();
        m_filling.data.reset(static_cast<char*>(std::aligned_alloc(alignment, pieceSize)));
        if (!m_filling.data)
            throw std::bad_alloc();
        m_filling.size = 0;
        return true;
    }

    bool queue()
    {
        std::unique_lock lock(m_lock);
        if (m_failed)
            return false;
        m_queued.push_back(std::move(m_filling));
        m_filling = Piece{};
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // Writes the piece at the file's end: directly as far as its size is whole blocks, the rest (the
    // last piece's end), or all of it once a direct write is refused, the usual way.
    bool put(const Piece& piece)
    {
        const char* p = piece.data.get();
        qint64 left = piece.size;
        while (left > 0) {
            qint64 n = left;
            if (m_direct && left % qint64(alignment) != 0) {
                n = left / qint64(alignment) * qint64(alignment);
                if (n == 0) {
                    endDirect();
                    continue;
                }
            }
            const ssize_t done = ::write(m_fd, p, std::size_t(n));
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0 && errno == EINVAL && m_direct) {
                endDirect();
                continue;
            }
            if (done <= 0)
                return false;
            p += done;
            left -= done;
            m_written += done;
        }
        if (!m_direct && m_written - m_started >= syncStep) {
            ::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
        return true;
    }

    void endDirect()
    {
        m_direct = false;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_DIRECT);
    }

    void drain()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_queued.empty() || m_closing; });
            if (m_queued.empty())
                return;
            Piece piece = std::move(m_queued.front());
            m_queued.pop_front();
            lock.unlock();
            const bool ok = put(piece);
            const int error = ok ? 0 : (errno != 0 ? errno : ENOSPC);
            lock.lock();
            if (!ok) {
                m_failed = true;
                m_error = error;
                m_queued.clear();
            }
            if (m_spare.size() < maxQueued)
                m_spare.push_back(std::move(piece));
            m_changed.notify_all();
        }
    }

    static constexpr qint64 syncStep = 8 << 20;
    static constexpr qint64 pieceSize = 1 << 20;
    static constexpr std::size_t alignment = 4096;
    static constexpr std::size_t maxQueued = 3;
    const int m_fd;
    bool m_direct = false;       // the drain thread's once started
    qint64 m_written = 0;        // the drain thread's
    qint64 m_started = 0;        // the drain thread's: handed to the disk up to here
    Piece m_filling;             // the encoding thread's
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Piece> m_queued;
    std::vector<Piece> m_spare;
    bool m_closing = false;
    bool m_failed = false;   // under the lock until the thread is joined
    int m_error = 0;         // the refused write's, likewise
    std::thread m_thread;
};

} // namespace qm
