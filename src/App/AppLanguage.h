#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QCoreApplication;

namespace qm {

// The interface language the user picked for this program, stored under the program's own
// "AppleLanguages" preference (a one-element list) and applied at the next start.
class AppLanguage {
public:
    struct Language {
        QString code;
        QString name;   // in the language itself
        QString flag;   // two regional-indicator characters
    };
    static const std::vector<Language>& all();

    // The flag the settings window shows beside a language code: the table's region for the 32 codes
    // (exact, case-sensitive; Portuguese shows Portugal's flag there), the globe U+1F310 for any
    // other code.
    static QString flag(const QString& code);

    static const QString& preferenceKey();   // "AppleLanguages"

    // The chosen language for a stored preference value: the first list element matched exactly
    // or as "<code>-..." against the table; none for anything else.
    static std::optional<QString> chosen(const QVariant& stored);
    static std::optional<QString> chosen();
    // The language running now for a list of preferred localizations: matched exactly, as
    // "<code>-..." or as "<code>_..."; "en" when nothing matches or the list is empty.
    static QString inUse(const QStringList& preferred);
    static QString inUse();
    // Stores `code` (none: follow the system). Takes effect at the next start.
    static void choose(const std::optional<QString>& code);
    // At start: the chosen language becomes the default locale and its translation is installed.
    static void applyAtStart(QCoreApplication& app);
};

} // namespace qm
