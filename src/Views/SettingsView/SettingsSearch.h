#pragma once

// The search of the settings window's sidebar: a fixed catalogue of entries (one per row or card
// worth finding, each naming the pane that holds it) and the rule that picks the entries a search text
// finds, in catalogue order. The catalogue is the one source of those rows' texts: the panes show a
// row's title and detail (a card's title and footnote) from its entry (SettingsEntries for QML), so a
// search names what the pane says. Not to be confused with Core/Settings/SettingsCatalogue,
// the table of the settings themselves.
//
// A text finds an entry when, after trimming tabs and space separators and lower-casing, it has at
// least two characters and lies inside the entry's English title, detail or pane title or one of its
// keywords; failing that, inside the translated title, detail or pane title, compared the way the
// locale compares letters (case and accents ignored, ICU's primary strength). Pure; the catalogue is
// made once on first use and never changes; any thread.

#include "SettingsPane.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace qm {

struct SettingsSearchEntry {
    const char* id;        // unique, the row's identity
    SettingsPane pane;
    const char* title;     // translation keys of the "SettingsSearch" context
    const char* detail;
    QStringList keywords;  // lower case; some hold two words
};

namespace SettingsSearch {

// The search begins at this many characters of trimmed text.
inline constexpr int kMinimumLength = 2;

const QList<SettingsSearchEntry>& all();
// The entry of `id`, or none.
const SettingsSearchEntry* find(const QString& id);

// `text` without leading and trailing tabs and space separators (Unicode Zs); line breaks stay.
QString trimmed(const QString& text);
// Whether `text` is long enough to search (the sidebar shows results instead of the panes).
bool searches(const QString& text);

// The entries `text` finds, in catalogue order; empty below two characters.
QList<const SettingsSearchEntry*> matches(const QString& text, const QLocale& locale = QLocale());

// Whether `needle` lies inside `haystack` for `locale`, case and accents ignored.
bool localizedContains(const QString& haystack, const QString& needle, const QLocale& locale);

// The line shown when nothing matches, with `text` exactly as typed, filled in one pass.
QString nothingMatches(const QString& text);

QString title(const SettingsSearchEntry& entry);
QString detail(const SettingsSearchEntry& entry);

} // namespace SettingsSearch

} // namespace qm
