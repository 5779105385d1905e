#pragma once
// The text ticket of a sale for a receipt printer: template "PrintFormat/xpjlt.piv" (sections
// Title, Data, Footer, each with Count and the lines T0.., D0.., F0..), placeholders
// "[name,width]" replaced in one left-to-right pass, GBK output framed by the printer's
// Chinese-mode bytes (1C 26 ... 1C 2E), CR LF line ends.

#include "base/decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace lanxu::sales {

struct TicketTemplate {
    QStringList title;
    QStringList data;
    QStringList footer;

    // Reads the template file; a missing file or section gives no lines, a missing line key an
    // empty line.
    static TicketTemplate load(const QString& path);
};

struct TicketLine {
    QString spbm;
    QString spmc;
    Decimal sl;
    Decimal dj;
    Decimal je;
    QString bz;
};

struct TicketDocument {
    QString id;
    QString operatorCode;
    QString khbm;
    QString khmc;
    Decimal zje;
    Decimal ss;
    Decimal qk;
    Decimal jf;
    QDateTime now;
    QList<TicketLine> lines;
    // The line the Title section's line placeholders read (the grid's current line).
    int currentLine = 0;
};

// One template line with every placeholder replaced; 'line' is the document line the line
// placeholders read (nullptr: they read empty values). A "[" without a "]" after it leaves the
// rest of the line as it stands; replaced values are never scanned again.
QString convertTicketLine(const QString& templateLine, const TicketDocument& doc, const TicketLine* line);

// The whole ticket as the printer receives it.
QByteArray renderTicket(const TicketTemplate& tmpl, const TicketDocument& doc);

}  // namespace lanxu::sales
