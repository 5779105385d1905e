/*
 * Defines the receipt, payment and recharge posting kinds and the settlement they run after a
 * posting's lines. settle() passes each line through settleLine(), which moves one settled
 * document's QK and HK in a single guarded UPDATE. It then checks the line total against the
 * header and moves the party's balances.
 */
#include "services/cash_postings.h"

#include "services/member_totals.h"
#include "services/relative_update.h"

namespace lanxu {

namespace {

// Wraps a Decimal as a bound parameter for the settlement statements.
QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

SettlementSpec makeReceipt()
{
    SettlementSpec s;
    s.numberKind = QStringLiteral("SKD");
    s.headerTable = QStringLiteral("SKD_ZB");
    s.lineTable = QStringLiteral("SKD_MX");
    s.partyTable = QStringLiteral("BM_KH");
    s.partyCode = QStringLiteral("KHBM");
    s.partyName = QStringLiteral("KHMC");
    s.settledParty = QStringLiteral("KHBM");
    s.storedValue = true;
    // Receipts settle sales documents (paid column SS) at +1 and their returns (paid column SF) at
    // -1; only receipts draw on stored value.
    s.settled = {{QStringLiteral("销售出库单"), QStringLiteral("XSD_ZB"), QStringLiteral("SS"), +1},
                 {QStringLiteral("销售退货单"), QStringLiteral("XTD_ZB"), QStringLiteral("SF"), -1}};
    return s;
}

SettlementSpec makePayment()
{
    SettlementSpec s;
    s.numberKind = QStringLiteral("FKD");
    s.headerTable = QStringLiteral("FKD_ZB");
    s.lineTable = QStringLiteral("FKD_MX");
    s.partyTable = QStringLiteral("BM_GHS");
    s.partyCode = QStringLiteral("GHSBM");
    s.partyName = QStringLiteral("GHSMC");
    s.settledParty = QStringLiteral("GHSBM");
    // Payments settle purchase receipts at +1 and purchase returns at -1, with the paid columns
    // the other way round from receipts.
    s.settled = {{QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), QStringLiteral("SF"), +1},
                 {QStringLiteral("采购退货单"), QStringLiteral("THD_ZB"), QStringLiteral("SS"), -1}};
    return s;
}

// A line's document: approval takes the amount off its owed QK and onto its settled HK, only
// while it is approved, of the party and owes at least the amount; cancellation puts it back
// while HK still holds it.
void settleLine(Posting& p, const SettlementSpec& spec, const QString& party, int line)
{
    const QString text = p.lineText(line, u"DJLX");
    const QString id = p.lineText(line, u"DJ_ID");
    const SettledDocumentKind* kind = spec.settledKind(text);
    if (!kind)
        p.fail(QStringLiteral("单据类型“%1”不能结算！").arg(text));
    // The sign turns a return's negated BCSK positive: a return line with BCSK -50 and sign -1
    // settles 50, while -50 on a sales line gives -50 and is refused below.
    const Decimal amount = p.lineDecimal(line, u"BCSK") * kind->sign;
    if (amount.isZero())
        return;
    if (amount.isNegative())
        p.fail(QStringLiteral("%1“%2”的本次金额与其欠款方向相反！").arg(text, id));
    const bool approving = p.approving();
    // Approval moves QK down and HK up and guards QK; cancellation moves them back and guards HK.
    // The parameters follow the placeholders: the two moves, the document id, the party, then the
    // guard amount.
    const QString sql =
        QStringLiteral("UPDATE %1 SET QK = %2, HK = %3 WHERE ID = ? AND SH = 'T' AND %4 = ? "
                       "AND COALESCE(%5, 0) >= CAST(? AS NUMERIC)")
            .arg(kind->table, movedColumn(p.db(), kind->table, u"QK", approving ? '-' : '+'),
                 movedColumn(p.db(), kind->table, u"HK", approving ? '+' : '-'), spec.settledParty,
                 approving ? QStringLiteral("QK") : QStringLiteral("HK"));
    // Exactly one updated row means the document passed every guard; any other count picks the
    // failure text by direction.
    if (p.db().execute(sql, {dec(amount), dec(amount), id, party, dec(amount)}) == 1)
        return;
    if (approving)
        p.fail(QStringLiteral("%1“%2”未审核、不属于当前往来单位或欠款已不足本次金额！").arg(text, id));
    p.fail(QStringLiteral("%1“%2”的已结金额已不足本次金额！").arg(text, id));
}

void settle(Posting& p, const SettlementSpec& spec)
{
    const QString party = p.headerText(spec.partyCode);
    Decimal lines;
    for (int i = 0; i < p.lineCount(); ++i) {
        // BCSK is summed as stored, signs included: lines of 100 and -30 total 70, which SS + CS
        // such as 50 + 20 must match.
        lines += p.lineDecimal(i, u"BCSK");
        settleLine(p, spec, party, i);
    }
    const Decimal money = p.headerDecimal(u"SS");
    const Decimal stored = spec.storedValue ? p.headerDecimal(u"CS") : Decimal();
    // The party moves by the header's amounts; they must be what the lines settled.
    if (money + stored != lines)
        p.fail(QStringLiteral("单据金额与明细的本次金额合计不符，请重新保存！"));
    // Payments have no stored value: only the supplier's ZHQK moves, by -SS.
    if (!spec.storedValue) {
        p.moveBalance(spec.partyTable, party, {{QStringLiteral("ZHQK"), -money}});
        return;
    }
    // ZHYE moves by -CS on approval; whatever it loses must be there.
    const Decimal balanceMove = -stored * p.sign();
    // With CS 20 the balance must hold 20 whenever the move comes out as -20; a positive move
    // needs no check.
    if (balanceMove.isNegative())
        p.requireAtLeast(spec.partyTable, party, QStringLiteral("ZHYE"), -balanceMove, SettlementBalanceTooLowText);
    p.moveBalance(spec.partyTable, party,
                  {{QStringLiteral("ZHQK"), -(money + stored)}, {QStringLiteral("ZHYE"), -stored}});
}

}  // namespace

// Linear search by exact text; the pointer refers into 'settled' and lives as long as the spec.
const SettledDocumentKind* SettlementSpec::settledKind(const QString& text) const
{
    for (const SettledDocumentKind& k : settled)
        if (k.text == text)
            return &k;
    return nullptr;
}

const SettlementSpec& receiptSettlement()
{
    // Built on first use and kept for the program's run, so the reference that
    // settlementPostingKind() captures stays valid.
    static const SettlementSpec spec = makeReceipt();
    return spec;
}

const SettlementSpec& paymentSettlement()
{
    static const SettlementSpec spec = makePayment();
    return spec;
}

PostingKind settlementPostingKind(const SettlementSpec& spec)
{
    PostingKind k;
    k.headerTable = spec.headerTable;
    k.lineTable = spec.lineTable;
    // Every posting locks the settled documents in one order.
    k.lineOrder = QStringLiteral("DJLX, DJ_ID");
    k.afterLines = [&spec](Posting& p) { settle(p, spec); };
    return k;
}

PostingKind rechargePostingKind()
{
    PostingKind k;
    k.headerTable = QStringLiteral("CZD_ZB");
    // A recharge posts its header alone, and cancelling one needs no separate right.
    k.lineTable.clear();
    k.cancelNeedsRight = false;
    k.afterLines = [](Posting& p) {
        const QString member = p.headerText(u"KHBM");
        const Decimal credit = p.headerDecimal(u"ZJE");
        // What the balance loses (a cancel, or a negative recharge) must still be there.
        const Decimal balanceMove = credit * p.sign();
        if (balanceMove.isNegative())
            p.requireAtLeast(QStringLiteral("BM_KH"), member, QStringLiteral("ZHYE"), -balanceMove, RechargeSpentText);
        p.moveBalance(QStringLiteral("BM_KH"), member, {{QStringLiteral("ZHYE"), credit}});
        // Only the bonus points ZSJF go through UpdateMemberTotals, its other three amounts zero;
        // a false result means no such member.
        if (!UpdateMemberTotals(p.db(), member, p.approving(), Decimal(), Decimal(), Decimal(),
                                p.headerDecimal(u"ZSJF")))
            p.fail(QStringLiteral("客户“%1”不存在！").arg(member));
    };
    return k;
}

}  // namespace lanxu
