#pragma once

// The enumerations of the settings. Each case is stored by its raw text (case-sensitive);
// `fromRaw` gives nothing for any text that is not exactly a raw value, and the settings object
// then falls back to the enumeration's fixed case.

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace qm {
namespace SettingChoices {
Q_NAMESPACE

enum class AccentChoice : std::uint8_t {
    red, orange, green, blue, purple, graphite, aurora, ocean, ember, forest, slate, lagoon
};
Q_ENUM_NS(AccentChoice)

enum class SizeUnits : std::uint8_t { decimal, binary };
Q_ENUM_NS(SizeUnits)

enum class DateStyle : std::uint8_t { relative, absolute };
Q_ENUM_NS(DateStyle)

enum class DoubleClickAction : std::uint8_t { open, quickLook, inspect };
Q_ENUM_NS(DoubleClickAction)

enum class ExtractLocation : std::uint8_t { beside, folder };
Q_ENUM_NS(ExtractLocation)

enum class Density : std::uint8_t { comfortable, standard, compact };
Q_ENUM_NS(Density)

enum class IndexIntensity : std::uint8_t { gentle, balanced, fast };
Q_ENUM_NS(IndexIntensity)

enum class ViewMode : std::uint8_t { list, grid };
Q_ENUM_NS(ViewMode)

enum class SortField : std::uint8_t { name, kind, size, dateAdded, modified, duration, bpm };
Q_ENUM_NS(SortField)

// Declaration order is the dashboard's default card order.
enum class DashboardCard : std::uint8_t {
    reclaimable, growth, activity, hourly, projects, breakdown, treemap, growingFastest,
    largestFiles, fileTypes, age, duplicates, versions, health, insights
};
Q_ENUM_NS(DashboardCard)

// The dashboard's time range in days; stored as its number.
enum class DashRange : std::uint16_t { week = 7, month = 30, quarter = 90, year = 365 };
Q_ENUM_NS(DashRange)

} // namespace SettingChoices

using SettingChoices::AccentChoice;
using SettingChoices::DashboardCard;
using SettingChoices::DashRange;
using SettingChoices::DateStyle;
using SettingChoices::Density;
using SettingChoices::DoubleClickAction;
using SettingChoices::ExtractLocation;
using SettingChoices::IndexIntensity;
using SettingChoices::SizeUnits;
using SettingChoices::SortField;
using SettingChoices::ViewMode;

// Raw texts. fromRaw<E> is exact: no trimming, no case folding.
QString rawValue(AccentChoice value);
QString rawValue(SizeUnits value);
QString rawValue(DateStyle value);
QString rawValue(DoubleClickAction value);
QString rawValue(ExtractLocation value);
QString rawValue(Density value);
QString rawValue(IndexIntensity value);
QString rawValue(ViewMode value);
QString rawValue(SortField value);
QString rawValue(DashboardCard value);
inline int rawValue(DashRange value) { return static_cast<int>(value); }

template <typename E> QList<E> allCases();
template <typename E> std::optional<E> fromRaw(const QString& raw)
{
    for (E value : allCases<E>())
        if (rawValue(value) == raw)
            return value;
    return std::nullopt;
}
std::optional<DashRange> dashRangeFromDays(qint64 days);

template <> QList<AccentChoice> allCases<AccentChoice>();
template <> QList<SizeUnits> allCases<SizeUnits>();
template <> QList<DateStyle> allCases<DateStyle>();
template <> QList<DoubleClickAction> allCases<DoubleClickAction>();
template <> QList<ExtractLocation> allCases<ExtractLocation>();
template <> QList<Density> allCases<Density>();
template <> QList<IndexIntensity> allCases<IndexIntensity>();
template <> QList<ViewMode> allCases<ViewMode>();
template <> QList<SortField> allCases<SortField>();
template <> QList<DashboardCard> allCases<DashboardCard>();
template <> QList<DashRange> allCases<DashRange>();

// Localised labels and details (English text is the key and the fallback).
QString label(AccentChoice value);
QString label(Density value);
QString label(IndexIntensity value);
QString label(SortField value);
QString label(DashboardCard value);
QString detail(IndexIntensity value);
QString detail(DashboardCard value);

// The scanner's rest between batches, in seconds.
double pauseSeconds(IndexIntensity value);

// Process-wide values that formatting code reads on any thread; only the settings object writes them.
SizeUnits currentSizeUnits();
void setCurrentSizeUnits(SizeUnits value);
DateStyle currentDateStyle();
void setCurrentDateStyle(DateStyle value);

} // namespace qm
