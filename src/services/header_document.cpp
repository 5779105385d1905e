/*
 * Implements the load, save, approval and delete flow shared by the header documents, with virtual
 * steps that subclasses fill in. A load opens the rows with openRows and ends with loaded, which
 * together bracket the computing_ flag. writeBefore runs prepareWrite and recompute before the
 * transactional writeDocument, and approve writes before it posts. The stored approval flag is
 * reread after loads, closes and refused deletes, and approvalChanged is emitted only when it
 * changes.
 */
#include "services/header_document.h"

#include "services/document_numbers.h"
#include "services/document_state.h"
#include "session/app_context.h"
#include "session/edition.h"

namespace lanxu {

namespace {

// The header's columns an approved document still writes.
const QStringList OpenWhenApproved = {QStringLiteral("RQ"), QStringLiteral("JBR"), QStringLiteral("BZ")};

}  // namespace

HeaderDocument::HeaderDocument(db::Database& db, HeaderDocumentKind kind, QObject* parent)
    : QObject(parent), db_(db), kind_(std::move(kind)), header_(db), lines_(db)
{
}

HeaderDocument::~HeaderDocument() = default;

void HeaderDocument::plainMessage(const QString& text)
{
    ui().message(text, login::applicationTitle());
}

bool HeaderDocument::columnOpenWhenApproved(QStringView column)
{
    return OpenWhenApproved.contains(column, Qt::CaseInsensitive);
}

bool HeaderDocument::hasTypedChanges() const
{
    // Only a header row in the Changed state counts as typed; a header in any other state does
    // not.
    return isOpen() && (lines_.hasPendingChanges() || header_.state(0) == db::RowState::Changed);
}

bool HeaderDocument::refreshApproval()
{
    const bool was = approved_;
    // No number means not approved; otherwise the flag stored in the header table decides.
    approved_ = !number_.isEmpty() && isApprovedFlag(storedApproval(db_, kind_.headerTable, number_, false));
    if (was != approved_)
        emit approvalChanged(approved_);
    return approved_;
}

void HeaderDocument::openRows(const QString& number)
{
    number_ = number;
    // The flag stays set until loaded() clears it, so the value handlers ignore the rows being
    // opened and filled.
    computing_ = true;
    // The number is a bound parameter; only table and order names from the kind enter the SQL
    // text.
    lines_.open(kind_.lineTable,
                QStringLiteral("SELECT * FROM %1 WHERE ID = ? ORDER BY %2").arg(kind_.lineTable, kind_.lineOrder),
                {number});
    header_.open(kind_.headerTable, QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kind_.headerTable), {number});
}

void HeaderDocument::loaded()
{
    computing_ = false;
    // The header is in editing after every load, as the close question expects.
    unsaved_ = true;
    refreshApproval();
    emit documentChanged();
}

void HeaderDocument::close()
{
    number_.clear();
    header_.close();
    lines_.close();
    newDocument_ = false;
    unsaved_ = false;
    refreshApproval();
    emit documentChanged();
}

QString HeaderDocument::newDocument()
{
    // The kind's next number goes through freeNumber before loading, and the defaults are applied
    // after load, which clears the new document's columns.
    const QString number = freeNumber(NextDocumentNumber(db_, Numbering::current(), kind_.numberKind));
    load(number);
    newDocumentDefaults();
    const QVariant name =
        db_.scalar(QStringLiteral("SELECT MC FROM BM_YG WHERE MC = ?"), {app().login().OperatorName});
    // JBR, and ZDR when the table has it, take the operator's name only when an employee of that
    // name exists; otherwise the operator is asked to add one.
    if (name.isValid()) {
        header_.setValue(0, u"JBR", name);
        if (header_.columnIndex(u"ZDR") >= 0)
            header_.setValue(0, u"ZDR", name);
    } else {
        plainMessage(QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工"));
    }
    emit documentChanged();
    return number;
}

bool HeaderDocument::setHeader(QStringView column, const QVariant& value)
{
    // An approved document still accepts RQ, JBR and BZ.
    if (!isOpen() || (approved_ && !columnOpenWhenApproved(column)))
        return false;
    header_.setValue(0, column, value);
    return true;
}

bool HeaderDocument::save()
{
    return check(DocumentCheck::Save) && write();
}

void HeaderDocument::dropLinesWithout(QStringView column)
{
    // Walks backwards so that deleting a row does not skip the one after it.
    for (int r = lines_.rowCount() - 1; r >= 0; --r)
        if (lines_.text(r, column).isEmpty())
            lines_.deleteRow(r);
}

bool HeaderDocument::write()
{
    return writeBefore(std::nullopt);
}

bool HeaderDocument::writeBefore(std::optional<PostingOperation> op)
{
    if (!isOpen())
        return false;
    // prepareWrite and the ID write run with the flag set; recompute then brings the totals in
    // line before the write.
    computing_ = true;
    prepareWrite();
    header_.setValue(0, u"ID", number_);
    computing_ = false;
    recompute();

    const QString proposed = number_;
    // A cancellation's failure text names the operation; any other write reports a failed save.
    const DocumentWrite done =
        writeDocument(db_, kind_.headerTable, number_, header_, &lines_, OpenWhenApproved,
                      newDocument_ ? kind_.numberKind : QString(), MsgIcon::Information, [this] { openColumnsWritten(); },
                      op == PostingOperation::Cancel ? postingOperationName(*op) + QStringLiteral("失败！")
                                                     : QStringLiteral("保存失败！"));
    if (done == DocumentWrite::Failed)
        return false;
    // The comparison shows writeDocument may leave another number in number_, and documentChanged
    // reports it.
    if (number_ != proposed)
        emit documentChanged();
    // Approved: its lines and amounts are posted; only the date, handled-by and remark were written.
    const bool approvedElsewhere = done == DocumentWrite::OpenColumnsOnly && !approved_;
    // Once approved, here or elsewhere, the stored document is reread instead of accepting the
    // typed rows.
    if (approved_ || approvedElsewhere) {
        rereadApproved();
        // Before an approval the posting's refusal says it.
        if (approvedElsewhere && !op)
            ui().message(QStringLiteral("当前单据已在其他工作站审核，只保存了日期、经办人和备注！"),
                         QStringLiteral("提示"), MsgIcon::Information);
    } else {
        // Not approved: the written rows become the record sets' accepted state.
        header_.acceptUpdates();
        lines_.acceptUpdates();
    }
    unsaved_ = false;
    newDocument_ = false;
    return true;
}

bool HeaderDocument::approve(PostingOperation op)
{
    if (!isOpen())
        return false;
    const PostingKind* kind = findPostingKind(kind_.numberKind);
    if (!kind)
        throw std::logic_error("no posting kind " + kind_.numberKind.toStdString());
    const QString operatorCode = app().login().OperatorCode;
    // The cancel right is checked before the document is checked or written.
    if (op == PostingOperation::Cancel && !mayCancel(db_, operatorCode, *kind)) {
        plainMessage(NoCancelRightText);
        return false;
    }
    // The document is written first, so the posting sees what was typed.
    if (!check(DocumentCheck::Approve) || !writeBefore(op))
        return false;
    const PostingResult r = postDocument(db_, operatorCode, *kind, number_, op, PostingSettings::current());
    if (!r.posted()) {
        postingFailed(r);
        return false;
    }
    posted(r);
    return true;
}

bool HeaderDocument::deleteDocument()
{
    if (number_.isEmpty())
        return false;
    // A refusal rereads the approval flag from the stored document.
    if (!deleteUnlessApproved(db_, kind_.headerTable, kind_.lineTable, number_, kind_.deleteRefusal)) {
        refreshApproval();
        return false;
    }
    close();
    return true;
}

bool HeaderDocument::confirmClose()
{
    return confirmCloseUnsaved(unsaved_, kind_.closeIcon);
}

}  // namespace lanxu
