/*
 * Formats dates as yyyy-MM-dd text, leaving out a midnight time, and reads them back.
 * parseStoredDateTime reads the stored forms with a hand-written parser and a per-thread cache of
 * built QDateTime values, and hands every other form to Qt's ISO reading. typedDateTime reads what
 * a user types: a date with -, / or . separators or none, and an optional time without
 * milliseconds.
 */
#include "base/date_text.h"

#include <QRegularExpression>
#include <array>

namespace lanxu {

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeText(const QDateTime& dateTime)
{
    // A midnight time is written as the date alone, so the time of day is not shown for values
    // that have none.
    if (dateTime.time() == QTime(0, 0))
        return dateText(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// Qt's own reading, for every form the hand-written one leaves alone.
QDateTime parseWithQt(QStringView s)
{
    // Ten characters can only be a date; it is read as midnight of that day.
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s.toString(), Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QString iso = s.toString();
    // Qt's ISO form needs T between date and time, so a space at index 10 is replaced.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

// Digits at s[at..at+count), or -1.
int digits(QStringView s, qsizetype at, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// An entry whose key is -1 has never been filled.
struct CacheEntry {
    qint64 key = -1;
    QDateTime value;
};

// Direct-mapped: documents share few dates, so most reads of a list hit.
constexpr std::size_t CacheSize = 1024;

QDateTime cached(const QDate& date, int msecsOfDay)
{
    thread_local std::array<CacheEntry, CacheSize> cache;
    // The key counts milliseconds from the start of the Julian day count: 86,400,000 per day plus
    // the time of day, so equal date-times share one key.
    const qint64 key = date.toJulianDay() * 86400000LL + msecsOfDay;
    // The high bits are folded in before the remainder to spread keys over the slots; a clash only
    // replaces the slot and never returns a wrong value, since the full key is compared.
    CacheEntry& e = cache[std::size_t((key ^ (key >> 17)) % CacheSize)];
    if (e.key != key) {
        e.value = QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecsOfDay));
        e.key = key;
    }
    return e.value;
}

}  // namespace

QDateTime parseStoredDateTime(QStringView text)
{
    // Surrounding whitespace is ignored, and blank text gives an empty QDateTime.
    const QStringView s = text.trimmed();
    if (s.isEmpty())
        return {};
    // 'yyyy-MM-dd', optionally ' HH:mm:ss' or 'THH:mm:ss', optionally '.zzz'.
    const qsizetype n = s.size();
    // Only lengths 10, 19 and 23 with dashes at indexes 4 and 7 take the fast path; every other
    // length goes to Qt.
    if ((n == 10 || n == 19 || n == 23) && s[4] == u'-' && s[7] == u'-') {
        const int y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
        int h = 0, mi = 0, sec = 0, ms = 0;
        bool shaped = y >= 0 && m >= 0 && d >= 0;
        if (shaped && n >= 19) {
            h = digits(s, 11, 2);
            mi = digits(s, 14, 2);
            sec = digits(s, 17, 2);
            shaped = (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':' && h >= 0 && mi >= 0
                     && sec >= 0;
            if (shaped && n == 23) {
                ms = digits(s, 20, 3);
                shaped = s[19] == u'.' && ms >= 0;
            }
        }
        // Hour 24 and leap seconds are Qt's to judge.
        if (shaped && h < 24 && mi < 60 && sec < 60) {
            const QDate date(y, m, d);
            // A well-shaped but impossible date, such as month 13 or day 31 of a 30-day month,
            // gives an empty QDateTime without asking Qt.
            if (!date.isValid())
                return {};
            // For 13:45:30.250 this gives ((13*60+45)*60+30)*1000+250 = 49,530,250 milliseconds
            // into the day.
            return cached(date, ((h * 60 + mi) * 60 + sec) * 1000 + ms);
        }
    }
    return parseWithQt(s);
}

QDateTime typedDateTime(const QString& text)
{
    // Four year digits, then either a separator repeated through backreference 2 with a month and
    // day of one or two digits each, or two plus two digits with no separator; then optionally a
    // space or T, an hour of one or two digits, two minute digits and optional seconds.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|(\\d{2})(\\d{2}))"
        "(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // Group 2 is the separator; with it the month and day are groups 3 and 4, without it groups 5
    // and 6, so eight bare digits split as 4, 2 and 2.
    const bool separated = m.capturedLength(2) > 0;
    const QDate date(m.captured(1).toInt(), m.captured(separated ? 3 : 5).toInt(),
                     m.captured(separated ? 4 : 6).toInt());
    QTime time(0, 0);
    if (m.capturedLength(7) > 0)
        time = QTime(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(9).toInt());
    // An hour of 24 or a day out of range gives an empty QDateTime, never a clamped one.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

}  // namespace lanxu
