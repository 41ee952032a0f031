/*
 * Dates are written through ICU formatters that are created on demand and kept for reuse. The free
 * functions at the end fetch the calling thread's DateStamps and pass it the present moment. The
 * day forms first ask sameYear whether the year can be left out, then format with the matching
 * pattern; the ages go through relativeText, which picks one unit and a signed amount. Even the
 * const methods change the shared Formatters (its slots, calendar and year bounds), so one object
 * must not be used by two threads at once.
 */
#include "Core/Format/DateStamps.h"

#include <QLocale>

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <cstdlib>

namespace qm {

namespace {

// The enumerators index both kSkeletons and Formatters::dates, so their order must match the
// skeletons, and patternCount must stay last because it sizes both arrays.
enum Pattern { day, dayYear, dayTime, weekdayDay, patternCount };
constexpr std::array<const char*, patternCount> kSkeletons{"dMMM", "dMMMyyyy", "dMMMjmm", "EEEEdMMM"};

QString fromIcu(const icu::UnicodeString& text)
{
    // Both sides hold UTF-16, so no conversion is needed. The length is passed because the ICU
    // buffer need not end in a null, and QString makes its own copy.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const DateStamps::Setup& setup)
{
    // An explicit hour cycle is added as a locale keyword, so "de_DE" with h12 becomes
    // "de_DE@hours=h12". It acts on the time pattern through the `j` in its skeleton, which stands
    // for the locale's preferred hour format.
    QByteArray id = setup.locale.isEmpty() ? QByteArray(icu::Locale::getDefault().getName()) : setup.locale.toUtf8();
    if (setup.hourCycle != DateStamps::HourCycle::locale)
        id += setup.hourCycle == DateStamps::HourCycle::h23 ? "@hours=h23" : "@hours=h12";
    return icu::Locale::createCanonical(id.constData());
}

UDate toUDate(const QDateTime& date)
{
    // Both types count milliseconds from the same epoch, so the zone carried by the QDateTime
    // drops out and the text depends on the zone of the setup.
    return UDate(date.toMSecsSinceEpoch());
}

} // namespace

struct DateStamps::Formatters {
    icu::Locale locale;
    std::unique_ptr<icu::TimeZone> zone;
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::DateTimePatternGenerator> generator;
    std::array<std::unique_ptr<icu::SimpleDateFormat>, patternCount> dates;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relativeShort;
    // Equal bounds form an empty range, so the first call to sameYear always computes the year.
    UDate yearStart = 0; // the calendar year of the last present moment seen: [start, end)
    UDate yearEnd = 0;

    const icu::TimeZone& timeZone() const { return *zone; }

    // Returns the formatter for a pattern, building it on first use. A failure returns null and
    // leaves the slot empty, so the next call tries again. The pointer stays owned by the slot.
    icu::SimpleDateFormat* date(Pattern which)
    {
        auto& slot = dates[which];
        if (slot)
            return slot.get();
        UErrorCode status = U_ZERO_ERROR;
        // One generator serves all the patterns, so it is kept after the first.
        if (!generator)
            generator.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (!generator || U_FAILURE(status))
            return nullptr;
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(kSkeletons[which]), status);
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return nullptr;
        // A new SimpleDateFormat uses ICU's default zone; without this call the zone of the setup
        // would be ignored.
        format->setTimeZone(*zone);
        slot = std::move(format);
        return slot.get();
    }

    icu::RelativeDateTimeFormatter* relativeFormatter(bool shortUnits)
    {
        auto& slot = shortUnits ? relativeShort : relative;
        if (!slot) {
            UErrorCode status = U_ZERO_ERROR;
            // The null number format lets ICU create one for the locale.
            auto format = std::make_unique<icu::RelativeDateTimeFormatter>(
                locale, nullptr, shortUnits ? UDAT_STYLE_SHORT : UDAT_STYLE_LONG,
                UDISPCTX_CAPITALIZATION_NONE, status);
            if (U_FAILURE(status))
                return nullptr;
            slot = std::move(format);
        }
        return slot.get();
    }
};

DateStamps::DateStamps(Setup setup)
    : m_setup(std::move(setup))
    , m_f(std::make_unique<Formatters>())
{
    m_f->locale = icuLocale(m_setup);
    m_f->zone.reset(m_setup.timeZone.isEmpty()
                        ? icu::TimeZone::createDefault()
                        : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(m_setup.timeZone.constData())));
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone it is given, so it gets a clone; `zone` is still
    // needed by the date formatters.
    m_f->calendar.reset(icu::Calendar::createInstance(m_f->zone->clone(), m_f->locale, status));
    // With no calendar, sameYear answers false, so dates are written with their year, and
    // relativeText returns an empty text.
    if (U_FAILURE(status))
        m_f->calendar.reset();
}

// Defined here because deleting Formatters needs its full type, which the header only declares.
DateStamps::~DateStamps() = default;

bool DateStamps::sameYear(const QDateTime& date, const QDateTime& now) const
{
    // The bounds of the present year are found once and kept until the present leaves them, so a
    // stamp costs one comparison rather than two calendar conversions.
    const UDate present = toUDate(now);
    Formatters& f = *m_f;
    if (!(present >= f.yearStart && present < f.yearEnd)) {
        icu::Calendar* calendar = f.calendar.get();
        if (!calendar)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(present, status);
        // Moves the calendar to the first instant of its current year, in the zone of the setup.
        // For a present in June 2024 in the Gregorian calendar, start is 1 January 2024 and end is
        // 1 January 2025, which is itself outside the range.
        calendar->set(UCAL_DAY_OF_YEAR, 1);
        calendar->set(UCAL_HOUR_OF_DAY, 0);
        calendar->set(UCAL_MINUTE, 0);
        calendar->set(UCAL_SECOND, 0);
        calendar->set(UCAL_MILLISECOND, 0);
        const UDate start = calendar->getTime(status);
        calendar->add(UCAL_YEAR, 1, status);
        const UDate end = calendar->getTime(status);
        // The bounds are stored only after every step has succeeded, so a failure cannot leave a
        // half-updated year.
        if (U_FAILURE(status))
            return false;
        f.yearStart = start;
        f.yearEnd = end;
    }
    const UDate when = toUDate(date);
    return when >= f.yearStart && when < f.yearEnd;
}

static QString formatWith(icu::SimpleDateFormat* format, const QDateTime& date)
{
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(toUDate(date), text);
    return fromIcu(text);
}

QString DateStamps::day(const QDateTime& date, const QDateTime& now) const
{
    if (!date.isValid())
        return {};
    // Inside this class a plain `day` means the method, so the enumerator needs its qualifier.
    return formatWith(m_f->date(sameYear(date, now) ? Pattern::day : dayYear), date);
}

QString DateStamps::shortStamp(const QDateTime& date, const QDateTime& now) const
{
    if (!date.isValid())
        return {};
    return formatWith(m_f->date(sameYear(date, now) ? dayTime : dayYear), date);
}

QString DateStamps::weekday(const QDateTime& date, const QDateTime& now) const
{
    if (!date.isValid())
        return {};
    return formatWith(m_f->date(sameYear(date, now) ? weekdayDay : dayYear), date);
}

QString DateStamps::list(const QDateTime& date, const QDateTime& now, DateStyle style) const
{
    return style == DateStyle::absolute ? shortStamp(date, now) : relativeShort(date, now);
}

QString DateStamps::relative(const QDateTime& date, const QDateTime& now) const
{
    return relativeText(date, now, false);
}

QString DateStamps::relativeShort(const QDateTime& date, const QDateTime& now) const
{
    return relativeText(date, now, true);
}

QString DateStamps::relativeText(const QDateTime& date, const QDateTime& now, bool shortUnits) const
{
    if (!date.isValid() || !now.isValid() || !m_f->calendar)
        return {};
    icu::RelativeDateTimeFormatter* format = m_f->relativeFormatter(shortUnits);
    if (!format)
        return {};
    // The age is the calendar's elapsed components from now to the date, largest first; the first
    // that is not zero is the one written (ten days ago is "last week", thirty hours "yesterday").
    // Under 23 hours no day, month or year can have elapsed, so the clock units are counted
    // directly.
    const qint64 seconds = (date.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / 1000;
    // The sign gives the direction: negative is the past, positive the future. The seconds were
    // cut toward zero, so a gap under one second in either direction counts as 0.
    double value = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    UErrorCode status = U_ZERO_ERROR;
    if (std::llabs(seconds) < 23 * 3600) {
        const qint64 magnitude = std::llabs(seconds);
        const qint64 sign = seconds < 0 ? -1 : 1;
        // Dividing the magnitude and restoring the sign afterwards keeps past and future
        // symmetrical: 5,400 seconds ago gives 5400 / 3600 = 1, hence -1 hour.
        if (magnitude >= 3600) {
            value = double(sign * (magnitude / 3600));
            unit = UDAT_REL_UNIT_HOUR;
        } else if (magnitude >= 60) {
            value = double(sign * (magnitude / 60));
            unit = UDAT_REL_UNIT_MINUTE;
        } else {
            value = double(seconds);
        }
    } else {
        icu::Calendar& calendar = *m_f->calendar;
        // sameYear moves this same calendar, so its time must be set afresh before counting from
        // it.
        calendar.setTime(toUDate(now), status);
        const UDate target = toUDate(date);
        struct Step {
            UCalendarDateFields field;
            URelativeDateTimeUnit unit;
        };
        static constexpr std::array<Step, 6> steps{{{UCAL_YEAR, UDAT_REL_UNIT_YEAR},
                                                    {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
                                                    {UCAL_DATE, UDAT_REL_UNIT_DAY},
                                                    {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
                                                    {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
                                                    {UCAL_SECOND, UDAT_REL_UNIT_SECOND}}};
        // Under 27 days no month or year can have elapsed: start at the days.
        const bool withinMonth = std::llabs(seconds) < 27 * 86400;
        for (const Step& step : steps) {
            if (withinMonth && (step.field == UCAL_YEAR || step.field == UCAL_MONTH))
                continue;
            // Counts whole units only. At 23 and a half hours ago the day step normally gives 0
            // and the hour step -23, so the text speaks of hours; at 30 hours ago the day step
            // already gives -1.
            const int32_t difference = calendar.fieldDifference(target, step.field, status);
            if (U_FAILURE(status))
                return {};
            if (difference != 0) {
                value = difference;
                unit = step.unit;
                // Weeks have no step of their own and are derived from the days. Integer division
                // cuts toward zero, so 13 days ago is -13 / 7 = -1 week and 14 days ago is -2.
                if (step.field == UCAL_DATE && std::abs(difference) >= 7) {
                    value = difference / 7;
                    unit = UDAT_REL_UNIT_WEEK;
                }
                break;
            }
        }
    }
    icu::UnicodeString text;
    // This call chooses named forms where the locale has them, such as "yesterday" for -1 day, and
    // numbers otherwise.
    format->format(value, unit, text, status);
    return U_FAILURE(status) ? QString() : fromIcu(text);
}

DateStamps::Setup DateStamps::processSetup()
{
    // The static is filled once, so a later change of the default QLocale does not reach the
    // stamps. The zone and hour cycle keep their defaults.
    static const Setup setup = [] {
        Setup s;
        s.locale = QLocale().name();
        // Qt calls its neutral locale "C"; en_US_POSIX is the ICU locale that corresponds to it.
        if (s.locale == QLatin1String("C"))
            s.locale = QStringLiteral("en_US_POSIX");
        return s;
    }();
    return setup;
}

namespace {

const DateStamps& threadStamps()
{
    // A separate object for each thread lets the formatters and calendar be used without a lock,
    // at the cost of building them again in every thread that writes dates.
    thread_local const DateStamps stamps(DateStamps::processSetup());
    return stamps;
}

} // namespace

QString dayStamp(const QDateTime& date)
{
    // UTC is enough for the present moment, because only the instant is used and the formatter
    // applies its own zone.
    return threadStamps().day(date, QDateTime::currentDateTimeUtc());
}

QString shortStamp(const QDateTime& date)
{
    return threadStamps().shortStamp(date, QDateTime::currentDateTimeUtc());
}

QString weekdayStamp(const QDateTime& date)
{
    return threadStamps().weekday(date, QDateTime::currentDateTimeUtc());
}

QString listStamp(const QDateTime& date)
{
    // The style is read at each call, so a changed setting shows the next time a stamp is written.
    return threadStamps().list(date, QDateTime::currentDateTimeUtc(), currentDateStyle());
}

QString relativeStamp(const QDateTime& date)
{
    return threadStamps().relative(date, QDateTime::currentDateTimeUtc());
}

} // namespace qm
