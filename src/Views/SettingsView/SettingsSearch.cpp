/*
 * Finds settings rows by typed text and supplies the texts those rows show. One constant catalogue
 * holds an id, a pane, English texts and keywords per row; find() looks a row up by id, and
 * matches() filters the whole catalogue. A search first compares plain lowercase English, then
 * falls back to the translated texts through an ICU collator that ignores case and accents.
 * Results are pointers into the catalogue, which is built once and never changed, so they stay
 * valid until the program shuts down.
 */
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

// Marks a literal for translation and leaves it as it is, so the catalogue stores English keys.
// The context has to be the one title() and detail() pass to translate(), or their lookups find
// nothing. The English wording is itself the key: changing a text here also detaches it from its
// existing translations.
#define QM_S(text) QT_TRANSLATE_NOOP("SettingsSearch", text)

// Each entry is a row (or a card) of its pane, and the pane shows the entry's own texts: a row with
// `entry` set takes its title and detail from here, a card its title and footnote. So what a search
// lists is what the pane says, word for word. A detail that the pane fills with a figure or a path is
// shown there instead of the one here.
QList<SettingsSearchEntry> makeCatalogue()
{
    using P = SettingsPane;
    // Each row gives id, pane, title, detail and keywords. Ids must stay unique, since find()
    // stops at the first hit, and renaming one means renaming it wherever a pane asks
    // SettingsEntries for it. Keywords must be lowercase, because matches() compares them
    // unchanged with a lowercased query; a keyword "USB" would never be found. Rows are not
    // grouped by pane, and their order here is the order of the search results.
    return {
        {"startup", P::general, QM_S("Open to"), QM_S("Where the app starts each time it is launched."),
         {"start", "launch", "open", "restore", "home", "dashboard"}},
        {"login", P::general, QM_S("Open at login"),
         QM_S("Starts Quillmoor when you log in, so the index stays up to date. It is added to your desktop's autostart programs."),
         {"login", "log in", "startup", "autostart", "boot", "session"}},
        {"defaults", P::general, QM_S("How a folder opens"),
         QM_S("These are the starting points. Changing the view or the sort order in a window applies right away and does not "
              "alter what is set here."),
         {"list", "grid", "sort", "name", "size", "order", "view", "default"}},
        {"view", P::general, QM_S("View"), QM_S("List or grid."), {"list", "grid", "icons", "view"}},
        {"sort", P::general, QM_S("Sort by"), QM_S("Folders always come first."), {"sort", "order", "name", "size", "kind", "date"}},
        {"direction", P::general, QM_S("Direction"), QM_S("Ascending puts A and the smallest first."),
         {"ascending", "descending", "order", "reverse"}},
        {"inspector", P::general, QM_S("Show the control panel"), QM_S("The pane on the right with details, the shelf and operations."),
         {"inspector", "details", "panel", "shelf", "sidebar"}},
        {"hidden", P::browsing, QM_S("Hidden files"),
         QM_S("Dotfiles and entries the desktop hides. Ctrl+H shows or hides them in one window."),
         {"hidden", "dotfiles", "invisible", "show"}},
        {"language", P::general, QM_S("Language"),
         QM_S("Follows the system. It changes how numbers and dates are written; the window stays in English, as no "
              "translation ships yet. Takes effect when Quillmoor restarts."),
         {"language", "locale", "translation", "restart", "format", "english"}},
        {"menubar", P::general, QM_S("Show in the panel"),
         QM_S("Shows an icon in the panel that opens a small dashboard. While it is there, Quillmoor keeps running when its "
              "last window closes."),
         {"menu bar", "menubar", "tray", "panel", "icon", "status"}},
        {"updates", P::general, QM_S("Check for updates automatically"),
         QM_S("Quillmoor looks for a new version in the background and tells you when there is one. Your package manager "
              "installs it."),
         {"update", "upgrade", "version", "download"}},
        {"sizes", P::general, QM_S("Sizes"), QM_S("Decimal is what most file managers show: 1 GB is 1,000 MB."),
         {"decimal", "binary", "units", "gb", "gib", "bytes"}},
        {"dates", P::general, QM_S("Dates in the list"), QM_S("\"3 days ago\" or the date and time."),
         {"date", "time", "relative", "absolute"}},
        {"extensions", P::general, QM_S("File extensions"), QM_S("Show .pdf, .mov and the like after a file's name."),
         {"extension", "suffix", "name", "type"}},
        {"doubleclick", P::general, QM_S("Double-click a file"), QM_S("A folder always opens. Play in the menu still plays."),
         {"double", "click", "open", "play", "preview", "details"}},
        {"autoplay", P::general, QM_S("Play the next track"), QM_S("When a track ends, go on to the next one in the queue."),
         {"music", "play", "track", "queue", "next", "audio"}},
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
        {"weekly", P::notifications, QM_S("Weekly summary"),
         QM_S("Once a week: how much the disk changed, how many new files, and what could be freed."),
         {"weekly", "summary", "report", "week", "notification"}},
        {"archives", P::operations, QM_S("Extract into"), QM_S("Next to the archive."), {"zip", "archive", "extract", "unzip", "unpack"}},
        {"lowdisk", P::notifications, QM_S("Low disk space"),
         QM_S("A notification when the startup disk drops to this much free space. It speaks once, and again only after the "
              "disk has had room."),
         {"disk", "space", "free", "warning", "full"}},
        {"accent", P::appearance, QM_S("Accent Color"), QM_S("Selection, meters and the active row."),
         {"colour", "color", "accent", "red", "theme", "appearance"}},
        {"wash", P::appearance, QM_S("Top Chart"), QM_S("The faint text drifting along the top bar."),
         {"top chart", "chart", "effect", "wash", "glow", "gradient", "ambience", "top bar", "title bar", "colour", "color",
          "animation"}},
        {"colorintensity", P::appearance, QM_S("Color Intensity"), QM_S("How much colour the colours carry."),
         {"intensity", "saturation", "vibrant", "muted", "colour", "color"}},
        {"ambient", P::appearance, QM_S("Ambient Light"), QM_S("Coloured light in the room, gathered by the backdrop."),
         {"ambient", "light", "glow", "atmosphere", "background", "dashboard"}},
        {"density", P::appearance, QM_S("Density"), QM_S("Row height in the file list."), {"compact", "comfortable", "row", "height", "spacing"}},
        {"animations", P::appearance, QM_S("Animations"),
         QM_S("Motion when the shelf, the details panel and the dashboard appear. Turning it off makes those changes instant."),
         {"motion", "reduce", "animation"}},
        {"counts", P::appearance, QM_S("Sidebar counts"), QM_S("The small numbers beside Favorites and each collection."),
         {"badge", "count", "sidebar"}},
        {"foldercounts", P::browsing, QM_S("Folder item counts"),
         QM_S("Counting the contents of a folder is one disk read per folder. In a directory with thousands of subfolders that "
              "is slower than showing no count at all, so the app stops after this many."),
         {"folder", "count", "items", "performance"}},
        {"trash", P::operations, QM_S("Ask before moving to Trash"), QM_S("A confirmation naming what is about to move."),
         {"delete", "trash", "confirm", "safety"}},
        {"shelfclear", P::operations, QM_S("Ask before clearing the shelf"),
         QM_S("A confirmation before the shelf forgets everything on it."), {"shelf", "clear", "confirm", "safety"}},
        {"collisions", P::operations, QM_S("Name collisions"),
         QM_S("When a file of that name is already at the destination, the arriving file lands beside it as “name 2.ext”. "
              "Quillmoor never replaces a file, so there is nothing to configure here — and no way to lose one by accident."),
         {"overwrite", "replace", "duplicate", "conflict"}},
        {"ophistory", P::operations, QM_S("Remember"),
         QM_S("Finished operations kept in the list. The latest can be undone with Ctrl+Z, any of them from its row."),
         {"undo", "history", "queue", "operations"}},
        {"livesearch", P::search, QM_S("Search while typing"),
         QM_S("Filter the list on every keystroke. With this off the list only changes when you press Return."),
         {"live", "instant", "typing", "filter"}},
        {"searchlimit", P::search, QM_S("Recursive search"),
         QM_S("Pressing Return searches every folder beneath the one you are in. Names, extensions, artists and titles are "
              "matched; file contents are not — Quillmoor does not read inside your documents."),
         {"results", "limit", "recursive", "deep"}},
        {"searchhidden", P::search, QM_S("Include hidden files"), QM_S("Search dotfiles and hidden folders too."), {"hidden", "search"}},
        {"indexon", P::indexing, QM_S("Keep the index up to date"), QM_S("Scan in the background and follow filesystem changes."),
         {"index", "scan", "background", "enable"}},
        {"intensity", P::indexing, QM_S("Intensity"), QM_S("How hard the scan is allowed to work."),
         {"cpu", "speed", "gentle", "fast", "performance"}},
        {"excluded", P::indexing, QM_S("Excluded folders"),
         QM_S("~/.cache, ~/.config, ~/.local/share and the Trash (~/.local/share/Trash) are left out. Folders you add here are "
              "left out of the index entirely, from the next full scan."),
         {"exclude", "ignore", "skip", "privacy"}},
        {"indexhidden", P::indexing, QM_S("Index hidden files"),
         QM_S("Count dotfiles and hidden folders in the statistics. Takes effect on the next full scan."), {"hidden", "index"}},
        {"rescan", P::indexing, QM_S("Full rescan after"), QM_S("Between full walks the index is kept current from filesystem events."),
         {"rescan", "interval", "refresh"}},
        {"external", P::indexing, QM_S("Index external disks"),
         QM_S("Local disks that are plugged in are indexed as their own volume."),
         {"external", "usb", "drive", "removable", "volume", "disk"}},
        {"cards", P::dashboard, QM_S("Cards"),
         QM_S("Switch a card off to leave it out of the dashboard entirely. Where a card sits and how large it is, you arrange "
              "on the dashboard itself in Edit layout."),
         {"widget", "card", "dashboard", "order", "hide"}},
        {"range", P::dashboard, QM_S("Time range"), QM_S("Applies to the storage, activity and Growing fastest cards."),
         {"range", "days", "period", "time"}},
        {"retention", P::history, QM_S("Keep readings for"),
         QM_S("Older rows are dropped, not summarised — a year we never observed is not something to invent."),
         {"history", "retention", "days", "growth"}},
        {"clearhistory", P::history, QM_S("Clear history"), QM_S("Forget every recorded day."), {"clear", "delete", "history", "reset"}},
        {"duplicates", P::intelligence, QM_S("Duplicates"),
         QM_S("The hunt goes in stages: files of the same size, then a small sample from each end, and only then the whole "
              "file. Raising the floor makes it faster and rules out small duplicates. Changing it takes effect on the next "
              "full scan, because the candidate list is built while the disk is walked."),
         {"duplicate", "size", "hash", "identical", "minimum"}},
        {"stale", P::intelligence, QM_S("A file is stale after"), QM_S("How long untouched before a file is called stale."),
         {"stale", "old", "age", "years"}},
        {"large", P::intelligence, QM_S("A file is large at"), QM_S("Used by the health card and the insights."),
         {"large", "big", "size", "threshold"}},
        {"thumbs", P::performance, QM_S("Generate previews"), QM_S("Real artwork in the file list, the shelf and collection covers."),
         {"thumbnail", "preview", "artwork"}},
        {"concurrency", P::performance, QM_S("At once"),
         QM_S("More previews in flight fills a window sooner and asks more of the machine."),
         {"concurrency", "parallel", "performance", "thumbnail", "preview"}},
        {"tempo", P::performance, QM_S("Analyse tempo (BPM)"),
         QM_S("Off saves processor time; tracks keep any tempo already stored in them."),
         {"bpm", "tempo", "beat", "music", "analyse", "analyze"}},
        {"keptpreviews", P::performance, QM_S("Keep previews between launches"),
         QM_S("Artwork is kept in ~/.cache/Quillmoor, so a folder opens with its covers already drawn. A file that changes is "
              "redrawn at once."),
         {"cache", "thumbnail", "preview", "artwork", "keep"}},
        {"signin", P::account, QM_S("Quillmoor Account"),
         QM_S("Enter your email and we send a sign-in code. There is no password to invent or remember."),
         {"account", "sign in", "login", "log in", "email", "code", "otp"}},
        {"sync", P::account, QM_S("Synced settings"), QM_S("What travels with your account, and what stays here."),
         {"sync", "cloud", "account", "settings"}},
        {"local", P::privacy, QM_S("Where your data goes"), QM_S("Nowhere, unless you sign in."),
         {"privacy", "local", "network", "upload", "cloud"}},
        {"permissions", P::privacy, QM_S("Folder permissions"),
         QM_S("Quillmoor reads only what your account may read, and never claims to have scanned a folder it could not read. "
              "To have one indexed, change that folder’s permissions."),
         {"permission", "access", "desktop", "documents", "downloads"}},
        {"keys", P::shortcuts, QM_S("Keyboard shortcuts"), QM_S("Every key and gesture Quillmoor answers to, grouped by where it applies."),
         {"keyboard", "shortcut", "command", "key"}},
        {"support", P::about, QM_S("Contact support"), QM_S("Questions, problems or ideas: we read every message."),
         {"support", "help", "contact", "bug", "problem", "feedback"}},
        {"reset", P::about, QM_S("Reset all settings"),
         QM_S("Preferences in this window go back to their defaults, and so does the layout of the control panel. Language, "
              "Open at login and update checks stay as they are."),
         {"reset", "default", "restore"}},
    };
}

#undef QM_S

// Tab is named on its own because Unicode files it under control characters, not space separators.
// The category covers the no-break space and the ideographic space as well as the plain one. Line
// feeds and the line separator U+2028 belong to neither, so they are kept.
bool isTrimmed(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// The locale's collator at primary strength (letters only: case and accents ignored), or none.
std::unique_ptr<icu::RuleBasedCollator> primaryCollator(const QLocale& locale)
{
    // ICU calls do nothing when the status passed in already holds a failure, so it has to start
    // at zero.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.name().toUtf8().constData());
    // createInstance hands over ownership, and the unique_ptr frees the collator on the early
    // return below.
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
    // StringSearch accepts only a RuleBasedCollator, while the factory promises just the base
    // class. The cast also gives null when no collator was created.
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    // U_FAILURE is true for errors only. The warning ICU sets when it falls back to a default or
    // parent locale passes, so a locale without rules of its own still gets a collator.
    if (U_FAILURE(status) || !rules)
        return nullptr;
    // Both pointers name the same object. Ownership is let go here, before the returned pointer
    // takes it over, or the collator would be deleted twice. Nothing between here and the return
    // may leave the function early.
    collator.release();
    // Which letters count as the same is up to the locale's rules: in English "resume" finds
    // "Résumé", while Swedish treats "å" as a letter of its own, apart from "a".
    rules->setStrength(icu::Collator::PRIMARY);
    return std::unique_ptr<icu::RuleBasedCollator>(rules);
}

// Tells whether the needle occurs anywhere in the haystack by the collator's idea of equal
// letters. A null collator or an ICU error counts as not found, so a failing collation narrows a
// search instead of stopping it.
bool icuContains(icu::RuleBasedCollator* collator, const QString& haystack, const QString& needle)
{
    // Tested before the collator and the haystack, so an empty needle is contained in everything,
    // even in an empty text. ICU itself rejects an empty pattern as an illegal argument.
    if (needle.isEmpty())
        return true;
    // ICU refuses an empty text too, and a null collator comes from primaryCollator() when the
    // locale's one could not be made.
    if (haystack.isEmpty() || !collator)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // QString and UnicodeString both hold UTF-16, so the units are copied over without conversion.
    // ICU counts lengths in 32 bits, hence the casts.
    const icu::UnicodeString pattern(reinterpret_cast<const UChar*>(needle.utf16()), int32_t(needle.size()));
    const icu::UnicodeString text(reinterpret_cast<const UChar*>(haystack.utf16()), int32_t(haystack.size()));
    // The null argument is the break iterator: without one a match may start and end inside a
    // word, so "older" is found in "folder". The search only borrows the collator, which must
    // outlive it.
    icu::StringSearch search(pattern, text, collator, nullptr, status);
    if (U_FAILURE(status))
        return false;
    const int32_t at = search.first(status);
    // A match at the very start has position 0, so the result is compared with USEARCH_DONE and
    // not tested for being nonzero.
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

} // namespace

const QList<SettingsSearchEntry>& all()
{
    // Built on the first call, and C++ makes that initialisation safe when several threads arrive
    // together. The list has to stay const: find() and matches() hand out addresses of its
    // elements, which a change to the list could move.
    static const QList<SettingsSearchEntry> catalogue = makeCatalogue();
    return catalogue;
}

// Cuts blanks from both ends and keeps those in the middle, so "sign in" stays two words. It
// differs from QString::trimmed(), which also removes line breaks.
QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // For "  ab " begin stops at 2 and end at 4, so mid(2, 2) gives "ab". For a text of blanks
    // alone begin runs up to end, the second loop has nothing left to do, and the result is empty.
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Applies the trimming and the minimum that matches() uses, so blanks around the text do not help
// it reach the length. The length counts UTF-16 units: an emoji outside the basic plane counts as
// two.
bool searches(const QString& text) { return trimmed(text).size() >= kMinimumLength; }

// Makes a new collator at every call, which is fine for a single comparison; matches() keeps one
// for its whole run instead. If the locale gives no collator, the answer is false unless the
// needle is empty.
bool localizedContains(const QString& haystack, const QString& needle, const QLocale& locale)
{
    const auto collator = primaryCollator(locale);
    return icuContains(collator.get(), haystack, needle);
}

const SettingsSearchEntry* find(const QString& id)
{
    // The id must match exactly, case included. The loop goes over a const list by reference, so
    // the address returned is that of the catalogue's own element and not of a copy.
    for (const SettingsSearchEntry& entry : all())
        if (QLatin1String(entry.id) == id)
            return &entry;
    // Callers have to test for null before they use the result, as SettingsEntries does through
    // known().
    return nullptr;
}

// Looked up at each call and not stored, so the text follows the language in use. Where no
// translation is loaded, translate() returns the English key itself.
QString title(const SettingsSearchEntry& entry) { return QCoreApplication::translate("SettingsSearch", entry.title); }
QString detail(const SettingsSearchEntry& entry) { return QCoreApplication::translate("SettingsSearch", entry.detail); }

// Returns the matching rows in catalogue order, without any ranking. The query is compared as one
// piece and not word by word: "empty the" finds the automatic Trash row through its title, while
// "trash empty" does not, although both words are among its keywords.
QList<const SettingsSearchEntry*> matches(const QString& text, const QLocale& locale)
{
    QList<const SettingsSearchEntry*> found;
    // The lowercased query serves both kinds of comparison. The plain one needs it, since
    // contains() is case-sensitive; the collator ignores case anyway.
    const QString query = trimmed(text).toLower();
    // Too short a query gives an empty list, which looks the same as a search that found nothing.
    // searches() lets a caller tell the two apart.
    if (query.size() < kMinimumLength)
        return found;
    // Made once per search, and only when an entry needs the translated texts.
    std::unique_ptr<icu::RuleBasedCollator> collator;
    // A flag of its own is needed because a null collator is also a valid outcome: testing the
    // pointer would retry a failed locale for every text compared.
    bool collatorMade = false;
    // Captures by reference, so the collator made for one entry is used again for the following
    // ones. The lambda must not outlive this call.
    const auto translatedContains = [&](const QString& haystack) {
        if (!collatorMade) {
            collator = primaryCollator(locale);
            collatorMade = true;
        }
        // The query goes in as the needle, and a collator that could not be made gives false here,
        // leaving only the English texts to match.
        return icuContains(collator.get(), haystack, query);
    };
    // The tests below are joined by ||, so an entry is added once at most and the cheap English
    // comparisons spare the collator when one of them hits. Title and detail are read as UTF-8
    // because some hold curly quotes and dashes. Without a translation loaded the second half
    // compares English again, but ignoring accents: in an English locale "trásh" still finds
    // "Trash".
    for (const SettingsSearchEntry& entry : all()) {
        // The pane's title counts as text of each of its rows, so typing "storage int" lists all
        // the rows of Storage Intelligence, even those that do not contain these words.
        const SettingsPaneInfo& pane = SettingsPanes::info(entry.pane);
        // The query has to lie inside a keyword, not the other way round: "dupl" finds
        // "duplicate", but "duplicate photos" does not. As a lambda it runs only after title,
        // detail and pane label have failed to match.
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
    // The pointers refer to the static catalogue, so the caller may keep them but must not delete
    // them.
    return found;
}

// The text is shown as it was passed in, with its blanks and capitals, although matches() searched
// for the trimmed lowercase form.
QString nothingMatches(const QString& text)
{
    // One pass: a typed "%1" or "<b>" stays as typed.
    return QCoreApplication::translate("SettingsSearch", "Nothing matches “%1”.").arg(text);
}

} // namespace SettingsSearch

} // namespace qm
