// The table of the 34 synced settings: each row reads its setting as a typed sync value and writes
// one back through the setting's ordinary setter, refusing what this version cannot represent.
// A value another version sent ("violet", a 60-day range, a flag sent as 1) is refused and the
// setting stays as it was; mapping it to a fallback would reset the user's choice on every computer.

#include "Core/Settings/AppSettings.h"
#include "Core/Settings/DashboardCardMigration.h"

namespace qm {

namespace {

enum class SyncedKind { Flag, ClampedNumber, SnappedNumber, Choice, RangeInDays, TextList, CardList };

SyncedKind syncedKind(const SettingEntry& entry)
{
    switch (entry.kind) {
    case SettingKind::Boolean:
        return SyncedKind::Flag;
    case SettingKind::Integer:
        return entry.snapOptions ? SyncedKind::SnappedNumber : SyncedKind::ClampedNumber;
    case SettingKind::Enumeration:
        return SyncedKind::Choice;
    case SettingKind::DashRange:
        return SyncedKind::RangeInDays;
    case SettingKind::TextList:
        return entry.id == SettingId::dashboardCards ? SyncedKind::CardList : SyncedKind::TextList;
    case SettingKind::Real:
    case SettingKind::Text:
    case SettingKind::Unstored:
        break;
    }
    Q_ASSERT_X(false, "syncedSettings", entry.name);
    return SyncedKind::TextList;
}

QStringList normalisedCards(const QStringList& cards)
{
    return DashboardCardMigration::normalise(cards, true);
}

SyncValue readRow(const AppSettings& settings, const SettingEntry& entry, SyncedKind kind)
{
    const QVariant value = settings.value(entry.id);
    switch (kind) {
    case SyncedKind::Flag:
        return value.toBool();
    case SyncedKind::ClampedNumber:
    case SyncedKind::SnappedNumber:
    case SyncedKind::RangeInDays:
        return qint64(value.toLongLong());
    case SyncedKind::Choice:
        return entry.codec->toRaw(value.toInt());
    case SyncedKind::TextList:
        return value.toStringList();
    case SyncedKind::CardList:
        return normalisedCards(value.toStringList());
    }
    return false;
}

// The in-memory value the row takes for `value`, or nothing when the row refuses it. Numbers are
// clamped or snapped by the assignment's own correction.
std::optional<QVariant> accepted(const SettingEntry& entry, SyncedKind kind, const SyncValue& value)
{
    switch (kind) {
    case SyncedKind::Flag:
        if (const bool* flag = std::get_if<bool>(&value))
            return QVariant(*flag);
        return std::nullopt;
    case SyncedKind::ClampedNumber:
    case SyncedKind::SnappedNumber:
        if (const qint64* number = std::get_if<qint64>(&value))
            return QVariant::fromValue<qint64>(*number);
        return std::nullopt;
    case SyncedKind::Choice:
        if (const QString* raw = std::get_if<QString>(&value))
            if (const auto caseNumber = entry.codec->fromRaw(*raw))
                return QVariant(*caseNumber);
        return std::nullopt;
    case SyncedKind::RangeInDays:
        if (const qint64* days = std::get_if<qint64>(&value))
            if (const auto range = dashRangeFromDays(*days))
                return QVariant(rawValue(*range));
        return std::nullopt;
    case SyncedKind::TextList:
        if (const QStringList* list = std::get_if<QStringList>(&value))
            return QVariant(*list);
        return std::nullopt;
    case SyncedKind::CardList:
        if (const QStringList* list = std::get_if<QStringList>(&value))
            return QVariant(normalisedCards(*list));
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

const QList<AppSettings::SyncedSetting>& AppSettings::syncedSettings()
{
    static const QList<SyncedSetting> rows = [] {
        QList<SyncedSetting> list;
        for (const QString& key : syncedKeys()) {
            const SettingEntry* entry = SettingsCatalogue::entryForKey(key);
            Q_ASSERT(entry);
            const SyncedKind kind = syncedKind(*entry);
            list.append(SyncedSetting{
                key, QString::fromLatin1(entry->name),
                [entry, kind](const AppSettings& settings) { return readRow(settings, *entry, kind); },
                [entry, kind](AppSettings& settings, const SyncValue& value) {
                    const auto taken = accepted(*entry, kind, value);
                    if (!taken)
                        return false;
                    // The assignment compares after its correction: an equal value writes nothing.
                    settings.assign(entry->id, *taken);
                    return true;
                }});
        }
        return list;
    }();
    return rows;
}

} // namespace qm
