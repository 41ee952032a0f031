#include "Platform/WorkPool.h"
#include "PrivacyFacts.h"

#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Format/ByteFormat.h"
#include "Core/History/HistoryStore.h"
#include "Core/Index/IndexFile.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Sources/LastUsedStore.h"
#include "Core/Trash/TrashReader.h"
#include "Platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QVariantMap>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

QString privacyFactsBytes(qint64 bytes)
{
    return ByteFormat::string(std::max<qint64>(0, bytes));
}

const QStringList& privacyFactsProtected()
{
    static const QStringList names = {QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Downloads")};
    return names;
}

} // namespace

PrivacyFacts::PrivacyFacts(QObject* parent) : QObject(parent), m_mailbox(std::make_shared<Mailbox>(this))
{
    if (StorageIndex* index = StorageIndex::existing()) {
        connect(index, &StorageIndex::snapshotChanged, this, &PrivacyFacts::changed);
        connect(index, &StorageIndex::volumesChanged, this, &PrivacyFacts::changed);
        connect(index, &StorageIndex::derivedChanged, this, &PrivacyFacts::changed);
        connect(index, &StorageIndex::saved, this, &PrivacyFacts::changed);
    }
    connect(&HistoryStore::shared(), &HistoryStore::storeSizeChanged, this, &PrivacyFacts::changed);
    connect(&DuplicateScanStampStore::shared(), &DuplicateScanStampStore::stampChanged, this, &PrivacyFacts::changed);
    // Sizes follow the units the user chose.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &PrivacyFacts::changed);
}

PrivacyFacts::~PrivacyFacts() { m_mailbox->close(); }

QStringList PrivacyFacts::unreadableFolders() const
{
    const StorageIndex* index = StorageIndex::existing();
    if (!index)
        return {};
    QStringList folders = index->snapshot().inaccessible;
    folders.removeDuplicates();
    const QString home = QDir::homePath();
    const auto rank = [&](const QString& path) -> qsizetype {
        for (qsizetype i = 0; i < privacyFactsProtected().size(); ++i)
            if (path == home + QLatin1Char('/') + privacyFactsProtected()[i])
                return i;
        return privacyFactsProtected().size();
    };
    std::stable_sort(folders.begin(), folders.end(), [&](const QString& a, const QString& b) {
        const qsizetype ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
    return folders;
}

QString PrivacyFacts::trashState(const TrashReading* reading)
{
    if (!reading)
        return QStringLiteral("notMeasured");
    switch (reading->state) {
    case TrashReading::State::denied: return QStringLiteral("denied");
    case TrashReading::State::measured:
    case TrashReading::State::partial: return QStringLiteral("readable");
    case TrashReading::State::unavailable: break;
    }
    return QStringLiteral("unknown");
}

QVariantList PrivacyFacts::trashRows() const
{
    const StorageIndex* index = StorageIndex::existing();
    if (!index)
        return {};
    const auto& readings = DashboardPublication::snapshotOf(index->derived()).trashByVolume;
    QVariantList rows;
    for (const VolumeIdentity& volume : index->volumes()) {
        if (!volume.isMounted)
            continue;
        const auto found = readings.constFind(volume.id);
        rows.append(QVariantMap{{QStringLiteral("name"), volume.name},
                                {QStringLiteral("state"), trashState(found == readings.constEnd() ? nullptr : &*found)}});
    }
    return rows;
}

bool PrivacyFacts::trashDenied() const
{
    const StorageIndex* index = StorageIndex::existing();
    if (!index)
        return false;
    const auto& readings = DashboardPublication::snapshotOf(index->derived()).trashByVolume;
    return std::any_of(readings.begin(), readings.end(),
                       [](const TrashReading& r) { return r.state == TrashReading::State::denied; });
}

qint64 PrivacyFacts::indexFileBytes()
{
    const StorageIndex* index = StorageIndex::existing();
    return index ? index->storeSizeOnDisk() : plainFileSize(IndexFile::defaultPath());
}

QString PrivacyFacts::indexFile() const { return privacyFactsBytes(indexFileBytes()); }

QString PrivacyFacts::historyFile() const { return privacyFactsBytes(HistoryStore::shared().storeSizeOnDisk()); }

QString PrivacyFacts::lastOpenedCache() const
{
    return m_lastOpened ? privacyFactsBytes(*m_lastOpened) : QStringLiteral("\u2014");
}

QString PrivacyFacts::duplicateScan() const
{
    const DuplicateScanStampStore& stamps = DuplicateScanStampStore::shared();
    return stamps.hasStamp() ? privacyFactsBytes(stamps.sizeOnDisk()) : QStringLiteral("\u2014");
}

bool PrivacyFacts::hasDuplicateScan() const { return DuplicateScanStampStore::shared().hasStamp(); }

QString PrivacyFacts::dataFolder()
{
    const StorageIndex* index = StorageIndex::existing();
    const QString file = index ? index->storeFile() : IndexFile::defaultPath();
    return QFileInfo(file).absolutePath();
}

QString PrivacyFacts::dataFolderText() const
{
    const QString folder = dataFolder();
    const QString home = QDir::homePath();
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

QString PrivacyFacts::userId() const { return QString::number(::getuid()); }

qint64 PrivacyFacts::plainFileSize(const QString& path)
{
    if (path.isEmpty())
        return 0;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return qint64(st.st_size);
}

void PrivacyFacts::readLastOpenedCache()
{
    const QString path = LastUsedStore::standardPath();
    Mailbox::runThenPost<qint64>(workPool(), m_mailbox, [path] { return plainFileSize(path); },
                                 [this](qint64 size) {
                                     if (m_lastOpened == size)
                                         return;
                                     m_lastOpened = size;
                                     Q_EMIT changed();
                                 });
}

void PrivacyFacts::forgetDuplicateScan()
{
    DuplicateScanStampStore::shared().clear();
    if (StorageIndex* index = StorageIndex::existing())
        index->rebuildDerived();
}

bool PrivacyFacts::revealDataFolder() { return Workspace::system().showInFileManager(dataFolder()); }

bool PrivacyFacts::showDataFolder() { return revealDataFolder(); }

} // namespace qm

#include "moc_PrivacyFacts.cpp"
