#pragma once
// Pickers that hand their choice back to the window that called them. The caller sets the
// picker's caller tag before showing it; on a choice the picker runs the hand-back registered
// for that tag, which writes the chosen code and name into the caller's fields. Hand-backs are
// registered from app/ by the wiring of the windows that own the tags; a tag without one hands
// nothing back.
//
// Windows of other features show a picker through showPicker(), which app/ installs.

#include "base/decimal.h"
#include "db/recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;

namespace lanxu {

// The chosen row of a picker: the values of its columns by name (case ignored).
class PickedRow {
public:
    PickedRow() = default;
    static PickedRow of(const db::RecordSet& list, int row);

    bool isEmpty() const { return fields_.isEmpty(); }
    QStringList fields() const { return fields_; }
    bool has(QStringView field) const { return indexOf(field) >= 0; }
    // Invalid when the row has no such column.
    QVariant value(QStringView field) const;
    // The value as text; a Decimal as its plain decimal text, null as "".
    QString text(QStringView field) const;
    // The value as a number (null: 0); throws std::invalid_argument for text that is no number.
    Decimal decimal(QStringView field) const;

    void set(const QString& field, const QVariant& value);

private:
    int indexOf(QStringView field) const;

    QStringList fields_;
    QVariantList values_;
};

using HandBack = std::function<void(const PickedRow& row)>;

// The hand-backs of one picker by caller tag (tags compared exactly).
class CallerTagRegistry {
public:
    // Registers the hand-back of a tag, replacing an earlier one; an empty function removes it.
    void set(const QString& tag, HandBack handBack);
    bool has(const QString& tag) const { return handBacks_.contains(tag); }
    QStringList tags() const { return handBacks_.keys(); }
    // Runs the tag's hand-back; false, with nothing handed back, for a tag without one.
    bool handBack(const QString& tag, const PickedRow& row) const;

private:
    QHash<QString, HandBack> handBacks_;
};

// The registry of a picker, by the picker's class name ("Txzkh", "Txzghs", "TXZSP").
CallerTagRegistry& callerTags(const QString& picker);

// A call of a picker from another window: its caller tag, the warehouse it offers (the member
// picker), a search text for the filter box, and the window that owns the dialog.
struct PickerCall {
    QString tag;
    QString warehouse;
    QString filterText;
    QWidget* parent = nullptr;
};

// Shows a picker modally; true when a row was handed back.
using PickerShow = std::function<bool(const PickerCall& call)>;

// Installs how a picker is shown (an empty function removes it); returns the previous one.
PickerShow setPickerShow(const QString& picker, PickerShow show);
// Shows the picker; false when it handed nothing back or none is installed.
bool showPicker(const QString& picker, const PickerCall& call);

}  // namespace lanxu
