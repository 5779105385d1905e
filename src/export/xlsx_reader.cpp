#include "export/xlsx_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <functional>
#include <stdexcept>
#include <unzip.h>
#include <vector>

namespace lanxu::xlsx {

namespace {

// The workbook's zip container.
class Zip {
public:
    explicit Zip(const QString& path) : file_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip()
    {
        if (file_)
            unzClose(file_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    // The entry's bytes; a missing entry that is not required gives none. A damaged entry (bad
    // data or checksum) throws.
    QByteArray entry(const QString& name, bool required)
    {
        if (unzLocateFile(file_, name.toUtf8().constData(), 1) != UNZ_OK) {
            if (required)
                throw std::runtime_error("missing entry " + name.toStdString());
            return {};
        }
        if (unzOpenCurrentFile(file_) != UNZ_OK)
            throw std::runtime_error("cannot read entry " + name.toStdString());
        QByteArray bytes;
        char buffer[1 << 16];
        int got = 0;
        while ((got = unzReadCurrentFile(file_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        if (unzCloseCurrentFile(file_) != UNZ_OK || got < 0)
            throw std::runtime_error("cannot read entry " + name.toStdString());
        return bytes;
    }

private:
    unzFile file_;
};

QString builtinFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 14: return QStringLiteral("m/d/yy");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("builtin %1").arg(id);
    }
}

struct Font {
    QString name;
    double size = 0;
};
struct Xf {
    int numFmtId = 0, fontId = 0, borderId = 0;
    QString hAlign, vAlign;
};

// "B12" -> (12, 2)
QPair<int, int> position(const QString& ref)
{
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt(), col};
}

// Text as a workbook stores it: control characters are written as "_xHHHH_".
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// The sheets of the workbook in their order: name and the entry that holds the sheet.
QList<QPair<QString, QString>> sheetEntries(Zip& zip)
{
    QMap<QString, QString> targets;
    {
        QXmlStreamReader x(zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship")
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                               x.attributes().value(QLatin1String("Target")).toString());
        }
    }
    QList<QPair<QString, QString>> sheets;
    QXmlStreamReader x(zip.entry(QStringLiteral("xl/workbook.xml"), true));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != u"sheet")
            continue;
        QString id;
        for (const QXmlStreamAttribute& a : x.attributes())
            if (a.name() == u"id")
                id = a.value().toString();
        QString target = targets.value(id);
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        sheets.append({x.attributes().value(QLatin1String("name")).toString(), target});
    }
    if (x.hasError())
        throw std::runtime_error("bad workbook.xml");
    return sheets;
}

XlsxSheet readEntry(Zip& zip, const QString& sheetEntry);

XlsxSheet openAndRead(const QString& path, const std::function<QString(const QList<QPair<QString, QString>>&)>& pick)
{
    Zip zip(path);
    if (!zip.isOpen())
        throw std::runtime_error(QStringLiteral("“%1”不是Excel工作簿").arg(path).toStdString());
    return readEntry(zip, pick(sheetEntries(zip)));
}

}  // namespace

bool XlsxCell::isDate() const
{
    if (type != u"n" && !type.isEmpty())
        return false;
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47))
        return true;
    if (numFmtId < 164)
        return false;
    // A format of its own: a date when it shows a year, a day, an hour or seconds outside quotes
    // and brackets.
    bool quoted = false;
    bool bracket = false;
    for (QChar c : numFmt) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("yYdDhHsS").contains(c))
            return true;
    }
    return false;
}

XlsxSheet readFirstSheet(const QString& path)
{
    return openAndRead(path, [&path](const QList<QPair<QString, QString>>& sheets) {
        if (sheets.isEmpty())
            throw std::runtime_error(QStringLiteral("“%1”中没有工作表").arg(path).toStdString());
        return sheets.first().second;
    });
}

XlsxSheet readSheet(const QString& path, const QString& name)
{
    return openAndRead(path, [&](const QList<QPair<QString, QString>>& sheets) {
        for (const auto& [sheetName, target] : sheets)
            if (sheetName.compare(name, Qt::CaseInsensitive) == 0)
                return target;
        throw std::runtime_error(QStringLiteral("“%1”中没有工作表“%2”").arg(path, name).toStdString());
    });
}

const XlsxCell* XlsxSheet::cell(int row, int column) const
{
    auto it = cells.constFind({row, column});
    return it == cells.constEnd() ? nullptr : &*it;
}

int XlsxSheet::lastRow() const
{
    int last = 0;
    for (auto it = cells.keyBegin(); it != cells.keyEnd(); ++it)
        last = std::max(last, it->first);
    return last;
}

int XlsxSheet::lastColumn() const
{
    int last = 0;
    for (auto it = cells.keyBegin(); it != cells.keyEnd(); ++it)
        last = std::max(last, it->second);
    return last;
}

namespace {

XlsxSheet readEntry(Zip& zip, const QString& sheetEntry)
{
    // Shared strings.
    std::vector<QString> strings;
    {
        QXmlStreamReader x(zip.entry(QStringLiteral("xl/sharedStrings.xml"), false));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                strings.push_back(unescaped(current));
                inSi = false;
            }
        }
    }

    // Styles.
    QMap<int, QString> numFmts;
    std::vector<Font> fonts;
    std::vector<bool> thinBorders;
    std::vector<Xf> xfs;
    {
        QXmlStreamReader x(zip.entry(QStringLiteral("xl/styles.xml"), true));
        QString section;
        int sidesThin = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == u"numFmts" || n == u"fonts" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs")
                    section = n.toString();
                else if (n == u"numFmt")
                    numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
                else if (n == u"font" && section == u"fonts")
                    fonts.push_back({});
                else if (n == u"sz" && section == u"fonts")
                    fonts.back().size = a.value(QLatin1String("val")).toDouble();
                else if (n == u"name" && section == u"fonts")
                    fonts.back().name = a.value(QLatin1String("val")).toString();
                else if (n == u"border" && section == u"borders")
                    sidesThin = 0;
                else if ((n == u"left" || n == u"right" || n == u"top" || n == u"bottom") && section == u"borders")
                    sidesThin += a.value(QLatin1String("style")) == u"thin" ? 1 : 0;
                else if (n == u"xf" && section == u"cellXfs")
                    xfs.push_back({a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt(),
                                   a.value(QLatin1String("borderId")).toInt(), {}, {}});
                else if (n == u"alignment" && section == u"cellXfs") {
                    xfs.back().hAlign = a.value(QLatin1String("horizontal")).toString();
                    xfs.back().vAlign = a.value(QLatin1String("vertical")).toString();
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"border" && section == u"borders")
                    thinBorders.push_back(sidesThin == 4);
                else if (x.name() == section)
                    section.clear();
            }
        }
        if (x.hasError())
            throw std::runtime_error("bad styles.xml");
    }

    XlsxSheet sheet;
    auto applyStyle = [&](XlsxCell& c, int s) {
        if (s < 0 || s >= int(xfs.size()))
            return;
        const Xf& xf = xfs[size_t(s)];
        c.numFmtId = xf.numFmtId;
        c.numFmt = numFmts.contains(xf.numFmtId) ? numFmts.value(xf.numFmtId) : builtinFormat(xf.numFmtId);
        c.thinBorder = xf.borderId < int(thinBorders.size()) && thinBorders[size_t(xf.borderId)];
        if (xf.fontId < int(fonts.size())) {
            c.fontName = fonts[size_t(xf.fontId)].name;
            c.fontSize = fonts[size_t(xf.fontId)].size;
        }
        c.hAlign = xf.hAlign;
        c.vAlign = xf.vAlign;
    };

    QXmlStreamReader x(zip.entry(sheetEntry, true));
    XlsxCell* current = nullptr;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == u"col") {
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sheet.columnWidths.insert(c, a.value(QLatin1String("width")).toDouble());
            } else if (n == u"row") {
                const int r = a.value(QLatin1String("r")).toInt();
                if (a.hasAttribute(QLatin1String("ht")))
                    sheet.rowHeights.insert(r, a.value(QLatin1String("ht")).toDouble());
                if (a.hasAttribute(QLatin1String("s"))) {
                    XlsxCell style;
                    applyStyle(style, a.value(QLatin1String("s")).toInt());
                    sheet.rowFontNames.insert(r, style.fontName);
                }
            } else if (n == u"c") {
                XlsxCell c;
                c.type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString()
                                                             : QStringLiteral("n");
                c.numFmt = QStringLiteral("General");
                applyStyle(c, a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0);
                current = &(sheet.cells[position(a.value(QLatin1String("r")).toString())] = c);
            } else if (n == u"v" && current) {
                QString text = x.readElementText();
                if (current->type == u"s") {
                    const qsizetype index = text.toInt();
                    if (index < 0 || size_t(index) >= strings.size())
                        throw std::runtime_error("bad shared string index");
                    text = strings[size_t(index)];
                } else if (current->type == u"str") {
                    text = unescaped(text);
                }
                current->value = text;
            } else if (n == u"t" && current) {
                // The runs of an inline string.
                current->value += unescaped(x.readElementText());
            } else if (n == u"mergeCell") {
                sheet.merged << a.value(QLatin1String("ref")).toString();
            }
        } else if (x.isEndElement() && x.name() == u"c") {
            if (current && current->type == u"n" && current->value.isEmpty())
                current->type.clear();  // a blank cell: style only
            current = nullptr;
        }
    }
    if (x.hasError())
        throw std::runtime_error("bad " + sheetEntry.toStdString());
    return sheet;
}

}  // namespace

}  // namespace lanxu::xlsx
