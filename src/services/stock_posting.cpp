/*
 * Posts a stock document in one transaction. Approving or cancelling first flips the header's SH
 * flag, then reads the header and lines, lets the document kind turn each line into stock moves,
 * locks the touched KC_KCDTB rows, applies the moves in memory, writes ledger rows and the net
 * change of each stock row, and runs the kind's final check. A cancellation applies each move with
 * its sign turned around by sign(). Any failure throws, so the commit at the end is skipped, and
 * postDocument turns the exception into a failed result.
 */
#include "services/stock_posting.h"

#include "base/settings.h"
#include "db/movement_ledger.h"
#include "db/schema.h"
#include "services/relative_update.h"
#include "session/app_context.h"
#include "session/rights.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace lanxu {

namespace {

// The batch key of a stock row without a batch; every move's empty batch is stored as this.
const QString NoBatch = QStringLiteral(" ");

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

int scaleOf(QStringView table, QStringView column)
{
    const db::ColumnDef* def = db::findColumn(table, column);
    // A column unknown to the schema is read with 4 places.
    return def ? def->scale : 4;
}

// Table and column names reach SQL only when the schema knows them.
void requireColumn(const QString& table, const QString& column)
{
    // Throws std::invalid_argument, which postDocument reports as the failure text.
    if (!db::findColumn(table, column))
        throw std::invalid_argument("posting: unknown column " + table.toStdString() + "." + column.toStdString());
}

QString batchOf(const QString& batch)
{
    return batch.isEmpty() ? NoBatch : batch;
}

}  // namespace

QString postingOperationName(PostingOperation op)
{
    return op == PostingOperation::Approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
}

PostingSettings PostingSettings::current()
{
    PostingSettings s;
    // Read at call time, so each posting uses the settings as they are then.
    s.negativeStockForbidden = settings::flag(settings::xsd::NOFKC);
    s.priceDecimals = app().login().PriceDecimals;
    return s;
}

QString PostingResult::failureText() const
{
    return postingOperationName(operation) + QStringLiteral("失败！") + reason;
}

QString PostingResult::successText() const
{
    return postingOperationName(operation) + QStringLiteral("成功！");
}

PostingFailed::PostingFailed(const QString& reason)
    : std::runtime_error(reason.toStdString()), reason_(reason)
{
}

// A locked stock row: its values when locked and as moved so far.
struct Posting::StockRow {
    QString warehouse, goods, batch;
    // The Before values are those read when locked; writeStockRows writes only the difference from
    // them. held (JCSL) is left out of the valued quantity.
    Decimal quantity, value, cost, held;
    Decimal quantityBefore, valueBefore, heldBefore;
    QVariant expiry;
    bool expiryChanged = false;
    bool costChanged = false;
};

Posting::Posting(db::Database& db, const PostingKind& kind, const QString& id, PostingOperation op,
                 const PostingSettings& settings)
    : db_(db), kind_(kind), id_(id), op_(op), settings_(settings), header_(db), lines_(db)
{
}

// Defined here, where StockRow is complete, so the owned rows can be destroyed.
Posting::~Posting() = default;

QVariant Posting::header(QStringView column) const
{
    // readDocument makes sure the header has exactly one row.
    return header_.value(0, column);
}

QString Posting::headerText(QStringView column) const
{
    return header_.text(0, column);
}

Decimal Posting::headerDecimal(QStringView column) const
{
    return header_.decimal(0, column);
}

int Posting::lineCount() const
{
    // A kind without a line table leaves the lines unopened, which counts as no lines.
    return lines_.isOpen() ? lines_.rowCount() : 0;
}

QVariant Posting::line(int row, QStringView column) const
{
    return lines_.value(row, column);
}

QString Posting::lineText(int row, QStringView column) const
{
    return lines_.text(row, column);
}

Decimal Posting::lineDecimal(int row, QStringView column) const
{
    return lines_.decimal(row, column);
}

void Posting::fail(const QString& reason)
{
    // Never returns; callers rely on this to stop at the first failure.
    throw PostingFailed(reason);
}

void Posting::warn(const QString& text)
{
    warnings_ << text;
}

void Posting::moveStock(StockMove move)
{
    if (currentLine_ < 0)
        throw std::logic_error("moveStock outside the lines of a posting");
    if (move.warehouse.isEmpty())
        fail(QStringLiteral("请先选择仓库！"));
    move.batch = batchOf(move.batch);
    // Numbers count from 1 in the order of the moves and become the ledger's XH.
    const int number = int(moves_.size()) + 1;
    moves_.push_back({std::move(move), currentLine_, nullptr, number, {}});
}

void Posting::moveBalance(const QString& table, const QString& code,
                          const std::vector<std::pair<QString, Decimal>>& amounts, const QString& missingText)
{
    requireColumn(table, QStringLiteral("BM"));
    QStringList sets;
    QVariantList params;
    for (const auto& [column, amount] : amounts) {
        requireColumn(table, column);
        sets << column + QStringLiteral(" = ") + movedColumn(db_, table, column, '+');
        // The amount times sign(): 50 adds 50 on approval and takes 50 off on cancellation.
        params << dec(amount * sign());
    }
    params << code;
    const int moved = db_.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE BM = ?").arg(table, sets.join(QStringLiteral(", "))), params);
    // The text's %1 receives the code; an unknown code updates no row and fails.
    if (moved != 1)
        fail((missingText.isEmpty() ? QStringLiteral("往来单位“%1”不存在！") : missingText).arg(code));
}

void Posting::requireAtLeast(const QString& table, const QString& code, const QString& column,
                             const Decimal& amount, const QString& text)
{
    requireColumn(table, QStringLiteral("BM"));
    requireColumn(table, column);
    // Cast, so the comparison is numeric whatever type the driver binds the amount as.
    const int rows = db_.execute(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE BM = ? AND COALESCE(%2, 0) >= CAST(? AS NUMERIC)")
                                     .arg(table, column),
                                 {code, dec(amount)});
    if (rows != 1)
        fail(text);
}

void Posting::flipApproval()
{
    requireColumn(kind_.headerTable, QStringLiteral("SH"));
    // The condition on SH makes the update itself the claim: of two workstations posting the same
    // document, only one updates a row.
    const QString sql = approving()
                            ? QStringLiteral("UPDATE %1 SET SH = 'T' WHERE ID = ? AND COALESCE(SH, 'F') <> 'T'")
                            : QStringLiteral("UPDATE %1 SET SH = 'F' WHERE ID = ? AND COALESCE(SH, 'F') = 'T'");
    if (approving())
        db::lockDocumentApproval(db_, kind_.headerTable, id_);
    if (db_.execute(sql.arg(kind_.headerTable), {id_}) == 1)
        return;
    // No updated row is either an unsaved document or one already flipped by another workstation;
    // the count tells which.
    const QVariant exists =
        db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(kind_.headerTable), {id_});
    if (exists.toInt() == 0)
        fail(QStringLiteral("当前单据尚未保存！"));
    fail(approving() ? QStringLiteral("该单据已被其他工作站审核！")
                     : QStringLiteral("该单据已被其他工作站取消审核！"));
}

void Posting::readDocument()
{
    header_.open(kind_.headerTable, QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kind_.headerTable), {id_});
    if (header_.rowCount() != 1)
        fail(QStringLiteral("当前单据尚未保存！"));
    // A settled document cannot be cancelled; a zero settled column allows it.
    if (!approving() && !kind_.settledColumn.isEmpty() && !headerDecimal(kind_.settledColumn).isZero())
        fail(QStringLiteral("当前单据已结算，不能取消审核！"));
    if (!kind_.lineTable.isEmpty()) {
        QStringList order;
        // Each column of lineOrder is checked against the schema before it reaches ORDER BY.
        for (const QString& c : kind_.lineOrder.split(u',')) {
            order << c.trimmed();
            requireColumn(kind_.lineTable, order.last());
        }
        lines_.open(kind_.lineTable,
                    QStringLiteral("SELECT * FROM %1 WHERE ID = ? ORDER BY %2").arg(kind_.lineTable, order.join(u", ")),
                    {id_});
    }
}

void Posting::lockStockRows()
{
    // One entry per stock key; keys compare without case, as the database does.
    auto fold = [](const StockMove& m) {
        // The first move's spelling of a key is the one used for the row's SQL.
        return std::make_tuple(m.warehouse.toCaseFolded(), m.goods.toCaseFolded(), m.batch.toCaseFolded());
    };
    std::map<std::tuple<QString, QString, QString>, StockRow*> byKey;
    for (PendingMove& p : moves_) {
        // Moves on the same row share one StockRow, so several lines on one row add up before
        // anything is written.
        auto [it, added] = byKey.try_emplace(fold(p.move), nullptr);
        if (added) {
            rows_.push_back(std::make_unique<StockRow>());
            StockRow& r = *rows_.back();
            r.warehouse = p.move.warehouse;
            r.goods = p.move.goods;
            r.batch = p.move.batch;
            it->second = &r;
        }
        p.row = it->second;
    }

    // The map is ordered, so every posting creates and locks rows in the same order.
    const QString insert = QStringLiteral("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH) VALUES (?, ?, ?) "
                                          "ON CONFLICT (CKBM, SPBM, SCPH) DO NOTHING");
    const QString select = QStringLiteral("SELECT KCSL, KCJE, CBJJ, JCSL, YXQZ FROM KC_KCDTB "
                                          "WHERE CKBM = ? AND SPBM = ? AND SCPH = ?") +
                           (db_.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString());
    for (auto& [key, row] : byKey) {
        const QVariantList k{row->warehouse, row->goods, row->batch};
        db_.execute(insert, k);
        QSqlQuery q = db_.exec(select, k);
        if (!q.next())
            throw db::DbError(QStringLiteral("stock row missing after insert"), select);
        row->quantity = row->quantityBefore = Decimal::fromVariant(q.value(0), scaleOf(u"KC_KCDTB", u"KCSL"));
        row->value = row->valueBefore = Decimal::fromVariant(q.value(1), scaleOf(u"KC_KCDTB", u"KCJE"));
        row->cost = Decimal::fromVariant(q.value(2), scaleOf(u"KC_KCDTB", u"CBJJ"));
        row->held = row->heldBefore = Decimal::fromVariant(q.value(3), scaleOf(u"KC_KCDTB", u"JCSL"));
        row->expiry = q.value(4);
    }
}

// A posting starts the document's ledger rows afresh: a cancellation leaves none, an approval
// writes one per move. The document leaves the ledger's queue first (the flag's change queued
// it), before any totals row is taken.
void Posting::clearLedger()
{
    db::ledgerDocumentPosted(db_, db::ledgerKind(kind_.headerTable), id_);
    db::removeFromLedgerTotals(db_, db::ledgerKind(kind_.headerTable), id_);
    db_.execute(QStringLiteral("DELETE FROM %1 WHERE DJLX = ? AND ID = ?").arg(db::MovementLedgerTable),
                {db::ledgerKind(kind_.headerTable), id_});
}

// The move's ledger row: the header's date and mode and the line's quantity, amount and margin
// copied as stored, the stock row and the quantity moved from the move.
void Posting::writeLedgerRow(const PendingMove& pending)
{
    // Built once per posting, on the first row, and cached.
    if (ledgerInsert_.isEmpty()) {
        auto lineColumn = [this](const char* column) {
            // A line column missing from the line table is written as NULL.
            return db::findColumn(kind_.lineTable, QString::fromLatin1(column)) ? QStringLiteral("m.") + QLatin1String(column)
                                                                          : QStringLiteral("NULL");
        };
        requireColumn(kind_.headerTable, QStringLiteral("RQ"));
        requireColumn(kind_.lineTable, QStringLiteral("DJXH"));
        const QString mode = db::findColumn(kind_.headerTable, u"MS") ? QStringLiteral("z.MS") : QStringLiteral("NULL");
        // A transfer's move code tests the sign of the quantity, bound once more.
        const QString move = db::ledgerMoveExpression(db::ledgerKind(kind_.headerTable), mode,
                                                      QStringLiteral("CAST(? AS NUMERIC)"));
        // When the move expression binds the quantity, one more value is bound right after the
        // quantity.
        ledgerBindsQuantity_ = move.contains(QLatin1Char('?'));
        // The header z joins its line m on DJXH and SPBM, so SL, JE and ML come from the stored
        // line; the LEFT JOIN still writes a row when no line matches, with those NULL.
        ledgerInsert_ =
            QStringLiteral("INSERT INTO %1 (DJLX, ID, XH, DJXH, RQ, CKBM, SPBM, SCPH, MS, KCSL, SL, JE, ML, YDLX, RQBM) "
                           "SELECT ?, z.ID, CAST(? AS INTEGER), CAST(? AS INTEGER), z.RQ, ?, ?, ?, %2, ?, %3, %4, %5, "
                           "%8, %9 "
                           "FROM %6 z LEFT JOIN %7 m ON m.ID = z.ID AND m.DJXH = CAST(? AS INTEGER) AND m.SPBM = ? "
                           "WHERE z.ID = ?")
                .arg(db::MovementLedgerTable, mode, lineColumn("SL"), lineColumn("JE"), lineColumn("ML"),
                     kind_.headerTable, kind_.lineTable,
                     move, db::ledgerDayExpression(db_.dialect(), QStringLiteral("z.RQ")));
    }
    const StockMove& m = pending.move;
    const QVariant lineNumber = line(pending.line, u"DJXH");
    QVariantList values{db::ledgerKind(kind_.headerTable), pending.number, lineNumber, m.warehouse, m.goods,
                        m.batch, dec(m.quantity)};
    if (ledgerBindsQuantity_)
        values << dec(m.quantity);
    values << lineNumber << lineText(pending.line, u"SPBM") << id_;
    db_.execute(ledgerInsert_, values);
}

// Every posted line passes here, in line order, with its row locked.
void Posting::applyStockMove(PendingMove& pending)
{
    // Ledger rows are written only on approval, so the quantity goes in unsigned.
    if (approving())
        writeLedgerRow(pending);
    const StockMove& m = pending.move;
    StockRow& row = *pending.row;
    // Only a batched row takes the move's expiry.
    if (!m.expiry.isNull() && m.expiry.isValid() && m.batch != NoBatch) {
        row.expiry = m.expiry;
        row.expiryChanged = true;
    }
    row.quantity += m.quantity * sign();
    const Decimal valueBefore = row.value;
    // A valueOnApproval sets the value outright; movedValue records the resulting change, e.g. 100
    // to 80 gives -20.
    if (approving() && m.valueOnApproval)
        row.value = *m.valueOnApproval;
    else
        row.value += m.value * sign();
    row.held += m.held * sign();
    pending.movedValue = row.value - valueBefore;

    // The average cost is recomputed only while the valued quantity is positive, otherwise CBJJ
    // keeps its value: value 80, quantity 10, held 2 gives 80 / 8 = 10.00 at 2 places.
    if (const Decimal valued = valuedQuantity(row.quantity, row.held); valued.sign() > 0) {
        row.cost = row.value.divided(valued, m.costPlaces, Rounding::AddHalfThenCut);
        row.costChanged = true;
    }
    // Tested after each move against the running quantity, so a later move refilling the row does
    // not undo a refusal; Warn may add the same text more than once.
    if (row.quantity.isNegative() && settings_.negativeStockForbidden) {
        if (m.negative == NegativeStock::Refuse)
            fail(m.negativeText);
        if (m.negative == NegativeStock::Warn)
            warn(m.negativeText);
    }
}

void Posting::writeStockRows()
{
    for (const auto& r : rows_) {
        // Relative to the locked values, so the write adds exactly what the lines moved.
        QStringList sets{QStringLiteral("KCSL = ") + movedColumn(db_, u"KC_KCDTB", u"KCSL", '+'),
                         QStringLiteral("KCJE = ") + movedColumn(db_, u"KC_KCDTB", u"KCJE", '+')};
        QVariantList params{dec(r->quantity - r->quantityBefore), dec(r->value - r->valueBefore)};
        // JCSL and the cost and expiry are written only when they changed.
        if (r->held != r->heldBefore) {
            sets << QStringLiteral("JCSL = ") + movedColumn(db_, u"KC_KCDTB", u"JCSL", '+');
            params << dec(r->held - r->heldBefore);
        }
        if (r->costChanged) {
            sets << QStringLiteral("CBJJ = ?");
            params << dec(r->cost);
        }
        if (r->expiryChanged) {
            sets << QStringLiteral("YXQZ = ?");
            params << r->expiry;
        }
        params << r->warehouse << r->goods << r->batch;
        db_.execute(QStringLiteral("UPDATE KC_KCDTB SET %1 WHERE CKBM = ? AND SPBM = ? AND SCPH = ?")
                        .arg(sets.join(QStringLiteral(", "))),
                    params);
    }
}

void Posting::writeKeptValues()
{
    // Kept values exist only for an approval; the cancellation reads them back from the lines.
    if (!approving())
        return;
    for (const PendingMove& p : moves_) {
        const QString& column = p.move.keepMovedValue;
        if (column.isEmpty())
            continue;
        requireColumn(kind_.lineTable, column);
        db_.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ? AND DJXH = ?").arg(kind_.lineTable, column),
                    {dec(p.movedValue), id_, line(p.line, u"DJXH")});
    }
}

QStringList Posting::run()
{
    // Every step runs in this transaction; a throw before commit leaves the database unchanged by
    // this posting.
    db::Transaction tx(db_);
    // Flipped first, so a concurrent posting of the same document fails before it reads anything.
    flipApproval();
    readDocument();
    if (kind_.lineMoves) {
        // currentLine_ is set only during this loop, which is what lets moveStock check where it
        // is called.
        for (currentLine_ = 0; currentLine_ < lineCount(); ++currentLine_)
            kind_.lineMoves(*this, currentLine_);
        currentLine_ = -1;
    }
    // Rows are locked only after every move is known, in the map's key order.
    lockStockRows();
    // Only kinds with line moves keep ledger rows.
    if (kind_.lineMoves)
        clearLedger();
    for (PendingMove& p : moves_)
        applyStockMove(p);
    if (kind_.lineMoves)
        db::addToLedgerTotals(db_, db::ledgerKind(kind_.headerTable), id_);
    writeStockRows();
    writeKeptValues();
    // Runs after the writes; a failure here still undoes them, since commit is never reached.
    if (kind_.afterLines)
        kind_.afterLines(*this);
    tx.commit();
    return warnings_;
}

Decimal valuedQuantity(const Decimal& quantity, const Decimal& held)
{
    return quantity - held;
}

QString valuedQuantitySql(const QString& alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // The SQL twin of valuedQuantity, with NULL read as 0; alias "k" yields "k.KCSL".
    return QStringLiteral("(COALESCE(%1KCSL, 0) - COALESCE(%1JCSL, 0))").arg(prefix);
}

bool mayCancel(db::Database& db, const QString& operatorCode, const PostingKind& kind)
{
    // Only kinds that ask for it require right "12" to cancel.
    if (!kind.cancelNeedsRight)
        return true;
    return RightsService::employeeHasRight(db, operatorCode, QStringLiteral("12"));
}

PostingResult postDocument(db::Database& db, const QString& operatorCode, const PostingKind& kind,
                           const QString& id, PostingOperation op, const PostingSettings& settings)
{
    PostingResult result;
    result.operation = op;
    try {
        // Checked before any posting starts, so a refused cancellation touches nothing.
        if (op == PostingOperation::Cancel && !mayCancel(db, operatorCode, kind)) {
            result.status = PostingResult::Status::NoCancelRight;
            result.reason = NoCancelRightText;
            return result;
        }
        Posting posting(db, kind, id, op, settings);
        result.warnings = posting.run();
        result.status = PostingResult::Status::Posted;
    } catch (const PostingFailed& e) {
        result.status = PostingResult::Status::Failed;
        result.reason = e.reason();
    } catch (const db::DbError& e) {
        result.status = PostingResult::Status::Failed;
        result.reason = e.message();
    } catch (const std::exception& e) {
        result.status = PostingResult::Status::Failed;
        result.reason = QString::fromStdString(e.what());
    }
    return result;
}

}  // namespace lanxu
