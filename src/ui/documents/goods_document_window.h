#pragma once
// The goods document window: tool bar, header panel, goods entry row, line grid with footer sums
// and the bottom panel with the paid, total and owed boxes and the two approval buttons. The
// rules live in GoodsDocument (services/goods_document.h); this class wires the controls to it
// (what all document windows share is HeaderDocumentWindow, header_document_window.h).
//
// A concrete window (Trkd, Tthd, Txtd, ...) passes its configuration and overrides the goods
// look-up and the pickers:
//
//     class Trkd : public GoodsDocumentWindow {
//     public:
//         explicit Trkd(QWidget* owner) : GoodsDocumentWindow(owner, config()) {}
//     protected:
//         void FillSP(const QString& text, bool append) override;   // goods look-up
//         void ShowSP() override;                                    // goods picker
//         void partyCodeEntered(const QString& code) override;       // KHBM left with a text
//         void khxzClicked() override;                               // party picker "..."
//     };
//
// Controls carry their component names: SpeedButton1..6, Edit_id, DBDateTimeEditEh2, KHBM, khxz,
// KHMC, JBR, zdr, DBLookupComboboxEh_CK, DBEdit1, DBMemo1, TXMXZ, BitBtn1, DBNavigator1,
// DBGridEh1, the paid box (config.paidName), YS, WF, zsl, BitBtn_sh, BitBtn_fsh.

#include "services/goods_document.h"
#include "ui/documents/header_document_window.h"
#include "ui/grid/grid_column.h"

#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QGridLayout;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lanxu {

namespace db {
class RecordSetModel;
}
namespace grid {
class DataGrid;
}

struct GoodsDocumentWindowConfig {
    QString name;          // "Trkd"
    QString caption;       // "采购入库单"
    QString printCode;     // "rkd"
    GoodsDocumentSpec document;
    QString paidName;      // objectName of the paid box: "SF", "ss", "SS"
    QString paidLabel;     // "实付："
    QString totalLabel;    // "应付："
    QString owedLabel;     // "未结："
    std::vector<grid::GridColumn> columns;  // the line grid; SPBM gets the ellipsis and "合 计："
    // Without a party (document.partyCode empty) the party boxes are hidden; without a paid box
    // (paidName empty) the bottom panel shows no amounts.
    QString warehouseBox = QStringLiteral("DBLookupComboboxEh_CK");  // objectName of the CKBM box
    QString warehouseLabel = QStringLiteral("仓库：");
    QString totalName = QStringLiteral("YS");  // objectName of the ZJE box
    QString entryLabel;                        // before TXMXZ; empty: none
    QString entryHint = QStringLiteral("可直接输入编码、条码、简拼进行选择！也可直接输入数量！");
    QString chooseText = QStringLiteral("选择商品");  // BitBtn1
    bool quantityEntry = true;    // "+n" / "-n" in TXMXZ change the current line's quantity
    bool numberStepping = true;   // Ctrl+Up / Ctrl+Down
    bool reportVariables = true;  // DXJE for the print
    QString partyLabel;    // empty: "客户：" or "供货商：" by the party column
    bool warehouse = true;   // the warehouse box DBLookupComboboxEh_CK and its name DBEdit1
    bool preparedBy = true;  // the prepared-by box zdr
    bool goodsEntry = true;  // the entry box TXMXZ and "选择商品" (BitBtn1)
};

class GoodsDocumentWindow : public HeaderDocumentWindow {
    Q_OBJECT
public:
    GoodsDocumentWindow(QWidget* owner, GoodsDocumentWindowConfig config);
    ~GoodsDocumentWindow() override;

    GoodsDocument& document() { return *doc_; }
    const GoodsDocument& document() const { return *doc_; }
    const GoodsDocumentWindowConfig& config() const { return config_; }

    void SpeedButton6Click() override;  // 打印
    void BitBtn1Click();                // 选择商品
    void ShowSHState() override;

    void placeInFrame() override;

protected:
    // The goods look-up of the window: fills a new line (append) or the current line from a text.
    virtual void FillSP(const QString& text, bool append) = 0;
    // The goods picker of the window for the current line.
    virtual void ShowSP() = 0;
    // Function keys of the window; true when handled.
    virtual bool functionKey(int key);
    // A key of the window from any of its controls, the grid's included: functionKey(), then
    // the focus where the clerk goes next (placeFocusAfter); true when handled.
    bool windowKey(int key);
    // A value typed into a line cell other than the goods code; false keeps it out of the line
    // (the window says why).
    virtual bool lineEditAllowed(int row, const QString& column, const QVariant& value);

    // The current line of the grid (-1 when none) and the grid itself.
    int currentLine() const;
    // The line a goods look-up fills: a new one (append), else the current one (a new one when
    // there is none); -1 when lines cannot change.
    int lineFor(bool append);
    grid::DataGrid* grid() const { return DBGridEh1; }
    // Writes party code and name into the header (the pickers' hand-back).
    void setParty(const QString& code, const QString& name);
    // A warehouse is chosen, else "请先选择仓库！" and false.
    bool requireWarehouse();
    // Fills a box with the warehouses (code and name shown; data: code, UserRole + 1: name).
    static void listWarehouses(QComboBox* box);
    // The entry-row layout, for windows that add buttons to it.
    QHBoxLayout* entryRow() const { return entryRow_; }
    // The header layout (rows 0..2, label and box pairs); the party's place (row 0, columns 4..6)
    // is free in a document without a party.
    QGridLayout* headerLayout() const { return head_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void showHeader() override;
    QWidget* newDocumentFocus() override;
    // After the party: the goods entry box.
    QWidget* partyEnteredFocus() override;

    QComboBox* DBLookupComboboxEh_CK = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* TXMXZ = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLineEdit* paid_ = nullptr;
    QLineEdit* YS = nullptr;
    QLineEdit* WF = nullptr;
    QLineEdit* zsl = nullptr;

private:
    void build();
    void showTotals();
    void fillWarehouses();
    void updateWarehouseBox();

    GoodsDocumentWindowConfig config_;
    GoodsDocument* doc_ = nullptr;
    QHBoxLayout* entryRow_ = nullptr;
    QGridLayout* head_ = nullptr;
    bool entryBoxActive_ = false;
    bool selectPaidOnRelease_ = false;  // the paid box took the total on a click
};

}  // namespace lanxu
