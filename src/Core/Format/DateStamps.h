#pragma once

#include "Core/Settings/SettingEnums.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

namespace qm {

// The one way every screen and every built sentence writes a date as a short label: a day, a day
// with its time, a weekday, and an age relative to now. Built on ICU: the day forms come from the
// locale's own best pattern for a skeleton ("dMMM", "dMMMyyyy", "dMMMjmm", "EEEEdMMM"), the ages
// from ICU's relative formatter with named days ("yesterday", "now").
//
// A DateStamps object belongs to one thread: ICU formatters keep scratch state while they format.
// The free functions below are safe from any thread at once: each thread keeps its own DateStamps,
// built from one process-wide setup fixed at first use, and the list style is read from the atomic
// process-wide value that the settings keep. Each formatter is made on its first use and kept; an
// invalid date gives an empty text; a locale ICU does not know falls back to ICU's root data.
class DateStamps {
public:
    enum class HourCycle { locale, h12, h23 };

    struct Setup {
        QString locale;        // ICU/POSIX locale name, e.g. "de_DE"; empty: ICU's default
        QByteArray timeZone;   // IANA zone id; empty: the system's zone
        HourCycle hourCycle = HourCycle::locale;

        bool operator==(const Setup&) const = default;
    };

    explicit DateStamps(Setup setup);
    ~DateStamps();
    DateStamps(const DateStamps&) = delete;
    DateStamps& operator=(const DateStamps&) = delete;

    const Setup& setup() const { return m_setup; }

    // Day and abbreviated month within the calendar year of `now`, with the year otherwise.
    QString day(const QDateTime& date, const QDateTime& now) const;
    // Day, month and time (the locale's clock) within the year of `now`, day with year otherwise.
    QString shortStamp(const QDateTime& date, const QDateTime& now) const;
    // Weekday, day and month within the year of `now`, day with year otherwise.
    QString weekday(const QDateTime& date, const QDateTime& now) const;
    // `shortStamp` in the absolute style, the short relative age in the relative style.
    QString list(const QDateTime& date, const QDateTime& now, DateStyle style) const;
    // The age of `date` seen from `now`: "3 hours ago", "yesterday", "in 2 weeks".
    QString relative(const QDateTime& date, const QDateTime& now) const;
    // The same in the short units: "3 hr. ago".
    QString relativeShort(const QDateTime& date, const QDateTime& now) const;

    // The setup the process-wide stamps use: the application's locale and the system's zone, read
    // once, at the first call on any thread.
    static Setup processSetup();

private:
    struct Formatters;
    bool sameYear(const QDateTime& date, const QDateTime& now) const;
    QString relativeText(const QDateTime& date, const QDateTime& now, bool shortUnits) const;

    Setup m_setup;
    std::unique_ptr<Formatters> m_f;
};

// The process-wide stamps, measured against the present moment; callable from any thread.
QString dayStamp(const QDateTime& date);
QString shortStamp(const QDateTime& date);
QString weekdayStamp(const QDateTime& date);
QString listStamp(const QDateTime& date);
QString relativeStamp(const QDateTime& date);

} // namespace qm
