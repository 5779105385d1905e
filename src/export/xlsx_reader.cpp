#include "export/xlsx_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>
#include <unzip.h>

namespace lanxu::xlsx {

namespace {

const QString ResaveAdvice = QStringLiteral("请用Excel或WPS打开这个文件，另存为“Excel工作簿(*.xlsx)”后再导入");

[[noreturn]] void refuse(const QString& what, const QString& detail = {})
{
    throw WorkbookError((detail.isEmpty() ? what : what + QLatin1Char('\n') + detail).toStdString());
}

// The workbook's zip container. Each entry read may unpack to UnpackedFloor bytes plus
// UnpackedRatio times its own size in the file, so that parts never read (padding) raise no
// bound: an entry whose stated size is beyond that is refused before it is read, and the bytes
// read are counted against it as well (minizip stops an entry at its stated size; the count holds
// whatever the container states).
class Zip {
public:
    explicit Zip(const QString& path) : file_(unzOpen64(QFile::encodeName(path).constData()))
    {
        if (!file_)
            refuse(QStringLiteral("文件不是Excel工作簿（.xlsx），或者已经损坏：") + ResaveAdvice);
    }
    ~Zip()
    {
        if (open_)
            unzCloseCurrentFile(file_);
        unzClose(file_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // The most bytes the entry can give: its stated size within its budget. Nothing when the
    // workbook has no such entry.
    std::optional<long long> unpackedBound(const QString& name)
    {
        close();
        unz_file_info64 info{};
        if (!locate(name, info))
            return std::nullopt;
        const long long limit = limitOf(info);
        return info.uncompressed_size < ZPOS64_T(limit) ? static_cast<long long>(info.uncompressed_size) : limit;
    }

    // Opens an entry for read(); false when the workbook has no such entry.
    bool open(const QString& name)
    {
        close();
        unz_file_info64 info{};
        if (!locate(name, info))
            return false;
        if (unzOpenCurrentFile(file_) != UNZ_OK)
            damaged(name, QStringLiteral("unzOpenCurrentFile"));
        open_ = true;
        entry_ = name;
        failure_ = None;
        packed_ = static_cast<long long>(info.compressed_size);
        limit_ = limitOf(info);
        budget_ = limit_;
        if (info.uncompressed_size > ZPOS64_T(budget_))
            overBudget();
        return true;
    }

    // Up to 'max' bytes of the open entry; -1 on a failure, which check() then reports.
    qint64 read(char* data, qint64 max)
    {
        if (!open_ || failure_ != None)
            return -1;
        const int got = unzReadCurrentFile(file_, data, unsigned(std::min<qint64>(max, 1 << 20)));
        if (got < 0) {
            failure_ = Damaged;
            code_ = got;
            return -1;
        }
        budget_ -= got;
        if (budget_ < 0) {
            failure_ = OverBudget;
            return -1;
        }
        return got;
    }

    // Stops the reading of the open entry: a piece of its XML is longer than MaxXmlPieceBytes.
    void pieceTooLong() { failure_ = PieceTooLong; }

    // Reports a failure of the reading of the open entry (before any fault of its content).
    void check()
    {
        if (failure_ == OverBudget)
            overBudget();
        if (failure_ == PieceTooLong)
            refuse(QStringLiteral("工作簿的 %1 中有一段文字超过 %2 KB，多于一个单元格所能存放的 %3 个字符，"
                                  "可能已经损坏或是恶意构造的文件，没有读取：%4")
                       .arg(entry_)
                       .arg(MaxXmlPieceBytes >> 10)
                       .arg(MaxCellCharacters)
                       .arg(ResaveAdvice),
                   QStringLiteral("%1: a piece of XML over %2 bytes").arg(entry_).arg(MaxXmlPieceBytes));
        if (failure_ == Damaged)
            damaged(entry_, QStringLiteral("unzReadCurrentFile %1").arg(code_));
    }

    // Closes the open entry; a completely read entry whose checksum fails is damaged.
    void close()
    {
        if (!open_)
            return;
        open_ = false;
        const int rc = unzCloseCurrentFile(file_);
        if (rc == UNZ_CRCERROR)
            damaged(entry_, QStringLiteral("CRC"));
    }

    [[noreturn]] static void damaged(const QString& entry, const QString& detail)
    {
        refuse(QStringLiteral("工作簿中的 %1 已经损坏，无法解压：%2").arg(entry, ResaveAdvice), detail);
    }

private:
    bool locate(const QString& name, unz_file_info64& info)
    {
        if (unzLocateFile(file_, name.toUtf8().constData(), 2) != UNZ_OK)
            return false;
        if (unzGetCurrentFileInfo64(file_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            damaged(name, QStringLiteral("unzGetCurrentFileInfo64"));
        return true;
    }

    static long long limitOf(const unz_file_info64& info)
    {
        const ZPOS64_T packed = std::min<ZPOS64_T>(info.compressed_size, ZPOS64_T(1) << 40);
        return UnpackedFloor + UnpackedRatio * static_cast<long long>(packed);
    }

    [[noreturn]] void overBudget()
    {
        refuse(QStringLiteral("工作簿中的 %1 解压后超过 %2 MB，与它在文件中的大小（%3 KB）不相称，"
                              "可能已经损坏或是恶意构造的文件，没有读取：%4")
                   .arg(entry_)
                   .arg((limit_ + (1 << 20) - 1) >> 20)
                   .arg((packed_ + 1023) / 1024)
                   .arg(ResaveAdvice),
               QStringLiteral("%1 > %2 bytes").arg(entry_).arg(limit_));
    }

    enum Failure { None, Damaged, OverBudget, PieceTooLong };
    unzFile file_;
    long long packed_ = 0;  // the size of the open entry in the file
    long long limit_ = 0;   // what it may unpack to
    long long budget_ = 0;  // what is left of it
    bool open_ = false;
    QString entry_;
    Failure failure_ = None;
    int code_ = 0;
};

// The length of each piece of an XML text as it streams by: a text between tags, a tag with its
// attributes, a comment, a CDATA section, a processing instruction. The XML reader holds a piece
// whole before it reports it, so a piece must be bounded before the reader sees it.
class XmlPieces {
public:
    // False when a piece grows beyond MaxXmlPieceBytes.
    bool feed(const char* data, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (++length_ > MaxXmlPieceBytes)
                return false;
            switch (state_) {
            case Text:
                if (c == '<') {
                    state_ = Opening;
                    opening_ = "<";
                    length_ = 1;
                }
                break;
            case Opening:
                // "<!--", "<![CDATA[" and "<?" end otherwise than a tag.
                opening_ += c;
                if (opening_ == "<!--") {
                    state_ = Comment;
                } else if (opening_ == "<![CDATA[") {
                    state_ = Cdata;
                } else if (opening_ == "<?") {
                    state_ = Instruction;
                } else if (!QByteArrayView("<![CDATA[").startsWith(opening_) && !QByteArrayView("<!--").startsWith(opening_)) {
                    state_ = Tag;
                    quote_ = 0;
                    tag(c);
                }
                break;
            case Tag:
                tag(c);
                break;
            case Comment:
                closing(c, "-->");
                break;
            case Cdata:
                closing(c, "]]>");
                break;
            case Instruction:
                closing(c, "?>");
                break;
            }
        }
        return true;
    }

private:
    enum State { Text, Opening, Tag, Comment, Cdata, Instruction };

    // A tag ends at a '>' outside its quoted attribute values.
    void tag(char c)
    {
        if (quote_ != 0) {
            if (c == quote_)
                quote_ = 0;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (c == '>') {
            endPiece();
        }
    }

    void closing(char c, QByteArrayView end)
    {
        tail_ = (tail_ + c).right(end.size());
        if (tail_ == end)
            endPiece();
    }

    void endPiece()
    {
        state_ = Text;
        length_ = 0;
        tail_.clear();
    }

    State state_ = Text;
    long long length_ = 0;
    QByteArray opening_;
    QByteArray tail_;
    char quote_ = 0;
};

// The open entry of a zip as a device, so that the XML reader pulls it as it goes.
class EntryDevice : public QIODevice {
public:
    explicit EntryDevice(Zip& zip) : zip_(zip) { QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 got = zip_.read(data, max);
        if (got > 0 && !pieces_.feed(data, got)) {
            zip_.pieceTooLong();
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Zip& zip_;
    XmlPieces pieces_;
};

[[noreturn]] void missingPart(const QString& entry)
{
    refuse(QStringLiteral("工作簿中缺少 %1，文件不完整或者已经损坏：%2").arg(entry, ResaveAdvice));
}

// Reads an XML entry of the workbook with 'handle' called for each token; a missing entry is
// refused when it is required and else read as empty.
template <typename Handle>
void readXml(Zip& zip, const QString& entry, bool required, Handle handle)
{
    if (!zip.open(entry)) {
        if (required)
            missingPart(entry);
        return;
    }
    EntryDevice device(zip);
    QXmlStreamReader x(&device);
    while (!x.atEnd()) {
        x.readNext();
        handle(x);
    }
    zip.check();
    if (x.hasError())
        refuse(QStringLiteral("工作簿中的 %1 已经损坏，无法读取：%2").arg(entry, ResaveAdvice),
               QStringLiteral("%1（第 %2 行第 %3 列）").arg(x.errorString()).arg(x.lineNumber()).arg(x.columnNumber()));
    zip.close();
}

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

// The longest a cell's text can be in the file: every character written as "_xHHHH_".
constexpr qsizetype MaxStoredCharacters = 7 * qsizetype(MaxCellCharacters);

// The text of the element the reader stands on, as readElementText() gives it, but refused by
// 'tooLong' as soon as it is longer than a cell's text can be written.
template <typename TooLong>
QString boundedElementText(QXmlStreamReader& x, TooLong tooLong)
{
    QString text;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isCharacters() || x.isEntityReference()) {
            if (text.size() + x.text().size() > MaxStoredCharacters)
                tooLong();
            text += x.text();
        } else if (x.isEndElement()) {
            break;
        } else if (x.isStartElement()) {
            x.raiseError(QStringLiteral("Expected character data."));
            break;
        }
    }
    return text;
}

[[noreturn]] void cellTooLong(const QString& what)
{
    refuse(QStringLiteral("%1超过 %2 个字符，多于一个单元格所能存放的，文件已经损坏或不是电子表格程序保存的，没有读取：%3")
               .arg(what)
               .arg(MaxCellCharacters)
               .arg(ResaveAdvice));
}

// The text of a cell, refused by 'tooLong' when it is longer than a cell can hold.
template <typename TooLong>
QString cellText(const QString& stored, TooLong tooLong)
{
    QString text = unescaped(stored);
    if (text.size() > MaxCellCharacters)
        tooLong();
    return text;
}

// An entry named by a relationship target of the workbook part.
QString workbookTarget(const QString& target)
{
    return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
}

// The fewest bytes of a cell that refers to a shared string: <c t="s"><v>0</v></c>.
constexpr long long SharedCellBytes = 21;

const QString OutsideSheet = QStringLiteral("超出了工作表的范围（最多 %1 列、%2 行），文件已经损坏或不是电子表格程序保存的：%3")
                                 .arg(MaxColumns)
                                 .arg(MaxRows)
                                 .arg(ResaveAdvice);

// "B12" -> (12, 2), refused when it is no cell of a sheet.
QPair<int, int> cellPosition(QStringView ref)
{
    qsizetype i = 0;
    int column = 0;
    bool beyond = false;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 0x80; ++i) {
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (column > MaxColumns) {
            beyond = true;
            column = MaxColumns + 1;  // keeps reading the letters without growing
        }
    }
    int row = 0;
    const qsizetype digitsFrom = i;
    for (; i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 0x80; ++i) {
        row = row * 10 + (ref[i].unicode() - '0');
        if (row > MaxRows) {
            beyond = true;
            row = MaxRows + 1;
        }
    }
    if (digitsFrom == 0 || i == digitsFrom || i != ref.size() || row == 0)
        refuse(QStringLiteral("工作表中的单元格位置“%1”无效，文件已经损坏或不是电子表格程序保存的：%2")
                   .arg(ref.left(40), ResaveAdvice));
    if (beyond)
        refuse(QStringLiteral("单元格 %1 ").arg(ref.left(40)) + OutsideSheet);
    return {row, column};
}

// A whole number attribute from 1 to 'limit'; nothing when it is no such number.
std::optional<int> boundedNumber(QStringView text, int limit)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > limit)
        return std::nullopt;
    return int(n);
}

// Receives what a sheet holds, in the order of the file.
class SheetVisitor {
public:
    virtual ~SheetVisitor() = default;
    virtual void columns(const XlsxColumns&) {}
    virtual void rowStart(int /*row*/, std::optional<double> /*height*/, const XlsxCell* /*style*/) {}
    virtual void cell(int row, int column, XlsxCell&& cell) = 0;
    virtual void rowEnd(int /*row*/) {}
    virtual void merged(const QString&) {}
};

// A workbook opened for reading: its sheets, shared strings and styles.
class Workbook {
public:
    explicit Workbook(const QString& path) : zip_(path) { readParts(); }

    const QList<QPair<QString, QString>>& sheets() const { return sheets_; }

    // Reads the sheet held in 'entry'.
    void readSheet(const QString& entry, SheetVisitor& visitor)
    {
        if (entry.isEmpty())
            refuse(QStringLiteral("工作簿中找不到工作表的内容，文件不完整或者已经损坏：") + ResaveAdvice);
        // The sheet cannot use more shared strings than it can hold cells that refer to one.
        const std::optional<long long> sheetBytes = zip_.unpackedBound(entry);
        if (!sheetBytes)
            missingPart(entry);
        readSharedStrings(*sheetBytes / SharedCellBytes, entry);
        readStyles();
        int row = 0;        // the open row; 0 outside a row
        int lastRow = 0;
        int lastColumn = 0;
        std::optional<XlsxCell> current;
        int currentColumn = 0;
        bool formula = false;
        bool value = false;
        readXml(zip_, entry, true, [&](QXmlStreamReader& x) {
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == u"c" && row > 0) {
                    currentColumn = a.hasAttribute(QLatin1String("r")) ? cellPosition(a.value(QLatin1String("r"))).second
                                                                       : lastColumn + 1;
                    if (currentColumn > MaxColumns)
                        refuse(QStringLiteral("第 %1 行的单元格").arg(row) + OutsideSheet);
                    lastColumn = currentColumn;
                    current.emplace();
                    current->type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString()
                                                                        : QStringLiteral("n");
                    current->numFmt = QStringLiteral("General");
                    applyStyle(*current, a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0);
                    formula = value = false;
                } else if (n == u"v" && current) {
                    value = true;
                    const auto tooLong = [&] { cellTooLong(QStringLiteral("单元格 %1 的内容").arg(cellName(row, currentColumn))); };
                    QString text = boundedElementText(x, tooLong);
                    if (current->type == u"str")
                        text = cellText(text, tooLong);
                    else if (text.size() > MaxCellCharacters)
                        tooLong();
                    if (current->type == u"s") {
                        bool ok = false;
                        const qlonglong index = text.trimmed().toLongLong(&ok);
                        if (!ok || index < 0 || index >= qlonglong(strings_.size()))
                            refuse(QStringLiteral("单元格 %1 引用的共享文字（第 %2 项）不存在，文件已经损坏：%3")
                                       .arg(cellName(row, currentColumn), text.left(20), ResaveAdvice));
                        text = strings_[size_t(index)];
                    }
                    current->value = text;
                } else if (n == u"f" && current) {
                    formula = true;
                } else if (n == u"t" && current) {
                    // The runs of an inline string.
                    const auto tooLong = [&] { cellTooLong(QStringLiteral("单元格 %1 的文字").arg(cellName(row, currentColumn))); };
                    current->value += unescaped(boundedElementText(x, tooLong));
                    if (current->value.size() > MaxCellCharacters)
                        tooLong();
                } else if (n == u"row") {
                    if (a.hasAttribute(QLatin1String("r"))) {
                        const QStringView r = a.value(QLatin1String("r"));
                        const std::optional<int> number = boundedNumber(r, MaxRows);
                        if (!number)
                            refuse(QStringLiteral("第 %1 行").arg(r.left(20)) + OutsideSheet);
                        if (*number <= lastRow)
                            refuse(QStringLiteral("工作表中第 %1 行排在第 %2 行之后，文件已经损坏或不是电子表格程序保存的：%3")
                                       .arg(*number)
                                       .arg(lastRow)
                                       .arg(ResaveAdvice));
                        row = *number;
                    } else {
                        row = lastRow + 1;
                        if (row > MaxRows)
                            refuse(QStringLiteral("第 %1 行").arg(row) + OutsideSheet);
                    }
                    lastRow = row;
                    lastColumn = 0;
                    std::optional<double> height;
                    if (a.hasAttribute(QLatin1String("ht")))
                        height = a.value(QLatin1String("ht")).toDouble();
                    std::optional<XlsxCell> style;
                    if (a.hasAttribute(QLatin1String("s"))) {
                        style.emplace();
                        applyStyle(*style, a.value(QLatin1String("s")).toInt());
                    }
                    visitor.rowStart(row, height, style ? &*style : nullptr);
                } else if (n == u"col") {
                    const std::optional<int> first = boundedNumber(a.value(QLatin1String("min")), MaxColumns);
                    const std::optional<int> last = boundedNumber(a.value(QLatin1String("max")), MaxColumns);
                    if (!first || !last || *first > *last)
                        refuse(QStringLiteral("列宽设置（第 %1 列到第 %2 列）")
                                   .arg(a.value(QLatin1String("min")).left(20), a.value(QLatin1String("max")).left(20))
                               + OutsideSheet);
                    visitor.columns({*first, *last, a.value(QLatin1String("width")).toDouble()});
                } else if (n == u"mergeCell") {
                    visitor.merged(a.value(QLatin1String("ref")).toString());
                }
            } else if (x.isEndElement()) {
                const auto n = x.name();
                if (n == u"c" && current) {
                    // A formula whose result the file does not hold (an empty text result is held
                    // as an empty "str" value).
                    if (formula && (!value || (current->value.isEmpty() && current->type != u"str")))
                        refuse(QStringLiteral("单元格 %1 是公式，文件中没有保存它的计算结果：请用Excel或WPS打开这个文件并保存一次，再导入")
                                   .arg(cellName(row, currentColumn)));
                    if (current->type == u"n" && current->value.isEmpty())
                        current->type.clear();  // a blank cell: style only
                    visitor.cell(row, currentColumn, std::move(*current));
                    current.reset();
                } else if (n == u"row" && row > 0) {
                    visitor.rowEnd(row);
                    row = 0;
                }
            }
        });
    }

private:
    // The sheets in their order (name and entry) and the entries of the shared strings and styles.
    void readParts()
    {
        QMap<QString, QString> targets;
        readXml(zip_, QStringLiteral("xl/_rels/workbook.xml.rels"), true, [&](QXmlStreamReader& x) {
            if (!x.isStartElement() || x.name() != u"Relationship")
                return;
            const auto a = x.attributes();
            const QString target = workbookTarget(a.value(QLatin1String("Target")).toString());
            const QStringView type = a.value(QLatin1String("Type"));
            if (type.endsWith(u"/sharedStrings"))
                sharedStringsEntry_ = target;
            else if (type.endsWith(u"/styles"))
                stylesEntry_ = target;
            targets.insert(a.value(QLatin1String("Id")).toString(), target);
        });
        readXml(zip_, QStringLiteral("xl/workbook.xml"), true, [&](QXmlStreamReader& x) {
            if (!x.isStartElement() || x.name() != u"sheet")
                return;
            QString id;
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            sheets_.append({x.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
        });
    }

    // The shared strings, refused when there are more than 'most' (what the sheet in 'sheet' can use).
    void readSharedStrings(long long most, const QString& sheet)
    {
        QString current;
        bool inSi = false;
        const auto tooLong = [&] { cellTooLong(QStringLiteral("工作簿的共享文字第 %1 项").arg(strings_.size())); };
        readXml(zip_, sharedStringsEntry_, false, [&](QXmlStreamReader& x) {
            if (x.isStartElement() && x.name() == u"si") {
                if (static_cast<long long>(strings_.size()) >= most)
                    refuse(QStringLiteral("工作簿中的共享文字超过 %1 项，多于 %2 所能用到的，可能已经损坏或是恶意构造的文件，"
                                          "没有读取：请把要导入的工作表复制到新的工作簿，另存为“Excel工作簿(*.xlsx)”后再导入")
                               .arg(most)
                               .arg(sheet),
                           QStringLiteral("%1: > %2 items").arg(sharedStringsEntry_).arg(most));
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += boundedElementText(x, tooLong);
                if (current.size() > MaxStoredCharacters)
                    tooLong();
            } else if (x.isEndElement() && x.name() == u"si") {
                strings_.push_back(cellText(current, tooLong));
                inSi = false;
            }
        });
    }

    // The styles part may be missing: every cell then has the general format.
    void readStyles()
    {
        QString section;
        int sidesThin = 0;
        readXml(zip_, stylesEntry_, false, [&](QXmlStreamReader& x) {
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == u"numFmts" || n == u"fonts" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs")
                    section = n.toString();
                else if (n == u"numFmt")
                    numFmts_.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
                else if (n == u"font" && section == u"fonts")
                    fonts_.push_back({});
                else if (n == u"sz" && section == u"fonts" && !fonts_.empty())
                    fonts_.back().size = a.value(QLatin1String("val")).toDouble();
                else if (n == u"name" && section == u"fonts" && !fonts_.empty())
                    fonts_.back().name = a.value(QLatin1String("val")).toString();
                else if (n == u"border" && section == u"borders")
                    sidesThin = 0;
                else if ((n == u"left" || n == u"right" || n == u"top" || n == u"bottom") && section == u"borders")
                    sidesThin += a.value(QLatin1String("style")) == u"thin" ? 1 : 0;
                else if (n == u"xf" && section == u"cellXfs")
                    xfs_.push_back({a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt(),
                                    a.value(QLatin1String("borderId")).toInt(), {}, {}});
                else if (n == u"alignment" && section == u"cellXfs" && !xfs_.empty()) {
                    xfs_.back().hAlign = a.value(QLatin1String("horizontal")).toString();
                    xfs_.back().vAlign = a.value(QLatin1String("vertical")).toString();
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"border" && section == u"borders")
                    thinBorders_.push_back(sidesThin == 4);
                else if (x.name() == section)
                    section.clear();
            }
        });
    }

    void applyStyle(XlsxCell& c, int s) const
    {
        if (s < 0 || s >= int(xfs_.size()))
            return;
        const Xf& xf = xfs_[size_t(s)];
        c.numFmtId = xf.numFmtId;
        c.numFmt = numFmts_.contains(xf.numFmtId) ? numFmts_.value(xf.numFmtId) : builtinFormat(xf.numFmtId);
        c.thinBorder = xf.borderId >= 0 && xf.borderId < int(thinBorders_.size()) && thinBorders_[size_t(xf.borderId)];
        if (xf.fontId >= 0 && xf.fontId < int(fonts_.size())) {
            c.fontName = fonts_[size_t(xf.fontId)].name;
            c.fontSize = fonts_[size_t(xf.fontId)].size;
        }
        c.hAlign = xf.hAlign;
        c.vAlign = xf.vAlign;
    }

    Zip zip_;
    QList<QPair<QString, QString>> sheets_;
    QString sharedStringsEntry_ = QStringLiteral("xl/sharedStrings.xml");
    QString stylesEntry_ = QStringLiteral("xl/styles.xml");
    std::vector<QString> strings_;
    QMap<int, QString> numFmts_;
    std::vector<Font> fonts_;
    std::vector<bool> thinBorders_;
    std::vector<Xf> xfs_;
};

// The entry of the sheet of that name (without regard to case).
QString sheetNamed(const Workbook& book, const QString& name)
{
    QStringList names;
    for (const auto& [sheetName, target] : book.sheets()) {
        if (sheetName.compare(name, Qt::CaseInsensitive) == 0)
            return target;
        names << QStringLiteral("“%1”").arg(sheetName);
    }
    refuse(QStringLiteral("工作簿中没有名为“%1”的工作表：请把要导入的工作表改名为“%1”后再导入").arg(name),
           names.isEmpty() ? QString() : QStringLiteral("工作簿中的工作表：") + names.join(QStringLiteral("、")));
}

// Keeps the whole sheet.
class WholeSheet : public SheetVisitor {
public:
    XlsxSheet sheet;

    void columns(const XlsxColumns& range) override { sheet.columns.append(range); }
    void rowStart(int row, std::optional<double> height, const XlsxCell* style) override
    {
        if (height)
            sheet.rowHeights.insert(row, *height);
        if (style)
            sheet.rowFontNames.insert(row, style->fontName);
    }
    void cell(int row, int column, XlsxCell&& cell) override { sheet.cells.insert({row, column}, std::move(cell)); }
    void merged(const QString& ref) override { sheet.merged << ref; }
};

XlsxSheet readWhole(Workbook& book, const QString& entry)
{
    WholeSheet whole;
    book.readSheet(entry, whole);
    return std::move(whole.sheet);
}

}  // namespace

QString cellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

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
    Workbook book(path);
    if (book.sheets().isEmpty())
        refuse(QStringLiteral("工作簿中没有工作表：") + ResaveAdvice);
    return readWhole(book, book.sheets().first().second);
}

XlsxSheet readSheet(const QString& path, const QString& name)
{
    Workbook book(path);
    return readWhole(book, sheetNamed(book, name));
}

void readSheetRows(const QString& path, const QString& name,
                   const std::function<void(int row, const RowCells& cells)>& row)
{
    class Rows : public SheetVisitor {
    public:
        explicit Rows(const std::function<void(int, const RowCells&)>& row) : row_(row) {}
        void cell(int, int column, XlsxCell&& cell) override { cells_.emplace_back(column, std::move(cell)); }
        void rowEnd(int number) override
        {
            if (!cells_.empty())
                row_(number, cells_);
            cells_.clear();
        }

    private:
        const std::function<void(int, const RowCells&)>& row_;
        RowCells cells_;
    };
    Workbook book(path);
    Rows rows(row);
    book.readSheet(sheetNamed(book, name), rows);
}

const XlsxCell* XlsxSheet::cell(int row, int column) const
{
    auto it = cells.constFind({row, column});
    return it == cells.constEnd() ? nullptr : &*it;
}

int XlsxSheet::lastRow() const
{
    return cells.isEmpty() ? 0 : cells.lastKey().first;
}

int XlsxSheet::lastColumn() const
{
    int last = 0;
    for (auto it = cells.keyBegin(); it != cells.keyEnd(); ++it)
        last = std::max(last, it->second);
    return last;
}

double XlsxSheet::columnWidth(int column) const
{
    for (auto it = columns.crbegin(); it != columns.crend(); ++it)
        if (column >= it->first && column <= it->last)
            return it->width;
    return 0;
}

}  // namespace lanxu::xlsx
