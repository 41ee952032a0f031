/*
 * Supplies the figures and actions of an about page. Each getter reads its source afresh when
 * called and keeps no copy, so the object's main work is passing on the sources' change signals as
 * changed(), which tells readers to ask again. Sign-in state is announced separately through
 * signedInChanged().
 */
#include "AboutFacts.h"

#include "PrivacyFacts.h"

#include "Core/Account/SyncAccount.h"
#include "Core/Format/ByteFormat.h"
#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Rename/RenameRecipeStore.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSysInfo>

#include <algorithm>

namespace qm {

AboutFacts::AboutFacts(QObject* parent) : QObject(parent)
{
    // There may be no index; its counts then read 0 and there is nothing to connect to.
    if (StorageIndex* index = StorageIndex::existing()) {
        connect(index, &StorageIndex::snapshotChanged, this, &AboutFacts::changed);
        connect(index, &StorageIndex::saved, this, &AboutFacts::changed);
    }
    connect(&HistoryStore::shared(), &HistoryStore::storeSizeChanged, this, &AboutFacts::changed);
    connect(&CollectionStore::shared(), &CollectionStore::collectionsChanged, this, &AboutFacts::changed);
    connect(&ShelfStore::shared(), &ShelfStore::shelvesChanged, this, &AboutFacts::changed);
    connect(&RenameRecipeStore::shared(), &RenameRecipeStore::recipesChanged, this, &AboutFacts::changed);
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &AboutFacts::changed);
    NotificationCenter::shared().addObserver(SyncAccount::stateDidChangeNotification, this,
                                             [this](const Notification&) { Q_EMIT signedInChanged(); });
}

bool AboutFacts::signedIn() const
{
    const SyncAccount* account = SyncAccount::installed();
    // No installed account counts as signed out.
    return account && account->isSignedIn();
}

QString AboutFacts::version(const QString& version, const QString& build)
{
    // Empty parts get defaults: "2.3" with no build gives "2.3 (1)", and two empty strings give
    // "1.0 (1)". Both values go into one arg() call, so a percent sign in the first is not taken
    // for a placeholder.
    return QStringLiteral("%1 (%2)").arg(version.isEmpty() ? QStringLiteral("1.0") : version,
                                         build.isEmpty() ? QStringLiteral("1") : build);
}

QString AboutFacts::version() const
{
    // main() records the build under the application's "buildVersion" property.
    const QCoreApplication* app = QCoreApplication::instance();
    // An application without the property yields an invalid QVariant, whose text is empty, so the
    // build falls back to "1".
    return version(QCoreApplication::applicationVersion(), app ? app->property("buildVersion").toString() : QString());
}

QString AboutFacts::system() const
{
    return QStringLiteral("%1, Linux %2").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

// The processor the program runs on, which can differ from the one it was built for.
QString AboutFacts::architecture() const { return QSysInfo::currentCpuArchitecture(); }

QString AboutFacts::filesIndexed() const
{
    const StorageIndex* index = StorageIndex::existing();
    // The default locale groups the digits: 1234567 reads "1,234,567" in US English. The
    // collection, shelf and recipe counts below use QString::number and stay ungrouped.
    return QLocale().toString(index ? index->snapshot().totalFiles() : 0);
}

QString AboutFacts::foldersIndexed() const
{
    const StorageIndex* index = StorageIndex::existing();
    return QLocale().toString(index ? index->snapshot().folderCount : 0);
}

// A negative size is raised to 0 before formatting, so -1 is shown as zero bytes. The explicit
// qint64 gives std::max one type for both arguments.
QString AboutFacts::indexFile() const { return ByteFormat::string(std::max<qint64>(0, PrivacyFacts::indexFileBytes())); }

QString AboutFacts::historyFile() const { return ByteFormat::string(std::max<qint64>(0, HistoryStore::shared().storeSizeOnDisk())); }

QString AboutFacts::collections() const { return QString::number(CollectionStore::shared().collections().size()); }

QString AboutFacts::shelves() const { return QString::number(ShelfStore::shared().shelves().size()); }

QString AboutFacts::recipes() const { return QString::number(RenameRecipeStore::shared().recipes().size()); }

bool AboutFacts::showDataFolder() { return PrivacyFacts::revealDataFolder(); }

void AboutFacts::resetSettings()
{
    // The control panel's layout is reset through its own store, so a full reset needs both calls.
    AppSettings::shared().resetAll();
    ControlPanelStore::shared().resetLayout();
}

} // namespace qm

#include "moc_AboutFacts.cpp"
