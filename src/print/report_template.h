#pragma once
// A print template: page settings and bands of objects, read from the text format described at
// the top of report_template.cpp (and in PrintFormat/README.txt for the shops).

#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace lanxu::print {

// A template file that cannot be read or understood; the text names the file and the line.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// A template file that does not exist (or a name that is no plain file name in PrintFormat/).
class TemplateMissing : public TemplateError {
public:
    explicit TemplateMissing(const QString& message) : TemplateError(message) {}
};

// "打印模板“file”", or "内置打印模板" for a template built in code.
QString templateLabel(const QString& fileName);
// Throws TemplateError "打印模板“file”第 n 行有误：what".
[[noreturn]] void throwTemplateError(const QString& fileName, int line, const QString& what);

// Text with fields: literal parts and bracketed items.
struct ExprPart {
    enum class Kind { Literal, Field, Variable, Page, TotalPages, Sum, Count };
    Kind kind = Kind::Literal;
    QString text;     // Literal: the text; others: the item as written, for messages
    QString dataset;  // Field, Sum, Count
    QString field;    // Field, Sum
    QString name;     // Variable
    QString format;   // display format after '|'
};

struct Expression {
    std::vector<ExprPart> parts;

    // Parses "[ds.FIELD|#0.00] 元" and the like; throws std::invalid_argument with a Chinese
    // text on a bracket without its end or an empty or malformed item.
    static Expression parse(const QString& source);
    // Only literal text.
    static Expression literal(const QString& text);
    bool isEmpty() const { return parts.empty(); }
};

enum class BarcodeType { Ean13, Ean8, Code128, Code39 };

struct TemplateObject {
    enum class Kind { Text, Line, Rect, Picture, Barcode };
    Kind kind = Kind::Text;
    int line = 0;            // line of the template file, for messages

    QRectF rect;             // mm, relative to the band's top left
    QLineF segment;          // Line

    // Text
    Expression text;
    QString format;          // default display format of the text's items
    QString font;            // empty: the page's font
    double fontSize = 0;     // points; 0: the page's size
    bool bold = false;
    bool italic = false;
    int align = 0;           // Qt::Alignment flags
    bool wrap = false;
    int frames = 0;          // FrameSide bits
    double frameWidth = 0.2; // mm

    // Line, Rect
    double penWidth = 0.2;   // mm
    bool fill = false;

    // Picture: file name relative to the program folder
    QString file;

    // Barcode
    BarcodeType barcode = BarcodeType::Ean13;
    Expression value;
    bool humanReadable = true;
};

enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

enum class BandKind { Title, PageHeader, ColumnHeader, Data, PageFooter, Summary };

struct Band {
    BandKind kind = BandKind::Data;
    int line = 0;
    double height = 0;      // mm
    QString dataset;        // Data
    int columns = 1;        // Data: labels across
    double columnWidth = 0; // Data: mm; 0 = the width shared out between the columns
    double columnGap = 0;   // mm
    double rowGap = 0;      // mm
    std::vector<TemplateObject> objects;
};

struct PageSettings {
    int paper = 9;                      // system paper number; 0 = custom
    QSizeF sizeMm = QSizeF(210, 297);   // portrait size
    bool landscape = false;
    QMarginsF marginsMm = QMarginsF(10, 10, 10, 10);
    QString font = QStringLiteral("宋体");
    double fontSize = 10;               // points

    // Page size as printed (landscape swaps the sides).
    QSizeF orientedSize() const;
};

class ReportTemplate {
public:
    PageSettings page;
    std::vector<Band> bands;
    QString fileName;   // shown in messages; empty for a template built in code

    // Parses the text; throws TemplateError naming 'fileName' and the line.
    static ReportTemplate parse(const QString& text, const QString& fileName = {});
    // Reads a file (UTF-8). A missing file throws TemplateMissing, an unreadable or damaged one
    // TemplateError.
    static ReportTemplate load(const QString& path);

    const Band* band(BandKind kind) const;
    Band* band(BandKind kind);
    // Adds a band (replacing one of the same kind) and returns it.
    Band& addBand(BandKind kind, double height);
};

// Paper numbers understood by templates and the table print, with their portrait size in mm.
// Returns an empty size for an unknown number.
QSizeF paperSizeMm(int paper);

}  // namespace lanxu::print
