#pragma once

// The texts of the onboarding page: each key is the English text, each value its translation in
// the current interface language, or the key itself where none exists. The page looks its texts up
// here by their English wording; the format keys ("%lld", "%@") reach it unformatted.
//
// Any thread once the translators are installed (at start). Nothing fails.

#include <QHash>
#include <QString>
#include <QStringList>

namespace qm {

class OnboardingWebStrings {
public:
    // The 75 keys, in the page's order.
    static const QStringList& keys();
    // Each key and its text, looked up afresh on every call.
    static QHash<QString, QString> table();
};

} // namespace qm
