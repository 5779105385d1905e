/*
 * Builds the master-data code-table windows on the shared CodeTableWindow, each with its own table
 * spec. The warehouse, package, category and supplier windows install the in-use guard on their
 * controller, and several add widgets to the controller's button row. The employee window adds a
 * login-name check through acceptEdit. The category window adds a button that applies the points
 * rules, and the supplier window shows a supplier count that is refreshed after each save. The
 * package-contents window pairs a package combo box and a read-only goods grid with a
 * PackageContents object that owns the list being edited.
 */
#include "masterdata/code_table_windows.h"

#include "ui/grid/data_grid.h"
#include "base/operator_ui.h"
#include "masterdata/code_table_queries.h"
#include "masterdata/code_table_specs.h"
#include "masterdata/code_uses.h"
#include "session/login_service.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanxu::masterdata {

TBM_YG::TBM_YG(QWidget* owner, db::Database& db) : CodeTableWindow(owner, employeeTableSpec(), db)
{
    // acceptEdit vetoes a cell edit: every column except DLMC passes, and a DLMC value passes only
    // when loginNameFree accepts it.
    table().acceptEdit = [this](int row, int column, const QVariant& value) {
        return column != table().list().columnIndex(u"DLMC") || loginNameFree(row, value.toString());
    };
}

bool TBM_YG::loginNameFree(int row, const QString& name)
{
    // A blank login name is never compared with others, so any number of employees may have none.
    if (name.trimmed().isEmpty())
        return true;
    // Any other employee, the administrator (not listed) included, and the rows not yet written.
    db::RecordSet& list = table().list();
    // own is the row's BM, which is empty while the row has no code yet.
    const QString own = list.value(row, u"BM").toString();
    // A name held in the database counts as taken unless the holder's code is the row's own. With
    // no own code, every hit counts. Example: own "003" and hits {"003"} is free; hits
    // {"003","007"} is taken.
    bool taken = false;
    for (const QString& code : login::employeesWithLoginName(table().database(), name))
        taken = taken || own.isEmpty() || code.compare(own, Qt::CaseInsensitive) != 0;
    // Then the listed rows, unsaved ones included, are checked, skipping this row; the loop stops
    // at the first match.
    for (int r = 0; r < list.rowCount() && !taken; ++r)
        taken = r != row && list.value(r, u"DLMC").toString().compare(name, Qt::CaseInsensitive) == 0;
    if (taken)
        ui().message(login::loginNameTakenText(name), QStringLiteral("提示"), MsgIcon::Warning, this);
    return !taken;
}

TBMCK::TBMCK(QWidget* owner, db::Database& db) : CodeTableWindow(owner, warehouseTableSpec(), db)
{
    guardCodesInUse(table(), this);
}

TBMXM::TBMXM(QWidget* owner, db::Database& db) : CodeTableWindow(owner, incomeExpenseItemSpec(), db) {}

TBM_TXLB::TBM_TXLB(QWidget* owner, db::Database& db) : CodeTableWindow(owner, packageTableSpec(), db)
{
    guardCodesInUse(table(), this);
}

// db_ is kept for the button's action, which runs after construction.
TBM_SPLB::TBM_SPLB(QWidget* owner, db::Database& db) : CodeTableWindow(owner, categoryTableSpec(), db), db_(db)
{
    guardCodesInUse(table(), this);
    BitBtn_jfgz = new QPushButton(QStringLiteral("统一修改积分规则"), this);
    BitBtn_jfgz->setObjectName(QStringLiteral("BitBtn_jfgz"));
    BitBtn_jfgz->setMinimumWidth(BitBtn_jfgz->sizeHint().width() + 16);  // room around the long text
    connect(BitBtn_jfgz, &QPushButton::clicked, this, &TBM_SPLB::BitBtn_jfgzClick);
    // count() - 1 puts the button just ahead of the row's last item.
    buttonRow()->insertWidget(buttonRow()->count() - 1, BitBtn_jfgz);
}

void TBM_SPLB::BitBtn_jfgzClick()
{
    // The success message appears only when guarded reports that the update ran through.
    if (guarded(this, [this] { applyCategoryPointsRules(db_); }))
        ui().message(QStringLiteral("修改成功！"), QStringLiteral("提示"), MsgIcon::Information, this);
}

TBM_GHS::TBM_GHS(QWidget* owner, db::Database& db) : CodeTableWindow(owner, supplierTableSpec(), db), db_(db)
{
    guardCodesInUse(table(), this);
    auto* label = new QLabel(QStringLiteral("客户数量："), this);
    label->setObjectName(QStringLiteral("Label_count"));
    Edit_count = new QLineEdit(this);
    Edit_count->setObjectName(QStringLiteral("Edit_count"));
    Edit_count->setReadOnly(true);
    Edit_count->setFixedWidth(70);
    Edit_count->setAlignment(Qt::AlignRight);
    const int at = buttonRow()->count() - 1;  // before the stretch
    // The spacing, label and count box go at at, at + 1 and at + 2, so all three stay ahead of the
    // last item in that order.
    buttonRow()->insertSpacing(at, 12);
    buttonRow()->insertWidget(at + 1, label);
    buttonRow()->insertWidget(at + 2, Edit_count);
    // Saving can add or remove suppliers, so the count is read again after each save as well as
    // once now.
    table().afterSave = [this] { showCount(); };
    showCount();
}

void TBM_GHS::showCount()
{
    // When the count query fails, guarded handles it and the box keeps its previous text.
    guarded(this, [this] { Edit_count->setText(QString::number(supplierCount(db_))); });
}

// The PackageContents is created here and handed to the private constructor, because the base
// needs its contents() before any member of this class exists.
TBM_TX::TBM_TX(QWidget* owner, db::Database& db) : TBM_TX(owner, new PackageContents(db)) {}

TBM_TX::TBM_TX(QWidget* owner, PackageContents* packages)
    : CodeTableWindow(owner, &packages->contents()), packages_(packages)
{
    // As a child of the window it is deleted with the window; its dialogs open over this window.
    packages_->setParent(this);
    packages_->setDialogParent(this);

    auto* label = new QLabel(QStringLiteral("套系名称："), this);
    label->setObjectName(QStringLiteral("Label_xztx"));
    xztx = new QComboBox(this);
    xztx->setObjectName(QStringLiteral("xztx"));
    xztx->setMinimumWidth(180);
    xztx->setPlaceholderText(QStringLiteral("请选择套系"));
    label->setBuddy(xztx);
    // The label and combo box go at the front of the button row, followed by a gap.
    buttonRow()->insertWidget(0, label);
    buttonRow()->insertWidget(1, xztx);
    buttonRow()->insertSpacing(2, 12);

    auto* note = new QLabel(QStringLiteral("注：每个套系选择好后请点击保存！"), this);
    note->setObjectName(QStringLiteral("Label_note"));
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    mainLayout()->addWidget(note);

    GroupBox_goods = new QGroupBox(QStringLiteral("商品资料（双击选择）"), this);
    GroupBox_goods->setObjectName(QStringLiteral("GroupBox_goods"));
    auto* goodsLayout = new QVBoxLayout(GroupBox_goods);
    goodsLayout->setContentsMargins(4, 4, 4, 4);
    DBGridEh2 = new grid::DataGrid(GroupBox_goods);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setModel(&packages_->goodsModel());
    DBGridEh2->setColumns(gridColumnsOf({
        {QStringLiteral("BM"), QStringLiteral("编码"), 100},
        {QStringLiteral("MC"), QStringLiteral("名称"), 180},
        {QStringLiteral("LSJ"), QStringLiteral("零售价"), 80},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 110},
    }));
    DBGridEh2->setReadOnly(true);
    goodsLayout->addWidget(DBGridEh2);
    body()->addWidget(GroupBox_goods, 1);
    connect(DBGridEh2, &grid::DataGrid::rowDoubleClicked, this, &TBM_TX::DBGridEh2DblClick);

    // Package names are added only when load succeeds; a failure leaves the combo box empty.
    guarded(this, [this] {
        if (packages_->load())
            xztx->addItems(packages_->packageNames());
    });
    // No package is selected at first, so the placeholder shows. Only activated is connected,
    // which Qt emits for user choices and not for setCurrentIndex.
    xztx->setCurrentIndex(-1);
    connect(xztx, &QComboBox::activated, this, &TBM_TX::xztxChange);
}

void TBM_TX::xztxChange(int index)
{
    if (index < 0)
        return;
    // The open cell edit is committed before the contents switch to another package.
    commitEdit();
    guarded(this, [&] { packages_->choosePackage(xztx->itemText(index)); });
}

void TBM_TX::DBGridEh2DblClick(int goodsRow)
{
    if (goodsRow < 0)
        return;
    commitEdit();
    // addGoods gives the row it added, or a negative number when nothing was added; the grid then
    // moves to that row.
    const int row = packages_->addGoods(goodsRow);
    if (row >= 0)
        grid()->setCurrentRow(row);
}

void TBM_TX::insertClick()
{
    // The base insert runs only when requirePackage allows it.
    if (packages_->requirePackage())
        CodeTableWindow::insertClick();
}

}  // namespace lanxu::masterdata
