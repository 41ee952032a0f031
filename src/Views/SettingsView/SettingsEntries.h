#pragma once

// The settings search catalogue's texts for the panes: a row or card that names its entry (`entry:
// "login"`) shows that entry's title and detail, so the pane and the search read from one table
// (SettingsSearch). Translated in the current language. An id the catalogue does not hold answers an
// empty text and says so on the log once per id, so a misspelt entry shows as a blank row in a
// picture and as a warning in every window test. QML singleton on the main thread.

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qm {

class SettingsEntries : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SettingsEntries* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString title(const QString& id) const;
    Q_INVOKABLE QString detail(const QString& id) const;

private:
    using QObject::QObject;
    bool known(const QString& id) const;
    mutable QSet<QString> m_reported;
};

} // namespace qm
