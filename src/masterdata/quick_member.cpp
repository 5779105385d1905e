/*
 * Proposes and checks member codes in BM_KH and inserts a new member. Codes come from NextCode()
 * applied to the highest code other than the walk-in customer "999". The search skips codes
 * already in the table or held by the caller. addMember() validates the code, discount and
 * introducer points before opening a transaction. It then inserts the member and, when there is an
 * introducer, credits the points to the introducer in the same transaction.
 */
#include "masterdata/quick_member.h"

#include "masterdata/next_code.h"

namespace lanxu::masterdata {

namespace {
const QString WalkInCustomer = QStringLiteral("999");
}

QString nextFreeMemberCode(db::Database& db, const QString& previous, const std::function<bool(const QString&)>& held)
{
    // The width never grows, so the codes come round again: a full round finds none free.
    QString code = NextCode(previous);
    // The loop ends on an empty code, on coming back round to the starting code, or after
    // MemberCodeTries steps. For example, starting from 9998 it tries 9999, then 0000.
    for (int tries = 0; tries < MemberCodeTries && !code.isEmpty() && code != previous; ++tries) {
        // 'held' lets a caller exclude codes it has reserved but not yet written; without it, only
        // the table is checked.
        if (!(held && held(code)) && !memberCodeExists(db, code))
            return code;
        code = NextCode(code);
    }
    return {};
}

QString proposedMemberCode(db::Database& db)
{
    // "999" is excluded so the walk-in code never becomes the base; with no other member the
    // result is empty and no code is proposed.
    const QString previous = db.scalar(QStringLiteral("select max(bm) from bm_kh where bm<>?"), {WalkInCustomer}).toString();
    return previous.isEmpty() ? QString() : nextFreeMemberCode(db, previous);
}

bool memberCodeExists(db::Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("select count(*) from bm_kh where bm=?"), {code}).toInt() > 0;
}

void addMember(db::Database& db, const NewMember& m)
{
    if (m.code.trimmed().isEmpty())
        throw MemberRefused(MemberCodeEmptyText.toStdString());
    // An empty discount means 1; any other text must parse and lie between 0.1 and 1, both ends
    // included.
    const std::optional<Decimal> discount =
        m.discount.trimmed().isEmpty() ? std::optional<Decimal>(Decimal(1)) : Decimal::parse(m.discount);
    if (!discount || *discount < Decimal::fromString(u"0.1") || *discount > Decimal(1))
        throw MemberRefused(MemberDiscountText.toStdString());
    // Empty introducer points count as 0; text that does not parse is refused.
    const std::optional<Decimal> points =
        m.introducerPoints.trimmed().isEmpty() ? std::optional<Decimal>(Decimal(0)) : Decimal::parse(m.introducerPoints);
    if (!points)
        throw MemberRefused(IntroducerPointsText.toStdString());

    db::Transaction t(db);
    // An invalid birthday date is written as NULL.
    const QVariant birthday = m.birthday.isValid() ? QVariant(m.birthday) : QVariant();
    // A lunar birthday goes to SRBAK and leaves SR null; a non-lunar one does the reverse.
    db.execute(QStringLiteral("insert into bm_kh (bm, mc, kh, zk, jg, xb, sr, srbak, lj, dh, qtdh, zjlx, zj, qq, dz, bz, "
                              "rq, jsrbm, jsr, tsj, qf, ckbm) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?)"),
               {m.code, m.name, m.card, QVariant::fromValue(*discount), m.priceLevel, m.sex,
                m.lunarBirthday ? QVariant() : birthday, m.lunarBirthday ? birthday : QVariant(), m.age, m.phone,
                m.otherPhone, m.idType, m.idNumber, m.qq, m.address, m.remark, m.joined, m.introducerCode,
                m.introducerName, m.autoUpgrade, false, m.warehouse});
    if (!m.introducerCode.isEmpty()) {
        const QVariant p = QVariant::fromValue(*points);
        // coalesce counts a null point column as 0, so the first credit is not lost to NULL
        // arithmetic in any of the three columns.
        db.execute(QStringLiteral("update bm_kh set jsrjf=coalesce(jsrjf,0)+?, zjf=coalesce(zjf,0)+?, "
                                  "syjf=coalesce(syjf,0)+? where bm=?"),
                   {p, p, p, m.introducerCode});
    }
    // The insert and the introducer credit take effect together, only once commit is reached.
    t.commit();
}

}  // namespace lanxu::masterdata
