/*
 * Keeps each report's grid column layout in GG_BD, one row per column index XH with width T_KD and
 * shown flag T_XS. ApplyColumnSetup reads those rows and applies them to a grid. TGGBD edits the
 * rows in its own grid and saves them on 保存. It applies them to its target grid when it closes,
 * after checking that enough columns stay shown. applyRow never shows a cost column (costFields
 * plus a comma list) when seesCosts() is false.
 */
#include "ui/grid/column_setup.h"

#include "session/app_context.h"
#include "base/operator_ui.h"
#include "session/cost_figures.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <map>

namespace lanxu::grid {

namespace {

const QString kCaption = QStringLiteral("提示：");

// Only 'T', trimmed and in any case, counts as shown: ' t ' shows, while null, empty or 'F' hide.
bool isShown(const QVariant& flag)
{
    return flag.toString().trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

bool isCost(const QString& field, const QStringList& cost)
{
    return !field.isEmpty() && cost.contains(field, Qt::CaseInsensitive);
}

// One stored row applied to the grid column of index xh.
void applyRow(DataGrid& grid, int xh, const QVariant& width, const QVariant& shown, const QStringList& cost)
{
    // Rows whose XH is no index of the grid are skipped, e.g. XH 7 on a 5-column grid.
    if (xh < 0 || xh >= grid.columnCount())
        return;
    // A null, non-numeric or negative width keeps the column's current width.
    if (!width.isNull() && width.isValid()) {
        bool ok = false;
        const int w = width.toInt(&ok);
        if (ok && w >= 0)
            grid.setColumnWidth(xh, w);
    }
    const bool show = isShown(shown);
    // Showing a cost column without rights returns before setColumnVisible, so the column keeps
    // its state; hiding still applies.
    if (show && isCost(grid.column(xh).field, cost) && !seesCosts())
        return;
    grid.setColumnVisible(xh, show);
}

}  // namespace

QStringList costColumns(const QString& extra)
{
    // Example: extra 'JJ, jj,,CB' adds JJ once and CB, unless costFields already holds them in any
    // case.
    QStringList out = costFields();
    for (const QString& f : extra.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = f.trimmed();
        if (!name.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
            out << name;
    }
    return out;
}

void HideCostColumns(DataGrid* grid, RightsSource source)
{
    if (!grid)
        return;
    QStringList fields;
    for (int c = 0; c < grid->columnCount(); ++c)
        fields << grid->column(c).field;
    // Only hides: a column hidden here is never shown again by this function.
    for (const QString& f : hiddenCostFields(fields, source))
        grid->setColumnVisible(f, false);
}

void ShowColumnSetup(DataGrid* grid, const QString& BBName, const QString& extraCostColumns)
{
    // Modal; the dialog applies its rows to 'grid' itself in done(), so nothing follows exec here.
    TGGBD dialog(grid, BBName, extraCostColumns);
    dialog.exec();
}

void ApplyColumnSetup(DataGrid* grid, const QString& BBName, const QString& extraCostColumns)
{
    if (!grid || BBName.isEmpty())
        return;
    struct Stored {
        QVariant width;
        QVariant shown;
    };
    // Keyed by XH; emplace keeps the first row when an XH repeats.
    std::map<int, Stored> rows;
    QSqlQuery q = app().db().exec(QStringLiteral("select XH, T_KD, T_XS from GG_BD where BBName=? order by XH"),
                                  {BBName});
    while (q.next())
        rows.emplace(q.value(0).toInt(), Stored{q.value(1), q.value(2)});
    // With nothing stored, the grid stays as built.
    if (rows.empty())
        return;
    const QStringList cost = costColumns(extraCostColumns);
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Columns isDataColumn rejects keep their settings even when a row exists for their index.
        if (!grid->isDataColumn(c))
            continue;
        const auto it = rows.find(c);
        if (it != rows.end())
            applyRow(*grid, c, it->second.width, it->second.shown, cost);
    }
}

TGGBD::TGGBD(DataGrid* target, const QString& key, const QString& extraCostColumns, QWidget* parent)
    : QDialog(parent), target_(target), key_(key), cost_(costColumns(extraCostColumns))
{
    setObjectName(QStringLiteral("TGGBD"));
    setWindowTitle(QStringLiteral("表栏"));
    setFixedSize(520, 345);

    SQL_TB_GS = new db::RecordSet(app().db(), this);
    SQL_TB_GS->setObjectName(QStringLiteral("SQL_TB_GS"));
    model_ = new db::RecordSetModel(SQL_TB_GS, this);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    GridColumn name;
    name.field = QStringLiteral("T_Name");
    name.title = QStringLiteral("表栏");
    name.width = 138;
    GridColumn width;
    width.field = QStringLiteral("T_KD");
    width.title = QStringLiteral("宽度");
    width.width = 74;
    GridColumn shown;
    shown.field = QStringLiteral("T_XS");
    shown.title = QStringLiteral("显示");
    shown.width = 45;
    shown.checkBox = true;
    shown.trueText = QStringLiteral("T");
    shown.falseText = QStringLiteral("F");
    DBGridEh1->setColumns({name, width, shown});
    // Two-level titles ("生日（只能输入任意一个）|公历生日") share their start: a long title keeps
    // its end in sight, on one line, so the rows can be told apart.
    DBGridEh1->view()->setWordWrap(false);
    DBGridEh1->view()->setTextElideMode(Qt::ElideMiddle);
    // Index of T_XS in the setColumns list above (name 0, width 1, shown 2); the lock keeps a
    // clerk from ticking a hidden cost column.
    const int shownColumn = 2;
    DBGridEh1->gridModel()->setCellLock(
        [this, shownColumn](int row, int column) { return column == shownColumn && costLocked(row); });

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("清空"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // With autoDefault off and no default button, Enter in the dialog clicks none of them.
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn3Click(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);

    SQL_TB_GS->open(QStringLiteral("GG_BD"),
                    QStringLiteral("select * from GG_BD where BBName=? order by XH"), {key_});
    if (SQL_TB_GS->rowCount() == 0 && target_) {
        // First opening for the key: the grid's columns as they are, written by a later save.
        for (int c = 0; c < target_->columnCount(); ++c) {
            const int row = SQL_TB_GS->appendRow();
            SQL_TB_GS->setValue(row, QStringLiteral("BBName"), key_);
            SQL_TB_GS->setValue(row, QStringLiteral("XH"), c);
            // Titles longer than 50 characters keep only their first 50.
            SQL_TB_GS->setValue(row, QStringLiteral("T_Name"), target_->column(c).title.left(50));
            SQL_TB_GS->setValue(row, QStringLiteral("T_KD"), target_->columnWidth(c));
            SQL_TB_GS->setValue(row, QStringLiteral("T_XS"),
                                target_->isColumnVisible(c) ? QStringLiteral("T") : QStringLiteral("F"));
        }
    }
    // Puts the cursor on the first row's name cell; an empty table has no cell to select.
    if (SQL_TB_GS->rowCount() > 0)
        DBGridEh1->setCurrentCell(0, 0);
}

bool TGGBD::costLocked(int row) const
{
    // A clerk who sees costs, or a dialog with no target grid, locks nothing.
    if (!target_ || seesCosts())
        return false;
    if (row < 0 || row >= SQL_TB_GS->rowCount())
        return false;
    bool ok = false;
    const int xh = SQL_TB_GS->value(row, QStringLiteral("XH")).toInt(&ok);
    // A row whose XH names no target column has no field to judge and stays editable.
    if (!ok || xh < 0 || xh >= target_->columnCount())
        return false;
    // A shown cost column may still be hidden; a hidden one cannot be shown.
    return isCost(target_->column(xh).field, cost_) && !isShown(SQL_TB_GS->value(row, QStringLiteral("T_XS")));
}

bool TGGBD::BitBtn1Click()
{
    // Commits a cell still being edited, so its value is in SQL_TB_GS before the save.
    DBGridEh1->commitEdit();
    try {
        SQL_TB_GS->save();
    } catch (const std::exception& e) {
        ui().message(QStringLiteral("保存失败！原因：") + exceptionText(e), kCaption, MsgIcon::Warning, this);
        // On failure the dialog stays open with the rows as edited.
        return false;
    }
    ui().message(QStringLiteral("保存成功！"), kCaption, MsgIcon::Information, this);
    return true;
}

void TGGBD::BitBtn2Click()
{
    // Deletes from the last row, so each index passed stays valid as the count drops.
    while (SQL_TB_GS->rowCount() > 0)
        SQL_TB_GS->deleteRow(SQL_TB_GS->rowCount() - 1);
}

void TGGBD::BitBtn3Click()
{
    // reject() goes through done(), so 退出 also checks and applies the rows.
    reject();
}

bool TGGBD::closeCheck()
{
    const int frozen = target_ ? target_->frozenColumnCount() : 0;
    // No frozen columns, or no rows (as after 清空), needs no check.
    if (frozen <= 0 || SQL_TB_GS->rowCount() == 0)
        return true;
    int shown = 0;
    for (int r = 0; r < SQL_TB_GS->rowCount(); ++r)
        if (isShown(SQL_TB_GS->value(r, QStringLiteral("T_XS"))))
            ++shown;
    // Shown rows must outnumber the frozen columns: with 2 frozen, 3 shown pass, and 2 fail with
    // '显示列不能少于3！'.
    if (shown > frozen)
        return true;
    ui().message(QStringLiteral("显示列不能少于%1！").arg(frozen + 1), kCaption, MsgIcon::Warning, this);
    return false;
}

void TGGBD::applyToGrid()
{
    if (!target_)
        return;
    for (int r = 0; r < SQL_TB_GS->rowCount(); ++r) {
        bool ok = false;
        const int xh = SQL_TB_GS->value(r, QStringLiteral("XH")).toInt(&ok);
        // Each row goes through applyRow, so its range, width and cost rules hold here as well.
        if (ok)
            applyRow(*target_, xh, SQL_TB_GS->value(r, QStringLiteral("T_KD")),
                     SQL_TB_GS->value(r, QStringLiteral("T_XS")), cost_);
    }
}

// Escape, the title bar and 退出 all end here. A failed check keeps the dialog open; otherwise the
// rows, saved or not, reach the target grid.
void TGGBD::done(int result)
{
    DBGridEh1->commitEdit();
    if (!closeCheck())
        return;
    applyToGrid();
    QDialog::done(result);
}

}  // namespace lanxu::grid
