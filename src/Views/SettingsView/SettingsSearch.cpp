#include "SettingsSearch.h"

#include <QCoreApplication>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <memory>

namespace qm {

namespace SettingsSearch {

namespace {

#define QM_S(text) QT_TRANSLATE_NOOP("SettingsSearch", text)

QList<SettingsSearchEntry> makeCatalogue()
{
    using P = SettingsPane;
    return {
        {"startup", P::general, QM_S("What opens at launch"), QM_S("Dashboard, the last folder, or a folder you choose."),
         {"start", "launch", "open", "restore", "home"}},
        {"defaults", P::general, QM_S("Default view and sorting"), QM_S("How a folder looks the first time you open it."),
         {"list", "grid", "sort", "name", "size", "order"}},
        {"hidden", P::browsing, QM_S("Show hidden files"), QM_S("Dotfiles and other entries the system keeps out of the way."),
         {"hidden", "dotfiles", "invisible"}},
        {"language", P::general, QM_S("Language"), QM_S("Follows this computer. Takes effect when Quillmoor restarts."),
         {"language", "locale", "translation", "restart"}},
        {"menubar", P::general, QM_S("Show in the menu bar"), QM_S("Shows an icon in the menu bar that opens a small dashboard."),
         {"menu bar", "menubar", "icon", "status"}},
        {"updates", P::general, QM_S("Check for updates automatically"), QM_S("Quillmoor looks for a new version in the background."),
         {"update", "upgrade", "version", "sparkle", "download"}},
        {"sizes", P::general, QM_S("Sizes"), QM_S("Decimal is what Files shows: 1 GB is 1,000 MB."),
         {"decimal", "binary", "units", "gb", "gib", "bytes"}},
        {"dates", P::general, QM_S("Dates in the list"), QM_S("\"3 days ago\" or the date and time."),
         {"date", "time", "relative", "absolute"}},
        {"columns", P::browsing, QM_S("List columns"),
         QM_S("Which columns the file list shows. The name and the favourite heart are always there, and narrow windows "
              "still drop columns on their own."),
         {"column", "kind", "modified", "size", "list"}},
        {"trashauto", P::operations, QM_S("Empty the Trash automatically"),
         QM_S("Removes items that have been in the Trash for longer than this."), {"trash", "empty", "automatic", "days", "delete"}},
        {"notifications", P::notifications, QM_S("Long copies, moves and extractions"), QM_S("Tell me when one of them is done."),
         {"notification", "notify", "alert", "banner", "sound"}},
        {"newfiles", P::notifications, QM_S("New files in a folder"), QM_S("Tell me when something new lands in the folders below."),
         {"new", "files", "folder", "watch", "downloads", "desktop", "notification", "alert", "arrive"}},
        {"largefiles", P::notifications, QM_S("Large files"), QM_S("Tell me when a file this size or larger appears."),
         {"large", "big", "huge", "size", "file", "notification", "alert"}},
        {"fastgrowth", P::notifications, QM_S("Fast-growing folders"), QM_S("Tell me when a folder takes on this much in a week."),
         {"growing", "growth", "folder", "fast", "week", "notification", "alert"}},
        {"olddownloads", P::notifications, QM_S("Old downloads"), QM_S("Tell me when untouched downloads add up to this much."),
         {"downloads", "old", "untouched", "clean", "notification", "alert"}},
        {"fulltrash", P::notifications, QM_S("Full Trash"), QM_S("Tell me when the Trash holds this much."),
         {"trash", "full", "empty", "bin", "notification", "alert"}},
        {"archives", P::operations, QM_S("Extract into"), QM_S("Next to the archive."), {"zip", "archive", "extract", "unzip", "unpack"}},
        {"lowdisk", P::notifications, QM_S("Low disk space"), QM_S("Shown through the desktop's notifications."),
         {"disk", "space", "free", "warning", "full"}},
        {"accent", P::appearance, QM_S("Accent Color"), QM_S("The one colour Quillmoor uses for emphasis."),
         {"colour", "color", "accent", "red", "theme", "appearance"}},
        {"wash", P::appearance, QM_S("Top Chart"), QM_S("The colour drifting along the top bar, and how strong it is."),
         {"top chart", "chart", "effect", "wash", "glow", "gradient", "ambience", "top bar", "title bar", "colour", "color",
          "animation"}},
        {"glass", P::appearance, QM_S("Glass"), QM_S("How alive the glass is, or whether the surfaces are glass at all."),
         {"glass", "liquid", "transparency", "translucent", "material", "blur"}},
        {"colorintensity", P::appearance, QM_S("Color Intensity"), QM_S("How much colour the colours carry."),
         {"intensity", "saturation", "vibrant", "muted", "colour", "color"}},
        {"ambient", P::appearance, QM_S("Ambient Light"), QM_S("Coloured light in the room, gathered by the glass."),
         {"ambient", "light", "glow", "atmosphere", "background", "dashboard"}},
        {"density", P::appearance, QM_S("Density"), QM_S("Row height in the file list."), {"compact", "comfortable", "row", "height", "spacing"}},
        {"animations", P::appearance, QM_S("Animations"), QM_S("Motion when panels and views change."), {"motion", "reduce", "animation"}},
        {"counts", P::appearance, QM_S("Sidebar counts"), QM_S("The small numbers beside favourites and collections."),
         {"badge", "count", "sidebar"}},
        {"foldercounts", P::browsing, QM_S("Folder item counts"), QM_S("How many folders are counted before the app stops."),
         {"folder", "count", "items", "performance"}},
        {"trash", P::operations, QM_S("Ask before moving to Trash"), QM_S("A confirmation before anything leaves a folder."),
         {"delete", "trash", "confirm", "safety"}},
        {"collisions", P::operations, QM_S("Name collisions"), QM_S("What happens when a file of that name is already there."),
         {"overwrite", "replace", "duplicate", "conflict"}},
        {"ophistory", P::operations, QM_S("Operation history"), QM_S("How many finished operations are remembered."),
         {"undo", "history", "queue", "operations"}},
        {"livesearch", P::search, QM_S("Search while typing"), QM_S("Filter the folder on every keystroke, or only on Return."),
         {"live", "instant", "typing", "filter"}},
        {"searchlimit", P::search, QM_S("Deep search limit"), QM_S("How many results a recursive search collects."),
         {"results", "limit", "recursive", "deep"}},
        {"searchhidden", P::search, QM_S("Search hidden files"), QM_S("Include hidden entries in a recursive search."), {"hidden", "search"}},
        {"indexon", P::indexing, QM_S("Keep the index up to date"), QM_S("The index is what the dashboard, statistics and Ctrl+K read."),
         {"index", "scan", "background", "enable"}},
        {"intensity", P::indexing, QM_S("Indexing intensity"), QM_S("How hard the scan is allowed to work."),
         {"cpu", "speed", "gentle", "fast", "performance"}},
        {"excluded", P::indexing, QM_S("Excluded folders"), QM_S("Folders the index leaves alone entirely."),
         {"exclude", "ignore", "skip", "privacy"}},
        {"indexhidden", P::indexing, QM_S("Index hidden files"), QM_S("Count dotfiles and hidden folders in the statistics."), {"hidden", "index"}},
        {"rescan", P::indexing, QM_S("Full rescan interval"), QM_S("How stale the index may get before a full walk."),
         {"rescan", "interval", "refresh"}},
        {"cards", P::dashboard, QM_S("Dashboard cards"), QM_S("Which cards appear, and in what order."),
         {"widget", "card", "dashboard", "order", "hide"}},
        {"range", P::dashboard, QM_S("Default time range"), QM_S("The range the dashboard opens on."), {"range", "days", "period", "time"}},
        {"retention", P::history, QM_S("History retention"), QM_S("How long recorded storage readings are kept."),
         {"history", "retention", "days", "growth"}},
        {"clearhistory", P::history, QM_S("Clear history"), QM_S("Forget every recorded day."), {"clear", "delete", "history", "reset"}},
        {"duplicates", P::intelligence, QM_S("Duplicate minimum size"), QM_S("The smallest file the duplicate hunt will consider."),
         {"duplicate", "size", "hash", "identical"}},
        {"stale", P::intelligence, QM_S("When a file counts as stale"), QM_S("How long untouched before a file is called stale."),
         {"stale", "old", "age", "years"}},
        {"large", P::intelligence, QM_S("What counts as a large file"), QM_S("The threshold behind the large-file figures."),
         {"large", "big", "size", "threshold"}},
        {"thumbs", P::performance, QM_S("Preview generation"), QM_S("Preview artwork for media and documents."),
         {"thumbnail", "preview", "quicklook", "artwork"}},
        {"concurrency", P::performance, QM_S("Preview concurrency"), QM_S("How many previews are generated at once."),
         {"concurrency", "parallel", "performance", "thumbnail"}},
        {"signin", P::account, QM_S("Sign in"), QM_S("Your email and a one-time code. No password."),
         {"account", "sign in", "login", "log in", "email", "code", "otp"}},
        {"sync", P::account, QM_S("Settings on every computer"), QM_S("What travels with your account, and what stays here."),
         {"sync", "cloud", "macs", "account", "settings"}},
        {"local", P::privacy, QM_S("Everything stays on this computer"), QM_S("What Quillmoor stores, and where."),
         {"privacy", "local", "network", "upload", "cloud"}},
        {"permissions", P::privacy, QM_S("Folder permissions"), QM_S("Folders Quillmoor is not allowed to read."),
         {"permission", "access", "desktop", "documents", "downloads"}},
        {"keys", P::shortcuts, QM_S("Keyboard shortcuts"), QM_S("Every shortcut the app responds to."),
         {"keyboard", "shortcut", "command", "key"}},
        {"reset", P::about, QM_S("Reset all settings"), QM_S("Put every preference back to its default."), {"reset", "default", "restore"}},
    };
}

#undef QM_S

bool isTrimmed(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// The locale's collator at primary strength (letters only: case and accents ignored), or none.
std::unique_ptr<icu::RuleBasedCollator> primaryCollator(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.name().toUtf8().constData());
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (U_FAILURE(status) || !rules)
        return nullptr;
    collator.release();
    rules->setStrength(icu::Collator::PRIMARY);
    return std::unique_ptr<icu::RuleBasedCollator>(rules);
}

bool icuContains(icu::RuleBasedCollator* collator, const QString& haystack, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    if (haystack.isEmpty() || !collator)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern(reinterpret_cast<const UChar*>(needle.utf16()), int32_t(needle.size()));
    const icu::UnicodeString text(reinterpret_cast<const UChar*>(haystack.utf16()), int32_t(haystack.size()));
    icu::StringSearch search(pattern, text, collator, nullptr, status);
    if (U_FAILURE(status))
        return false;
    const int32_t at = search.first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

} // namespace

const QList<SettingsSearchEntry>& all()
{
    static const QList<SettingsSearchEntry> catalogue = makeCatalogue();
    return catalogue;
}

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool searches(const QString& text) { return trimmed(text).size() >= kMinimumLength; }

bool localizedContains(const QString& haystack, const QString& needle, const QLocale& locale)
{
    const auto collator = primaryCollator(locale);
    return icuContains(collator.get(), haystack, needle);
}

QString title(const SettingsSearchEntry& entry) { return QCoreApplication::translate("SettingsSearch", entry.title); }
QString detail(const SettingsSearchEntry& entry) { return QCoreApplication::translate("SettingsSearch", entry.detail); }

QList<const SettingsSearchEntry*> matches(const QString& text, const QLocale& locale)
{
    QList<const SettingsSearchEntry*> found;
    const QString query = trimmed(text).toLower();
    if (query.size() < kMinimumLength)
        return found;
    // Made once per search, and only when an entry needs the translated texts.
    std::unique_ptr<icu::RuleBasedCollator> collator;
    bool collatorMade = false;
    const auto translatedContains = [&](const QString& haystack) {
        if (!collatorMade) {
            collator = primaryCollator(locale);
            collatorMade = true;
        }
        return icuContains(collator.get(), haystack, query);
    };
    for (const SettingsSearchEntry& entry : all()) {
        const SettingsPaneInfo& pane = SettingsPanes::info(entry.pane);
        const auto keyword = [&] {
            for (const QString& word : entry.keywords)
                if (word.contains(query))
                    return true;
            return false;
        };
        // The English texts first; the translated ones only for what those leave out.
        if (QString::fromUtf8(entry.title).toLower().contains(query)
            || QString::fromUtf8(entry.detail).toLower().contains(query)
            || QString::fromUtf8(pane.label).toLower().contains(query) || keyword()
            || translatedContains(title(entry)) || translatedContains(detail(entry))
            || translatedContains(SettingsPanes::label(entry.pane)))
            found.append(&entry);
    }
    return found;
}

QString nothingMatches(const QString& text)
{
    // One pass: a typed "%1" or "<b>" stays as typed.
    return QCoreApplication::translate("SettingsSearch", "Nothing matches “%1”.").arg(text);
}

} // namespace SettingsSearch

} // namespace qm
