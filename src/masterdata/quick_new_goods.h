#pragma once
// "快速添加新商品窗口" TNEWBM_SP: adds one goods from the purchase receipt and hands its code and
// quantity back to the receipt. Owned by the receipt window, so it closes with it.

#include "db/database.h"
#include "base/decimal.h"
#include "services/goods_windows.h"

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lanxu::masterdata {

struct CategoryRow {
    QString code;
    QString name;
    QString pointsRule;
};

// Every category with its points rule, by code. Throws DbError.
std::vector<CategoryRow> categoriesWithRules(db::Database& db);
// The code proposed for a new goods of a category: the next code after the category's greatest
// goods code; empty when the category has no goods. Throws DbError.
QString nextGoodsCode(db::Database& db, const QString& category);

inline const QString CodeTakenText = QStringLiteral("当行编码已存在，请换用别的编码后继续添加！");

class TNEWBM_SP : public QDialog {
    Q_OBJECT
public:
    TNEWBM_SP(QWidget* owner, db::Database& db, QuickGoodsHandBack handBack);

    // The owner's dialog, created when it has none, shown.
    static TNEWBM_SP* open(QWidget* owner, db::Database& db, QuickGoodsHandBack handBack);

    // Choosing a category in TJ_LB.
    void TJ_LBChange(int index);
    // "添加并退出". False when nothing was added.
    bool BitBtn1Click();
    // "清空退出".
    void BitBtn2Click();

    QComboBox* TJ_LB = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* TJ_BM = nullptr;
    QLineEdit* TJ_MC = nullptr;
    QLineEdit* TJ_TXM = nullptr;
    QLineEdit* TJ_XH = nullptr;
    QLineEdit* TJ_DW = nullptr;
    QLineEdit* TJ_SCCJ = nullptr;
    QLineEdit* TJ_BZ = nullptr;
    QLineEdit* TJ_JJ = nullptr;
    QLineEdit* TJ_LSJ = nullptr;
    QLineEdit* TJ_SL = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void loadCategories();
    void clearBoxes();
    // The price of a box as a number (empty: 0); nothing, told and focused, when it is no number.
    std::optional<Decimal> price(QLineEdit* box, const QString& label);

    db::Database& db_;
    QuickGoodsHandBack handBack_;
    QString pointsRule_;
    bool loaded_ = false;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace lanxu::masterdata
