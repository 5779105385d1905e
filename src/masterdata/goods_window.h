#pragma once
// "商品资料" TFormSP: the category tree TV_LB beside the goods grid, on the code-table window.
// Everything but the widgets is in GoodsMaster.

#include "masterdata/code_table_window.h"
#include "masterdata/goods_master.h"
#include "masterdata/scale_exchange.h"
#include "session/app_context.h"

#include <memory>

class QLabel;
class QSqlQueryModel;
class QTableView;

namespace lanxu {
class CategoryTree;
}

namespace lanxu::masterdata {

class TFormSP : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TFormSP(QWidget* owner, db::Database& db = app().db());
    ~TFormSP() override;

    GoodsMaster& goods() { return *master_; }
    CategoryTree* tree() const { return TV_LB; }

    // Choosing a tree node.
    void TV_LBChange(const QString& category);
    // Navigator insert: the new-row rule of the goods.
    void insertClick() override;
    // "整行复制" and "整行粘贴".
    void ZHFZClick();
    void ZHZTClick();
    // "简拼[&J]".
    void BitBtn_jpClick();
    // "打印[&P]": the list shown as a plain table, portrait.
    void BitBtn_printClick();
    // "清空商品资料（注：操作前请先备份！）" and "期初归零".
    void BitBtn_clearClick();
    void BitBtn_zeroClick();
    // "商品图片": the picture window for the goods under the cursor.
    void BitBtn_pictureClick();
    // "共有" + rows shown + "行商品".
    void showCount();

    // "根据条形码识别商品": with the barcode library the barcode column turns red and the operator
    // is told to scan; without it the updater is started to fetch it.
    void BitBtn_txmClick();
    // "电子称数据导入": opens the scale database of [DZC] sjdz and shows the scale panel.
    void BitBtn_dzcClick();
    // "清空电子秤商品": after a Yes, stores the path typed into Edit3, empties the scale's goods
    // and closes the window.
    void BitBtn_qkdzcClick();
    // "电子秤导入": the goods shown to "dzc.xlsx" in the program folder, then into the scale.
    void BitBtn_dzcdrClick();
    QWidget* scalePanel() const { return Panel6; }
    QSqlQueryModel* scaleGoods() const { return scaleModel_; }

private:
    TFormSP(QWidget* owner, GoodsMaster* master);

    GoodsMaster* master_;
    CategoryTree* TV_LB = nullptr;
    QLabel* Label_count = nullptr;
    QPushButton* ZHFZ = nullptr;
    QPushButton* ZHZT = nullptr;
    QWidget* Panel6 = nullptr;
    QTableView* DBGridEh2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QSqlQueryModel* scaleModel_ = nullptr;
    std::unique_ptr<ScaleDatabase> scale_;

    void showScaleGoods();
};

}  // namespace lanxu::masterdata
