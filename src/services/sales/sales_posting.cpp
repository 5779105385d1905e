/*
 * Defines the posting kinds of sales (XSD_ZB, XSD_MX) and sales returns (XTD_ZB, XTD_MX) for the
 * Posting framework. lineMoves turns each goods line into a StockMove, and afterLines checks the
 * header, keeps the deposit register JCD_ZB and moves the member totals. The header's MS chooses
 * the sale mode. The same hooks run for approval and for its cancellation, with p.approving() and
 * p.sign() choosing the direction. depositNamedBy and modeLinesRefusal are also public, so a
 * caller can check lines before saving.
 */
#include "services/sales/sales_posting.h"

#include "db/schema.h"
#include "services/goods_document.h"
#include "services/member_totals.h"
#include "services/number_format.h"
#include "services/relative_update.h"

#include <QSqlQuery>
#include <algorithm>

namespace lanxu::sales {

namespace {

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

// Sales lines refuse negative stock when it is forbidden.
StockMove lineMove(Posting& p, int line)
{
    StockMove m = goodsLineMove(p, line);
    m.negative = NegativeStock::Refuse;
    m.negativeText = RefusedNegativeStockText;
    return m;
}

SaleMode modeOf(Posting& p)
{
    // Any MS other than 2 or 3, including 0, is a plain sale.
    const int ms = p.header(u"MS").toInt();
    return ms == 2 ? SaleMode::Deposit : ms == 3 ? SaleMode::Withdrawal : SaleMode::Sale;
}

// The one goods line of a deposit or withdrawal.
int singleLine(Posting& p, const QString& tooManyText)
{
    // Lines without goods are skipped; a second goods line fails with tooManyText, and no goods
    // line at all fails with the select-goods text.
    int found = -1;
    for (int i = 0; i < p.lineCount(); ++i) {
        if (!lineHasGoods(p, i))
            continue;
        if (found >= 0)
            p.fail(tooManyText);
        found = i;
    }
    if (found < 0)
        p.fail(QStringLiteral("请先选择商品！"));
    return found;
}

QString memberCode(Posting& p)
{
    return p.headerText(u"KHBM");
}

void moveMember(Posting& p, bool add, const Decimal& storedValue)
{
    // A false result means no member row for KHBM. ZJE, QK, the stored value and JF are added when
    // add is true and taken off otherwise.
    if (!UpdateMemberTotals(p.db(), memberCode(p), add, p.headerDecimal(u"ZJE"), p.headerDecimal(u"QK"), storedValue,
                            p.headerDecimal(u"JF")))
        p.fail(QStringLiteral("客户“%1”不存在！").arg(memberCode(p)));
}

// The stored-value payment may not exceed the balance; the check runs on the locked row, so two
// workstations cannot both spend the same balance.
void requireBalance(Posting& p, const Decimal& storedValue)
{
    // A zero or negative stored-value payment needs no balance check.
    if (storedValue.sign() <= 0)
        return;
    // The UPDATE leaves ZHYE as it is but locks the row, and it matches only when the balance
    // covers the payment, with a null balance counted as 0. A balance of 50 against a payment of
    // 80 matches 0 rows and fails.
    const int rows = p.db().execute(
        QStringLiteral("UPDATE BM_KH SET ZHYE = ZHYE WHERE BM = ? AND COALESCE(ZHYE, 0) >= ?"),
        {memberCode(p), dec(storedValue)});
    if (rows != 1)
        p.fail(BalanceTooLowText);
}

// The deposit register row a withdrawal line names in its remark, locked.
struct DepositRow {
    QString member, goods;
    Decimal withdrawn, remaining;
};

DepositRow lockDeposit(Posting& p, const QString& depositId)
{
    // FOR UPDATE is added only on PostgreSQL; on other databases the row is read without it.
    const QString sql = QStringLiteral("SELECT KHBM, SPBM, TQSL, SYSL FROM JCD_ZB WHERE ID = ?") +
                        (p.db().isPostgres() ? QStringLiteral(" FOR UPDATE") : QString());
    QSqlQuery q = p.db().exec(sql, {depositId});
    if (!q.next())
        p.fail(QStringLiteral("寄存单“%1”不存在！").arg(depositId));
    DepositRow r{q.value(0).toString(), q.value(1).toString(), Decimal::fromVariant(q.value(2), 2),
                 Decimal::fromVariant(q.value(3), 2)};
    // finish() releases the result before later statements run on the same connection.
    q.finish();
    return r;
}

void moveDeposit(Posting& p, const QString& depositId, const Decimal& withdrawn)
{
    // The same amount is bound twice, once for the TQSL expression and once for the SYSL
    // expression.
    p.db().execute(QStringLiteral("UPDATE JCD_ZB SET TQSL = %1, SYSL = %2 WHERE ID = ?")
                       .arg(movedColumn(p.db(), u"JCD_ZB", u"TQSL", '+'), movedColumn(p.db(), u"JCD_ZB", u"SYSL", '-')),
                   {dec(withdrawn), dec(withdrawn), depositId});
}

void depositRegister(Posting& p)
{
    const SaleMode mode = modeOf(p);
    // A deposit is approved by inserting a register row under the document's own id, with TQSL 0
    // and SYSL equal to SL.
    if (mode == SaleMode::Deposit) {
        const int line = singleLine(p, DepositOneLineText);
        if (p.approving()) {
            const Decimal sl = p.lineDecimal(line, u"SL");
            p.db().execute(QStringLiteral("INSERT INTO JCD_ZB (ID, RQ, KHBM, KHMC, SPBM, SPMC, JCSL, TQSL, SYSL) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {p.documentId(), p.header(u"RQ"), memberCode(p),
                            fitToColumn(u"JCD_ZB", u"KHMC", p.headerText(u"KHMC")), p.lineText(line, u"SPBM"),
                            fitToColumn(u"JCD_ZB", u"SPMC", p.lineText(line, u"SPMC")), dec(sl), dec(Decimal()),
                            dec(sl)});
            return;
        }
        // Goods already handed over cannot be put back on deposit by a cancellation.
        if (!lockDeposit(p, p.documentId()).withdrawn.isZero())
            p.fail(QStringLiteral("该寄存单已有提取，请先取消提取单的审核！"));
        // The register row is deleted only after the check above finds nothing withdrawn from it.
        p.db().execute(QStringLiteral("DELETE FROM JCD_ZB WHERE ID = ?"), {p.documentId()});
        return;
    }
    if (mode == SaleMode::Withdrawal) {
        const int line = singleLine(p, WithdrawalOneLineText);
        // A withdrawal names its deposit by the line's BZ remark.
        const QString depositId = p.lineText(line, u"BZ");
        const Decimal sl = p.lineDecimal(line, u"SL");
        const DepositRow row = lockDeposit(p, depositId);
        // Only approval checks the remaining quantity; a cancellation moves the quantity back
        // without this check.
        if (p.approving() && sl > row.remaining)
            p.fail(QStringLiteral("提取数量超过寄存单“%1”的剩余数量！").arg(depositId));
        moveDeposit(p, depositId, sl * p.sign());
    }
}

// A sale pays no money out and takes no debt off the member, whatever wrote it.
void requireNothingBelowZero(Posting& p)
{
    // Both the receivable ZJE and the debt QK must be zero or above.
    const Decimal total = p.headerDecimal(u"ZJE");
    if (total.isNegative())
        p.fail(QStringLiteral("本单应收金额%1小于0，不能审核！").arg(AmountText(total)));
    const Decimal owed = p.headerDecimal(u"QK");
    if (owed.isNegative())
        p.fail(QStringLiteral("本单欠款金额%1小于0，不能审核！").arg(AmountText(owed)));
}

}  // namespace

std::optional<NamedDeposit> depositNamedBy(db::Database& db, const QString& remark)
{
    // A blank remark names no deposit and runs no query.
    if (remark.trimmed().isEmpty())
        return std::nullopt;
    // The remark is bound untrimmed and must equal the deposit id exactly.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, KHBM, SPBM FROM JCD_ZB WHERE ID = ?"), {remark});
    if (!q.next())
        return std::nullopt;
    return NamedDeposit{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

std::optional<QString> modeLinesRefusal(db::Database& db, int mode, const QString& member,
                                        const QList<ModeLine>& lines)
{
    const bool withdrawal = mode == int(SaleMode::Withdrawal);
    const auto goodsLines = std::count_if(lines.cbegin(), lines.cend(),
                                          [](const ModeLine& l) { return !l.goods.trimmed().isEmpty(); });
    if (goodsLines > 1 && mode == int(SaleMode::Deposit))
        return DepositOneLineText;
    if (goodsLines > 1 && withdrawal)
        return WithdrawalOneLineText;
    for (const ModeLine& line : lines) {
        if (line.goods.trimmed().isEmpty())
            continue;
        const std::optional<NamedDeposit> deposit = depositNamedBy(db, line.remark);
        // In a sale or a deposit, a line whose remark names an existing deposit is refused, so
        // withdrawn goods are posted only as a withdrawal.
        if (!withdrawal) {
            if (deposit)
                return QStringLiteral("商品“%1”是从寄存单“%2”提取的，只能在“提取”中保存和审核：请删除该行，或选回“提取”！")
                    .arg(line.goods, deposit->id);
            continue;
        }
        // A withdrawal line must name an existing deposit: a remark that is not blank gets the
        // no-such-deposit text, and a blank remark gets the not-from-a-deposit text.
        if (!deposit) {
            if (!line.remark.trimmed().isEmpty())
                return QStringLiteral("寄存单“%1”不存在！").arg(line.remark);
            return QStringLiteral("商品“%1”不是从寄存单提取的，“提取”只能有寄存列表中双击取出的商品：请删除该行，或选回“销售”！")
                .arg(line.goods);
        }
        // The deposit must belong to this member and hold this goods; both compare without case.
        if (deposit->member.compare(member, Qt::CaseInsensitive) != 0 ||
            deposit->goods.compare(line.goods, Qt::CaseInsensitive) != 0)
            return QStringLiteral("寄存单“%1”不是本客户寄存的该商品！").arg(deposit->id);
    }
    return std::nullopt;
}

PostingKind salePostingKind()
{
    PostingKind k;
    k.headerTable = QStringLiteral("XSD_ZB");
    k.lineTable = QStringLiteral("XSD_MX");
    k.settledColumn = QStringLiteral("HK");
    // Per mode: a sale moves quantity -SL and value -JJ×SL; a deposit moves value -JJ×SL and held
    // +SL, leaving quantity as it is; a withdrawal moves quantity -SL and held -SL, leaving value
    // as it is. Depositing 3 at JJ 10 gives value -30 and held 3, and withdrawing those 3 later
    // gives quantity -3 and held -3.
    k.lineMoves = [](Posting& p, int line) {
        if (!lineHasGoods(p, line))
            return;
        const Decimal sl = p.lineDecimal(line, u"SL");
        const Decimal cost = p.lineDecimal(line, u"JJ") * sl;
        StockMove m = lineMove(p, line);
        // The cost of a sale rounds to the login's price decimals; returns use 3 places.
        m.costPlaces = p.settings().priceDecimals;
        switch (modeOf(p)) {
        case SaleMode::Sale:
            m.quantity = -sl;
            m.value = -cost;
            break;
        case SaleMode::Deposit:
            m.value = -cost;
            m.held = sl;
            break;
        case SaleMode::Withdrawal:
            m.quantity = -sl;
            m.held = -sl;
            break;
        }
        p.moveStock(std::move(m));
    };
    k.afterLines = [](Posting& p) {
        // The amount and mode checks run only on approval; a cancellation skips them.
        if (p.approving()) {
            requireNothingBelowZero(p);
            QList<ModeLine> lines;
            for (int i = 0; i < p.lineCount(); ++i)
                if (lineHasGoods(p, i))
                    lines.append({p.lineText(i, u"SPBM"), p.lineText(i, u"BZ")});
            if (const auto refusal = modeLinesRefusal(p.db(), p.header(u"MS").toInt(), memberCode(p), lines))
                p.fail(*refusal);
        }
        depositRegister(p);
        const Decimal storedValue = p.headerDecimal(u"SS_CZ");
        if (p.approving())
            requireBalance(p, storedValue);
        // ZJRQ takes the document date on approval and on cancellation alike.
        p.db().execute(QStringLiteral("UPDATE BM_KH SET ZJRQ = ? WHERE BM = ?"), {p.header(u"RQ"), memberCode(p)});
        moveMember(p, p.approving(), storedValue);
    };
    return k;
}

PostingKind salesReturnPostingKind()
{
    PostingKind k;
    k.headerTable = QStringLiteral("XTD_ZB");
    k.lineTable = QStringLiteral("XTD_MX");
    k.settledColumn = QStringLiteral("HK");
    k.lineMoves = [](Posting& p, int line) {
        if (!lineHasGoods(p, line))
            return;
        const Decimal sl = p.lineDecimal(line, u"SL");
        StockMove m = lineMove(p, line);
        // A return puts SL back into stock at value JJ×SL.
        m.quantity = sl;
        m.value = p.lineDecimal(line, u"JJ") * sl;
        m.costPlaces = 3;
        p.moveStock(std::move(m));
    };
    // The member totals move the opposite way to a sale: taken off on approval and added back on
    // cancellation, with no stored-value payment.
    k.afterLines = [](Posting& p) { moveMember(p, !p.approving(), Decimal()); };
    return k;
}

}  // namespace lanxu::sales
