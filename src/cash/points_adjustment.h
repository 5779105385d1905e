#pragma once
// The points adjustment without widgets: a member's total, redeemed and remaining points set by
// hand, each confirmed change recorded in JF_XG under a number of kind "JFXG".
//
// The record and the member are written in one transaction, after the member's points were read
// again with the row locked: when they are no longer the values shown when the adjustment
// started (a sale or a redemption posted meanwhile), nothing is written. The level is never
// recomputed.

#include "base/decimal.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace lanxu::cash {

struct MemberPoints {
    Decimal total;      // ZJF
    Decimal redeemed;   // DXJF
    Decimal remaining;  // SYJF

    bool operator==(const MemberPoints&) const = default;
};

// The three new-value boxes as typed.
struct PointsBoxes {
    QString total;      // X_ZJF
    QString redeemed;   // X_DXJF
    QString remaining;  // X_SYJF
};

inline const QString InconsistentPointsText = QStringLiteral("总积分减去兑现积分应该等于剩余积分！");
inline const QString PointsChangedText =
    QStringLiteral("该会员的积分已被其他单据改变，本次修改没有保存，请关闭窗口后重新打开“积分修改”！");

// The text of a number as the boxes show it ("600", "12.5").
QString pointsText(const Decimal& d);
// "“abc”不是有效的浮点数": a box text that is not a number.
QString notANumberText(const QString& text);

// The rules of leaving a box. Each returns the box text that is not a number (nothing changed),
// or nothing when the boxes were updated.
// X_ZJF: X_SYJF := X_ZJF - X_DXJF.
std::optional<QString> leaveTotal(PointsBoxes& b);
// X_DXJF: an empty box first takes the old redeemed points; then X_SYJF := X_ZJF - X_DXJF.
std::optional<QString> leaveRedeemed(PointsBoxes& b, const Decimal& oldRedeemed);
// X_SYJF: with text X_DXJF := X_ZJF - X_SYJF; empty X_SYJF := X_ZJF - X_DXJF.
std::optional<QString> leaveRemaining(PointsBoxes& b);

class PointsAdjustment {
public:
    PointsAdjustment(db::Database& db, QString member);

    // Takes the next number of kind "JFXG" and reads the member (false when there is none).
    bool start();
    QString number() const { return number_; }
    bool found() const { return found_; }
    QString memberCode() const { return code_; }
    QString memberName() const { return name_; }
    const MemberPoints& old() const { return old_; }

    // "确 定": the boxes as numbers (a text that is not a number: the error box), the rule
    // remaining = total - redeemed (InconsistentPointsText), then the record and the member in one
    // transaction. The record claims its number there (ClaimDocumentNumber): a number taken
    // meanwhile is replaced by the next free one and the clerk told. Shows why nothing was
    // written ("修改失败！" and the reason); true when written.
    bool confirm(const PointsBoxes& typed, const QDate& date);

    // Closing: a number taken is stored as used, confirmed or not.
    void finish();

private:
    db::Database& db_;
    QString code_;
    QString name_;
    QString number_;
    MemberPoints old_;
    bool found_ = false;
    bool numberTaken_ = false;
};

}  // namespace lanxu::cash
