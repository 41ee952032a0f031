/*
 * Gives the settings' enumerations their stored text, their translated labels and descriptions
 * and, for the scan intensity, a pause in seconds. The header's fromRaw() walks allCases() and
 * compares each rawValue() with the stored text, so the two must agree on every case. Labels go
 * through Qt's translator, while raw texts stay the same in every language. The size unit and the
 * date style also live here as atomics, which formatting code can read without a lock.
 */
#include "Core/Settings/SettingEnums.h"

#include <QCoreApplication>

namespace qm {

namespace {

// The text is looked up under the context "Settings"; translate() returns it unchanged when no
// translation is installed for it.
QString settingEnumsText(const char* text)
{
    return QCoreApplication::translate("Settings", text);
}

// These starting values match the defaults of sizeUnits and dateStyle in the settings catalogue,
// so text formatted before the settings are loaded looks as it would with nothing stored.
std::atomic<SizeUnits> g_sizeUnits{SizeUnits::decimal};
std::atomic<DateStyle> g_dateStyle{DateStyle::relative};

// Readers must never block: a platform where these one-byte atomics needed a hidden lock would
// stop the build here.
static_assert(std::atomic<SizeUnits>::is_always_lock_free);
static_assert(std::atomic<DateStyle>::is_always_lock_free);

} // namespace

// The returned texts are what the preferences hold, so changing one makes values already stored
// under it unreadable, and they drop to the fixed case. Without a default label, a compiler that
// checks enum switches can point out a new case left without text.
QString rawValue(AccentChoice value)
{
    switch (value) {
    case AccentChoice::red: return QStringLiteral("red");
    case AccentChoice::orange: return QStringLiteral("orange");
    case AccentChoice::green: return QStringLiteral("green");
    case AccentChoice::blue: return QStringLiteral("blue");
    case AccentChoice::purple: return QStringLiteral("purple");
    case AccentChoice::graphite: return QStringLiteral("graphite");
    case AccentChoice::aurora: return QStringLiteral("aurora");
    case AccentChoice::ocean: return QStringLiteral("ocean");
    case AccentChoice::ember: return QStringLiteral("ember");
    case AccentChoice::forest: return QStringLiteral("forest");
    case AccentChoice::slate: return QStringLiteral("slate");
    case AccentChoice::lagoon: return QStringLiteral("lagoon");
    }
    // Reached only by a number cast to the enum that names no case; the empty text matches no raw
    // value, so fromRaw() would reject it.
    return {};
}

// With two cases a single test is enough: whatever is not binary, even an invalid cast, is written
// as decimal, the default.
QString rawValue(SizeUnits value)
{
    return value == SizeUnits::binary ? QStringLiteral("binary") : QStringLiteral("decimal");
}

QString rawValue(DateStyle value)
{
    return value == DateStyle::absolute ? QStringLiteral("absolute") : QStringLiteral("relative");
}

QString rawValue(DoubleClickAction value)
{
    switch (value) {
    case DoubleClickAction::open: return QStringLiteral("open");
    case DoubleClickAction::quickLook: return QStringLiteral("quickLook");
    case DoubleClickAction::inspect: return QStringLiteral("inspect");
    }
    return {};
}

QString rawValue(ExtractLocation value)
{
    return value == ExtractLocation::folder ? QStringLiteral("folder") : QStringLiteral("beside");
}

QString rawValue(Density value)
{
    switch (value) {
    case Density::comfortable: return QStringLiteral("comfortable");
    case Density::standard: return QStringLiteral("standard");
    case Density::compact: return QStringLiteral("compact");
    }
    return {};
}

QString rawValue(IndexIntensity value)
{
    switch (value) {
    case IndexIntensity::gentle: return QStringLiteral("gentle");
    case IndexIntensity::balanced: return QStringLiteral("balanced");
    case IndexIntensity::fast: return QStringLiteral("fast");
    }
    return {};
}

QString rawValue(ViewMode value)
{
    return value == ViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

// These raw texts are capitalised and may contain a space, unlike those of the other enumerations,
// and label(SortField) uses them as translation keys too. A stored "dateAdded" is therefore not
// recognised; only "Date Added" is.
QString rawValue(SortField value)
{
    switch (value) {
    case SortField::name: return QStringLiteral("Name");
    case SortField::kind: return QStringLiteral("Kind");
    case SortField::size: return QStringLiteral("Size");
    case SortField::dateAdded: return QStringLiteral("Date Added");
    case SortField::modified: return QStringLiteral("Modified");
    case SortField::duration: return QStringLiteral("Duration");
    case SortField::bpm: return QStringLiteral("BPM");
    }
    return {};
}

QString rawValue(DashboardCard value)
{
    switch (value) {
    case DashboardCard::reclaimable: return QStringLiteral("reclaimable");
    case DashboardCard::growth: return QStringLiteral("growth");
    case DashboardCard::activity: return QStringLiteral("activity");
    case DashboardCard::hourly: return QStringLiteral("hourly");
    case DashboardCard::projects: return QStringLiteral("projects");
    case DashboardCard::breakdown: return QStringLiteral("breakdown");
    case DashboardCard::treemap: return QStringLiteral("treemap");
    case DashboardCard::growingFastest: return QStringLiteral("growingFastest");
    case DashboardCard::largestFiles: return QStringLiteral("largestFiles");
    case DashboardCard::fileTypes: return QStringLiteral("fileTypes");
    case DashboardCard::age: return QStringLiteral("age");
    case DashboardCard::duplicates: return QStringLiteral("duplicates");
    case DashboardCard::versions: return QStringLiteral("versions");
    case DashboardCard::health: return QStringLiteral("health");
    case DashboardCard::insights: return QStringLiteral("insights");
    }
    return {};
}

// Each list must name every case exactly once: a missing one can no longer be read back by
// fromRaw(), and the settings catalogue takes the list's size as the count of valid case numbers,
// starting at 0. With 12 accents, 0 to 11 are valid.
template <> QList<AccentChoice> allCases<AccentChoice>()
{
    return {AccentChoice::red,   AccentChoice::orange, AccentChoice::green,  AccentChoice::blue,
            AccentChoice::purple, AccentChoice::graphite, AccentChoice::aurora, AccentChoice::ocean,
            AccentChoice::ember, AccentChoice::forest, AccentChoice::slate,  AccentChoice::lagoon};
}
template <> QList<SizeUnits> allCases<SizeUnits>() { return {SizeUnits::decimal, SizeUnits::binary}; }
template <> QList<DateStyle> allCases<DateStyle>() { return {DateStyle::relative, DateStyle::absolute}; }
template <> QList<DoubleClickAction> allCases<DoubleClickAction>()
{
    return {DoubleClickAction::open, DoubleClickAction::quickLook, DoubleClickAction::inspect};
}
template <> QList<ExtractLocation> allCases<ExtractLocation>()
{
    return {ExtractLocation::beside, ExtractLocation::folder};
}
template <> QList<Density> allCases<Density>()
{
    return {Density::comfortable, Density::standard, Density::compact};
}
template <> QList<IndexIntensity> allCases<IndexIntensity>()
{
    return {IndexIntensity::gentle, IndexIntensity::balanced, IndexIntensity::fast};
}
template <> QList<ViewMode> allCases<ViewMode>() { return {ViewMode::list, ViewMode::grid}; }
template <> QList<SortField> allCases<SortField>()
{
    return {SortField::name,     SortField::kind,     SortField::size, SortField::dateAdded,
            SortField::modified, SortField::duration, SortField::bpm};
}
template <> QList<DashboardCard> allCases<DashboardCard>()
{
    QList<DashboardCard> cards;
    // Casting 0 to 14 yields the 15 cards in declaration order, the default card order. This holds
    // while the enumerators have no explicit values and insights stays last; a card declared after
    // it would be left out.
    for (int i = 0; i <= static_cast<int>(DashboardCard::insights); ++i)
        cards.append(static_cast<DashboardCard>(i));
    return cards;
}
// The values are day counts with gaps, so a loop from 0 would not do; the four ranges are listed
// by hand.
template <> QList<DashRange> allCases<DashRange>()
{
    return {DashRange::week, DashRange::month, DashRange::quarter, DashRange::year};
}

// Compares in 64 bits, so a large number is never cut down to a valid one: 4294967303, which is 7
// modulo 2^32, gives nothing. Only exact matches count: 30 gives month, 31 gives nothing.
std::optional<DashRange> dashRangeFromDays(qint64 days)
{
    for (DashRange range : allCases<DashRange>())
        if (rawValue(range) == days)
            return range;
    return std::nullopt;
}

QString label(AccentChoice value)
{
    switch (value) {
    case AccentChoice::red: return settingEnumsText("Red");
    case AccentChoice::orange: return settingEnumsText("Orange");
    case AccentChoice::green: return settingEnumsText("Green");
    case AccentChoice::blue: return settingEnumsText("Blue");
    case AccentChoice::purple: return settingEnumsText("Purple");
    case AccentChoice::graphite: return settingEnumsText("Graphite");
    case AccentChoice::aurora: return settingEnumsText("Aurora");
    case AccentChoice::ocean: return settingEnumsText("Ocean");
    case AccentChoice::ember: return settingEnumsText("Ember");
    case AccentChoice::forest: return settingEnumsText("Forest");
    case AccentChoice::slate: return settingEnumsText("Slate");
    case AccentChoice::lagoon: return settingEnumsText("Lagoon");
    }
    return {};
}

QString label(Density value)
{
    switch (value) {
    case Density::comfortable: return settingEnumsText("Comfortable");
    case Density::standard: return settingEnumsText("Standard");
    case Density::compact: return settingEnumsText("Compact");
    }
    return {};
}

QString label(IndexIntensity value)
{
    switch (value) {
    case IndexIntensity::gentle: return settingEnumsText("Gentle");
    case IndexIntensity::balanced: return settingEnumsText("Balanced");
    case IndexIntensity::fast: return settingEnumsText("Fast");
    }
    return {};
}

// Rewording a sort label by editing its raw text would also change what is stored; a translation
// changes the label alone. The temporary made by toUtf8() lives until translate() has returned, so
// the pointer stays valid for the call.
QString label(SortField value)
{
    // The raw text doubles as the label's key.
    return QCoreApplication::translate("Settings", rawValue(value).toUtf8().constData());
}

// The headings are worded apart from the raw texts, so they can change without touching those: the
// card whose raw text is "health" is titled "Worth a look".
QString label(DashboardCard value)
{
    switch (value) {
    case DashboardCard::reclaimable: return settingEnumsText("You can free up");
    case DashboardCard::growth: return settingEnumsText("Storage over time");
    case DashboardCard::activity: return settingEnumsText("Activity");
    case DashboardCard::hourly: return settingEnumsText("Time of day");
    case DashboardCard::projects: return settingEnumsText("Projects");
    case DashboardCard::breakdown: return settingEnumsText("Breakdown");
    case DashboardCard::treemap: return settingEnumsText("Where the space goes");
    case DashboardCard::growingFastest: return settingEnumsText("Growing fastest");
    case DashboardCard::largestFiles: return settingEnumsText("Largest files");
    case DashboardCard::fileTypes: return settingEnumsText("File formats");
    case DashboardCard::age: return settingEnumsText("How old your files are");
    case DashboardCard::duplicates: return settingEnumsText("Duplicates");
    case DashboardCard::versions: return settingEnumsText("Version families");
    case DashboardCard::health: return settingEnumsText("Worth a look");
    case DashboardCard::insights: return settingEnumsText("Insights");
    }
    return {};
}

// The descriptions state the ratios that pauseSeconds() sets, so the two must change together:
// 0.05 for gentle is twice the 0.025 of balanced.
QString detail(IndexIntensity value)
{
    switch (value) {
    case IndexIntensity::gentle:
        return settingEnumsText("Rests twice as long between batches. Slowest scan, least noticeable.");
    case IndexIntensity::balanced: return settingEnumsText("Roughly half the time is spent resting. The default.");
    case IndexIntensity::fast:
        return settingEnumsText("Barely rests. Finishes sooner and is easier to feel while it runs.");
    }
    return {};
}

QString detail(DashboardCard value)
{
    switch (value) {
    case DashboardCard::reclaimable: return settingEnumsText("Space that could realistically be freed, by category.");
    case DashboardCard::growth: return settingEnumsText("Change between recorded days. Empty until there are two.");
    case DashboardCard::activity: return settingEnumsText("The files you created or changed, day by day.");
    case DashboardCard::hourly: return settingEnumsText("Which hours of the day you work with files.");
    case DashboardCard::projects: return settingEnumsText("Folders the index recognises as work, with the evidence.");
    case DashboardCard::breakdown: return settingEnumsText("Storage per category, as a share of what is indexed.");
    case DashboardCard::treemap: return settingEnumsText("A map of folder sizes you can drill into.");
    case DashboardCard::growingFastest: return settingEnumsText("Folders that took on the most new data in the period.");
    case DashboardCard::largestFiles: return settingEnumsText("The heaviest files, where they are, and what to do with them.");
    case DashboardCard::fileTypes: return settingEnumsText("The formats behind the biggest categories.");
    case DashboardCard::age: return settingEnumsText("Files grouped by how long since they changed.");
    case DashboardCard::duplicates: return settingEnumsText("Byte-for-byte identical files, found on request.");
    case DashboardCard::versions: return settingEnumsText("Names that look like drafts of the same thing.");
    case DashboardCard::health: return settingEnumsText("Stale, empty and unusually large files.");
    case DashboardCard::insights: return settingEnumsText("Sentences drawn from the numbers above.");
    }
    return {};
}

double pauseSeconds(IndexIntensity value)
{
    switch (value) {
    case IndexIntensity::gentle: return 0.05;
    case IndexIntensity::balanced: return 0.025;
    case IndexIntensity::fast: return 0.005;
    }
    // An invalid cast gets the balanced pause, which also equals the scanner's initial breath,
    // rather than 0, which would mean no rest at all.
    return 0.025;
}

// Relaxed order suffices because each value stands alone: a reader sees either the old or the new
// choice, never a mixture, and nothing else is published along with it.
SizeUnits currentSizeUnits() { return g_sizeUnits.load(std::memory_order_relaxed); }
void setCurrentSizeUnits(SizeUnits value) { g_sizeUnits.store(value, std::memory_order_relaxed); }
DateStyle currentDateStyle() { return g_dateStyle.load(std::memory_order_relaxed); }
void setCurrentDateStyle(DateStyle value) { g_dateStyle.store(value, std::memory_order_relaxed); }

} // namespace qm

#include "moc_SettingEnums.cpp"
