#pragma once

// Settings that background scans read while they run, handed over as plain values under short
// locks so that no scan ever reaches into the settings object.

#include <QString>
#include <QStringList>

#include <mutex>

namespace qm {

// The storage scanner's values (StorageScanner.settingsLock and its stored values).
class ScannerSettings {
public:
    struct Values {
        double breath = 0.025;                 // pause per walk step, seconds
        QStringList userExclusions;            // folders scans leave out entirely
        bool indexHidden = false;              // scans count hidden entries
        qint64 duplicateCandidateSize = 4'000'000; // smallest duplicate candidate, bytes
    };

    // The lock that guards the values; held only while one value is stored or copied.
    static std::mutex& settingsLock();
    static Values snapshot();
    // The two values read per walked entry, without taking the lock.
    static double breath();
    static qint64 duplicateCandidateSize();

    static void setBreath(double seconds);
    static void setUserExclusions(const QStringList& folders);
    static void setIndexHidden(bool hidden);
    static void setDuplicateCandidateSize(qint64 bytes);
};

// The user's scope rules for the index (the plain value behind IndexScope.Configuration).
struct IndexScopeSettings {
    QStringList disabledRules; // known rule names only, in the rules' order, each once
    QStringList userFolders;
    bool indexHidden = false;
    QString home;

    // Names that are not a rule are dropped.
    static IndexScopeSettings make(const QStringList& disabledRuleNames, const QStringList& userFolders,
                                   bool indexHidden, const QString& home);
    // The rule names, in order: library, hiddenFolders, buildOutput, trash, mediaLibraries,
    // packages, transientFiles.
    static const QStringList& ruleNames();

    // The scope last published for scans, copied under its lock; published() is false before the first.
    static IndexScopeSettings stored();
    static bool published();
    static void publish(const IndexScopeSettings& scope);

    bool operator==(const IndexScopeSettings&) const = default;
};

} // namespace qm
