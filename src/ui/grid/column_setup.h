#pragma once
// Stored column layouts of the grids: widths and visibility per grid key and column index in
// GG_BD, edited in the dialog TGGBD and applied to a grid when its window is created.

#include "session/rights.h"
#include "ui/grid/data_grid.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QPushButton;

namespace lanxu::grid {

// Fields of cost and profit figures (costFields()): only an operator with other right "10" may
// show them. 'extra' adds fields to the list, separated by commas.
QStringList costColumns(const QString& extra = {});

// Hides the grid's cost columns (isCostField) when the operator lacks other right "10", read
// from 'source'; with the right they keep their visibility.
void HideCostColumns(DataGrid* grid, RightsSource source = RightsSource::Login);

// Opens TGGBD for the grid and key, modally.
void ShowColumnSetup(DataGrid* grid, const QString& BBName, const QString& extraCostColumns = {});

// Applies the layout stored under the key to the grid, each row to the column whose index is its
// XH. An empty key, or one without rows, changes nothing; columns without a field and calculated
// columns are left as they are; cost columns are not shown without other right "10".
void ApplyColumnSetup(DataGrid* grid, const QString& BBName, const QString& extraCostColumns = {});

// Column layout dialog ("表栏").
class TGGBD : public QDialog {
    Q_OBJECT
public:
    TGGBD(DataGrid* target, const QString& key, const QString& extraCostColumns, QWidget* parent = nullptr);

    db::RecordSet* list() const { return SQL_TB_GS; }
    DataGrid* grid() const { return DBGridEh1; }

    // "保存": writes the pending changes of the list in one transaction.
    bool BitBtn1Click();
    // "清空": deletes every row of the list (written by the next save).
    void BitBtn2Click();
    // "退出": closes the dialog (after the check of the frozen columns).
    void BitBtn3Click();

    // Closing checks the frozen columns, then applies the list to the grid.
    void done(int result) override;

private:
    bool closeCheck();
    void applyToGrid();
    bool costLocked(int row) const;

    QPointer<DataGrid> target_;
    QString key_;
    QStringList cost_;
    db::RecordSet* SQL_TB_GS;
    db::RecordSetModel* model_;
    DataGrid* DBGridEh1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
};

}  // namespace lanxu::grid
