#include "Core/Settings/LegacyMigration.h"

#include "Core/Settings/RuntimeEnvironment.h"
#include "Platform/Defaults.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>

namespace qm {

namespace {

const QString kFormerIdentifier = QStringLiteral("app.pelloranthix.Pelloranthix");
const QString kEarlierIdentifier = QStringLiteral("app.quillmoor.QuillmoorPreview");

bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

QVariantMap readDomain(const QString& file)
{
    // Read only: a former file that does not decode, or is not a regular file, is left exactly as it is.
    const StoredFile::Contents in = StoredFile::read(file);
    if (in.status != StoredFile::Status::Opened)
        return {};
    const QVariant root = PropertyList::decode(in.bytes);
    return root.typeId() == QMetaType::QVariantMap ? root.toMap() : QVariantMap();
}

} // namespace

const QStringList& LegacyMigration::oldBundleIDs()
{
    static const QStringList ids = {kFormerIdentifier, kEarlierIdentifier};
    return ids;
}

QString LegacyMigration::markerFor(const QString& identifier)
{
    return identifier == kFormerIdentifier ? markerKey : markerKey + QLatin1Char('.') + identifier;
}

QString LegacyMigration::formerSupportFolder(const QString& dataHome)
{
    return QDir(dataHome).filePath(QStringLiteral("Pelloranthix"));
}

QString LegacyMigration::domainFile(const QString& identifier, const QString& configHome)
{
    // The former application kept its defaults where we keep ours, in a folder named after it.
    const QString folder = identifier == kFormerIdentifier ? QStringLiteral("Pelloranthix") : identifier;
    return QDir(configHome).filePath(folder + QStringLiteral("/defaults.plist"));
}

void LegacyMigration::run(const QString& dataHome, const QString& configHome, Defaults& store)
{
    migrateApplicationSupport(dataHome);
    migrateDefaults(store, configHome);
}

void LegacyMigration::migrateApplicationSupport(const QString& dataHome)
{
    if (dataHome.isEmpty())
        return;
    const QString former = formerSupportFolder(dataHome);
    const QString current = QDir(dataHome).filePath(QStringLiteral("Quillmoor"));
    if (exists(former) && !exists(current))
        QDir().rename(former, current); // a failure leaves both as they are
}

void LegacyMigration::migrateDefaults(Defaults& store, const QString& configHome)
{
    const QString own = RuntimeEnvironment::applicationIdentifier();
    // Our own earlier identifier first, so that its values win over the former application's.
    QStringList order = oldBundleIDs();
    std::reverse(order.begin(), order.end());
    for (const QString& identifier : order) {
        if (identifier == own)
            continue;
        const QString marker = markerFor(identifier);
        if (store.boolValue(marker).value_or(false))
            continue;
        const QVariantMap domain = readDomain(domainFile(identifier, configHome));
        for (auto it = domain.begin(); it != domain.end(); ++it)
            if (it.key().startsWith(QLatin1String("QVR.")) && !store.contains(it.key()))
                store.setValue(it.key(), it.value());
        store.setValue(marker, true);
    }
}

} // namespace qm
