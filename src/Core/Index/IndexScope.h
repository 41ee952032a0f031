#pragma once

// The index's rule book for folder paths: what is the user's own content, what is measured as one
// block, what is left out of the user's activity, and what is not walked at all. Pure functions on
// path strings (never the file system), callable from any thread.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <mutex>
#include <optional>
#include <set>

namespace qm {

class IndexScope {
public:
    enum class Rule { library, hiddenFolders, buildOutput, trash, mediaLibraries, packages, transientFiles };
    static constexpr std::array<Rule, 7> allRules{Rule::library,        Rule::hiddenFolders, Rule::buildOutput,
                                                  Rule::trash,          Rule::mediaLibraries, Rule::packages,
                                                  Rule::transientFiles};
    static QString rawValue(Rule rule);
    static std::optional<Rule> ruleFromRawValue(QStringView raw);
    static QString label(Rule rule);
    static QString detail(Rule rule);

    struct Configuration {
        std::set<Rule> disabledRules;
        QStringList userFolders;   // normalised
        bool indexHidden = false;
        QString home;              // normalised

        Configuration();   // the defaults: nothing disabled, no user folders, hidden not indexed, $HOME
        Configuration(const QStringList& disabledRuleNames, const QStringList& userFolders, bool indexHidden,
                      const QString& home);
        bool isDisabled(Rule rule) const { return disabledRules.count(rule) != 0; }
        bool operator==(const Configuration&) const = default;

        // The process-wide current configuration, replaced whole by the settings.
        static Configuration stored();
        static void setStored(const Configuration& configuration);
    };

    struct DirectoryVerdict {
        enum class Kind { excluded, userFolder, collapsed, user, hidden };
        Kind kind = Kind::user;
        Rule rule = Rule::library;   // excluded, collapsed
        QString path;                // userFolder: the user folder; collapsed: the root

        static DirectoryVerdict user() { return {}; }
        static DirectoryVerdict hidden() { return {Kind::hidden, Rule::library, {}}; }
        static DirectoryVerdict excluded(Rule r) { return {Kind::excluded, r, {}}; }
        static DirectoryVerdict userFolder(const QString& p) { return {Kind::userFolder, Rule::library, p}; }
        static DirectoryVerdict collapsed(const QString& root, Rule r) { return {Kind::collapsed, r, root}; }
        bool operator==(const DirectoryVerdict& o) const
        {
            if (kind != o.kind)
                return false;
            switch (kind) {
            case Kind::excluded: return rule == o.rule;
            case Kind::userFolder: return path == o.path;
            case Kind::collapsed: return rule == o.rule && path == o.path;
            default: return true;
            }
        }
    };

    // Path strings.
    static QString normalise(const QString& path);
    static QStringList pathComponents(QStringView path);
    static QString parentPath(const QString& path);
    // Whether `folder` covers `path`: "/" covers everything, else equal or followed by "/".
    static bool covers(QStringView folder, QStringView path);

    static DirectoryVerdict verdict(const QString& directory, const Configuration& configuration);
    static DirectoryVerdict activity(const QString& path, const QStringList& components,
                                     const Configuration& configuration);
    static bool countsAsActivity(const QString& directory, const Configuration& configuration);
    // Whether `path`, a folder named `name` inside a folder whose verdict is user, is a user folder
    // too, as its name and a few whole-path comparisons show: a walk judges most folders this way
    // instead of path component by component. False only means verdict() must judge the whole path.
    static bool isUserChildOfUser(const QString& path, QStringView name, const Configuration& configuration);
    static bool isTransientName(QStringView name);
    // Its two halves, for a walk that knows each name's lower-case extension already and judges each
    // extension once: the names and name beginnings listed, and the extensions listed.
    static bool isTransientByName(QStringView name);
    static bool isTransientExtension(QStringView extension);
    // Case-insensitive tests against a lower-case word, answering as Qt::CaseInsensitive does but
    // cheaply for the plain ASCII names a walk mostly meets.
    static bool equalsIgnoringCase(QStringView name, QStringView lower);
    static bool startsWithIgnoringCase(QStringView name, QStringView lower);
    static bool isVolumeMetadata(QStringView path);
    static bool isHiddenName(QStringView name);
    // Lower-cased path extension of a file name ("" when none); a leading dot alone is no extension.
    static QString lowerExtension(QStringView name);
    // The same, lower-cased into `buffer` (reused from call to call) and returned as a view of it.
    static QStringView lowerExtension(QStringView name, QString& buffer);

    // Tables.
    static const QSet<QString>& buildFolderNames();
    static const QSet<QString>& derivedDataNames();
    static const QSet<QString>& conditionalBuildFolderNames();
    static const QSet<QString>& packageExtensions();
    static const QSet<QString>& mediaLibraryExtensions();
    static const QSet<QString>& bundleExtensions();
    static const QSet<QString>& transientExtensions();
    static const QSet<QString>& transientNames();
    static const QStringList& transientPrefixes();
    static const QSet<QString>& trashNames();
    // A Trash folder's name: ".Trash", ".Trashes" or the freedesktop ".Trash-<uid>".
    static bool isTrashName(QStringView name);
    // The freedesktop home Trash of `home`: "~/.local/share/Trash".
    static QString homeTrash(const QString& home);
    static const QSet<QString>& volumeMetadataNames();
    static QString simulatorCaches(const QString& home);
    // The user's library: the folders where applications keep caches, settings and support data.
    static QStringList libraryFolders(const QString& home);
};

} // namespace qm
