#pragma once
// The barcode list TBB_TXM ("条型码打印") and the shelf-label list TBB_TXMBQ ("标签打印"): one
// window over the operator's label list, printed copy by copy through the print code's template.

#include "reports/label_list.h"
#include "ui/shell/child_window.h"

#include <QPointer>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lanxu::db {
class RecordSetModel;
}
namespace lanxu::grid {
class DataGrid;
}

namespace lanxu::reports {

class LabelListWindow : public ChildWindow {
    Q_OBJECT
public:
    LabelListWindow(QWidget* owner, const LabelListKind& kind, db::Database& db, const QString& operatorCode);
    ~LabelListWindow() override;

    // The open window of a kind (by its window name), nullptr when none.
    static LabelListWindow* existing(const QString& window);

    LabelList& list() { return list_; }
    grid::DataGrid* grid() const { return DBGridEh1; }

    // A goods code for the current line, typed or handed back by the tree picker.
    void lookupCode(const QString& code);

    bool SpeedButton1Click();   // "保存[&S]"
    void SpeedButton3Click();   // "删除[&D]"
    void SpeedButton4Click();   // "设计[&J]"
    void SpeedButton6Click();   // "打印[&P]"
    void Button1Click();        // "按入库单提取"
    void btGenerateClick();     // "提取库存"
    void BitBtn1Click();        // "提取商品资料"

private:
    int currentRow() const;
    int appendLine();
    bool editAllowed(int row, int column, const QVariant& value);
    QString category() const;

    LabelList list_;
    std::unique_ptr<db::RecordSetModel> model_;
    std::optional<QString> templateName_;  // GG_DJ read at the first print

    QLineEdit* Edit1 = nullptr;
    QComboBox* TSPLB = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
};

}  // namespace lanxu::reports
