/*
 * Maps account states and sync statuses to display values without keeping any state. syncRow()
 * picks the symbol, title and tint for a status, and for most statuses takes its detail from
 * lastSyncedText(), which chooses the widest time unit that fits and lets ICU word it. The current
 * time and the locale are passed in, so equal arguments give equal text under the same
 * translations.
 */
#include "AccountPaneRules.h"

#include <QCoreApplication>
#include <QStringList>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace qm::AccountPaneRules {

namespace {

// The context here must match the one in the QT_TRANSLATE_NOOP entries below, or their
// translations are not found.
QString tr(const char* text) { return QCoreApplication::translate("AccountPane", text); }

QString fromIcu(const icu::UnicodeString& text)
{
    // Both types hold UTF-16 code units, so the buffer is copied as it is. The length is passed
    // because ICU does not promise a terminating null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

Parts partsFor(Account::State state)
{
    switch (state) {
    case Account::State::signedOut:
    case Account::State::codeSent:
        return {true, Card::signIn, true};
    case Account::State::signedIn:
        return {true, Card::signedIn, true};
    case Account::State::unavailable:
        break;
    }
    return {false, Card::unavailableNote, false};
}

QString lastSyncedText(const QDateTime& lastSynced, const QDateTime& now, const QLocale& locale)
{
    if (!lastSynced.isValid())
        return tr("Not synced yet.");
    // Negative: in the past. A clock set back a little still reads as now.
    const double seconds = double(now.msecsTo(lastSynced)) / 1000.0;
    const double ago = -seconds;
    // A sync time later than now makes ago negative, so it takes this branch too.
    if (ago < 60)
        return tr("Just now");

    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Widest first, because the loop stops at the first unit that fits. Months and years are fixed
    // lengths: 364 days is still 12 months.
    static constexpr Unit units[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH}, {7.0 * 86400, UDAT_REL_UNIT_WEEK},
        {86400, UDAT_REL_UNIT_DAY},          {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
    };
    Unit chosen = units[std::size(units) - 1];
    for (const Unit& unit : units) {
        if (ago >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    // Rounded down, then negated since ICU takes past offsets as negative. Ten days picks the
    // week, 864000 / 604800 floors to 1, and -1 is worded as "last week" in English.
    const double count = -std::floor(ago / chosen.seconds);

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.name().toUtf8().constData());
    icu::RelativeDateTimeFormatter formatter(where, nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        formatter.format(count, chosen.unit, text, status);
    // A formatter that could not be built leaves the text empty and the status failed; the plain
    // short date stands in.
    if (U_FAILURE(status) || text.isEmpty())
        return QLocale(locale).toString(lastSynced, QLocale::ShortFormat);
    return fromIcu(text);
}

SyncRow syncRow(const SettingsSync::Status& status, const QDateTime& lastSynced, const QDateTime& now,
                const QLocale& locale)
{
    using State = SettingsSync::State;
    switch (status.state) {
    case State::off:
        // The spinner and button fields left out here keep their defaults, no spinner and an
        // enabled button; only the syncing row sets them.
        return {QStringLiteral("pause.circle"), tr("Off"), lastSyncedText(lastSynced, now, locale), Tint::tertiary};
    case State::syncing:
        return {QString(), tr("Syncing…"), lastSyncedText(lastSynced, now, locale), Tint::accent, true, false};
    case State::upToDate:
        return {QStringLiteral("checkmark.icloud"), tr("Synced"), lastSyncedText(lastSynced, now, locale), Tint::accent};
    case State::offline:
        return {QStringLiteral("wifi.slash"), tr("Offline"),
                tr("Changes are kept on this computer and sent when the connection returns."), Tint::tertiary};
    case State::failed:
        break;
    }
    return {QStringLiteral("exclamationmark.icloud"), tr("Sync paused"), status.text, Tint::accent};
}

QString accessibleValue(const SyncRow& row) { return row.title + QStringLiteral(", ") + row.detail; }

QString syncedGroupsLine()
{
    static const char* const groups[] = {
        QT_TRANSLATE_NOOP("AccountPane", "Appearance"),         QT_TRANSLATE_NOOP("AccountPane", "View & Sorting"),
        QT_TRANSLATE_NOOP("AccountPane", "Search"),             QT_TRANSLATE_NOOP("AccountPane", "Files & Operations"),
        QT_TRANSLATE_NOOP("AccountPane", "Indexing"),           QT_TRANSLATE_NOOP("AccountPane", "Dashboard"),
        QT_TRANSLATE_NOOP("AccountPane", "Activity & Storage"),
    };
    QStringList out;
    // The array holds source strings only; they are translated here on each call, in the language
    // then installed.
    for (const char* group : groups)
        out.append(tr(group));
    return out.join(QStringLiteral("   \u00B7   "));
}

} // namespace qm::AccountPaneRules
