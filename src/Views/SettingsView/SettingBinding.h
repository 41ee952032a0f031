#pragma once

// The one way a settings pane's control reads and writes a setting: `setting` names it (the
// property's name in the settings table, "alertNewFiles"), `value` is what the shared settings object
// holds now (AppSettings::value) and follows every change made anywhere (another pane, the sync, the
// dashboard), and `assign()` writes through AppSettings::assign, which corrects the value, stores
// the key and runs the setting's side effects. Enumerations are their case numbers.
//
// Main thread only. A name that is no setting reads as undefined and writes nothing (a warning names
// it, so a window test fails on the typo).

#include "Core/Settings/SettingsCatalogue.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class SettingBinding : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString setting READ setting WRITE setSetting NOTIFY settingChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)

public:
    explicit SettingBinding(QObject* parent = nullptr);

    // The setting of the property named `name`, or none.
    static std::optional<SettingId> idOf(const QString& name);

    QString setting() const { return m_setting; }
    void setSetting(const QString& name);
    QVariant value() const;
    Q_INVOKABLE void assign(const QVariant& value);

Q_SIGNALS:
    void settingChanged();
    void valueChanged();

private:
    QString m_setting;
    std::optional<SettingId> m_id;
    QMetaObject::Connection m_follow;
};

} // namespace qm
