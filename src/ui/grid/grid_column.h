#pragma once
// How one column of a DataGrid shows a field of its record set.

#include "base/decimal.h"
#include "db/recordset.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace lanxu::grid {

enum class FooterKind {
    None,
    Text,  // footerText as it stands ("合 计：")
    Sum,   // sum of the column over the rows shown
};

struct GridColumn {
    QString field;             // record-set column; empty: a column without a field
    QString title;             // "upper|lower": the upper text spans adjacent columns with the same upper text
    int width = 80;            // pixels
    bool visible = true;
    int decimals = -1;         // Decimal values: fixed decimals shown ("#0.00" -> 2); -1: as stored
    bool readOnly = false;
    bool checkBox = false;     // bool columns, or text columns holding trueText / falseText
    QString trueText = QStringLiteral("T");
    QString falseText = QStringLiteral("F");
    bool ellipsis = false;     // a "..." button in the cell; a click emits DataGrid::ellipsisClicked
    QStringList pickList;      // not empty: the cell takes one of these texts, chosen from a drop-down list
    QColor textColor;          // invalid: the palette's
    QColor background;         // invalid: the palette's
    bool bold = false;
    FooterKind footer = FooterKind::None;
    QString footerText;        // FooterKind::Text
    int footerDecimals = -1;   // FooterKind::Sum: decimals shown; -1: the column's decimals, else as summed
    // A stored fraction shown, edited and exported in per cent: 0.05 shows "5", "5" typed stores 0.05.
    bool percent = false;
    // Text shown for a value (e.g. "T" -> "已审核"); empty: the record set model's text.
    std::function<QString(const QVariant&)> displayText;
    // A calculated column: its value from the record-set row. Never editable.
    std::function<QVariant(const db::RecordSet&, int row)> compute;

    // The two levels of the title; upper is empty for a one-level title.
    QString upperTitle() const;
    QString lowerTitle() const;
    bool isComputed() const { return bool(compute); }
};

// Decimals of a display format such as "#0.00", "0.000" or "#,##0.0"; -1 when it has no point.
int decimalsOfFormat(QStringView format);

}  // namespace lanxu::grid
