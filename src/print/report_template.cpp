// Print template text format (".frf" files in PrintFormat/), UTF-8, edited by hand or in the
// designer of the print-format window:
//
//   # comment                      lines starting with '#' or ';'; blank lines are ignored
//   [page]
//   paper=A4                       A3, A4, A5, B5, Letter or the system paper number
//                                  (8, 9, 11, 13, 1); custom: width= and height= in mm
//   width=80 height=60             page size in mm (makes the paper custom)
//   orientation=portrait           or landscape
//   margins=10,10,10,10            left, top, right, bottom in mm; one number sets all four
//   font=宋体 size=10               default font and size (points) of the text objects
//
//   [title height=25]              once, at the top of the first page
//   [pageheader height=8]          at the top of every page
//   [columnheader height=8]        above the data rows, repeated on every page with data rows
//   [data height=7 dataset=XSD_MX] once per row of the named dataset;
//                                  columns=3 colgap=2 rowgap=1 (width=60) places the rows as
//                                  labels across the page, then down
//   [pagefooter height=8]          at the bottom of every page
//   [summary height=20]            once, after the last data row
//
// Every other line is one object of the band above it: its kind, then key=value pairs (a
// value with blanks in double quotes, "" for a quote inside it); a bare word is a flag.
// Positions and sizes are millimetres from the band's top left corner.
//
//   text    x=0 y=0 w=50 h=6 text="单号：[XSD_ZB.ID]" font=黑体 size=12 bold italic
//           align=left|center|right valign=top|middle|bottom wrap frame=all|none|ltrb
//           framewidth=0.2 format="#0.00"
//   line    x1=0 y1=0 x2=190 y2=0 width=0.3
//   rect    x=0 y=0 w=190 h=30 width=0.2 fill
//   picture x=0 y=0 w=30 h=15 file=logo.png        a file inside the program folder
//   barcode x=0 y=0 w=40 h=15 type=ean13|ean8|code128|code39 value="[BM_TXM.TXM]"
//           hrt=yes|no size=8                      hrt: the digits printed below the bars
//
// Items inside text= and value=:
//   [DATASET.FIELD]        a field; in the data band the row being printed, elsewhere the
//                          dataset's first row
//   [NAME]                 a variable the printing window answers (e.g. [DXJE])
//   [PAGE#] [TOTALPAGES#]  page number and page count
//   [SUM(DATASET.FIELD)] [COUNT(DATASET)]   over all rows of the dataset
//   [ITEM|FORMAT]          with a display format: [XSD_MX.JE|#0.00], [XSD_ZB.RQ|yyyy-MM-dd]
//   [[                     a literal '['
// Names of datasets, fields and variables ignore case. Templates run no code and read no file
// outside the program folder. A damaged file is reported with its name and line.

#include "print/report_template.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <Qt>
#include <cmath>
#include <optional>

namespace lanxu::print {

// Keeps the QString message next to the UTF-8 std::string built for what().
TemplateError::TemplateError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

void throwTemplateError(const QString& fileName, int line, const QString& what)
{
    // The message names the template through templateLabel and gives the 1-based line number.
    throw TemplateError(QStringLiteral("%1第 %2 行有误：%3").arg(templateLabel(fileName)).arg(line).arg(what));
}

QString templateLabel(const QString& fileName)
{
    // A template with an empty file name gets the built-in label.
    return fileName.isEmpty() ? QStringLiteral("内置打印模板")
                              : QStringLiteral("打印模板“%1”").arg(fileName);
}

namespace {

[[noreturn]] void fail(const QString& fileName, int line, const QString& what)
{
    throwTemplateError(fileName, line, what);
}

// One word of a line. The key alone is a kind or a flag; hasValue tells "bold" apart from "bold=",
// which has an empty value.
struct Token {
    QString key;
    QString value;
    bool hasValue = false;
};

// Splits "kind key=value key="a b" flag" into tokens; throws std::invalid_argument.
std::vector<Token> tokenize(const QString& line)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(line.size());
    auto skipBlanks = [&] {
        while (i < n && line[i].isSpace())
            ++i;
    };
    skipBlanks();
    while (i < n) {
        Token t;
        const int start = i;
        // The key runs up to a blank or "=", so a line such as "=x" with nothing before the "="
        // throws.
        while (i < n && !line[i].isSpace() && line[i] != u'=')
            ++i;
        t.key = line.mid(start, i - start);
        if (t.key.isEmpty())
            throw std::invalid_argument(QStringLiteral("“=”前面缺少名称").toStdString());
        if (i < n && line[i] == u'=') {
            ++i;
            t.hasValue = true;
            // Quoted value: a doubled quote inside adds one quote, so text="a ""b""" gives a "b".
            if (i < n && line[i] == u'"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (line[i] == u'"') {
                        if (i + 1 < n && line[i + 1] == u'"') {
                            t.value += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    t.value += line[i++];
                }
                if (!closed)
                    throw std::invalid_argument(
                        QStringLiteral("“%1”的值缺少结尾的引号").arg(t.key).toStdString());
                // A closing quote must end the token, so text="a"b is rejected rather than joined
                // together.
                if (i < n && !line[i].isSpace())
                    throw std::invalid_argument(
                        QStringLiteral("“%1”的值的引号后面应有空格").arg(t.key).toStdString());
            } else {
                // Unquoted value: runs to the next blank. "x=" gives an empty value with hasValue
                // set.
                const int vs = i;
                while (i < n && !line[i].isSpace())
                    ++i;
                t.value = line.mid(vs, i - vs);
            }
        }
        out.push_back(t);
        skipBlanks();
    }
    return out;
}

// Wraps one line's tokens together with its file name and line number, so every value check can
// fail with a located TemplateError.
class LineReader {
public:
    LineReader(const QString& fileName, int line, std::vector<Token> tokens)
        : file_(fileName), line_(line), tokens_(std::move(tokens))
    {
    }

    [[noreturn]] void error(const QString& what) const { fail(file_, line_, what); }

    const std::vector<Token>& tokens() const { return tokens_; }

    double number(const Token& t, double min = -1e6, double max = 1e6) const
    {
        if (!t.hasValue)
            error(QStringLiteral("“%1”缺少值").arg(t.key));
        bool ok = false;
        const double v = t.value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            error(QStringLiteral("“%1”的值“%2”不是数字").arg(t.key, t.value));
        if (v < min || v > max)
            error(QStringLiteral("“%1”的值“%2”超出范围").arg(t.key, t.value));
        return v;
    }

    // A bare flag means true and "bold=no" turns it off; any other value is an error.
    bool flag(const Token& t) const
    {
        if (!t.hasValue)
            return true;
        const QString v = t.value.toLower();
        if (v == u"yes" || v == u"true" || v == u"1" || v == u"y" || v == u"t")
            return true;
        if (v == u"no" || v == u"false" || v == u"0" || v == u"n" || v == u"f")
            return false;
        error(QStringLiteral("“%1”的值“%2”应为 yes 或 no").arg(t.key, t.value));
    }

    QString text(const Token& t) const
    {
        if (!t.hasValue)
            error(QStringLiteral("“%1”缺少值").arg(t.key));
        return t.value;
    }

    // A syntax error in an expression becomes a TemplateError at this line.
    Expression expression(const Token& t) const
    {
        try {
            return Expression::parse(text(t));
        } catch (const std::invalid_argument& e) {
            error(QString::fromUtf8(e.what()));
        }
    }

    [[noreturn]] void unknown(const Token& t) const
    {
        error(QStringLiteral("未知的设置“%1”").arg(t.key));
    }

private:
    QString file_;
    int line_;
    std::vector<Token> tokens_;
};

// Band words match without case; an unknown word returns nullopt for the parser to report.
std::optional<BandKind> bandKind(const QString& word)
{
    const QString w = word.toLower();
    if (w == u"title")
        return BandKind::Title;
    if (w == u"pageheader")
        return BandKind::PageHeader;
    if (w == u"columnheader")
        return BandKind::ColumnHeader;
    if (w == u"data")
        return BandKind::Data;
    if (w == u"pagefooter")
        return BandKind::PageFooter;
    if (w == u"summary")
        return BandKind::Summary;
    return std::nullopt;
}

// Names map to system paper numbers. A plain number is accepted only if it is 0 (custom) or
// paperSizeMm knows it. Anything else returns −1, e.g. "A6" or "99".
int paperByName(const QString& value)
{
    const QString v = value.toUpper();
    if (v == u"A3")
        return 8;
    if (v == u"A4")
        return 9;
    if (v == u"A5")
        return 11;
    if (v == u"B5")
        return 13;
    if (v == u"LETTER")
        return 1;
    if (v == u"CUSTOM")
        return 0;
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok && (n == 0 || !paperSizeMm(n).isEmpty()))
        return n;
    return -1;
}

// Settings apply in line order: "paper=A4 width=100" leaves a custom 100×297 page, while
// "width=100 paper=A4" gives A4.
void readPageLine(PageSettings& page, const LineReader& r)
{
    for (const Token& t : r.tokens()) {
        const QString k = t.key.toLower();
        if (k == u"paper") {
            const int p = paperByName(r.text(t));
            if (p < 0)
                r.error(QStringLiteral("未知的纸张“%1”").arg(t.value));
            page.paper = p;
            // paper=custom keeps whatever size is already set.
            if (p != 0)
                page.sizeMm = paperSizeMm(p);
        } else if (k == u"width") {
            // The width may be 10–2000 mm and the height 10–5000 mm; setting either one makes the
            // paper custom.
            page.sizeMm.setWidth(r.number(t, 10, 2000));
            page.paper = 0;
        } else if (k == u"height") {
            page.sizeMm.setHeight(r.number(t, 10, 5000));
            page.paper = 0;
        } else if (k == u"orientation") {
            const QString v = r.text(t).toLower();
            if (v == u"portrait")
                page.landscape = false;
            else if (v == u"landscape")
                page.landscape = true;
            else
                r.error(QStringLiteral("方向“%1”应为 portrait 或 landscape").arg(t.value));
        } else if (k == u"margins") {
            // Blanks and commas both separate, so "10,10 10,10" is four numbers; each must be
            // between 0 and 500.
            const QStringList parts = r.text(t).split(QRegularExpression(QStringLiteral("[ ,]+")),
                                                      Qt::SkipEmptyParts);
            std::vector<double> v;
            for (const QString& p : parts) {
                bool ok = false;
                const double d = p.toDouble(&ok);
                if (!ok || d < 0 || d > 500)
                    r.error(QStringLiteral("页边距“%1”不是有效的数字").arg(t.value));
                v.push_back(d);
            }
            if (v.size() == 1)
                page.marginsMm = QMarginsF(v[0], v[0], v[0], v[0]);
            else if (v.size() == 4)
                page.marginsMm = QMarginsF(v[0], v[1], v[2], v[3]);
            else
                r.error(QStringLiteral("页边距应为一个或四个数字（左 上 右 下）"));
        } else if (k == u"font") {
            // The font name is taken as written; it is not checked against the fonts installed.
            page.font = r.text(t);
        } else if (k == u"size") {
            page.fontSize = r.number(t, 1, 200);
        } else {
            r.unknown(t);
        }
    }
}

void readBandHeader(Band& band, const LineReader& r)
{
    const auto& tokens = r.tokens();
    // Token 0 is the band name and is skipped. dataset, columns, width, colgap and rowgap are
    // accepted only on a data band; on any other band they are unknown settings.
    for (size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const QString k = t.key.toLower();
        if (k == u"height") {
            band.height = r.number(t, 0.1, 5000);
        } else if (k == u"dataset" && band.kind == BandKind::Data) {
            band.dataset = r.text(t).trimmed();
        } else if (k == u"columns" && band.kind == BandKind::Data) {
            const double c = r.number(t, 1, 100);
            // columns must be a whole number, so 2.5 is rejected.
            if (c != std::floor(c))
                r.error(QStringLiteral("“columns”应为整数"));
            band.columns = int(c);
        } else if (k == u"width" && band.kind == BandKind::Data) {
            band.columnWidth = r.number(t, 1, 5000);
        } else if (k == u"colgap" && band.kind == BandKind::Data) {
            band.columnGap = r.number(t, 0, 1000);
        } else if (k == u"rowgap" && band.kind == BandKind::Data) {
            band.rowGap = r.number(t, 0, 1000);
        } else {
            r.unknown(t);
        }
    }
    // Checked after all tokens, so height= may appear anywhere on the header line.
    if (band.height <= 0)
        r.error(QStringLiteral("段缺少高度（height=毫米）"));
    if (band.kind == BandKind::Data && band.dataset.isEmpty())
        r.error(QStringLiteral("数据段缺少数据集（dataset=名称）"));
}

// Letters combine, so "lr" gives left and right only; any other letter fails the whole value.
int frameBits(const QString& value, const LineReader& r)
{
    const QString v = value.toLower();
    if (v == u"all")
        return FrameAll;
    if (v == u"none")
        return 0;
    int bits = 0;
    for (QChar c : v) {
        switch (c.unicode()) {
        case 'l': bits |= FrameLeft; break;
        case 't': bits |= FrameTop; break;
        case 'r': bits |= FrameRight; break;
        case 'b': bits |= FrameBottom; break;
        default: r.error(QStringLiteral("边框“%1”应为 all、none 或 l、t、r、b 的组合").arg(value));
        }
    }
    return bits;
}

// A picture file name: relative, inside the program folder.
bool isSafeRelativePath(const QString& path)
{
    // Rejects empty, absolute, rooted, and drive or colon names.
    if (path.isEmpty() || QFileInfo(path).isAbsolute() || path.startsWith(u'/') || path.startsWith(u'\\') ||
        path.contains(u':'))
        return false;
    // Splits on both kinds of slash. An empty segment (as in "a//b"), "." or ".." rejects the
    // path, so "img/logo.png" passes and "img/../x" does not.
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (const QString& p : parts) {
        if (p.isEmpty() || p == u"." || p == u"..")
            return false;
    }
    return true;
}

TemplateObject readObject(const LineReader& r, int line)
{
    const auto& tokens = r.tokens();
    const QString kind = tokens.front().key.toLower();
    // The first token must be a bare kind word, not key=value.
    if (tokens.front().hasValue)
        r.error(QStringLiteral("行首应为对象类型（text、line、rect、picture、barcode）"));
    TemplateObject o;
    o.line = line;
    if (kind == u"text")
        o.kind = TemplateObject::Kind::Text;
    else if (kind == u"line")
        o.kind = TemplateObject::Kind::Line;
    else if (kind == u"rect")
        o.kind = TemplateObject::Kind::Rect;
    else if (kind == u"picture")
        o.kind = TemplateObject::Kind::Picture;
    else if (kind == u"barcode")
        o.kind = TemplateObject::Kind::Barcode;
    else
        r.error(QStringLiteral("未知的对象“%1”").arg(tokens.front().key));

    using K = TemplateObject::Kind;
    // The defaults are left and vertically centred. The two parts combine after the loop, e.g.
    // align=right valign=top gives AlignRight|AlignTop.
    int hAlign = Qt::AlignLeft;
    int vAlign = Qt::AlignVCenter;
    bool hasW = false, hasH = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const QString k = t.key.toLower();
        // Line objects take x1, y1, x2 and y2 instead of x, y, w and h. A key that is valid only
        // for other kinds is reported as unknown.
        const bool boxed = o.kind != K::Line;
        if (boxed && k == u"x") {
            o.rect.moveLeft(r.number(t));
        } else if (boxed && k == u"y") {
            o.rect.moveTop(r.number(t));
        } else if (boxed && k == u"w") {
            o.rect.setWidth(r.number(t, 0.01, 5000));
            hasW = true;
        } else if (boxed && k == u"h") {
            o.rect.setHeight(r.number(t, 0.01, 5000));
            hasH = true;
        } else if (o.kind == K::Line && k == u"x1") {
            // Each endpoint coordinate is set on its own and keeps the other one.
            o.segment.setP1(QPointF(r.number(t), o.segment.y1()));
        } else if (o.kind == K::Line && k == u"y1") {
            o.segment.setP1(QPointF(o.segment.x1(), r.number(t)));
        } else if (o.kind == K::Line && k == u"x2") {
            o.segment.setP2(QPointF(r.number(t), o.segment.y2()));
        } else if (o.kind == K::Line && k == u"y2") {
            o.segment.setP2(QPointF(o.segment.x2(), r.number(t)));
        } else if ((o.kind == K::Line || o.kind == K::Rect) && k == u"width") {
            o.penWidth = r.number(t, 0, 50);
        } else if (o.kind == K::Rect && k == u"fill") {
            o.fill = r.flag(t);
        } else if (o.kind == K::Text && k == u"text") {
            o.text = r.expression(t);
        } else if (o.kind == K::Text && k == u"format") {
            o.format = r.text(t);
        } else if ((o.kind == K::Text || o.kind == K::Barcode) && k == u"font") {
            o.font = r.text(t);
        } else if ((o.kind == K::Text || o.kind == K::Barcode) && k == u"size") {
            o.fontSize = r.number(t, 1, 200);
        } else if (o.kind == K::Text && k == u"bold") {
            o.bold = r.flag(t);
        } else if (o.kind == K::Text && k == u"italic") {
            o.italic = r.flag(t);
        } else if (o.kind == K::Text && k == u"wrap") {
            o.wrap = r.flag(t);
        } else if (o.kind == K::Text && k == u"align") {
            const QString v = r.text(t).toLower();
            if (v == u"left")
                hAlign = Qt::AlignLeft;
            else if (v == u"center")
                hAlign = Qt::AlignHCenter;
            else if (v == u"right")
                hAlign = Qt::AlignRight;
            else
                r.error(QStringLiteral("对齐“%1”应为 left、center 或 right").arg(t.value));
        } else if (o.kind == K::Text && k == u"valign") {
            const QString v = r.text(t).toLower();
            if (v == u"top")
                vAlign = Qt::AlignTop;
            else if (v == u"middle" || v == u"center")
                vAlign = Qt::AlignVCenter;
            else if (v == u"bottom")
                vAlign = Qt::AlignBottom;
            else
                r.error(QStringLiteral("垂直对齐“%1”应为 top、middle 或 bottom").arg(t.value));
        } else if (o.kind == K::Text && k == u"frame") {
            o.frames = frameBits(r.text(t), r);
        } else if (o.kind == K::Text && k == u"framewidth") {
            o.frameWidth = r.number(t, 0, 50);
        } else if (o.kind == K::Picture && k == u"file") {
            // Checked at once, so a picture can never name a file outside the program folder.
            o.file = r.text(t).trimmed();
            if (!isSafeRelativePath(o.file))
                r.error(QStringLiteral("图片文件“%1”必须是程序文件夹中的相对路径").arg(o.file));
        } else if (o.kind == K::Barcode && k == u"type") {
            // Hyphens are dropped, so "ean-13" and "code-128" also match.
            const QString v = r.text(t).toLower().remove(u'-');
            if (v == u"ean13")
                o.barcode = BarcodeType::Ean13;
            else if (v == u"ean8")
                o.barcode = BarcodeType::Ean8;
            else if (v == u"code128")
                o.barcode = BarcodeType::Code128;
            else if (v == u"code39")
                o.barcode = BarcodeType::Code39;
            else
                r.error(QStringLiteral("条码类型“%1”应为 ean13、ean8、code128 或 code39").arg(t.value));
        } else if (o.kind == K::Barcode && k == u"value") {
            // The value is parsed like text=, so it may hold fields and variables.
            o.value = r.expression(t);
        } else if (o.kind == K::Barcode && k == u"hrt") {
            o.humanReadable = r.flag(t);
        } else {
            r.unknown(t);
        }
    }
    o.align = hAlign | vAlign;
    // Checked after the loop, so keys may come in any order.
    if (o.kind != K::Line && (!hasW || !hasH))
        r.error(QStringLiteral("对象缺少宽度或高度（w=、h=）"));
    if (o.kind == K::Picture && o.file.isEmpty())
        r.error(QStringLiteral("图片缺少文件（file=）"));
    if (o.kind == K::Barcode && o.value.isEmpty())
        r.error(QStringLiteral("条码缺少内容（value=）"));
    return o;
}

// Parses one bracket item with its brackets removed. text keeps the source form "[raw]", which the
// renderer prints when an item cannot be answered in design mode.
ExprPart parseItem(const QString& raw)
{
    ExprPart p;
    p.text = QStringLiteral("[%1]").arg(raw);
    QString body = raw;
    // Only the first "|" splits off the format, so the format itself may contain "|".
    const int bar = raw.indexOf(u'|');
    if (bar >= 0) {
        body = raw.left(bar);
        p.format = raw.mid(bar + 1).trimmed();
    }
    body = body.trimmed();
    if (body.isEmpty())
        throw std::invalid_argument(QStringLiteral("“%1”中缺少名称").arg(p.text).toStdString());
    // PAGE# and TOTALPAGES# match without case.
    const QString upper = body.toUpper();
    if (upper == u"PAGE#") {
        p.kind = ExprPart::Kind::Page;
        return p;
    }
    if (upper == u"TOTALPAGES#") {
        p.kind = ExprPart::Kind::TotalPages;
        return p;
    }
    // SUM and COUNT match without case and allow blanks before "(".
    static const QRegularExpression aggregate(QStringLiteral("^(SUM|COUNT)\\s*\\((.*)\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Requires exactly one dot with text on both sides: "A.B" splits, while ".B", "A." and "A.B.C"
    // fail.
    auto splitField = [&](const QString& s, QString& ds, QString& field) {
        const int dot = s.indexOf(u'.');
        if (dot <= 0 || dot == s.size() - 1)
            return false;
        ds = s.left(dot).trimmed();
        field = s.mid(dot + 1).trimmed();
        return !ds.isEmpty() && !field.isEmpty() && !field.contains(u'.');
    };
    const auto m = aggregate.match(body);
    if (m.hasMatch()) {
        // The argument is trimmed, so SUM( XSD_MX.JE ) is accepted.
        const QString arg = m.captured(2).trimmed();
        if (m.captured(1).toUpper() == u"SUM") {
            p.kind = ExprPart::Kind::Sum;
            if (!splitField(arg, p.dataset, p.field))
                throw std::invalid_argument(
                    QStringLiteral("“%1”应写成 SUM(数据集.字段)").arg(p.text).toStdString());
        } else {
            p.kind = ExprPart::Kind::Count;
            // COUNT keeps only the part before any dot, so COUNT(XSD_MX.JE) counts XSD_MX.
            p.dataset = arg.section(u'.', 0, 0).trimmed();
            if (p.dataset.isEmpty())
                throw std::invalid_argument(
                    QStringLiteral("“%1”应写成 COUNT(数据集)").arg(p.text).toStdString());
        }
        return p;
    }
    // Any other parenthesis, or a nested "[", is rejected rather than read as a variable name.
    if (body.contains(u'(') || body.contains(u')') || body.contains(u'['))
        throw std::invalid_argument(QStringLiteral("无法识别“%1”").arg(p.text).toStdString());
    if (body.contains(u'.')) {
        p.kind = ExprPart::Kind::Field;
        if (!splitField(body, p.dataset, p.field))
            throw std::invalid_argument(
                QStringLiteral("“%1”应写成 [数据集.字段]").arg(p.text).toStdString());
        return p;
    }
    // With no dot, the item is a variable the window answers, e.g. [DXJE].
    p.kind = ExprPart::Kind::Variable;
    p.name = body;
    return p;
}

}  // namespace

// Splits the text into literal runs and bracket items in source order. Example: "No. [XSD_ZB.ID]
// [[x]" gives the literal "No. ", the field XSD_ZB.ID, then the literal " [x]".
Expression Expression::parse(const QString& source)
{
    Expression e;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            ExprPart p;
            p.kind = ExprPart::Kind::Literal;
            p.text = literal;
            e.parts.push_back(p);
            literal.clear();
        }
    };
    const int n = int(source.size());
    for (int i = 0; i < n;) {
        const QChar c = source[i];
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // "[[" is an escaped bracket; a lone "]" needs no escape.
        if (i + 1 < n && source[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        // An item ends at the first "]", so items cannot nest.
        const int end = source.indexOf(u']', i + 1);
        if (end < 0)
            throw std::invalid_argument(
                QStringLiteral("“%1”中的“[”缺少对应的“]”").arg(source).toStdString());
        // The pending literal is flushed before the item so the parts stay in source order.
        flush();
        e.parts.push_back(parseItem(source.mid(i + 1, end - i - 1)));
        i = end + 1;
    }
    flush();
    return e;
}

// An empty text gives an expression with no parts.
Expression Expression::literal(const QString& text)
{
    Expression e;
    if (!text.isEmpty()) {
        ExprPart p;
        p.kind = ExprPart::Kind::Literal;
        p.text = text;
        e.parts.push_back(p);
    }
    return e;
}

QSizeF PageSettings::orientedSize() const
{
    return landscape ? sizeMm.transposed() : sizeMm;
}

// An unknown number gives an empty size, and paperByName uses that to reject it.
QSizeF paperSizeMm(int paper)
{
    switch (paper) {
    case 1: return {215.9, 279.4};  // Letter
    case 8: return {297, 420};      // A3
    case 9: return {210, 297};      // A4
    case 11: return {148, 210};     // A5
    case 13: return {182, 257};     // B5 (JIS)
    default: return {};
    }
}

// Returns the first band of that kind; parse allows at most one band per kind.
const Band* ReportTemplate::band(BandKind kind) const
{
    for (const Band& b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

Band* ReportTemplate::band(BandKind kind)
{
    for (Band& b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

// Replacing an existing band clears its objects and settings but keeps its place in the list; a
// new band is appended.
Band& ReportTemplate::addBand(BandKind kind, double height)
{
    if (Band* b = band(kind)) {
        *b = Band();
        b->kind = kind;
        b->height = height;
        return *b;
    }
    Band b;
    b.kind = kind;
    b.height = height;
    bands.push_back(b);
    return bands.back();
}

ReportTemplate ReportTemplate::parse(const QString& text, const QString& fileName)
{
    ReportTemplate t;
    t.fileName = fileName;
    enum class Section { None, Page, Band } section = Section::None;
    Band* current = nullptr;
    // Splits on "\n" and drops a trailing "\r", so both line-end styles work; line numbers are
    // 1-based for the messages.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A UTF-8 byte-order mark survives decoding as U+FEFF on the first line and is removed
        // here.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';'))
            continue;
        std::vector<Token> tokens;
        // A line that starts with "[" is a section header. Its inside is tokenized like an object
        // line, so "[data height=7 dataset=X]" gives the name plus its settings.
        const bool header = trimmed.startsWith(u'[');
        try {
            if (header) {
                if (!trimmed.endsWith(u']'))
                    throw std::invalid_argument(QStringLiteral("段名缺少结尾的“]”").toStdString());
                tokens = tokenize(trimmed.mid(1, trimmed.size() - 2));
                if (tokens.empty())
                    throw std::invalid_argument(QStringLiteral("空的段名“[]”").toStdString());
            } else {
                tokens = tokenize(trimmed);
            }
        } catch (const std::invalid_argument& e) {
            // Tokenizer errors carry no location, so they are thrown again with this file and
            // line.
            fail(fileName, lineNo, QString::fromUtf8(e.what()));
        }
        LineReader r(fileName, lineNo, tokens);
        if (header) {
            const QString name = tokens.front().key.toLower();
            if (tokens.front().hasValue)
                r.error(QStringLiteral("段名“%1”有误").arg(trimmed));
            if (name == u"page") {
                // [page] takes its settings only on the lines that follow it.
                if (tokens.size() > 1)
                    r.error(QStringLiteral("[page] 的设置应写在下面的行中"));
                section = Section::Page;
                current = nullptr;
                continue;
            }
            const auto kind = bandKind(name);
            if (!kind)
                r.error(QStringLiteral("未知的段“%1”").arg(tokens.front().key));
            // Each band kind may appear once, so a second [data] is an error.
            if (t.band(*kind))
                r.error(QStringLiteral("段“%1”重复").arg(tokens.front().key));
            Band b;
            b.kind = *kind;
            b.line = lineNo;
            readBandHeader(b, r);
            t.bands.push_back(b);
            // Object lines go to this band until the next header.
            current = &t.bands.back();
            section = Section::Band;
            continue;
        }
        switch (section) {
        case Section::None:
            // Content before any section header is an error. error() does not return, so control
            // never falls through into Page.
            r.error(QStringLiteral("内容前面缺少段名（如 [page]、[data ...]）"));
        case Section::Page:
            readPageLine(t.page, r);
            break;
        case Section::Band:
            current->objects.push_back(readObject(r, lineNo));
            break;
        }
    }
    return t;
}

ReportTemplate ReportTemplate::load(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    // Only a missing file is TemplateMissing, which loadTemplate turns into the built-in report; a
    // file that cannot be read is a TemplateError.
    if (!QFileInfo(path).isFile())
        throw TemplateMissing(QStringLiteral("打印模板文件“%1”不存在。").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("打印模板文件“%1”无法读取：%2").arg(name, f.errorString()));
    const QByteArray bytes = f.readAll();
    // A NUL byte marks a file that is not text.
    if (bytes.contains('\0'))
        throw TemplateError(QStringLiteral("打印模板“%1”不是文本格式的模板文件。").arg(name));
    QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to U+FFFD, so its presence rejects the file. A file that holds a
    // literal U+FFFD is rejected as well.
    if (text.contains(QChar::ReplacementCharacter))
        throw TemplateError(QStringLiteral("打印模板“%1”不是 UTF-8 编码的文本。").arg(name));
    // Messages name only the file name, not the full path.
    return parse(text, name);
}

}  // namespace lanxu::print
