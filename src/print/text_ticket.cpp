/*
 * Turns a ticket template and a sale into the bytes sent to the receipt printer. renderTicket
 * writes the title lines once against the grid's current line, the data lines once per document
 * line and the footer lines once against the first line. Each line goes through convertTicketLine,
 * whose placeholders are parsed by placeholder and looked up by valueOf, and is then encoded to
 * GBK.
 */
#include "print/text_ticket.h"

#include "base/gbk_codec.h"
#include "base/ini_file.h"
#include "services/text_routines.h"

#include <QLocale>

namespace lanxu::sales {

namespace {

QStringList sectionLines(const IniFile& file, const QString& section, const QString& prefix)
{
    QStringList lines;
    // A missing or non-positive Count gives no lines; keys are numbered from 0.
    const int count = file.readInteger(section, u"Count", 0);
    for (int i = 0; i < count; ++i)
        lines << file.readString(section, prefix + QString::number(i), QString());
    return lines;
}

QString money(const Decimal& d)
{
    return d.toString(2);
}

// The value of a placeholder and whether it aligns left; nothing for an unknown name.
std::optional<std::pair<QString, bool>> valueOf(const QString& name, const TicketDocument& doc,
                                                const TicketLine* line)
{
    // Stands in for a null line, so line placeholders read empty texts.
    const TicketLine empty;
    const TicketLine& l = line ? *line : empty;
    // Names are case-sensitive: "QK" and "JF" are upper case and the rest lower, so "qk" is
    // unknown. Texts align left and amounts right, but JF aligns left.
    if (name == u"id")
        return std::pair{doc.id, true};
    if (name == u"now")
        return std::pair{QLocale().toString(doc.now, QLocale::ShortFormat), true};
    if (name == u"czybm")
        return std::pair{doc.operatorCode, true};
    if (name == u"khbm")
        return std::pair{doc.khbm, true};
    if (name == u"khmc")
        return std::pair{doc.khmc, true};
    if (name == u"spbm")
        return std::pair{l.spbm, true};
    if (name == u"spmc")
        return std::pair{l.spmc, true};
    if (name == u"sl")
        return std::pair{l.sl.normalized().toString(), false};
    if (name == u"dj")
        return std::pair{money(l.dj), false};
    if (name == u"je")
        return std::pair{money(l.je), false};
    if (name == u"bz")
        return std::pair{l.bz, true};
    if (name == u"zje")
        return std::pair{money(doc.zje), false};
    if (name == u"ss")
        return std::pair{money(doc.ss), false};
    if (name == u"QK")
        return std::pair{money(doc.qk), false};
    if (name == u"JF")
        return std::pair{doc.jf.normalized().toString(), true};
    return std::nullopt;
}

QString placeholder(const QString& inner, const TicketDocument& doc, const TicketLine* line)
{
    const QString trimmed = inner.trimmed();
    // Example: " je , 10 " gives name "je" and width 10, while "je,x" gives width 0. An unknown
    // name such as "abc,5" comes back as "abc", without brackets or padding.
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    const QString name = (comma < 0 ? trimmed : trimmed.left(comma)).trimmed();
    int width = 0;
    if (comma >= 0) {
        bool ok = false;
        width = trimmed.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok)
            width = 0;
    }
    const auto value = valueOf(name, doc, line);
    if (!value)
        return name;
    return PadToWidth(value->first, width, value->second ? QStringLiteral("L") : QStringLiteral("R"));
}

}  // namespace

TicketTemplate TicketTemplate::load(const QString& path)
{
    const IniFile file(path);
    return {sectionLines(file, QStringLiteral("Title"), QStringLiteral("T")),
            sectionLines(file, QStringLiteral("Data"), QStringLiteral("D")),
            sectionLines(file, QStringLiteral("Footer"), QStringLiteral("F"))};
}

QString convertTicketLine(const QString& templateLine, const TicketDocument& doc, const TicketLine* line)
{
    QString out;
    qsizetype pos = 0;
    while (pos < templateLine.size()) {
        const qsizetype open = templateLine.indexOf(QLatin1Char('['), pos);
        // Scanning resumes after each "]", so brackets inside a replaced value are not read again.
        // Example: "[a[b]" takes "a[b" as the name, which is unknown, and writes "a[b".
        const qsizetype close = open < 0 ? -1 : templateLine.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += templateLine.mid(pos);
            break;
        }
        out += templateLine.mid(pos, open - pos);
        out += placeholder(templateLine.mid(open + 1, close - open - 1), doc, line);
        pos = close + 1;
    }
    return out;
}

QByteArray renderTicket(const TicketTemplate& tmpl, const TicketDocument& doc)
{
    static const QByteArray lineEnd("\r\n");
    // The frame bytes open the ticket here and close it at the end.
    QByteArray out("\x1C\x26", 2);
    auto write = [&](const QString& tl, const TicketLine* line) {
        out += toGbk(convertTicketLine(tl, doc, line));
        out += lineEnd;
    };
    // An index out of range gives nullptr, so a current line of -1 or a ticket with no lines reads
    // empty values.
    auto lineAt = [&](int i) -> const TicketLine* {
        return i >= 0 && i < doc.lines.size() ? &doc.lines[i] : nullptr;
    };
    for (const QString& tl : tmpl.title)
        write(tl, lineAt(doc.currentLine));
    for (const TicketLine& line : doc.lines) {
        for (const QString& tl : tmpl.data)
            write(tl, &line);
    }
    for (const QString& tl : tmpl.footer)
        write(tl, lineAt(0));
    out += QByteArray("\x1C\x2E", 2);
    return out;
}

}  // namespace lanxu::sales
