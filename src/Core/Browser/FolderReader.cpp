/*
 * Streams a folder's entries to a callback as batches of records, all on the calling thread.
 * Entries collect in one batch that is flushed by size or elapsed time, and once more when the
 * loop ends. A folder that cannot be opened produces a single failed event and nothing else.
 */
#include "Core/Browser/FolderReader.h"
#include "Platform/NativePath.h"

#include "Core/Browser/TextFolding.h"
#include "Platform/TransferLeftovers.h"

#include <QFile>

#include <chrono>
#include <cstring>

#include <dirent.h>
#include <cerrno>

namespace qm::FolderReader {

// The root already ends in a slash, so "/" and "etc" give "/etc", not "//etc".
QString join(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void read(const QString& folder, const CancelToken& cancel, const std::function<void(ListingEvent)>& send,
          std::chrono::milliseconds interval)
{
    const double intervalMs = double(interval.count());
    using Clock = std::chrono::steady_clock;
    const QByteArray native = NativePath::encode(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        send(ListingEvent{ListingEvent::Type::failed, {}, errorText(errno)});
        return;
    }
    // Owned by the directory stream: it is valid until closedir() and must not be closed
    // separately.
    const int fd = ::dirfd(dir);

    QList<FileItem> batch;
    batch.reserve(firstBatchSize);
    bool firstPending = true;
    bool nothingSent = true;
    auto lastSend = Clock::now();
    // Temporary items of copies killed midway: left out of the listing, removed once it is sent.
    QList<QByteArray> leftovers;

    const auto flush = [&] {
        if (batch.isEmpty())
            return;
        // Swapping hands the records over without copying them and leaves the batch empty for the
        // next round.
        QList<FileItem> out;
        out.swap(batch);
        batch.reserve(out.size());
        send(ListingEvent{ListingEvent::Type::batch, std::move(out), {}});
        lastSend = Clock::now();
        firstPending = false;
        nothingSent = false;
    };

    while (true) {
        if (cancel && cancel->isCancelled())
            break;
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break; // end, or an error that ends the folder; entries read so far stand
        const char* raw = entry->d_name;
        if (isSelfOrParent(raw))
            continue;
        const QByteArray name(raw);
        // The name is tested first, so the second check runs only for names that look temporary.
        if (TransferLeftovers::isTemporaryName(name) && TransferLeftovers::isLeftover(fd, name)) {
            leftovers.append(name);
            continue;
        }
        std::optional<FileItem> item = FileItem::make(fd, name, join(folder, NativePath::decode(name)));
        if (!item)
            continue; // unreadable entries neither count nor trigger a send
        TextFolding::prepare(*item);
        batch.append(std::move(*item));
        const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - lastSend).count();
        if (firstPending) {
            // The first batch leaves when it is full or the interval has passed, so rows appear
            // early; later ones wait for time alone. The clock is read only after an entry is
            // added.
            if (batch.size() >= firstBatchSize || elapsedMs >= intervalMs)
                flush();
        } else if (elapsedMs >= intervalMs) {
            flush();
        }
    }
    // Sends the remainder, also after a cancellation, so receivers must be ready for a late batch.
    flush();
    ::closedir(dir);

    // An empty folder still gets one empty batch, which tells the receiver that it was read; a
    // cancelled read stays silent here.
    if (nothingSent && !(cancel && cancel->isCancelled()))
        send(ListingEvent{ListingEvent::Type::batch, {}, {}});
    TransferLeftovers::sweep(folder, leftovers);
}

} // namespace qm::FolderReader
