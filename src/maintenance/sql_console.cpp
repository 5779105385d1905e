/*
 * Runs one console input against the database and turns the result into text lines. The input is
 * classified by keywords, then reduced to a single statement by a scan that steps over quoted
 * texts and comments. A command runs in a transaction that is committed. An expression or a query
 * is selected inside a read-only transaction, with SQLite's query_only switched on around it.
 * Query rows are laid out as fixed-width columns measured in GBK display width, with widths taken
 * from the schema where a column name matches, a row limit, and masked passwords. Any failure
 * becomes the one error message.
 */
#include "maintenance/sql_console.h"

#include "base/gbk_codec.h"
#include "base/passwords.h"
#include "db/schema.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <exception>

namespace lanxu::maintenance {

namespace {

// Matches substrings, not words: an input holding a name such as UPDATED_AT counts as containing
// UPDATE. The caller passes an upper-cased copy, since the search is case-sensitive.
bool containsAny(const QString& upper, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (upper.contains(QLatin1String(w)))
            return true;
    return false;
}

// Skips a quoted text or a comment starting at i; returns the index after it, or i when none
// starts there. Knows the server's escape strings (E'..\'..') and dollar quotes ($tag$..$tag$).
int skipQuotedOrComment(const QString& s, int i)
{
    // The caller must pass i < s.size().
    const QChar c = s.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A single quote opens an escape string only when an E or e stands right before it and
        // that letter is not the end of a longer identifier. In "E'a\'b'" it does; in "NAME'x'"
        // the E follows an M, so it does not.
        const bool escapes = c == QLatin1Char('\'') && i > 0 && s.at(i - 1).toUpper() == QLatin1Char('E') &&
                             (i < 2 || !(s.at(i - 2).isLetterOrNumber() || s.at(i - 2) == QLatin1Char('_')));
        int j = i + 1;
        while (j < s.size()) {
            // Inside an escape string a backslash skips the next character, so \' does not close
            // the text.
            if (escapes && s.at(j) == QLatin1Char('\\')) {
                j += 2;
                continue;
            }
            if (s.at(j) == c) {
                // A doubled quote ('' or "") stands for one quote inside the text and does not end
                // it.
                if (j + 1 < s.size() && s.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed quote runs to the end of the text.
        return int(s.size());
    }
    if (c == QLatin1Char('$')) {
        int j = i + 1;
        while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
            ++j;
        // Only $$ or a tag not starting with a digit opens a dollar quote. For "$1" the scan stops
        // at the blank, and for "$1$" the digit rules it out, so both return i and the $ is
        // treated as ordinary text.
        if (j < s.size() && s.at(j) == QLatin1Char('$') && (j == i + 1 || !s.at(i + 1).isDigit())) {
            const QString tag = s.mid(i, j - i + 1);
            // The closing tag is searched after the opening one; with none, the quote runs to the
            // end.
            const int end = int(s.indexOf(tag, j + 1));
            return end < 0 ? int(s.size()) : end + int(tag.size());
        }
        return i;
    }
    if (s.mid(i, 2) == QLatin1String("--")) {
        // A line comment ends after its newline, or at the end of the text when there is no
        // newline.
        const int end = int(s.indexOf(QLatin1Char('\n'), i));
        return end < 0 ? int(s.size()) : end + 1;
    }
    if (s.mid(i, 2) == QLatin1String("/*")) {
        const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
        return end < 0 ? int(s.size()) : end + 2;
    }
    // Returning i tells the caller that nothing skippable starts here.
    return i;
}

// The text with blanks and comments only.
bool onlyBlanksAndComments(const QString& s, int from)
{
    int i = from;
    while (i < s.size()) {
        if (s.at(i).isSpace()) {
            ++i;
            continue;
        }
        // A quoted text is not a comment, so any text after the semicolon, quoted or not, makes
        // this false.
        const bool comment = s.mid(i, 2) == QLatin1String("--") || s.mid(i, 2) == QLatin1String("/*");
        if (!comment)
            return false;
        i = skipQuotedOrComment(s, i);
    }
    return true;
}

// Skips leading blanks and comments, then takes the run of letters and upper-cases it. For "  --
// note\n begin;" the result is "BEGIN"; when the first character left is not a letter, the result
// is empty.
QString firstWord(const QString& s)
{
    int i = 0;
    while (i < s.size()) {
        if (s.at(i).isSpace()) {
            ++i;
            continue;
        }
        const int after = (s.mid(i, 2) == QLatin1String("--") || s.mid(i, 2) == QLatin1String("/*"))
                              ? skipQuotedOrComment(s, i)
                              : i;
        // after == i means no comment starts here, so the scan has reached the first word.
        if (after == i)
            break;
        i = after;
    }
    int j = i;
    while (j < s.size() && s.at(j).isLetter())
        ++j;
    return s.mid(i, j - i).toUpper();
}

// The display width of a result column: the declared length of a text column of that name in
// the schema, a width of its own for numbers and dates, else the widest of title and values.
int displayWidth(const QString& column, int widestValue)
{
    // The first table in schema order that has a column of this name decides, because the break
    // after the switch ends the loop. A text column with no positive length falls through to the
    // title-and-values width.
    for (const db::TableDef& t : db::tables()) {
        const db::ColumnDef* c = t.column(column);
        if (!c)
            continue;
        switch (c->type) {
        case db::ColumnType::Text:
            if (c->length > 0)
                return c->length;
            break;
        case db::ColumnType::Decimal:
            return db::DecimalPrecision + 2;
        case db::ColumnType::Integer:
            return 11;
        case db::ColumnType::SmallInt:
            return 6;
        case db::ColumnType::Boolean:
            return 5;
        case db::ColumnType::DateTime:
            return 19;
        }
        break;
    }
    // For example, a column "SP" that no table declares, holding values at most 4 wide, gets
    // max(2, 4) = 4.
    return std::max(gbkWidth(column), widestValue);
}

QString valueText(const QString& column, const QVariant& v)
{
    // A null value shows as empty text and is never masked.
    if (v.isNull())
        return {};
    QString text;
    if (v.metaType().id() == QMetaType::QDateTime)
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    else if (v.metaType().id() == QMetaType::QDate)
        text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    else
        text = v.toString();
    // No password, hashed or not, reaches the screen.
    if (column.compare(QLatin1String("MM"), Qt::CaseInsensitive) == 0 || security::isPasswordHash(text))
        return QStringLiteral("******");
    // Dates keep their fixed formats whatever the locale.
    return text;
}

QString padded(const QString& text, int width)
{
    // The extra 1 leaves one blank between columns. Text wider than the column is not cut: width 6
    // with "abc" (width 3) gets 4 blanks, and a text of width 8 gets none.
    const int pad = width + 1 - gbkWidth(text);
    return pad > 0 ? text + QString(pad, QLatin1Char(' ')) : text;
}

QStringList listing(QSqlQuery& q, bool& any)
{
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QStringList names;
    for (int c = 0; c < n; ++c)
        names << rec.fieldName(c);
    std::vector<QStringList> rows;
    bool more = false;
    while (q.next()) {
        // The check runs after next() has found one more row, so exactly ConsoleRowLimit rows are
        // kept and the note is added only when row 1001 exists.
        if (int(rows.size()) == ConsoleRowLimit) {
            more = true;
            break;
        }
        QStringList row;
        for (int c = 0; c < n; ++c)
            row << valueText(names.at(c), q.value(c));
        rows.push_back(row);
    }
    // With no rows, not even the column titles are returned, and the caller shows its no-data
    // message instead.
    any = !rows.empty();
    if (!any)
        return {};
    std::vector<int> widths;
    for (int c = 0; c < n; ++c) {
        // Widths come only from the rows shown, not from rows cut by the limit.
        int widest = 0;
        for (const QStringList& r : rows)
            widest = std::max(widest, gbkWidth(r.at(c)));
        widths.push_back(displayWidth(names.at(c), widest));
    }
    const auto line = [&](const QStringList& cells) {
        QString out;
        for (int c = 0; c < n; ++c)
            out += padded(cells.at(c), widths[c]);
        return out;
    };
    QStringList out;
    const QString title = line(names);
    // The underline of '=' is as wide as the whole padded title line.
    out << title << QString(gbkWidth(title), QLatin1Char('='));
    for (const QStringList& r : rows)
        out << line(r);
    if (more)
        out << QStringLiteral("（仅显示前%1行）").arg(ConsoleRowLimit);
    return out;
}

// Keeps the connection free of writes while a read runs in SQLite.
struct QueryOnly {
    db::Database& db;
    explicit QueryOnly(db::Database& d) : db(d)
    {
        if (!db.isPostgres())
            db.exec(QStringLiteral("PRAGMA query_only = 1"));
    }
    ~QueryOnly()
    {
        if (!db.isPostgres()) {
            try {
                db.exec(QStringLiteral("PRAGMA query_only = 0"));
            } catch (const std::exception&) {
            }
        }
    }
};

}  // namespace

// The order of the checks matters. "1+2" has no keyword and is an expression; "select * from x" is
// a query; "select 1; delete from x" contains DELETE and is a command.
ConsoleKind classifyConsoleInput(const QString& input)
{
    const QString upper = input.toUpper();
    if (!containsAny(upper, {"SELECT", "UPDATE", "DELETE", "INSERT", "ALTER"}))
        return ConsoleKind::Expression;
    if (!containsAny(upper, {"UPDATE", "DELETE", "INSERT", "ALTER"}))
        return ConsoleKind::Query;
    return ConsoleKind::Command;
}

QString singleStatement(const QString& input)
{
    static const QStringList transactionWords = {
        QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
        QStringLiteral("END"),   QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
    };
    // An input opening with a transaction word is refused, so it cannot begin, end or mark the
    // transaction that runConsoleInput wraps around it.
    if (transactionWords.contains(firstWord(input)))
        return {};
    int i = 0;
    while (i < input.size()) {
        const int after = skipQuotedOrComment(input, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (input.at(i) == QLatin1Char(';'))
            return onlyBlanksAndComments(input, i + 1) ? input.left(i) : QString();
        ++i;
    }
    // Without a semicolon the whole input, trailing comments included, is the statement.
    return input;
}

ConsoleRun runConsoleInput(db::Database& db, const QString& input)
{
    ConsoleRun run;
    if (input.isEmpty())
        return run;
    // The kind is taken from the whole input, so a keyword inside a quote or a comment still
    // changes it.
    const ConsoleKind kind = classifyConsoleInput(input);
    try {
        QString statement = singleStatement(input);
        if (statement.trimmed().isEmpty())
            throw std::runtime_error("not one statement");
        if (kind == ConsoleKind::Command) {
            db::Transaction tx(db);
            db.exec(statement);
            // commit is reached only when exec returned without throwing.
            tx.commit();
            run.message = QStringLiteral("操作成功！");
            return run;
        }
        if (kind == ConsoleKind::Expression)
            statement = QStringLiteral("select ") + statement;
        QStringList lines;
        bool any = false;
        {
            db::Transaction tx(db, db::Transaction::ReadOnly);
            // The guard is declared after the transaction, so it is destroyed first and query_only
            // is reset before the transaction ends.
            QueryOnly guard(db);
            QSqlQuery q = db.exec(statement);
            if (kind == ConsoleKind::Expression) {
                lines = input.split(QLatin1Char('\n'));
                const QVariant first = q.next() ? q.value(0) : QVariant();
                // The input is echoed, followed by "=" and the first column of the first row. any
                // is set even with no row, which then shows "=" with empty text.
                lines << QLatin1Char('=') + valueText(q.record().fieldName(0), first);
                any = true;
            } else {
                lines = listing(q, any);
            }
            // The result is released inside the block, before the guard and the transaction go.
            q.finish();
        }
        if (!any) {
            run.message = QStringLiteral("无符合条件的数据！");
            return run;
        }
        run.lines = lines;
    } catch (const std::exception&) {
        run.lines.clear();
        run.message = QStringLiteral("命令有误！");
    }
    return run;
}

}  // namespace lanxu::maintenance
