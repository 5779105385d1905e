/*
 * Holds one income or expense row in a record set between load and close, and tells whether it is
 * unsaved by comparing its edited columns with a snapshot. load reads or creates the row and takes
 * the snapshot. set changes columns. save checks the item and amount, writes through writeDocument
 * and takes the snapshot again. deleteDocument removes the stored row and closes, and
 * documentChanged is emitted whenever the shown document changes.
 */
#include "cash/income_expense.h"

#include "base/decimal.h"
#include "base/operator_ui.h"
#include "services/document_numbers.h"
#include "services/document_state.h"

namespace lanxu::cash {

namespace {

const QString Hint = QStringLiteral("提示");

// Every table, box, kind and tag name comes from the prefix: "SRD" gives SRD_ZB, SRD_XM, SRD_JE,
// kind SRD, and srd for printing and the picker.
IncomeExpenseSpec makeSpec(const char* prefix, const char* name, const char* caption, bool expense)
{
    const QString p = QString::fromLatin1(prefix);
    return {QString::fromLatin1(name), QString::fromUtf8(caption), p + QStringLiteral("_ZB"),
            p + QStringLiteral("_XM"), p + QStringLiteral("_JE"), p, p.toLower(), p, expense, p.toLower()};
}

// The snapshot's column order. isUnsaved compares index 1 as an amount and index 2 as a date, so
// the order must stay XM, JE, RQ, BZ.
const char* const Edited[] = {"XM", "JE", "RQ", "BZ"};

}  // namespace

const IncomeExpenseSpec& incomeSpec()
{
    // A function-local static, because each document keeps only a reference to its spec.
    static const IncomeExpenseSpec s = makeSpec("SRD", "TSRD", "其它收入单", false);
    return s;
}

const IncomeExpenseSpec& expenseSpec()
{
    static const IncomeExpenseSpec s = makeSpec("ZCD", "TZCD", "费用支出单", true);
    return s;
}

IncomeExpenseDocument::IncomeExpenseDocument(db::Database& db, const IncomeExpenseSpec& spec, QObject* parent)
    : QObject(parent), db_(db), spec_(spec), record_(db)
{
}

QString IncomeExpenseDocument::nextNumber()
{
    return NextDocumentNumber(db_, Numbering::current(), spec_.kind);
}

void IncomeExpenseDocument::load(const QString& number)
{
    if (number.isEmpty()) {
        close();
        return;
    }
    number_ = number;
    record_.open(spec_.table, QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(spec_.table), {number});
    new_ = record_.rowCount() == 0;
    if (new_) {
        record_.appendRow();
        record_.setValue(0, u"ID", number);
        record_.setValue(0, u"RQ", ui().today());
    }
    // The snapshot is taken after the defaults are filled in, so a new row counts as unsaved only
    // once the user changes something.
    saved_ = editedValues();
    emit documentChanged();
}

QVariantList IncomeExpenseDocument::editedValues() const
{
    QVariantList out;
    if (isOpen())
        for (const char* c : Edited)
            out << record_.value(0, QString::fromLatin1(c));
    return out;
}

bool IncomeExpenseDocument::isUnsaved() const
{
    if (!isOpen())
        return false;
    const QVariantList now = editedValues();
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QVariant& a = now[i];
        // Example: a stored 1.5 and a typed 1.50 compare equal as decimals.
        const QVariant& b = saved_.value(i);
        // An empty amount is not 0; an empty text is no text.
        const bool same = i == 1   ? a.isNull() == b.isNull() && (a.isNull() || Decimal::fromVariant(a) == Decimal::fromVariant(b))
                          : i == 2 ? a.toDate() == b.toDate()
                                   : a.toString() == b.toString();
        if (!same)
            return true;
    }
    return false;
}

void IncomeExpenseDocument::close()
{
    number_.clear();
    record_.close();
    new_ = false;
    saved_.clear();
    emit documentChanged();
}

bool IncomeExpenseDocument::set(QStringView column, const QVariant& value)
{
    if (!isOpen())
        return false;
    record_.setValue(0, column, value);
    return true;
}

Decimal IncomeExpenseDocument::amount() const
{
    return isOpen() ? record_.decimal(0, u"JE") : Decimal();
}

bool IncomeExpenseDocument::save()
{
    if (!isOpen())
        return false;
    if (!hasItem()) {
        ui().message(NoItemText, Hint, MsgIcon::Information);
        return false;
    }
    if (!hasAmount()) {
        ui().message(NoAmountText, Hint, MsgIcon::Information);
        return false;
    }
    record_.setValue(0, u"ID", number_);
    const QString proposed = number_;
    // Only a new number passes its kind, so only then is the number's sequence written.
    // writeDocument can replace number_ with the next free number.
    if (writeDocument(db_, spec_.table, number_, record_, nullptr, {}, new_ ? spec_.kind : QString(), MsgIcon::None) ==
        DocumentWrite::Failed)
        return false;
    record_.acceptUpdates();
    new_ = false;
    saved_ = editedValues();
    // documentChanged is emitted here only when the number was replaced, so the window shows the
    // new number.
    if (number_ != proposed)
        emit documentChanged();
    ui().message(QStringLiteral("保存成功！"), Hint);
    return true;
}

bool IncomeExpenseDocument::deleteDocument()
{
    // The delete is keyed on number_ alone, so a new number that was never stored also runs the
    // DELETE, which then matches no row.
    if (number_.isEmpty())
        return false;
    db_.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(spec_.table), {number_});
    ui().message(QStringLiteral("删除成功!"), Hint);
    close();
    return true;
}

}  // namespace lanxu::cash
