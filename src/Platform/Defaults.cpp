// Placeholder so the tree links; the real store replaces this file.
#include "Platform/Defaults.h"

#include "Platform/Paths.h"

#include <QHash>

namespace qm {

struct Defaults::State {
    QString path;
    QVariantMap values;
};

static Defaults* g_shared = nullptr;

Defaults& Defaults::shared()
{
    if (!g_shared)
        g_shared = new Defaults(Paths::configFolder() + QStringLiteral("/defaults.plist"));
    return *g_shared;
}

void Defaults::resetShared()
{
    delete g_shared;
    g_shared = nullptr;
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent), d(std::make_unique<State>())
{
    d->path = filePath;
}

Defaults::~Defaults() = default;

QString Defaults::filePath() const { return d->path; }
bool Defaults::contains(const QString& key) const { std::lock_guard l(m_mutex); return d->values.contains(key); }
QStringList Defaults::keys() const { std::lock_guard l(m_mutex); return d->values.keys(); }
QVariant Defaults::value(const QString& key) const { std::lock_guard l(m_mutex); return d->values.value(key); }

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}
std::optional<qint64> Defaults::integerValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) return std::nullopt;
    return v.toLongLong();
}
std::optional<double> Defaults::realValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toDouble();
    return std::nullopt;
}
std::optional<QString> Defaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
std::optional<QByteArray> Defaults::dataValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    return v.toByteArray();
}
std::optional<QVariantList> Defaults::arrayValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    return v.toList();
}
std::optional<QVariantMap> Defaults::dictionaryValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
std::optional<QStringList> Defaults::stringListValue(const QString& key) const
{
    const auto list = arrayValue(key);
    if (!list) return std::nullopt;
    QStringList out;
    for (const QVariant& v : *list) {
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        out << v.toString();
    }
    return out;
}
void Defaults::setValue(const QString& key, const QVariant& value)
{
    { std::lock_guard l(m_mutex); d->values.insert(key, value); }
    Q_EMIT valueChanged(key);
}
void Defaults::remove(const QString& key)
{
    { std::lock_guard l(m_mutex); d->values.remove(key); }
    Q_EMIT valueChanged(key);
}
bool Defaults::loadFailed() const { return false; }
QString Defaults::setAsidePath() const { return {}; }

} // namespace qm
