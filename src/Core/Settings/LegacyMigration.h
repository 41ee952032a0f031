#pragma once

// One-time adoption of data left by the former application ("Pelloranthix") and by this application
// under an earlier identifier: the former support folder is moved into place when ours does not exist,
// and "QVR." user defaults are copied from the former preference files, once per former identifier,
// never over a key we already hold. Runs in the program entry before the application starts.

#include <QString>
#include <QStringList>

namespace qm {

class Defaults;

class LegacyMigration {
public:
    // In this order: the former application's identifier, then our own earlier one.
    static const QStringList& oldBundleIDs();
    static inline const QString markerKey = QStringLiteral("QVR.migratedFromPelloranthix");
    static QString markerFor(const QString& identifier);

    // Linux locations: the former support folder lies beside ours in the XDG data folder; each former
    // preference domain is a binary property list in the XDG config folder.
    static QString formerSupportFolder(const QString& dataHome);
    static QString domainFile(const QString& identifier, const QString& configHome);

    // Both steps on the folders given (the program passes the user's XDG data and config folders),
    // the defaults copied into `store`.
    static void run(const QString& dataHome, const QString& configHome, Defaults& store);

    static void migrateApplicationSupport(const QString& dataHome);
    static void migrateDefaults(Defaults& store, const QString& configHome);
};

} // namespace qm
