#pragma once
// Dates as text, one rule for the whole program: what the SQLite columns store and what a grid,
// a print or an export shows without a format, and the reading of stored date texts.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace lanxu {

// 'yyyy-MM-dd'.
QString dateText(const QDate& date);
// 'yyyy-MM-dd HH:mm:ss'; a time of 00:00:00 gives the date alone, so date-only values compare
// and sort as dates.
QString dateTimeText(const QDateTime& dateTime);

// A stored date or date-time as local clock time: 'yyyy-MM-dd' (midnight), or with a time of
// day after a blank or a "T", 'HH:mm', 'HH:mm:ss' or with fractional seconds, as Qt's ISO date
// reading takes them. Blanks around are ignored. An invalid QDateTime for empty text or text
// that is not such a date. The common forms are read by hand and recently read values come
// from a small per-thread cache, because building a local QDateTime costs far more than
// reading its digits.
QDateTime parseStoredDateTime(QStringView text);

// A date typed by the clerk (a grid cell, a date box): "2024-3-5", "2024/03/05", "2024.3.5" or
// "20240305", optionally followed by a time of day ("08:30" or "08:30:15"). Invalid when it is
// no such date.
QDateTime typedDateTime(const QString& text);

// What the clerk is told when a typed text is no date.
inline const QString NotADateText = QStringLiteral("请输入正确的日期，如 2024-03-05！");

}  // namespace lanxu
