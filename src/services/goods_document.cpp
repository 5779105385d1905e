/*
 * Implements the goods document on top of HeaderDocument: a GoodsDocumentSpec supplies the tables,
 * columns and callbacks, and both record sets signal each value change back into this class. A
 * line edit runs the kind's line arithmetic, then linesChanged recomputes the header totals and
 * the paid and owed amounts. The computing_ flag is set while this code writes values itself, so
 * the change handlers return early and do not recurse; nested users save and restore it. load,
 * stepNumber and requery reopen the rows, and the posting callbacks reread the stored document.
 */
#include "services/goods_document.h"

#include "base/operator_ui.h"
#include "db/movement_ledger.h"
#include "db/schema.h"
#include "services/document_numbers.h"
#include "services/document_state.h"
#include "services/text_routines.h"
#include "session/app_context.h"
#include "session/edition.h"

#include <QSqlQuery>

namespace lanxu {

namespace {

const QString Hint = QStringLiteral("提示");

// Compares case-insensitively with a Latin-1 literal, so 'zk' and 'ZK' match.
bool isColumn(QStringView a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

QVariant fitToColumn(QStringView table, QStringView column, const QVariant& value)
{
    // Only a text column with a positive length and a non-null value is cut; an unknown column or
    // any other value comes back unchanged.
    const db::ColumnDef* c = db::findColumn(table, column);
    if (!c || c->type != db::ColumnType::Text || c->length <= 0 || value.isNull())
        return value;
    const QString text = value.toString();
    // Characters as the database counts them: a pair of surrogates is one.
    qsizetype characters = 0;
    // Counts characters while walking UTF-16 units: with length 3, "abcde" returns "abc" on
    // reaching the fourth character, and a text of at most 3 characters leaves the loop unchanged.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (characters == c->length)
            return text.left(i);
        // A high surrogate followed by a low one skips both units and counts once, so the cut
        // never splits a pair.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++characters;
    }
    return value;
}

QVariantMap goodsLineTexts(QStringView lineTable, const QVariantMap& goods)
{
    // Pairs of line column and goods column; each copied text is cut to the line column's length.
    static const std::pair<const char*, const char*> copied[] = {
        {"SPMC", "MC"}, {"TXM", "TXM"}, {"XH", "XH"}, {"DW", "DW"}, {"SCCJ", "SCCJ"}};
    QVariantMap line;
    line.insert(QStringLiteral("SPBM"), goods.value(QStringLiteral("BM")));  // a code is never cut
    for (const auto& [column, source] : copied)
        line.insert(QString::fromLatin1(column),
                    fitToColumn(lineTable, QString::fromLatin1(column), goods.value(QString::fromLatin1(source))));
    return line;
}

void purchaseLineAmount(db::RecordSet& lines, int row, QStringView column, int priceDecimals)
{
    if (isColumn(column, "ZK")) {
        // A discount sets the price from the list price ZQDJ: ZQDJ 10 and ZK 0.85 give DJ 8.5, and
        // with SL 3 JE becomes 25.5, both rounded to the price decimals.
        const Decimal price = (lines.decimal(row, u"ZQDJ") * lines.decimal(row, u"ZK"))
                                  .rounded(priceDecimals, Rounding::AddHalfThenCut);
        lines.setValue(row, u"DJ", QVariant::fromValue(price));
        const Decimal amount = (lines.decimal(row, u"SL") * price).rounded(priceDecimals);
        lines.setValue(row, u"JE", QVariant::fromValue(amount));
    } else if (isColumn(column, "SL") || isColumn(column, "DJ")) {
        const Decimal amount = (lines.decimal(row, u"SL") * lines.decimal(row, u"DJ")).rounded(2);
        lines.setValue(row, u"JE", QVariant::fromValue(amount));
    }
}

GoodsDocument::GoodsDocument(db::Database& db, GoodsDocumentSpec spec, QObject* parent)
    : HeaderDocument(db,
                     {spec.numberKind, spec.headerTable, spec.lineTable, spec.partyCode, spec.partyName,
                      QStringLiteral("DJXH"),
                      QStringLiteral("当前单据已“审核”不能删除！"), MsgIcon::Information},
                     parent),
      spec_(std::move(spec))
{
    // Construction fails on a party column the header table lacks, or on a line table without
    // DJXH, so a wrong spec is caught before any load; an empty party column is allowed.
    for (const QString& c : {spec_.partyCode, spec_.partyName})
        if (!c.isEmpty() && !db::findColumn(spec_.headerTable, c))
            throw std::invalid_argument("goods document: unknown column " + c.toStdString());
    if (!db::findColumn(spec_.lineTable, u"DJXH"))
        throw std::invalid_argument("goods document: unknown line table " + spec_.lineTable.toStdString());
    // Value changes of both record sets go through the handlers below, which mark the document
    // unsaved and recompute unless computing_ is set.
    connect(&header_, &db::RecordSet::valueChanged, this, &GoodsDocument::headerValueChanged);
    connect(&lines_, &db::RecordSet::valueChanged, this, &GoodsDocument::lineValueChanged);
    // An inserted row only marks the document unsaved; a removed row also refreshes the paid
    // amount and totals through linesChanged.
    connect(&lines_, &db::RecordSet::rowInserted, this, [this] { unsaved_ = true; });
    connect(&lines_, &db::RecordSet::rowRemoved, this, [this] {
        unsaved_ = true;
        linesChanged();
    });
}

GoodsDocument::~GoodsDocument() = default;

void GoodsDocument::load(const QString& number)
{
    // openRows sets computing_ and it stays set until loaded(), so the header edits below do not
    // reach headerValueChanged.
    openRows(number);
    newDocument_ = false;
    // A number with no stored header gets a fresh header row carrying that number.
    if (header_.rowCount() == 0) {
        header_.appendRow();
        header_.setValue(0, u"ID", number);
    }
    // No lines, or a first line without a goods code, starts a new document; SH is set to F only
    // on a row not yet stored.
    if (lines_.rowCount() == 0 || lines_.text(0, u"SPBM").isEmpty()) {
        header_.setValue(0, u"RQ", ui().today());
        if (header_.state(0) == db::RowState::New)
            header_.setValue(0, u"SH", QStringLiteral("F"));
        if (!spec_.partyName.isEmpty())
            header_.setValue(0, spec_.partyName, QVariant());
        for (const QString& c : spec_.clearedOnNew)
            header_.setValue(0, c, QVariant());
        header_.setValue(0, u"BZ", QVariant());
        newDocument_ = true;
    }
    loaded();
    emit totalsChanged();
}

QString GoodsDocument::freeNumber(const QString& next)
{
    // Without a freeNumber callback the proposed next number is used as it is.
    return spec_.freeNumber ? spec_.freeNumber(db_, next) : next;
}

void GoodsDocument::newDocumentDefaults()
{
    if (!spec_.defaultPartyCode.isEmpty()) {
        // Reads the first row of BM_GSXX with no filter, in the columns the spec names; nothing is
        // set when the table is empty.
        QSqlQuery q = db_.exec(QStringLiteral("SELECT %1, %2 FROM BM_GSXX").arg(spec_.defaultPartyCode,
                                                                                spec_.defaultPartyName));
        if (q.next()) {
            header_.setValue(0, spec_.partyCode, q.value(0));
            header_.setValue(0, spec_.partyName, q.value(1));
        }
    }
    const LoginState& login = app().login();
    if (!login.DefaultWarehouse.isEmpty()) {
        header_.setValue(0, u"CKBM", login.DefaultWarehouse);
        // CKMC is filled from BM_CK only when the header table has that column.
        if (header_.columnIndex(u"CKMC") >= 0)
            header_.setValue(0, u"CKMC", db_.scalar(QStringLiteral("SELECT MC FROM BM_CK WHERE BM = ?"),
                                                    {login.DefaultWarehouse}));
    }
}

bool GoodsDocument::canChangeWarehouse() const
{
    // With warehouseFixedByLines any line, even one without goods, locks the warehouse.
    return canEditLines() && !(spec_.warehouseFixedByLines && lines_.rowCount() > 0);
}

bool GoodsDocument::setHeader(QStringView column, const QVariant& value)
{
    // Warehouse columns are refused here; everything else is left to HeaderDocument::setHeader.
    if ((isColumn(column, "CKBM") || isColumn(column, "CKMC")) && !canChangeWarehouse())
        return false;
    return HeaderDocument::setHeader(column, value);
}

int GoodsDocument::nextLineNumber() const
{
    int greatest = 0;
    // Takes the greatest DJXH rather than the row count, so numbers stay unique after deletions:
    // DJXH 1, 2 and 5 give 6, no lines give 1, and a value that is not a number counts as 0.
    for (int r = 0; r < lines_.rowCount(); ++r)
        greatest = std::max(greatest, lines_.value(r, u"DJXH").toInt());
    return greatest + 1;
}

int GoodsDocument::appendLine()
{
    if (!canEditLines())
        return -1;
    const int row = lines_.appendRow();
    lines_.setValue(row, u"ID", number_);
    // The new row's empty DJXH counts as 0, so it does not change the result.
    lines_.setValue(row, u"DJXH", nextLineNumber());
    unsaved_ = true;
    return row;
}

bool GoodsDocument::setLine(int row, QStringView column, const QVariant& value)
{
    if (!canEditLines() || row < 0 || row >= lines_.rowCount())
        return false;
    lines_.setValue(row, column, value);
    return true;
}

bool GoodsDocument::writeLine(int row, const QVariantMap& values)
{
    return fillLine(row, values, {});
}

bool GoodsDocument::fillLine(int row, const QVariantMap& values, const QStringList& rules)
{
    if (!canEditLines() || row < 0 || row >= lines_.rowCount())
        return false;
    // Inside editInBatch the value handlers return early, so the line arithmetic runs only for the
    // columns in 'rules', in their order; writeLine passes none.
    editInBatch([&] {
        for (auto it = values.begin(); it != values.end(); ++it)
            lines_.setValue(row, it.key(), it.value());
        if (spec_.lineAmount) {
            for (const QString& column : rules)
                spec_.lineAmount(lines_, row, column, app().login().PriceDecimals);
        }
    });
    return true;
}

bool GoodsDocument::deleteLine(int row)
{
    if (!canEditLines() || row < 0 || row >= lines_.rowCount())
        return false;
    lines_.deleteRow(row);
    return true;
}

bool GoodsDocument::applyQuantityEntry(int row, const QString& text)
{
    // Only text starting with + or - is a quantity entry; anything else returns false for the
    // caller to handle.
    if (text.isEmpty() || (text[0] != u'+' && text[0] != u'-'))
        return false;
    if (!canEditLines() || row < 0 || row >= lines_.rowCount() || lines_.text(row, u"SPBM").isEmpty())
        return false;
    // Takes at most ten characters after the sign: "+3" on a line with SL 5 gives SL 8, and "-2.5"
    // gives SL 2.5.
    const QString digits = text.mid(1, 10);
    if (!IsPlainDecimal(digits))
        return false;
    const auto amount = Decimal::parse(digits);
    if (!amount)
        return false;
    const Decimal quantity = lines_.decimal(row, u"SL") + (text[0] == u'+' ? *amount : -*amount);
    // Writing SL goes through lineValueChanged, so the kind's line arithmetic and the totals
    // follow.
    lines_.setValue(row, u"SL", QVariant::fromValue(quantity));
    return true;
}

void GoodsDocument::headerValueChanged(int, int column)
{
    if (computing_)
        return;
    unsaved_ = true;
    // Only a change of the paid column recomputes, because the owed amount depends on it; other
    // header edits only mark the document unsaved.
    if (!spec_.paid.isEmpty() && header_.columnNames().value(column).compare(spec_.paid, Qt::CaseInsensitive) == 0)
        recomputeTotals();
}

void GoodsDocument::lineValueChanged(int row, int column)
{
    if (computing_)
        return;
    unsaved_ = true;
    const QString name = lines_.columnNames().value(column);
    // The flag is set while the kind's callbacks write into the line, so their writes do not
    // re-enter this handler; it is cleared again if they throw.
    computing_ = true;
    try {
        // A batch change and an amount column change are handled independently, so both may run
        // for one edit.
        if (spec_.batchChanged && name.compare(u"SCPH", Qt::CaseInsensitive) == 0)
            spec_.batchChanged(*this, row);
        if (spec_.lineAmount && spec_.amountColumns.contains(name, Qt::CaseInsensitive))
            spec_.lineAmount(lines_, row, name, app().login().PriceDecimals);
    } catch (...) {
        computing_ = false;
        throw;
    }
    computing_ = false;
    linesChanged();
}

bool GoodsDocument::enterPaid()
{
    // Refused when nothing is open, the kind has no paid column, the document is approved or a
    // paid amount is already there.
    if (!isOpen() || spec_.paid.isEmpty() || approved_ || !header_.value(0, spec_.paid).isNull())
        return false;
    header_.setValue(0, spec_.paid, QVariant::fromValue(header_.decimal(0, spec_.total)));
    return true;
}

void GoodsDocument::linesChanged()
{
    emit linesEdited();
    // With paidTakesTotal the paid amount becomes the sum of JE; the flag keeps headerValueChanged
    // from recomputing before the totals below.
    if (spec_.paidTakesTotal && !spec_.paid.isEmpty() && isOpen() && !approved_) {
        const bool wasComputing = computing_;
        computing_ = true;
        header_.setValue(0, spec_.paid, QVariant::fromValue(lines_.sum(u"JE")));
        computing_ = wasComputing;
    }
    recomputeTotals();
}

void GoodsDocument::recomputeTotals()
{
    // An approved document keeps its stored totals.
    if (!isOpen() || approved_)
        return;
    // The previous flag is restored afterwards, since this also runs inside batch edits and
    // writes.
    const bool wasComputing = computing_;
    computing_ = true;
    const Decimal total = lines_.sum(spec_.totalAmount);
    header_.setValue(0, spec_.total, QVariant::fromValue(total));
    header_.setValue(0, u"ZSL", QVariant::fromValue(lines_.sum(spec_.totalQuantity)));
    if (spec_.moreTotals)
        spec_.moreTotals(header_, lines_);
    if (spec_.computeOwed) {
        Decimal owed = total;
        // A null paid amount counts as nothing paid: total 100 with paid 30 gives QK 70, paid 120
        // gives 0, and no paid amount gives 100.
        if (!spec_.paid.isEmpty() && !header_.value(0, spec_.paid).isNull())
            owed = total - header_.decimal(0, spec_.paid);
        header_.setValue(0, u"QK", QVariant::fromValue(owed.isNegative() ? Decimal(0) : owed));
    }
    computing_ = wasComputing;
    emit totalsChanged();
}

bool GoodsDocument::checkPartyAndLines()
{
    if (!isOpen())
        return false;
    if (header_.text(0, spec_.partyCode).isEmpty() || header_.text(0, spec_.partyName).isEmpty()) {
        ui().message(QStringLiteral("请输入客户编码和姓名!"), Hint, MsgIcon::Information);
        return false;
    }
    if (lines_.rowCount() == 0) {
        ui().message(QStringLiteral("请先选择商品！"), Hint, MsgIcon::Information);
        return false;
    }
    return true;
}

void GoodsDocument::editInBatch(const std::function<void()>& edits)
{
    const bool wasComputing = computing_;
    computing_ = true;
    try {
        edits();
    } catch (...) {
        // On an exception the flag is restored and the totals are redone before rethrowing, so the
        // header does not keep stale totals.
        computing_ = wasComputing;
        recomputeTotals();
        throw;
    }
    computing_ = wasComputing;
    unsaved_ = true;
    // Runs after the flag is restored, so the paid amount and totals are computed once for the
    // whole batch.
    linesChanged();
}

bool GoodsDocument::check(DocumentCheck purpose)
{
    if (!isOpen())
        return false;
    return spec_.check ? spec_.check(*this, purpose) : checkPartyAndLines();
}

void GoodsDocument::prepareWrite()
{
    // Lines without a goods code are deleted before the write; each removal refreshes the totals
    // through rowRemoved.
    if (spec_.dropLinesWithoutGoods)
        dropLinesWithout(u"SPBM");
    if (spec_.operatorWarehouseOnSave)
        header_.setValue(0, u"CKBM", app().login().DefaultWarehouse);
    if (spec_.zeroPaidOnSave) {
        // Only null values become 0, and an empty column name is skipped.
        for (const QString& c : {spec_.paid, QStringLiteral("HK")})
            if (!c.isEmpty() && header_.value(0, c).isNull())
                header_.setValue(0, c, QVariant::fromValue(Decimal(0)));
    }
}

void GoodsDocument::recompute()
{
    recomputeTotals();
}

// Passed as the callback of writeDocument by HeaderDocument::writeBefore.
void GoodsDocument::openColumnsWritten()
{
    // An approved document's ledger rows follow its date.
    db::redateMovementLedger(db_, spec_.headerTable, number_);
}

void GoodsDocument::requery()
{
    // The flag silences the value handlers while both record sets are reread.
    computing_ = true;
    header_.requery();
    lines_.requery();
    computing_ = false;
    refreshApproval();
}

void GoodsDocument::rereadApproved()
{
    requery();
    emit documentChanged();
}

void GoodsDocument::postingFailed(const PostingResult& r)
{
    // A missing cancel right is only reported; the stored document is not reread.
    if (r.status == PostingResult::Status::NoCancelRight) {
        plainMessage(NoCancelRightText);
        return;
    }
    // The write before the posting stored what was typed: the window shows the stored document
    // (approved or cancelled elsewhere, or as it stood).
    requery();
    emit documentChanged();
    ui().message(r.failureText(), spec_.approvalCaption, MsgIcon::Warning);
}

void GoodsDocument::posted(const PostingResult& r)
{
    // The posting's warnings come before the success message, then the window gets the stored
    // document.
    for (const QString& w : r.warnings)
        plainMessage(w);
    requery();
    unsaved_ = false;
    emit documentChanged();
    ui().message(r.successText(), spec_.approvalCaption);
    // An approved document without lines is reported and written once more.
    if (lines_.rowCount() == 0 && spec_.warnLostLines) {
        plainMessage(QStringLiteral("当前单据存在丢失明细风险！"));
        write();
    }
}

QString GoodsDocument::stepNumber(int delta)
{
    // Only the last five characters are stepped: RK00012 with -1 gives tail 00012, then 11, and
    // loads RK00011.
    const QString tail = number_.right(5);
    bool ok = false;
    const long long n = tail.toLongLong(&ok);
    if (!ok) {
        ui().showError(QStringLiteral("“%1”不是有效的整数").arg(tail));
        return {};
    }
    // At least five digits after the sign, then the last five characters.
    const long long stepped = n + delta;
    // With numberStepStopsAtZero a step below zero returns the current number without reloading
    // it.
    if (stepped < 0 && spec_.numberStepStopsAtZero)
        return number_;
    const QString digits = (QString(stepped < 0 ? QStringLiteral("-") : QString()) +
                            QString::number(stepped < 0 ? -stepped : stepped).rightJustified(5, u'0'))
                               .right(5);
    const QString next = number_.left(number_.size() - tail.size()) + digits;
    load(next);
    return next;
}

}  // namespace lanxu
