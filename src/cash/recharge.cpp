/*
 * Keeps one header row of CZD_ZB as a member recharge: load opens that row or starts a new one,
 * setMember and lookUpMember set the member, and setHeader edits the fields with ZJE derived from
 * them. write saves through writeDocument. approve and cancelApproval first write and then post
 * through postDocument, reloading afterwards. computing_ hides internal changes from the
 * valueChanged hook, so unsaved_ tracks only outside edits. balance_ and points_ hold the member's
 * ZHYE and SYJF as read with the member.
 */
#include "cash/recharge.h"

#include "base/operator_ui.h"
#include "cash/income_expense.h"
#include "services/document_numbers.h"
#include "services/document_state.h"
#include "services/sales/sales_lookup.h"
#include "services/stock_posting.h"
#include "session/app_context.h"
#include "session/edition.h"

#include <QSqlQuery>

namespace lanxu::cash {

namespace {

const QString Hint = QStringLiteral("提示");
const QString Table = QStringLiteral("CZD_ZB");
const QString Kind = QStringLiteral("CZD");

// Column names are compared case-insensitively, so "je" matches JE.
bool named(QStringView column, const char* name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// "审核" / "取消审核", as this window's messages name them.
QString postingName(PostingOperation op)
{
    return op == PostingOperation::Approve ? QStringLiteral("审核") : QStringLiteral("取消审核");
}

bool isCredited(const QString& flag)
{
    // Only "T", in either case, counts as credited; an empty or any other flag reads as not
    // approved.
    return flag.compare(u"T", Qt::CaseInsensitive) == 0;
}

}  // namespace

RechargeDocument::RechargeDocument(db::Database& db, QObject* parent) : QObject(parent), db_(db), header_(db)
{
    // Any header change marks the recharge unsaved, except the changes load and write make
    // themselves.
    connect(&header_, &db::RecordSet::valueChanged, this, [this] {
        if (!computing_)
            unsaved_ = true;
    });
}

RechargeDocument::~RechargeDocument() = default;

bool RechargeDocument::refreshApproval()
{
    // An empty number reads as not approved without asking the database.
    approved_ = !number_.isEmpty() && isCredited(storedApproval(db_, Table, number_, false));
    return approved_;
}

void RechargeDocument::load(const QString& number)
{
    number_ = number;
    computing_ = true;
    header_.open(Table, QStringLiteral("SELECT * FROM CZD_ZB WHERE ID = ?"), {number});
    // A number with no header row starts a new recharge with today's date, and only a new one
    // clears balance and points.
    newDocument_ = header_.rowCount() == 0;
    if (newDocument_) {
        header_.appendRow();
        header_.setValue(0, u"ID", number);
        header_.setValue(0, u"RQ", ui().today());
        balance_ = points_ = QVariant();
    }
    computing_ = false;
    // A new recharge counts as unsaved at once, while a stored one starts saved.
    unsaved_ = newDocument_;
    refreshApproval();
    emit documentChanged();
}

void RechargeDocument::close()
{
    number_.clear();
    header_.close();
    balance_ = points_ = QVariant();
    newDocument_ = unsaved_ = false;
    refreshApproval();
    emit documentChanged();
}

QString RechargeDocument::newDocument()
{
    const QString number = NextDocumentNumber(db_, Numbering::current(), Kind);
    load(number);
    return number;
}

RechargeDocument::Found RechargeDocument::lookUpMember(const QString& text, bool exact)
{
    if (!isOpen() || approved_)
        return Found::None;
    const LoginState& login = app().login();
    const QList<sales::MemberRow> rows =
        sales::findMembers(db_, text, exact, login.MembersByWarehouse == QStringLiteral("T"), login.DefaultWarehouse);
    // With several matches nothing changes, and the caller decides what to do.
    if (rows.size() > 1)
        return Found::Several;
    if (rows.isEmpty()) {
        // With no match the message is shown and the member is cleared.
        ui().message(QStringLiteral("您所输入的编码不存在！"), login::applicationTitle());
        setMember(QString(), QString(), QVariant(), QVariant());
        return Found::None;
    }
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ZHYE, SYJF FROM BM_KH WHERE BM = ?"), {rows.front().code});
    // A member with no BM_KH row gets a null balance and null points.
    const bool read = q.next();
    const QVariant balance = read ? q.value(0) : QVariant();
    const QVariant points = read ? q.value(1) : QVariant();
    q.finish();
    setMember(rows.front().code, rows.front().name, balance, points);
    return Found::One;
}

bool RechargeDocument::setMember(const QString& code, const QString& name, const QVariant& balance,
                                 const QVariant& points)
{
    if (!isOpen() || approved_)
        return false;
    // Empty texts are stored as null rather than empty strings.
    header_.setValue(0, u"KHBM", code.isEmpty() ? QVariant() : QVariant(code));
    header_.setValue(0, u"KH", name.isEmpty() ? QVariant() : QVariant(name));
    balance_ = balance;
    points_ = points;
    emit documentChanged();
    return true;
}

bool RechargeDocument::setHeader(QStringView column, const QVariant& value)
{
    if (!isOpen())
        return false;
    // RQ and BZ stay writable after approval, JE, ZS and ZSJF only before it, and every other
    // column is refused. For example, ZS set to 20 with JE at 100 makes ZJE 120.
    const bool alwaysOpen = named(column, "RQ") || named(column, "BZ");
    const bool amount = named(column, "JE") || named(column, "ZS") || named(column, "ZSJF");
    if (!alwaysOpen && !(amount && !approved_))
        return false;
    header_.setValue(0, column, value);
    if (amount)
        recomputeTotal();
    return true;
}

void RechargeDocument::recomputeTotal()
{
    // ZSJF is not part of ZJE; only JE and ZS are added.
    header_.setValue(0, u"ZJE", QVariant::fromValue(header_.decimal(0, u"JE") + header_.decimal(0, u"ZS")));
}

bool RechargeDocument::requireMember()
{
    if (!header_.text(0, u"KHBM").isEmpty())
        return true;
    ui().message(QStringLiteral("请输入姓名!"), Hint, MsgIcon::Information);
    return false;
}

bool RechargeDocument::requireAmount()
{
    // A recharge that credits nothing is refused, as a slip without an amount is; once credited
    // it keeps what was posted, whatever it was.
    if (approved_ || !(header_.decimal(0, u"JE") + header_.decimal(0, u"ZS")).isZero() ||
        !header_.decimal(0, u"ZSJF").isZero())
        return true;
    ui().message(NoAmountText, Hint, MsgIcon::Information);
    return false;
}

bool RechargeDocument::save()
{
    return write(std::nullopt);
}

bool RechargeDocument::write(std::optional<PostingOperation> op)
{
    if (!isOpen() || !requireMember() || !requireAmount())
        return false;
    computing_ = true;
    // Null amounts become zero Decimals, so the stored row and the ZJE sum never hold a null.
    for (const char* c : {"JE", "ZS", "ZSJF"})
        if (header_.value(0, QString::fromLatin1(c)).isNull())
            header_.setValue(0, QString::fromLatin1(c), QVariant::fromValue(Decimal()));
    recomputeTotal();
    // The ID and the warehouse CKBM are written again at every save, CKBM from the login's default
    // warehouse.
    header_.setValue(0, u"ID", number_);
    header_.setValue(0, u"CKBM", app().login().DefaultWarehouse);
    computing_ = false;

    // writeDocument may hand back a different number, for example when the proposed one was
    // already taken, and the change is signalled below.
    const QString proposed = number_;
    // RQ and BZ are the columns still written after approval. The kind is passed only for a new
    // recharge, and the failure text names the cancellation when that is what follows.
    const DocumentWrite done = writeDocument(db_, Table, number_, header_, nullptr,
                                             {QStringLiteral("RQ"), QStringLiteral("BZ")},
                                             newDocument_ ? Kind : QString(), MsgIcon::None, {},
                                             op == PostingOperation::Cancel ? postingName(*op) + QStringLiteral("失败！")
                                                                            : QStringLiteral("保存失败！"));
    if (done == DocumentWrite::Failed)
        return false;
    if (number_ != proposed)
        emit documentChanged();
    // Credited: member and amounts stay as posted; only the date and remark were written.
    const bool approvedElsewhere = done == DocumentWrite::OpenColumnsOnly && !approved_;
    newDocument_ = false;
    // A recharge approved here or elsewhere is reloaded, so the view shows the stored row rather
    // than the typed values.
    if (approved_ || approvedElsewhere) {
        load(number_);
        // Before an approval the posting's refusal says it.
        if (approvedElsewhere && !op)
            ui().message(QStringLiteral("当前单据已在其他工作站审核，只保存了日期和备注！"), Hint, MsgIcon::Information);
    } else {
        // Otherwise the saved values become the recordset's baseline.
        header_.acceptUpdates();
    }
    unsaved_ = false;
    return true;
}

bool RechargeDocument::post(bool approving)
{
    const PostingOperation op = approving ? PostingOperation::Approve : PostingOperation::Cancel;
    const PostingResult r = postDocument(db_, app().login().OperatorCode, *findPostingKind(Kind), number_, op,
                                         PostingSettings::current());
    const QString name = postingName(op);
    if (!r.posted()) {
        // The write before the posting stored what was typed: the recharge as stored (approved
        // or cancelled elsewhere, or as it stood).
        const bool unsaved = unsaved_;
        load(number_);
        unsaved_ = unsaved;
        ui().message(name + QStringLiteral("失败！\n") + r.reason, Hint);
        return false;
    }
    const bool unsaved = unsaved_;
    load(number_);
    unsaved_ = unsaved;
    ui().message(name + QStringLiteral("成功！"), Hint);
    return true;
}

bool RechargeDocument::approve()
{
    // The write runs before the posting, so the posting sees what was typed. A refused write stops
    // the approval.
    if (!isOpen() || !requireMember() || !write(PostingOperation::Approve))
        return false;
    return post(true);
}

bool RechargeDocument::cancelApproval()
{
    // The write stores what an approved recharge still may change: date and remark.
    if (!isOpen() || !requireMember() || !write(PostingOperation::Cancel))
        return false;
    return post(false);
}

bool RechargeDocument::deleteDocument()
{
    if (!isOpen())
        return false;
    if (!deleteUnlessApproved(db_, Table, QString(), number_, QStringLiteral("当前单据已“审核”不能删除！"))) {
        // After a refusal the approval flag is read again, so a recharge approved elsewhere shows
        // as approved.
        refreshApproval();
        emit documentChanged();
        return false;
    }
    // After a delete no recharge stays open.
    close();
    return true;
}

bool RechargeDocument::confirmClose()
{
    // The clerk is asked only while unsaved_ is set.
    return confirmCloseUnsaved(unsaved_, MsgIcon::Question);
}

}  // namespace lanxu::cash
