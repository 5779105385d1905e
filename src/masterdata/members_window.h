#pragma once
// "会员资料" (TBM_KH): the members BM_KH on the batch code-table pattern, listed by warehouse
// (the walk-in customer "999" never shown), with member counts per level, the next code for a
// new member, "查询" of the members who got their card in the last days and "积分修改".

#include "masterdata/code_table_window.h"
#include "session/app_context.h"

#include <QDate>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lanxu::masterdata {

inline const QString AllWarehouses = QStringLiteral("全部");
inline const QString ChooseWarehouseText = QStringLiteral("请选择仓库！");
inline const QString NoRightText = QStringLiteral("您没有权操作，请联系管理员！");

// The list of the warehouse first shown.
CodeTableSpec memberTableSpec(const QString& warehouse);

// The list of a warehouse ("全部": every warehouse), "999" left out, ordered by code.
QString memberListSql(const QString& warehouse, QVariantList& params);
// The members of the warehouse whose card date RQ lies in the last 'days' days up to 'today'
// (0 days: none).
QString recentMembersSql(int days, const QString& warehouse, const QDate& today, QVariantList& params);

struct MemberCounts {
    int total = 0;
    QStringList perLevel;  // "有" + count + "个" + level
};
// Counts of the warehouse's members without "999"; with 'everyone' of all members, "999" and
// every warehouse included. Throws DbError.
MemberCounts memberCounts(db::Database& db, const QString& warehouse, bool everyone);

class TBM_KH : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBM_KH(QWidget* owner, db::Database& db = app().db());

    // The member whose points the adjustment window opens with.
    static QString SelectedMember;
    // Opens the points adjustment for SelectedMember (installed by app/ when it exists).
    static void setPointsAdjustmentOpener(std::function<void(QWidget* owner)> opener);

    QString warehouse() const;
    // Choosing a warehouse in the box.
    void chooseWarehouse(const QString& code);
    // "查询".
    void BitBtn_cxClick();
    // "积分修改".
    void BitBtn_jfxgClick();
    // "简拼[&J]".
    void BitBtn_jpClick();
    void showCounts(bool everyone);

    QComboBox* DBLookupComboboxEh_CK = nullptr;
    QLineEdit* EDIT_CKMC = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit2 = nullptr;

private:
    db::Database& db_;
};

}  // namespace lanxu::masterdata
