#pragma once
// The posting kinds of sales documents and sales returns.
//
// A sale posts by its mode MS: 1 sale (KCSL - SL, KCJE - JJ x SL), 2 deposit (KCJE - JJ x SL,
// JCSL + SL, a row of the deposit register JCD_ZB), 3 withdrawal (KCSL - SL, JCSL - SL, the
// deposit's remaining quantity down). Then the member: last purchase date, spending, debt,
// stored value and whole points. A sales return puts SL and JJ x SL back into stock and takes
// spending, debt and points off the member. Negative stock is refused when it is forbidden; a
// sale whose total or debt is below zero is not approved.

#include "services/sales/sales_line.h"
#include "services/stock_posting.h"

#include <QList>
#include <optional>

namespace lanxu::sales {

// Sale modes stored in XSD_ZB.MS.
enum class SaleMode { Sale = 1, Deposit = 2, Withdrawal = 3 };

PostingKind salePostingKind();
PostingKind salesReturnPostingKind();

// A goods line of a sale as its mode sees it: the goods and the remark, which on a line taken
// from a deposit is the deposit's number.
struct ModeLine {
    QString goods;
    QString remark;
};

// The deposit of the register (JCD_ZB) that a line's remark names; nothing when it names none.
struct NamedDeposit {
    QString id, member, goods;
};
std::optional<NamedDeposit> depositNamedBy(db::Database& db, const QString& remark);

// The lines of a sale agree with its mode MS: a deposit (2) and a withdrawal (3) hold one goods
// line; a line taken from a deposit (its remark names a deposit of the register) only in a
// withdrawal, and a withdrawal holds only such a line, from a deposit of the sale's member for
// the line's own goods. Lines without goods are not looked at. The save and the approval both
// ask; the refusal says which line and what to do.
std::optional<QString> modeLinesRefusal(db::Database& db, int mode, const QString& member,
                                        const QList<ModeLine>& lines);

// Failure texts of the sales postings (the one-line texts are the save's, in sales_line.h).
inline const QString BalanceTooLowText = QStringLiteral("当前客户充值金额余额不足已支付！");

}  // namespace lanxu::sales
