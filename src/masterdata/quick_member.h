#pragma once
// Adding a member in one step (the dialog TTJKH): the proposed code, the check of a typed code,
// and the new member written with the introducer's points in one transaction.

#include "base/decimal.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace lanxu::masterdata {

inline const QString MemberCodeExistsText = QStringLiteral("当行会员卡号已存在，请换用别的卡号！");
inline const QString MemberCodeEmptyText = QStringLiteral("会员编码不能为空！");
inline const QString MemberDiscountText = QStringLiteral("折扣率请输入0.1至1之间的数字！");
inline const QString IntroducerPointsText = QStringLiteral("介绍人积分请输入数字！");

// A refused entry; what() is the message shown to the operator.
class MemberRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewMember {
    QString code, name, priceLevel, discount, card, sex, age, phone, otherPhone;
    QDate birthday;
    bool lunarBirthday = false;
    QString idType, idNumber, qq, remark, address;
    QDate joined;
    QString introducerCode, introducerName;
    QString introducerPoints;  // as typed
    bool autoUpgrade = false;
    QString warehouse;
};

// The first code after 'previous' (the next-code rule, step by step) that no member of any
// warehouse holds, nor 'held' (rows not yet written) when given; empty when the rule gives none
// or none is free within MemberCodeTries steps. Throws DbError.
inline constexpr int MemberCodeTries = 10000;
QString nextFreeMemberCode(db::Database& db, const QString& previous,
                           const std::function<bool(const QString&)>& held = {});
// The next free code after the greatest member code but the walk-in customer "999"; empty when
// there is none or it cannot be counted on. Throws DbError.
QString proposedMemberCode(db::Database& db);
bool memberCodeExists(db::Database& db, const QString& code);

// Writes the member and adds the introducer's points to JSRJF, ZJF and SYJF (an empty total
// counts as 0), in one transaction. An empty discount is 1. Throws MemberRefused for an empty
// code, a discount outside 0.1 to 1 or points that are no number (nothing written), DbError when
// the database refuses (rolled back).
void addMember(db::Database& db, const NewMember& m);

}  // namespace lanxu::masterdata
