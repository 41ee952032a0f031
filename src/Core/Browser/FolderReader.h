#pragma once

#include "Platform/CancelToken.h"
#include "Models/FileItem.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>

namespace qm {

// One message from the folder reader to the browser.
struct ListingEvent {
    enum class Type { batch, failed };
    Type type = Type::batch;
    QList<FileItem> records; // batch: the next records, in the order the system returned them
    QString error;           // failed: the system's description of why the folder cannot be read
};

// Reads the direct entries of a folder in batches: the first once 128 readable entries have been
// read or 150 ms have passed, later ones every 150 ms. Hidden entries are included, except the
// temporary items of copies that a dead run left (TransferLeftovers): those are removed once the
// listing is sent.
namespace FolderReader {

inline constexpr int firstBatchSize = 128;
inline constexpr int batchIntervalMs = 150;

// Runs on the calling (background) thread and calls `send` for every event, in order. An empty
// readable folder sends one empty batch; an unreadable one sends `failed`. Stops before the next
// entry once `cancel` is set. `interval` is the pace of the batches (batchIntervalMs normally).
void read(const QString& folder, const CancelToken& cancel, const std::function<void(ListingEvent)>& send,
          std::chrono::milliseconds interval = std::chrono::milliseconds(batchIntervalMs));

// Path of `name` inside `folder` without a doubled slash at the root.
QString join(const QString& folder, const QString& name);

// "." and "..", which listings skip.
inline bool isSelfOrParent(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The system's text for an error number.
QString errorText(int error);

} // namespace FolderReader

} // namespace qm
