#include "Core/Stores/ShelfServices.h"

#include "Core/Settings/AppSettings.h"

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace qm {

namespace {

std::optional<qint64> ownSize(const QString& path, bool* isFolder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (isFolder)
        *isFolder = S_ISDIR(info.st_mode);
    if (info.st_blocks > 0)
        return qint64(info.st_blocks) * 512;
    return qint64(info.st_size);
}

} // namespace

qint64 ShelfServices::entrySize(const QString& path, const CancelToken& cancel)
{
    bool isFolder = false;
    const auto own = ownSize(path, &isFolder);
    if (!own)
        return 0;
    if (!isFolder)
        return *own;
    qint64 total = 0;
    int seen = 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && seen < folderEntryLimit) {
        if (cancel && cancel->isCancelled())
            return total;
        total += ownSize(it.next(), nullptr).value_or(0);
        ++seen;
    }
    return total;
}

ShelfServices ShelfServices::standard()
{
    ShelfServices services;
    services.sizeOf = &ShelfServices::entrySize;
    services.submitMove = [](const QStringList&, const QString&) { return std::optional<QUuid>(); };
    services.history = [] { return QList<LandedRecord>{}; };
    services.confirmClear = [] { return AppSettings::shared().confirmShelfClear(); };
    services.setConfirmClear = [](bool on) { AppSettings::shared().setConfirmShelfClear(on); };
    services.roots = &PathLiveness::current;
    return services;
}

} // namespace qm
