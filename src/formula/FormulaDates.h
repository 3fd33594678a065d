#pragma once

#include <QDate>
#include <QDateTime>

namespace kivo::formula {

// Dates in formulas are numbers of days since 30 December 1899, the time of day the fraction.
inline const QDate& dateEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

inline double serialFromDate(const QDate& date)
{
    return static_cast<double>(dateEpoch().daysTo(date));
}

inline QDate dateFromSerial(double serial)
{
    return dateEpoch().addDays(static_cast<qint64>(std::floor(serial)));
}

inline double serialFromDateTime(const QDateTime& moment)
{
    const QTime time = moment.time();
    return serialFromDate(moment.date()) + (time.msecsSinceStartOfDay() / 86400000.0);
}

// The time of day of a serial, rounded to whole seconds as spreadsheets show it.
inline int secondsOfDay(double serial)
{
    const double fraction = serial - std::floor(serial);
    const long long seconds = std::llround(fraction * 86400.0);
    return static_cast<int>(seconds % 86400);
}

} // namespace kivo::formula
