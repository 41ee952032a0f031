/*
 * Holds the list rules of the notification settings as free functions, and the object through
 * which QML applies them to the shared settings. The folder methods read the stored list, work out
 * a new one and write it back only if there is a change. recheck() caches whether notices can be
 * shown, so the property changes only when it is called.
 */
#include "Views/Shell/NotificationChoices.h"
#include "Views/SettingsView/FolderChooser.h"

#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Settings/AppSettings.h"

#include <QVariantMap>

#include <algorithm>

namespace qm {

QList<int> NotificationChoices::offered(const QList<int>& values, int current)
{
    if (values.contains(current))
        return values;
    // The values are sorted only when one is added: 10, 50, 100 with a current 70 gives 10, 50,
    // 70, 100, while a list that already holds the current value keeps its own order.
    QList<int> result = values;
    result.append(current);
    std::sort(result.begin(), result.end());
    return result;
}

QString NotificationChoices::optionLabel(int value, const QString& unit)
{
    const QString digits = QString::number(value);   // never grouped: "10000", not "10,000"
    return unit.isEmpty() ? digits : digits + QLatin1Char(' ') + unit;
}

QStringList NotificationChoices::withAdded(const QStringList& folders, const QStringList& chosen)
{
    QStringList result = folders;
    for (const QString& path : chosen) {
        // Checked against the growing result and not against `folders`, so a path chosen twice is
        // added once.
        if (!path.isEmpty() && !result.contains(path, Qt::CaseSensitive))
            result.append(path);
    }
    return result;
}

QStringList NotificationChoices::without(const QStringList& folders, const QString& path)
{
    QStringList result;
    result.reserve(folders.size());
    for (const QString& folder : folders) {
        if (folder != path)
            result.append(folder);
    }
    return result;
}

// The flag starts as false, so this first check gives it its real value before anything can
// connect to the signal.
NotificationPane::NotificationPane(QObject* parent) : QObject(parent) { recheck(); }

void NotificationPane::recheck()
{
    const bool answers = AlertEnvironment::current().canShow();
    if (answers == m_serverAnswers)
        return;
    m_serverAnswers = answers;
    Q_EMIT serverAnswersChanged();
}

QVariantList NotificationPane::options(const QVariantList& values, int current, const QString& unit,
                                       bool keepCurrent) const
{
    QList<int> given;
    given.reserve(values.size());
    // A value that does not convert to a number becomes 0 and is offered as such.
    for (const QVariant& value : values)
        given.append(value.toInt());
    QVariantList result;
    for (int value : keepCurrent ? NotificationChoices::offered(given, current) : given)
        result.append(QVariantMap{{QStringLiteral("value"), value},
                                  {QStringLiteral("label"), NotificationChoices::optionLabel(value, unit)}});
    return result;
}

void NotificationPane::addFolders(const QStringList& folders)
{
    AppSettings& settings = AppSettings::shared();
    // Without a result from grown() the settings are not written.
    if (const auto grown = FolderChooser::grown(settings.alertFolders(), folders))
        settings.setAlertFolders(*grown);
}

void NotificationPane::removeFolder(const QString& path)
{
    AppSettings& settings = AppSettings::shared();
    const QStringList current = settings.alertFolders();
    const QStringList kept = NotificationChoices::without(current, path);
    // If no entry equalled `path` the two lists are the same and the write is skipped.
    if (kept != current)
        settings.setAlertFolders(kept);
}

} // namespace qm

#include "moc_NotificationChoices.cpp"
