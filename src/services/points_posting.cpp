/*
 * Builds the points redemption's posting kind, whose afterLines hook is redemptionLines. That hook
 * sums the quantity per points-goods code and the JF of the coded lines. On approval it first
 * requires the member's SYJF to cover those points. Then it moves each goods' KCSL and the
 * member's SYJF and DXJF through the Posting.
 */
#include "services/points_posting.h"

#include <map>

namespace lanxu {

namespace {

const QString Member = QStringLiteral("BM_KH");
const QString PointsGoods = QStringLiteral("BM_JFSP");

void redemptionLines(Posting& p)
{
    // Quantities per points goods; codes compare without case, as the database does.
    std::map<QString, std::pair<QString, Decimal>> goods;
    Decimal points;
    for (int line = 0; line < p.lineCount(); ++line) {
        const QString code = p.lineText(line, u"SPBM");
        // A line without a code is skipped whole, so its JF does not count toward the points
        // either.
        if (code.isEmpty())
            continue;
        auto& entry = goods[code.toCaseFolded()];
        entry.first = code;
        entry.second += p.lineDecimal(line, u"SL");
        points += p.lineDecimal(line, u"JF");
    }

    const QString member = p.headerText(u"KHBM");
    // The cover check is made only while approving; a cancellation moves the balances without it.
    if (p.approving())
        p.requireAtLeast(Member, member, QStringLiteral("SYJF"), points, NotEnoughPointsText);
    for (const auto& [key, entry] : goods)
        p.moveBalance(PointsGoods, entry.first, {{QStringLiteral("KCSL"), -entry.second}},
                      QStringLiteral("积分兑换商品“%1”不存在！"));
    p.moveBalance(Member, member, {{QStringLiteral("SYJF"), -points}, {QStringLiteral("DXJF"), points}},
                  QStringLiteral("会员“%1”不存在！"));
}

}  // namespace

PostingKind pointsRedemptionPostingKind()
{
    PostingKind k;
    k.headerTable = QStringLiteral("DJF_ZB");
    k.lineTable = QStringLiteral("DJF_MX");
    k.afterLines = redemptionLines;
    return k;
}

Decimal storedRemainingPoints(db::Database& db, const QString& member)
{
    // SYJF is read with 4 decimals.
    return Decimal::fromVariant(db.scalar(QStringLiteral("SELECT SYJF FROM BM_KH WHERE BM = ?"), {member}), 4);
}

}  // namespace lanxu
