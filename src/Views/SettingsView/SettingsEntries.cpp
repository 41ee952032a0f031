#include "SettingsEntries.h"

#include "SettingsSearch.h"

#include <QLoggingCategory>

namespace qm {

namespace {
// Under the QML engine's own category: a misspelt entry is a fault of the QML that names it.
Q_LOGGING_CATEGORY(settingsEntriesLog, "qml")
}

SettingsEntries* SettingsEntries::create(QQmlEngine*, QJSEngine*) { return new SettingsEntries; }

bool SettingsEntries::known(const QString& id) const
{
    if (SettingsSearch::find(id))
        return true;
    if (!m_reported.contains(id)) {
        m_reported.insert(id);
        qCWarning(settingsEntriesLog, "No settings entry named \"%s\"", qPrintable(id));
    }
    return false;
}

QString SettingsEntries::title(const QString& id) const
{
    return known(id) ? SettingsSearch::title(*SettingsSearch::find(id)) : QString();
}

QString SettingsEntries::detail(const QString& id) const
{
    return known(id) ? SettingsSearch::detail(*SettingsSearch::find(id)) : QString();
}

} // namespace qm

#include "moc_SettingsEntries.cpp"
