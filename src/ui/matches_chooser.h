#pragma once
// "商品选择" among several goods matching a typed code (Txspx): the grid shows the caller's own
// dataset with all its columns; a double click, "+" or Enter closes with OK and the caller takes
// the row the operator moved to.

#include "ui/picker_window.h"

namespace lanxu {

class Txspx : public PickerWindow {
    Q_OBJECT
public:
    // The grid shows 'matches' (the caller's dataset); the cursor starts on 'row'.
    Txspx(QWidget* parent, db::RecordSetModel* matches, int row = 0);

    QString CallerTag;  // "tTXM" (barcode list) or "tTXMBQ" (label list); either chooses alike

    // The record-set row under the cursor, -1 when none.
    int chosenRow() const;

    // Shows the chooser modally over 'matches'; the chosen record-set row, or -1 when the
    // operator closed it without a choice.
    static int choose(db::RecordSetModel& matches, int row, const QString& callerTag, QWidget* parent);
};

}  // namespace lanxu
