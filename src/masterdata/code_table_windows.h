#pragma once
// The code-table windows of the main menu's master data.

#include "session/app_context.h"
#include "masterdata/code_table_window.h"
#include "masterdata/package_contents.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lanxu::masterdata {

// "员工资料": immediate; the built-in administrator is not listed, the password column is hidden.
class TBM_YG : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBM_YG(QWidget* owner, db::Database& db = app().db());

private:
    // A login name typed for the row is refused (with a message) when another employee holds
    // it, case ignored.
    bool loginNameFree(int row, const QString& name);
};

// "仓库资料": immediate, 540 x 345, never asks on close.
class TBMCK : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBMCK(QWidget* owner, db::Database& db = app().db());
};

// "收支项目资料": batch; a new item is an expense item.
class TBMXM : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBMXM(QWidget* owner, db::Database& db = app().db());
};

// "套系名称": immediate, 540 x 345.
class TBM_TXLB : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBM_TXLB(QWidget* owner, db::Database& db = app().db());
};

// "商品类别": immediate, 540 x 345, with "统一修改积分规则".
class TBM_SPLB : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBM_SPLB(QWidget* owner, db::Database& db = app().db());

    // "统一修改积分规则": the points rule of each category to its goods; "修改成功！".
    void BitBtn_jfgzClick();

private:
    db::Database& db_;
    QPushButton* BitBtn_jfgz = nullptr;
};

// "供货商信息": batch, with the number of suppliers beside "客户数量：".
class TBM_GHS : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBM_GHS(QWidget* owner, db::Database& db = app().db());

    QLineEdit* countBox() const { return Edit_count; }
    void showCount();

private:
    db::Database& db_;
    QLineEdit* Edit_count = nullptr;
};

// "套系明细": the contents of the package chosen in xztx; a double click on the goods grid adds
// the goods to the package. Batch, no flag and no close question.
class TBM_TX : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBM_TX(QWidget* owner, db::Database& db = app().db());

    PackageContents& packages() { return *packages_; }
    QComboBox* packageBox() const { return xztx; }
    grid::DataGrid* goodsGrid() const { return DBGridEh2; }

    // Choosing a package in xztx.
    void xztxChange(int index);
    // A double click on a goods row.
    void DBGridEh2DblClick(int goodsRow);
    // The navigator's insert, once a package is chosen.
    void insertClick() override;

private:
    TBM_TX(QWidget* owner, PackageContents* packages);

    PackageContents* packages_;
    QComboBox* xztx = nullptr;
    QGroupBox* GroupBox_goods = nullptr;
    grid::DataGrid* DBGridEh2 = nullptr;
};

}  // namespace lanxu::masterdata
