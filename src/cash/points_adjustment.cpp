/*
 * Runs a hand-set change of one member's points. start() takes a document number of kind Kind and
 * reads the member's code, name and three points values into old_. The leave* functions keep the
 * three typed boxes consistent as each box is left. confirm() parses the boxes, checks remaining =
 * total - redeemed, and reads the member row again inside a transaction; it writes the JF_XG
 * record and the member update only when the stored points still equal old_. finish() stores the
 * taken number as used, once.
 */
#include "cash/points_adjustment.h"

#include "base/operator_ui.h"
#include "services/document_numbers.h"
#include "services/document_state.h"

#include <QSqlQuery>

namespace lanxu::cash {

namespace {

const QString Kind = QStringLiteral("JFXG");
// Decimal places for reading the three points columns; start and confirm both read through
// pointsOf, so the comparison with old_ uses the same scale on both sides.
constexpr int Scale = 4;

// Blanks around the text are ignored; a text that Decimal::parse rejects gives no value, and
// callers report that box text.
std::optional<Decimal> parsed(const QString& text)
{
    return Decimal::parse(text.trimmed());
}

// Reads three consecutive columns from 'first' as total, redeemed and remaining; start passes 2
// (after BM and MC) and confirm passes 0.
MemberPoints pointsOf(const QSqlQuery& q, int first)
{
    return {Decimal::fromVariant(q.value(first), Scale), Decimal::fromVariant(q.value(first + 1), Scale),
            Decimal::fromVariant(q.value(first + 2), Scale)};
}

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

}  // namespace

QString pointsText(const Decimal& d)
{
    return d.normalized().toString();
}

QString notANumberText(const QString& text)
{
    return QStringLiteral("“%1”不是有效的浮点数").arg(text);
}

// Total and redeemed must both parse before anything changes, and the first text that fails is
// returned. Example: total 600 and redeemed 100 set remaining to 500.
std::optional<QString> leaveTotal(PointsBoxes& b)
{
    const auto total = parsed(b.total);
    if (!total)
        return b.total;
    const auto redeemed = parsed(b.redeemed);
    if (!redeemed)
        return b.redeemed;
    b.remaining = pointsText(*total - *redeemed);
    return std::nullopt;
}

// Clearing the redeemed box restores the stored redeemed points before remaining is computed
// again.
std::optional<QString> leaveRedeemed(PointsBoxes& b, const Decimal& oldRedeemed)
{
    if (b.redeemed.trimmed().isEmpty())
        b.redeemed = pointsText(oldRedeemed);
    return leaveTotal(b);
}

// An empty remaining box is refilled from total - redeemed; otherwise redeemed is derived instead.
// Example: total 600 and remaining 450 give redeemed 150.
std::optional<QString> leaveRemaining(PointsBoxes& b)
{
    if (b.remaining.trimmed().isEmpty())
        return leaveTotal(b);
    const auto total = parsed(b.total);
    if (!total)
        return b.total;
    const auto remaining = parsed(b.remaining);
    if (!remaining)
        return b.remaining;
    b.redeemed = pointsText(*total - *remaining);
    return std::nullopt;
}

PointsAdjustment::PointsAdjustment(db::Database& db, QString member) : db_(db), code_(std::move(member)) {}

bool PointsAdjustment::start()
{
    // The number is taken before the member is read, so it must be stored by finish even when no
    // member is found; numberTaken_ records that.
    number_ = NextDocumentNumber(db_, Numbering::current(), Kind);
    numberTaken_ = true;
    QSqlQuery q = db_.exec(QStringLiteral("SELECT BM, MC, ZJF, DXJF, SYJF FROM BM_KH WHERE BM = ?"), {code_});
    found_ = q.next();
    if (found_) {
        // The code is replaced with its form as stored in the row.
        code_ = q.value(0).toString();
        name_ = q.value(1).toString();
        old_ = pointsOf(q, 2);
    }
    return found_;
}

bool PointsAdjustment::confirm(const PointsBoxes& typed, const QDate& date)
{
    // Parses total, redeemed and remaining in that order; the first box that fails is shown and
    // nothing further is checked.
    std::optional<Decimal> values[3];
    const QString* texts[3] = {&typed.total, &typed.redeemed, &typed.remaining};
    for (int i = 0; i < 3; ++i) {
        values[i] = parsed(*texts[i]);
        if (!values[i]) {
            ui().showError(notANumberText(*texts[i]));
            return false;
        }
    }
    const MemberPoints now{*values[0], *values[1], *values[2]};
    // An exact Decimal comparison: 600, 100, 501 is refused before the database is touched.
    if (now.remaining != now.total - now.redeemed) {
        ui().message(InconsistentPointsText, QStringLiteral("提示："));
        return false;
    }
    if (!found_) {
        ui().message(QStringLiteral("修改失败！"), QStringLiteral("提示"));
        return false;
    }
    QString claimed = number_;
    try {
        db::Transaction tx(db_);
        // On PostgreSQL, FOR UPDATE locks the member row, so no other posting can change its
        // points between this read and the UPDATE below.
        QSqlQuery q = db_.exec(QStringLiteral("SELECT ZJF, DXJF, SYJF FROM BM_KH WHERE BM = ?") +
                                   (db_.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()),
                               {code_});
        if (!q.next())
            throw db::DbError(QStringLiteral("会员“%1”已被删除").arg(code_));
        // Stored points that differ from what start read mean another document changed them; the
        // transaction is rolled back and nothing is written.
        if (!(pointsOf(q, 0) == old_)) {
            tx.rollback();
            ui().message(PointsChangedText, QStringLiteral("提示"), MsgIcon::Warning);
            return false;
        }
        // Can return a number other than number_ when that one was taken meanwhile; claimed holds
        // it until the commit succeeds.
        claimed = ClaimDocumentNumber(db_, Numbering::current(), Kind, number_, QStringLiteral("JF_XG"), QString());
        db_.execute(QStringLiteral("INSERT INTO JF_XG (ID, RQ, KHBM, KHMC, ZJF, DXJF, SYJF, X_ZJF, X_DXJF, X_SYJF) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {claimed, date, code_, name_, dec(old_.total), dec(old_.redeemed), dec(old_.remaining),
                     dec(now.total), dec(now.redeemed), dec(now.remaining)});
        // An UPDATE that does not touch exactly one row throws into the catch below, so commit is
        // not reached.
        if (db_.execute(QStringLiteral("UPDATE BM_KH SET ZJF = ?, DXJF = ?, SYJF = ? WHERE BM = ?"),
                        {dec(now.total), dec(now.redeemed), dec(now.remaining), code_}) != 1)
            throw db::DbError(QStringLiteral("会员“%1”已被删除").arg(code_));
        tx.commit();
    } catch (const std::exception& e) {
        ui().message(failureText(QStringLiteral("修改失败！"), e), QStringLiteral("提示"));
        return false;
    }
    // number_ changes only after a successful commit.
    if (claimed != number_) {
        tellNumberReplaced(number_, claimed);
        number_ = claimed;
    }
    // A later confirm in the same adjustment is then compared against the values just written.
    old_ = now;
    return true;
}

void PointsAdjustment::finish()
{
    // The number is stored only once; later calls do nothing.
    if (!numberTaken_)
        return;
    numberTaken_ = false;
    SaveDocumentNumber(db_, Numbering::current(), Kind, number_);
}

}  // namespace lanxu::cash
