/*
 * Implements SettlementDocument, a HeaderDocument whose lines are the party's approved documents,
 * of each kind in the spec, whose QK is not zero. Choosing a party clears the lines and lists them
 * again, with the amount to settle BCSK starting at the amount owed. Typed BCSK values sum into
 * the header's SS, or into CS when stored value is in use. computing_ hides the document's own
 * writes from the change handlers; linesAsListed_ tells whether the lines still stand as listed;
 * linesParty_ keeps the party they were listed for. balance_ holds the party's stored ZHYE.
 */
#include "cash/receipts_payments.h"

#include "base/operator_ui.h"
#include "db/schema.h"
#include "services/document_numbers.h"
#include "services/document_state.h"
#include "session/app_context.h"
#include "session/edition.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lanxu::cash {

namespace {

const QString Hint = QStringLiteral("提示");

void hint(const QString& text)
{
    ui().message(text, Hint, MsgIcon::Information);
}

bool named(QStringView column, const char* name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

}  // namespace

SettlementDocument::SettlementDocument(db::Database& db, const SettlementSpec& spec, QObject* parent)
    : HeaderDocument(db,
                     {spec.numberKind, spec.headerTable, spec.lineTable, spec.partyCode, spec.partyName,
                      QStringLiteral("DJLX, DJ_ID"),
                      QStringLiteral("当前单据已“收款确认”不能删除！"), MsgIcon::Question},
                     parent),
      spec_(spec)
{
    connect(&lines_, &db::RecordSet::valueChanged, this, &SettlementDocument::lineValueChanged);
    // A removed line marks the lines as edited only when the document did not remove it itself
    // (FillQK clears them with computing_ set); it always marks the document unsaved and sums
    // again.
    connect(&lines_, &db::RecordSet::rowRemoved, this, [this] {
        if (!computing_)
            linesAsListed_ = false;
        unsaved_ = true;
        recomputeAmounts();
    });
    // Header edits mark the document unsaved, except for writes made with computing_ set.
    connect(&header_, &db::RecordSet::valueChanged, this, [this] {
        if (!computing_)
            unsaved_ = true;
    });
}

SettlementDocument::~SettlementDocument() = default;

void SettlementDocument::load(const QString& number)
{
    openRows(number);
    // A number with no stored header starts a new document, dated today and marked not approved
    // ("F").
    newDocument_ = header_.rowCount() == 0;
    if (newDocument_) {
        header_.appendRow();
        header_.setValue(0, u"ID", number);
        header_.setValue(0, u"RQ", ui().today());
        header_.setValue(0, u"SH", QStringLiteral("F"));
    }
    // Stored value counts as in use when the saved CS is not zero.
    useBalance_ = spec_.storedValue && !header_.decimal(0, u"CS").isZero();
    balance_ = QVariant();
    // The balance is read only with stored value in the spec and a party set.
    if (spec_.storedValue && !header_.text(0, spec_.partyCode).isEmpty())
        balance_ = db_.scalar(QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = ?"), {header_.text(0, spec_.partyCode)});
    loaded();
    // A loaded document with lines counts as edited, so changing its party asks before listing
    // again; a document without lines is listed again without asking.
    linesAsListed_ = lines_.rowCount() == 0;
    linesParty_ = header_.text(0, spec_.partyCode);
    linesPartyName_ = header_.text(0, spec_.partyName);
    emit amountsChanged();
}

void SettlementDocument::close()
{
    balance_ = QVariant();
    useBalance_ = false;
    HeaderDocument::close();
}

bool SettlementDocument::enterPartyCode(const QString& code)
{
    if (!canEdit())
        return false;
    // partyTable comes from the spec; BM, MC and ZHYE are found by column name.
    QSqlQuery q = db_.exec(QStringLiteral("SELECT * FROM %1 WHERE BM = ?").arg(spec_.partyTable), {code});
    if (q.next()) {
        const QString found = q.value(q.record().indexOf(QStringLiteral("BM"))).toString();
        const QString name = q.value(q.record().indexOf(QStringLiteral("MC"))).toString();
        // The balance is set before setParty; if setParty refuses, the earlier balance is put
        // back.
        const QVariant before = balance_;
        if (spec_.storedValue)
            balance_ = q.value(q.record().indexOf(QStringLiteral("ZHYE")));
        // Ends the query before setParty, which may list documents with further queries.
        q.finish();
        if (setParty(found, name))
            return true;
        balance_ = before;
        emit documentChanged();
        return false;
    }
    q.finish();
    plainMessage(QStringLiteral("您所输入的编码不存在！"));
    // The lines stay, and with them the party they were listed for.
    const bool keep = lines_.rowCount() > 0 && !linesParty_.isEmpty();
    // With lines listed for a party, an unknown code puts that party back; otherwise the party is
    // emptied. computing_ keeps these writes from marking the document unsaved.
    computing_ = true;
    header_.setValue(0, spec_.partyCode, keep ? QVariant(linesParty_) : QVariant());
    header_.setValue(0, spec_.partyName, keep ? QVariant(linesPartyName_) : QVariant());
    computing_ = false;
    balance_ = keep && spec_.storedValue
                   ? db_.scalar(QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = ?"), {linesParty_})
                   : QVariant();
    emit documentChanged();
    return false;
}

bool SettlementDocument::setParty(const QString& code, const QString& name)
{
    if (!canEdit())
        return false;
    // A change of party is judged against the party the lines belong to (the box may have been
    // emptied meanwhile).
    const QString current = lines_.rowCount() > 0 ? linesParty_ : header_.text(0, spec_.partyCode);
    // An empty current party always counts as a change, and case is ignored: typing "k01" over
    // "K01" keeps the lines.
    const bool changes = current.isEmpty() || current.compare(code, Qt::CaseInsensitive) != 0;
    // Only edited lines lead to the question; lines as listed, or no lines at all, are replaced
    // without asking.
    if (changes && !linesAsListed_ && lines_.rowCount() > 0 &&
        ui().ask(QStringLiteral("更换往来单位将重新列出单据，当前明细中的修改将丢失，是否继续？"), Hint, MsgIcon::Question,
                 Buttons::YesNo, Answer::No) != Answer::Yes) {
        emit documentChanged();  // the box shows the party kept
        return false;
    }
    header_.setValue(0, spec_.partyCode, code);
    header_.setValue(0, spec_.partyName, name);
    // With the same party only the code and name are written again; the lines stay.
    if (changes)
        FillQK();
    emit documentChanged();
    return true;
}

void SettlementDocument::FillQK()
{
    if (!canEdit())
        return;
    computing_ = true;
    // Deleting from the end with computing_ set keeps rowRemoved from marking the lines as edited.
    while (lines_.rowCount() > 0)
        lines_.deleteRow(lines_.rowCount() - 1);
    const QString party = header_.text(0, spec_.partyCode);
    linesParty_ = party;
    linesPartyName_ = header_.text(0, spec_.partyName);
    for (const SettledDocumentKind& kind : spec_.settled) {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT ID, RQ, JBR, ZDR, ZSL, ZJE, %1, QK, BZ FROM %2 "
                                              "WHERE %3 = ? AND SH = 'T' AND QK <> 0 ORDER BY ID")
                                   .arg(kind.paidColumn, kind.table, spec_.settledParty),
                               {party});
        while (q.next()) {
            const int row = lines_.appendRow();
            // QK is read at the scale of that table's QK column and multiplied by kind.sign.
            // Example: 120 owed with a sign of -1 is listed as -120, and BCSK starts at the same
            // value.
            const Decimal owed = Decimal::fromVariant(q.value(7), db::findColumn(kind.table, u"QK")->scale) * kind.sign;
            lines_.setValue(row, u"ID", number_);
            lines_.setValue(row, u"DJLX", kind.text);
            lines_.setValue(row, u"DJ_ID", q.value(0));
            lines_.setValue(row, u"RQ", q.value(1));
            lines_.setValue(row, u"JBR", q.value(2));
            lines_.setValue(row, u"ZDR", q.value(3));
            lines_.setValue(row, u"ZSL", q.value(4));
            lines_.setValue(row, u"ZJE", q.value(5));
            // SS takes the kind's paid column.
            lines_.setValue(row, u"SS", q.value(6));
            lines_.setValue(row, u"QK", dec(owed));
            lines_.setValue(row, u"BCSK", dec(owed));
            lines_.setValue(row, u"BZ", q.value(8));
        }
    }
    computing_ = false;
    linesAsListed_ = true;
    unsaved_ = true;
    recomputeAmounts();
}

bool SettlementDocument::setLine(int row, QStringView column, const QVariant& value)
{
    // Only BCSK and BZ can be set here; the columns copied from the source document are refused.
    if (!canEdit() || row < 0 || row >= lines_.rowCount() || !(named(column, "BCSK") || named(column, "BZ")))
        return false;
    lines_.setValue(row, column, value);
    return true;
}

bool SettlementDocument::deleteLine(int row)
{
    if (!canEdit() || row < 0 || row >= lines_.rowCount())
        return false;
    lines_.deleteRow(row);
    return true;
}

int SettlementDocument::appendLine()
{
    if (!canEdit())
        return -1;
    // An appended line carries only the document number; prepareWrite drops lines without DJ_ID
    // before writing.
    const int row = lines_.appendRow();
    lines_.setValue(row, u"ID", number_);
    return row;
}

void SettlementDocument::lineValueChanged(int, int column)
{
    if (computing_)
        return;
    linesAsListed_ = false;
    unsaved_ = true;
    // Only a BCSK change sums again; a BZ edit still marks the lines edited and the document
    // unsaved.
    if (named(lines_.columnNames().value(column), "BCSK"))
        recomputeAmounts();
}

bool SettlementDocument::setUseBalance(bool on)
{
    // Refused when the spec has no stored value or the document cannot be edited.
    if (!spec_.storedValue || !canEdit())
        return false;
    useBalance_ = on;
    recomputeAmounts();
    return true;
}

void SettlementDocument::recomputeAmounts()
{
    if (!canEdit())
        return;
    // Saves and restores computing_, so a call from inside FillQK leaves the flag set.
    const bool was = computing_;
    computing_ = true;
    const Decimal sum = lines_.sum(u"BCSK");
    // The sum goes to SS, or to CS with SS zero when the balance is used. Example: BCSK lines of
    // 100 and 50 give SS 150 and CS 0, or SS 0 and CS 150.
    header_.setValue(0, u"SS", dec(useBalance_ ? Decimal() : sum));
    if (spec_.storedValue)
        header_.setValue(0, u"CS", dec(useBalance_ ? sum : Decimal()));
    computing_ = was;
    emit amountsChanged();
}

bool SettlementDocument::checkPartyAndLines()
{
    if (!isOpen())
        return false;
    // Both the party code and the party name must be present.
    if (header_.text(0, spec_.partyCode).isEmpty() || header_.text(0, spec_.partyName).isEmpty()) {
        hint(QStringLiteral("请输入客户编码和姓名!"));
        return false;
    }
    if (lines_.rowCount() == 0) {
        hint(QStringLiteral("请先选择单据！"));
        return false;
    }
    return true;
}

bool SettlementDocument::check(DocumentCheck)
{
    return checkPartyAndLines();
}

void SettlementDocument::prepareWrite()
{
    // Lines that were appended but never tied to a document are dropped before writing.
    dropLinesWithout(u"DJ_ID");
    header_.setValue(0, u"CKBM", app().login().DefaultWarehouse);
}

void SettlementDocument::recompute()
{
    recomputeAmounts();
}

void SettlementDocument::rereadApproved()
{
    // Posted: only the date, handled-by and remark were written.
    load(number_);
}

void SettlementDocument::postingFailed(const PostingResult& r)
{
    // A missing right to cancel only shows the message; the document is not read again.
    if (r.status == PostingResult::Status::NoCancelRight) {
        plainMessage(NoCancelRightText);
        return;
    }
    // The write before the posting stored what was typed: the window shows the stored document
    // (approved or cancelled elsewhere, or as it stood).
    load(number_);
    hint(postingOperationName(r.operation) + QStringLiteral("失败！\n") + r.reason);
}

void SettlementDocument::posted(const PostingResult& r)
{
    load(number_);
    // unsaved_ is cleared after the reload, since the window now shows the stored document.
    unsaved_ = false;
    ui().message(r.successText(), Hint);
}

bool SettlementDocument::deleteDocument()
{
    // True only when the base deleted the document.
    if (HeaderDocument::deleteDocument())
        return true;
    // Refused: the stored flag may have changed elsewhere.
    if (!number_.isEmpty())
        emit documentChanged();
    return false;
}

}  // namespace lanxu::cash
