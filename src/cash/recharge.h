#pragma once
// The member recharge ("客户充值单", CZD) without widgets: one CZD_ZB row per document, no lines.
// The window (recharge_window.h) holds the controls and calls this class; tests drive it.
//
// Rules kept here, whatever the window does:
// - ZJE := JE + ZS (an empty box counting as 0), made again at every change and every save;
//   empty amount boxes are stored as 0; a recharge that credits nothing (no money, no bonus
//   points) is not saved;
// - approval and cancellation run through the posting service (services/cash_postings.h) and post
//   the stored ZJE and ZSJF, the flag and the member in one transaction;
// - an approved recharge keeps its member and amounts (date and remark stay open) and is not
//   deleted; a cancel first;
// - save, approval, cancellation and delete without a number on screen do nothing.

#include "base/decimal.h"
#include "db/database.h"
#include "db/recordset.h"
#include "services/stock_posting.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace lanxu::cash {

class RechargeDocument : public QObject {
    Q_OBJECT
public:
    explicit RechargeDocument(db::Database& db, QObject* parent = nullptr);
    ~RechargeDocument() override;

    db::RecordSet& header() { return header_; }
    bool isOpen() const { return header_.isOpen() && header_.rowCount() == 1; }
    QString number() const { return number_; }
    bool isNew() const { return newDocument_; }
    bool isApproved() const { return approved_; }
    bool hasUnsavedChanges() const { return unsaved_; }

    // "新增": the next number of kind "CZD", loaded. Returns the number.
    QString newDocument();
    // Loads a number (bound); a number without a row starts a new document dated today.
    void load(const QString& number);
    void close();
    bool refreshApproval();

    // The member look-up of the code box: "999" exactly, any other text anywhere in code, card
    // number, name, initials or phone (of the operator's warehouse when members are kept per
    // warehouse); 'exact': the code only (the member the document holds, read again). One
    // row: it is taken, with its balance and points as stored now. None: "您所输入的编码不存在！"
    // and the member cleared.
    enum class Found { None, One, Several };
    Found lookUpMember(const QString& text, bool exact = false);
    // A member chosen (look-up or picker); false when approved. Balance and points are shown.
    bool setMember(const QString& code, const QString& name, const QVariant& balance, const QVariant& points);
    QVariant memberBalance() const { return balance_; }
    QVariant memberPoints() const { return points_; }

    // JE, ZS, ZSJF (empty: null), RQ and BZ; the amounts and the member only while not approved.
    bool setHeader(QStringView column, const QVariant& value);

    // Save: "请输入姓名!" without a member, "请输入金额!" when neither money nor points are
    // credited; empty boxes as 0; one transaction. True when written.
    bool save();
    // "审核通过" / "取消审核", with their messages. True when posted.
    bool approve();
    bool cancelApproval();
    // "删除": refused while approved ("当前单据已“审核”不能删除！").
    bool deleteDocument();
    bool confirmClose();

signals:
    void documentChanged();

private:
    // save() (no operation) or the write before an approval or a cancellation: then a recharge
    // approved elsewhere is told once, by the posting's refusal, and a failure is the operation's.
    bool write(std::optional<PostingOperation> op);
    bool post(bool approving);
    bool requireMember();
    bool requireAmount();
    void recomputeTotal();

    db::Database& db_;
    db::RecordSet header_;
    QString number_;
    QVariant balance_;
    QVariant points_;
    bool newDocument_ = false;
    bool approved_ = false;
    bool unsaved_ = false;
    bool computing_ = false;
};

}  // namespace lanxu::cash
