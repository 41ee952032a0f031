/*
 * Ties one named setting to a QML control. Setting the name looks up the id and connects the
 * setting's change signal to valueChanged. value() then reads the shared AppSettings at each call,
 * so no copy is kept here, and assign() converts what QML passes before writing it there. Both
 * need the id, so the name has to be set first.
 */
#include "SettingBinding.h"

#include "Core/Settings/AppSettings.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include <cmath>

namespace qm {

SettingBinding::SettingBinding(QObject* parent) : QObject(parent) {}

std::optional<SettingId> SettingBinding::idOf(const QString& name)
{
    for (const SettingEntry& entry : SettingsCatalogue::all())
        if (name == QLatin1String(entry.name))
            return entry.id;
    return std::nullopt;
}

void SettingBinding::setSetting(const QString& name)
{
    if (name == m_setting)
        return;
    m_setting = name;
    m_id = idOf(name);
    // Dropped whether or not the new name is known, so the previous setting's changes are no
    // longer relayed.
    QObject::disconnect(m_follow);
    if (!m_id) {
        qWarning("SettingBinding: \"%s\" is no setting", qPrintable(name));
    } else {
        // Follows the property's own change signal: one signal per setting, emitted only on a change.
        AppSettings& settings = AppSettings::shared();
        const QMetaObject* meta = settings.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(name.toLatin1().constData()));
        const QMetaMethod changed = property.notifySignal();
        const QMetaMethod relay = metaObject()->method(metaObject()->indexOfSignal("valueChanged()"));
        // Invalid when the property is missing or has no change signal; value() still reads the
        // setting then, but nothing announces a change.
        if (changed.isValid())
            m_follow = connect(&settings, changed, this, relay);
    }
    Q_EMIT settingChanged();
    // Emitted for an unknown name too, so bindings read the value again and get undefined.
    Q_EMIT valueChanged();
}

QVariant SettingBinding::value() const
{
    return m_id ? AppSettings::shared().value(*m_id) : QVariant();
}

void SettingBinding::assign(const QVariant& value)
{
    if (!m_id)
        return;
    // QML hands numbers over as reals and lists as variant lists: give the setting its own kind.
    QVariant typed = value;
    switch (SettingsCatalogue::entry(*m_id).kind) {
    case SettingKind::Boolean:
        typed = QVariant(value.toBool());
        break;
    case SettingKind::Integer:
    case SettingKind::Enumeration:
    case SettingKind::DashRange:
        // Rounds instead of truncating: 2.9999 becomes 3, not 2.
        typed = QVariant(int(std::lround(value.toDouble())));
        break;
    case SettingKind::Real:
        typed = QVariant(value.toDouble());
        break;
    case SettingKind::Text:
        typed = QVariant(value.toString());
        break;
    case SettingKind::TextList:
        typed = QVariant(value.toStringList());
        break;
    case SettingKind::Unstored:
        break;
    }
    AppSettings::shared().assign(*m_id, typed);
}

} // namespace qm

#include "moc_SettingBinding.cpp"
