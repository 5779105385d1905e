/*
 * Reads the first worksheet of a workbook file into an XlsxSheet that tests can inspect. The
 * shared strings and the styles are read first into plain lists, each indexed by the position of
 * its element. The sheet's XML is then streamed once. Each cell gets its text, with shared-string
 * indexes swapped for the strings, and its style, resolved from the cell-format index to a number
 * format, font, border and alignment. A std::runtime_error is thrown when the file is no zip, when
 * a required part is missing or cannot be opened, or when the styles or sheet XML cannot be
 * parsed.
 */
#include "xlsx_reader.h"

#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <stdexcept>
#include <vector>

namespace lanxu::test {

namespace {

// A missing part throws only when 'required' is set. Otherwise it gives an empty byte array, so a
// workbook without shared strings reads as having none.
QByteArray entry(QuaZip& zip, const QString& name, bool required)
{
    if (!zip.setCurrentFile(name)) {
        if (required)
            throw std::runtime_error("missing entry " + name.toStdString());
        return {};
    }
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read entry " + name.toStdString());
    return f.readAll();
}

// Any id not listed here comes back as "builtin <id>", so a test can still tell two unlisted ids
// apart.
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

// One <font> of the fonts section. A font without <sz> or <name> keeps size 0 or an empty name.
struct Font {
    QString name;
    double size = 0;
};
// One <xf> of cellXfs. The three ids index numFmts (or builtinFormat), fonts and thinBorders, and
// the alignments stay empty when the xf has no <alignment>.
struct Xf {
    int numFmtId = 0, fontId = 0, borderId = 0;
    QString hAlign, vAlign;
};

// "B12" -> (12, 2)
QPair<int, int> position(const QString& ref)
{
    // Letters build a base-26 column with A=1: "B12" gives col 2, and "AA3" gives 1*26+1 = 27. The
    // digits after the letters become the row, and a ref without digits gives row 0.
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt(), col};
}

}  // namespace

// Null only where the sheet had no <c> element at that place. Style-only blanks are stored with an
// empty type.
const XlsxCell* XlsxSheet::cell(int row, int column) const
{
    auto it = cells.constFind({row, column});
    return it == cells.constEnd() ? nullptr : &*it;
}

// A linear scan over every key, giving 0 for a sheet with no cells. lastColumn below works the
// same way on the second key.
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

XlsxSheet readFirstSheet(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw std::runtime_error("not a zip file: " + path.toStdString());

    // Shared strings.
    std::vector<QString> strings;
    {
        // The shared-strings part is optional, hence 'false'.
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/sharedStrings.xml"), false));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            // An <si> may hold several <t> elements in rich-text runs, and their texts are joined
            // into one string.
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                // The position in 'strings' is the index that a cell with t="s" stores in its <v>.
                strings.push_back(current);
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
        // The styles part is required, and a workbook without it throws.
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/styles.xml"), true));
        // The section name is needed because <xf> appears under both cellStyleXfs and cellXfs, and
        // only the cellXfs list is what a cell's s attribute indexes. The cellStyleXfs section is
        // tracked so its <xf> elements are skipped.
        QString section;
        int sidesThin = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                // Entering one of these containers sets the section. Its end tag clears the
                // section again, in the branch at the end-element handling.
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
                    // The alignment belongs to the xf just pushed, since <alignment> is a child of
                    // <xf>.
                    xfs.back().hAlign = a.value(QLatin1String("horizontal")).toString();
                    xfs.back().vAlign = a.value(QLatin1String("vertical")).toString();
                }
            } else if (x.isEndElement()) {
                // The border is pushed at its end tag, so index N matches borderId N. It counts as
                // thin only when all four sides say "thin": three thin sides and one medium one
                // give false, and a missing side counts as not thin.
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
    // An s outside the cellXfs list leaves the cell as it is, keeping its "General" format and
    // empty font. A fontId or borderId beyond the lists leaves the font empty or the border false.
    auto applyStyle = [&](XlsxCell& c, int s) {
        if (s < 0 || s >= int(xfs.size()))
            return;
        const Xf& xf = xfs[size_t(s)];
        // A custom <numFmt> with the same id takes precedence over the builtin code.
        c.numFmt = numFmts.contains(xf.numFmtId) ? numFmts.value(xf.numFmtId) : builtinFormat(xf.numFmtId);
        c.thinBorder = xf.borderId < int(thinBorders.size()) && thinBorders[size_t(xf.borderId)];
        if (xf.fontId < int(fonts.size())) {
            c.fontName = fonts[size_t(xf.fontId)].name;
            c.fontSize = fonts[size_t(xf.fontId)].size;
        }
        c.hAlign = xf.hAlign;
        c.vAlign = xf.vAlign;
    };

    // The part read is always sheet1.xml, whatever the first sheet is named in the workbook.
    QXmlStreamReader x(entry(zip, QStringLiteral("xl/worksheets/sheet1.xml"), true));
    XlsxCell* current = nullptr;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            const auto a = x.attributes();
            // One <col> covers a range: min=2, max=4, width=12 sets columns 2, 3 and 4 to 12.
            if (n == u"col") {
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sheet.columnWidths.insert(c, a.value(QLatin1String("width")).toDouble());
            } else if (n == u"row") {
                const int r = a.value(QLatin1String("r")).toInt();
                if (a.hasAttribute(QLatin1String("ht")))
                    sheet.rowHeights.insert(r, a.value(QLatin1String("ht")).toDouble());
                // A row style is kept only as its font name. It is resolved through applyStyle on
                // a scratch cell.
                if (a.hasAttribute(QLatin1String("s"))) {
                    XlsxCell style;
                    applyStyle(style, a.value(QLatin1String("s")).toInt());
                    sheet.rowFontNames.insert(r, style.fontName);
                }
            } else if (n == u"c") {
                // A cell without t is numeric ("n"). A cell without s takes xf 0, the default cell
                // format.
                XlsxCell c;
                c.type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString()
                                                             : QStringLiteral("n");
                c.numFmt = QStringLiteral("General");
                applyStyle(c, a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0);
                // A second <c> with the same ref overwrites the first. 'current' then points at
                // the stored cell so the <v> or <t> that follows can fill it.
                current = &(sheet.cells[position(a.value(QLatin1String("r")).toString())] = c);
            } else if ((n == u"v" || n == u"t") && current) {
                // <v> holds ordinary and shared values. <t> holds inline strings inside <is>. For
                // t="s" the text is an index, and strings.at throws std::out_of_range when it is
                // past the list.
                QString text = x.readElementText();
                if (current->type == u"s")
                    text = strings.at(size_t(text.toInt()));
                current->value = text;
            } else if (n == u"mergeCell") {
                sheet.merged << a.value(QLatin1String("ref")).toString();
            }
        } else if (x.isEndElement() && x.name() == u"c") {
            // A numeric cell with no value only carries a style. Its type is cleared so a test can
            // tell it from a number, e.g. a bordered empty cell.
            if (current && current->type == u"n" && current->value.isEmpty())
                current->type.clear();  // a blank cell: style only
            current = nullptr;
        }
    }
    // Shared strings are not checked for parse errors, but styles and the sheet are.
    if (x.hasError())
        throw std::runtime_error("bad sheet1.xml");
    return sheet;
}

}  // namespace lanxu::test
