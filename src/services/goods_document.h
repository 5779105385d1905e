#pragma once
// The goods document without widgets: header and lines of one document, numbering, loading by
// number, line numbers, totals and owed amount, save, approval and its cancellation (through the
// stock posting service), delete, the approval state and the unsaved-changes flag (the flow
// shared with the other header documents is HeaderDocument, services/header_document.h). The document
// windows (ui/documents/goods_document_window.h) hold the controls and call this class; tests
// drive it directly.
//
// A kind of document is configured by a GoodsDocumentSpec:
//
//     GoodsDocumentSpec s;
//     s.numberKind = "RKD";                 // numbering, and the posting kind of that name
//     s.headerTable = "RKD_ZB"; s.lineTable = "RKD_MX";
//     s.partyCode = "GHSBM"; s.partyName = "GHSMC";   // header columns of the party
//     s.defaultPartyCode = "MR_GHS"; s.defaultPartyName = "MR_GHSMC";  // BM_GSXX columns
//     s.paid = "SF";                        // header column of the paid amount
//     s.lineAmount = ...;                   // line arithmetic after SL, DJ or ZK changed
//
// Rules kept here, whatever the window does:
// - the document is written in one transaction (header and lines), which re-reads the stored
//   approval flag first: once approved (here or on another workstation) only the date, the
//   handled-by and the remark are written;
// - lines, party, amounts and warehouse of an approved document cannot change through this class;
// - a new line is numbered one above the greatest line number of the document;
// - delete checks the stored flag inside its transaction.

#include "base/decimal.h"
#include "db/database.h"
#include "db/recordset.h"
#include "services/header_document.h"
#include "services/stock_posting.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace lanxu {

class GoodsDocument;

struct GoodsDocumentSpec {
    QString numberKind;        // "RKD"
    QString headerTable;       // "RKD_ZB"
    QString lineTable;         // "RKD_MX"
    QString partyCode;         // "GHSBM"
    QString partyName;         // "GHSMC"
    QString defaultPartyCode;  // "MR_GHS" of BM_GSXX; empty: none
    QString defaultPartyName;  // "MR_GHSMC"; empty: none
    QString paid;              // "SF"; empty: the document has no paid amount
    // A change of the lines puts the new total into the paid amount (the sales return pays the
    // whole refund out); the operator may change it afterwards.
    bool paidTakesTotal = false;
    bool zeroPaidOnSave = false;  // an empty or zero paid amount and HK are stored as 0
    QString total = QStringLiteral("ZJE");      // header column that holds the sum of totalAmount
    bool operatorWarehouseOnSave = false;       // CKBM := the operator's default warehouse at each save
    QString approvalCaption = QStringLiteral("提示：");  // caption of an approval's outcome
    // QK := ZJE - paid after each line change; false: QK is left to the window (the sale's
    // checkout writes it) or the document has none.
    bool computeOwed = true;
    // Recomputes a line after one of amountColumns changed (line amounts of the kind).
    std::function<void(db::RecordSet& lines, int row, QStringView column, int priceDecimals)> lineAmount;
    QStringList amountColumns{QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("ZK"), QStringLiteral("JE")};
    // A line's batch SCPH was edited: the kind reads what depends on it (the stocktaking's book
    // of that batch); empty: nothing.
    std::function<void(GoodsDocument& doc, int row)> batchChanged;
    // "新增" takes the number this gives for the next number (the sale skips numbers that
    // already have lines); empty: the next number itself.
    std::function<QString(db::Database& db, const QString& next)> freeNumber;
    // Line columns summed into the header's ZSL and ZJE.
    QString totalQuantity = QStringLiteral("SL");
    QString totalAmount = QStringLiteral("JE");
    // More header totals after ZJE and ZSL (the sales documents' margin and points).
    std::function<void(db::RecordSet& header, const db::RecordSet& lines)> moreTotals;
    // Header columns cleared, besides the party name and the remark, when a number without lines
    // starts a new document.
    QStringList clearedOnNew;
    // The checks before save, approval and print; default: party and lines (checkPartyAndLines).
    std::function<bool(GoodsDocument& doc, DocumentCheck purpose)> check;
    bool dropLinesWithoutGoods = true;   // the save deletes lines without a goods code
    bool warehouseFixedByLines = false;  // CKBM cannot change while the document has lines
    bool warnLostLines = true;           // "当前单据存在丢失明细风险！" after an approval without lines
    bool numberStepStopsAtZero = false;  // stepping down from ...00000 keeps the number
};

// A text copied from another table into a column of 'table' (a goods name of 100 characters
// into a line's SPMC of 50): cut to the characters the column holds, as the database counts
// them, so it never fails the save. Anything else comes back as it is.
QVariant fitToColumn(QStringView table, QStringView column, const QVariant& value);
// What a line of 'lineTable' copies from a goods row ('goods' keyed by BM_SP's columns): SPBM,
// SPMC, TXM, XH, DW and SCCJ from BM, MC, TXM, XH, DW and SCCJ, the texts cut to the line's
// columns (fitToColumn; the code as it is). A column the row does not hold is empty.
QVariantMap goodsLineTexts(QStringView lineTable, const QVariantMap& goods);

// Line amounts of the purchase documents: SL or DJ -> JE := SL x DJ money-rounded to 2 places;
// ZK -> DJ := ZQDJ x ZK rounded add-half-then-cut to the price decimals, then JE := SL x DJ
// money-rounded to the price decimals.
void purchaseLineAmount(db::RecordSet& lines, int row, QStringView column, int priceDecimals);

class GoodsDocument : public HeaderDocument {
    Q_OBJECT
public:
    GoodsDocument(db::Database& db, GoodsDocumentSpec spec, QObject* parent = nullptr);
    ~GoodsDocument() override;

    const GoodsDocumentSpec& spec() const { return spec_; }

    // Loads a number: its header and lines; a number without lines starts a new document
    // (date today, SH "F", party name and remark cleared). The number is a bound parameter.
    void load(const QString& number) override;

    // Header and line edits through the rules; false (nothing changed) when the document is
    // approved and the column is not the date, handled-by or remark, or no document is open.
    bool setHeader(QStringView column, const QVariant& value) override;
    bool canEditLines() const { return isOpen() && !approved_; }
    // A new line at the end numbered one above the greatest line number; -1 when refused.
    int appendLine();
    bool setLine(int row, QStringView column, const QVariant& value);
    // Writes columns of a line as they stand, without the line arithmetic (the caller computed
    // them), then the totals. False (nothing written) when lines cannot change.
    bool writeLine(int row, const QVariantMap& values);
    // Fills a line with goods: 'values' written as they stand, then the kind's line arithmetic
    // for each column of 'rules' in order, changed or not, so that a line ends the same whether
    // it is new or its goods was replaced. False (nothing written) when lines cannot change.
    bool fillLine(int row, const QVariantMap& values, const QStringList& rules);
    bool deleteLine(int row);
    // "+n" / "-n" in the entry box adds to or takes from the current line's quantity when the line
    // has a goods code and the characters 2 to 11 are a plain decimal. True when applied.
    bool applyQuantityEntry(int row, const QString& text);

    // The paid box was entered: copies the total into an empty paid amount ("0" without a
    // total). True when it did.
    bool enterPaid();
    // The total (ZJE) and ZSL from the lines; with computeOwed QK := total - paid (paid
    // when not empty), 0 when negative.
    void recomputeTotals();

    // The warehouse may change (open, not approved, and no lines when the kind fixes it so).
    bool canChangeWarehouse() const;

    // Edits made by 'edits' (many lines at once) recompute nothing until the end; then the totals.
    void editInBatch(const std::function<void()>& edits);

    // The checks before save, approval and print, with their messages.
    bool checkPartyAndLines();
    // The kind's checks for 'purpose' (GoodsDocumentSpec::check), else checkPartyAndLines().
    bool check(DocumentCheck purpose) override;
    // Ctrl+Up (+1) / Ctrl+Down (-1): the last five characters of the number stepped, then loaded.
    // Returns the new number (empty when the tail is not a number: reported; the number as it is
    // when the kind stops at zero and the step would go below it).
    QString stepNumber(int delta);

    // The next line number of the document.
    int nextLineNumber() const;

signals:
    // A line was edited, filled, added to or removed, before the totals are made again.
    void linesEdited();
    void totalsChanged();

protected:
    QString freeNumber(const QString& next) override;
    // "新增": the company's default party and the operator's default warehouse.
    void newDocumentDefaults() override;
    void prepareWrite() override;
    void recompute() override;
    void openColumnsWritten() override;
    void rereadApproved() override;
    void postingFailed(const PostingResult& result) override;
    void posted(const PostingResult& result) override;

private:
    void headerValueChanged(int row, int column);
    void lineValueChanged(int row, int column);
    // A line was edited, added or removed: the paid amount may follow the total, then the totals.
    void linesChanged();
    // Header and lines as stored, and the approval flag.
    void requery();

    GoodsDocumentSpec spec_;
};

}  // namespace lanxu
