/*
 * Txspx is a PickerWindow over the caller's own RecordSetModel, with all columns shown and a hint
 * label placed first in the button row. choose runs it modally and returns the grid's current row
 * on OK, or -1 otherwise.
 */
#include "ui/matches_chooser.h"

#include "ui/grid/data_grid.h"

#include <QLabel>
#include <QLayout>

namespace lanxu {

Txspx::Txspx(QWidget* parent, db::RecordSetModel* matches, int row)
    : PickerWindow(parent, QStringLiteral("Txspx"), QStringLiteral("商品选择"), matches,
                   PickerLayout{false, false, true})
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* hint = new QLabel(QStringLiteral("双击或输入+ 可以直接选择商品"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    buttonRow()->insertWidget(0, hint);
    grid()->showAllColumns();
    resize(939, 336 + 40);
    // A row outside the record set leaves the grid on its own current row.
    if (matches->recordSet() && row >= 0 && row < matches->recordSet()->rowCount())
        grid()->setCurrentRow(row);
}

int Txspx::chosenRow() const
{
    return grid()->currentRow();
}

int Txspx::choose(db::RecordSetModel& matches, int row, const QString& callerTag, QWidget* parent)
{
    Txspx chooser(parent, &matches, row);
    chooser.CallerTag = callerTag;
    // Centres the chooser on the parent's top-level window.
    if (parent)
        chooser.move(parent->window()->geometry().center() - chooser.rect().center());
    if (chooser.exec() != QDialog::Accepted)
        return -1;
    return chooser.chosenRow();
}

}  // namespace lanxu
