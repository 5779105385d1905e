/*
 * Builds three goods pickers on PickerWindow. Each one sets up its grid columns, its category tree
 * and a list object that supplies the rows. TFormChoiceKcSP and TFormChoiceSP own their lists as
 * Qt children. TFormChoiceSP reads its list at construction, while the stock picker waits for the
 * caller's ShowMsg. TXZSP makes a fresh CategoryGoodsList on app().db() at each showing and
 * deletes it on hiding, so its list_ is nullptr while hidden and its handlers check for that. In
 * all three, choosing a tree node refilters the list.
 */
#include "masterdata/goods_picker_windows.h"

#include "base/operator_ui.h"
#include "db/database.h"
#include "export/excel_export.h"
#include "masterdata/code_table.h"
#include "masterdata/pinyin_regeneration.h"
#include "session/rights.h"
#include "ui/category_tree.h"
#include "ui/grid/column_setup.h"
#include "ui/grid/data_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace lanxu::masterdata {

namespace {


// "售价一" to "售价五".
std::vector<grid::GridColumn> sellingPrices(int decimals)
{
    const QString titles[] = {QStringLiteral("售价一"), QStringLiteral("售价二"), QStringLiteral("售价三"),
                              QStringLiteral("售价四"), QStringLiteral("售价五")};
    const char* fields[] = {"SJ1", "SJ2", "SJ3", "SJ4", "SJ5"};
    std::vector<grid::GridColumn> out;
    // TXZSP passes -1 here and sets these columns' decimals from the money format at each showing.
    for (int i = 0; i < 5; ++i)
        out.push_back(pickerColumn(fields[i], titles[i], 70, decimals));
    return out;
}

// The hourglass while a list is built.
struct WaitCursor {
    // Setting the cursor in the constructor and restoring it in the destructor means every exit
    // from the scope, including an exception, restores it. Copying is deleted so each set is
    // restored once.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// ---- TFormChoiceKcSP

TFormChoiceKcSP::TFormChoiceKcSP(QWidget* parent, db::Database& db)
    : TFormChoiceKcSP(parent, new StockGoodsList(db))
{
}

// Taking the list pointer lets the member initializer bind CKBM as a reference to the list's own
// CKBM field, so a caller's assignment to CKBM sets the list's warehouse directly.
TFormChoiceKcSP::TFormChoiceKcSP(QWidget* parent, StockGoodsList* list)
    : PickerWindow(parent, QStringLiteral("TFormChoiceKcSP"), QStringLiteral("库存商品选择"), list,
                   PickerLayout{true, true, false}),
      CKBM(list->CKBM), list_(list)
{
    // As a child of the window, the list is deleted with it.
    list_->setParent(this);
    resize(860, 612);
    std::vector<grid::GridColumn> columns = {
        pickerColumn("BM", QStringLiteral("商品编码"), 90),     pickerColumn("MC", QStringLiteral("商品名称"), 150),
        pickerColumn("TXM", QStringLiteral("条形码"), 110),     pickerColumn("XH", QStringLiteral("型号"), 70),
        pickerColumn("SCCJ", QStringLiteral("其他属性"), 90),   pickerColumn("BZ", QStringLiteral("备注"), 90),
        pickerColumn("SCPH", QStringLiteral("生产批号"), 80),   pickerColumn("YXQZ", QStringLiteral("有效期至"), 85),
        pickerColumn("CBJJ", QStringLiteral("成本均价"), 70, 2), pickerColumn("KCJE", QStringLiteral("库存金额"), 80, 2),
        pickerColumn("JJ", QStringLiteral("资料进价"), 70),     pickerColumn("KCSL", QStringLiteral("库存数量"), 70, 2),
        pickerColumn("LSJ", QStringLiteral("零售价"), 70, 2),
    };
    // The five selling prices follow LSJ, and the category column comes last.
    for (grid::GridColumn& c : sellingPrices(2))
        columns.push_back(std::move(c));
    columns.push_back(pickerColumn("LB", QStringLiteral("类别"), 60));
    grid()->setColumns(std::move(columns));
    guarded(this, [this] { grid::ApplyColumnSetup(grid(), QStringLiteral("ChoiceKCSP")); });
    grid::HideCostColumns(grid());

    // A tree choice stores the category in LB and rereads with ShowMsg(0), whatever argument the
    // caller used before.
    connect(tree(), &CategoryTree::categoryChosen, this, [this](const QString& code) {
        list_->LB = code;
        ShowMsg(0);
    });
    // The list is read by the caller's first ShowMsg.
    const QSignalBlocker quiet(tree());
    // The blocker stays in scope through the rebuild, so no tree signal can trigger a read before
    // the caller has set CKBM.
    guarded(this, [this, list] { tree()->rebuild(list->database()); });
}

bool TFormChoiceKcSP::ShowMsg(int inStockOnly)
{
    // Returns guarded's result. The wait cursor covers only the read.
    return guarded(this, [&] {
        const WaitCursor wait;
        list_->ShowMsg(inStockOnly);
    });
}

// ---- TFormChoiceSP

TFormChoiceSP::TFormChoiceSP(QWidget* parent, db::Database& db)
    : TFormChoiceSP(parent, new CategoryGoodsList(db, CategoryGoodsList::Order::ByCategoryAndCode))
{
}

TFormChoiceSP::TFormChoiceSP(QWidget* parent, CategoryGoodsList* list)
    : PickerWindow(parent, QStringLiteral("TFormChoiceSP"), QStringLiteral("商品选择"), list,
                   PickerLayout{true, true, false}),
      list_(list)
{
    list_->setParent(this);
    resize(977, 443);
    BitBtn_jp = addButton("BitBtn_jp", QStringLiteral("简拼[&J]"));
    connect(BitBtn_jp, &QPushButton::clicked, this, &TFormChoiceSP::BitBtn_jpClick);

    std::vector<grid::GridColumn> columns = {
        pickerColumn("BM", QStringLiteral("商品编码"), 90), pickerColumn("MC", QStringLiteral("商品名称"), 150),
        pickerColumn("TXM", QStringLiteral("条形码"), 110), pickerColumn("XH", QStringLiteral("型号"), 70),
        pickerColumn("DW", QStringLiteral("单位"), 50),     pickerColumn("SCCJ", QStringLiteral("其他属性"), 90),
        pickerColumn("BZ", QStringLiteral("备注"), 90),     pickerColumn("JJ", QStringLiteral("进价"), 70, 2),
        pickerColumn("LSJ", QStringLiteral("零售价"), 70, 2),
    };
    for (grid::GridColumn& c : sellingPrices(2))
        columns.push_back(std::move(c));
    columns.push_back(pickerColumn("JP", QStringLiteral("简拼"), 70));
    columns.push_back(pickerColumn("LB", QStringLiteral("类别"), 60));
    grid()->setColumns(std::move(columns));
    grid::HideCostColumns(grid());

    // A tree choice refilters the list by that category.
    connect(tree(), &CategoryTree::categoryChosen, this,
            [this](const QString& code) { guarded(this, [&] { list_->chooseCategory(code); }); });
    {
        // The blocker's scope closes before the first read, so later tree choices reach the list.
        const QSignalBlocker quiet(tree());
        guarded(this, [this, list] { tree()->rebuild(list->database()); });
    }
    // The first read uses an empty category, which lists all goods.
    readListOrClose([this] { list_->chooseCategory(QString()); });
}

void TFormChoiceSP::takeChoice()
{
    // SPBM is taken from the chosen row's BM before the dialog closes with OK.
    SPBM = list_->choice()->text(u"BM");
    accept();
}

void TFormChoiceSP::BitBtn_jpClick()
{
    // Returns only when regeneration reports false and nothing is pending. Changes left pending
    // earlier are still saved.
    if (!RegeneratePinyinInitials(list_->model(), this) && !list_->list().hasPendingChanges())
        return;
    // Only JP is pending: the grid is read-only.
    guarded(this, [this] { list_->save(); });
}

// ---- TXZSP

TXZSP::TXZSP(QWidget* parent)
    : PickerWindow(parent, QStringLiteral("TXZSP"), QStringLiteral("商品选择"), static_cast<PickerController*>(nullptr),
                   PickerLayout{true, true, false})
{
    QPushButton* save = addButton("BitBtn_save", QStringLiteral("保存[&S]"));
    // The lambda drops BitBtn_saveClick's result.
    connect(save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    QPushButton* exportButton = addButton("BitBtn_export", QStringLiteral("导出[&O]"));
    connect(exportButton, &QPushButton::clicked, this, &TXZSP::BitBtn_exportClick);

    std::vector<grid::GridColumn> columns = {
        pickerColumn("BM", QStringLiteral("商品编码"), 90), pickerColumn("MC", QStringLiteral("商品名称"), 150),
        pickerColumn("TXM", QStringLiteral("条形码"), 110), pickerColumn("XH", QStringLiteral("型号"), 70),
        pickerColumn("DW", QStringLiteral("单位"), 50),     pickerColumn("JX", QStringLiteral("剂型"), 60),
        pickerColumn("SCCJ", QStringLiteral("其他属性"), 90), pickerColumn("BZ", QStringLiteral("备注"), 90),
        pickerColumn("JJ", QStringLiteral("进价"), 70),     pickerColumn("LSJ", QStringLiteral("零售价"), 70),
    };
    for (grid::GridColumn& c : sellingPrices(-1))
        columns.push_back(std::move(c));
    columns.push_back(pickerColumn("JP", QStringLiteral("简拼"), 70));
    columns.push_back(pickerColumn("LB", QStringLiteral("类别"), 60));
    grid()->setColumns(std::move(columns));

    connect(tree(), &CategoryTree::categoryChosen, this, [this](const QString& code) {
        // The tree can signal while the picker is hidden and has no list.
        if (list_)
            guarded(this, [&] { list_->chooseCategory(code); });
    });
}

void TXZSP::showEvent(QShowEvent* e)
{
    // Each showing starts afresh: empty filter, current categories and goods, today's rights.
    filterBox()->clear();
    // Deleting the previous list first means a new one is built on the connection and rights of
    // this moment.
    delete list_;
    list_ = new CategoryGoodsList(app().db(), CategoryGoodsList::Order::ByCode, this);
    attach(list_);
    // Placed at the top-left of the primary screen's available area, when there is a screen.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    resize(900, 565);
    // Price decimals follow the current login's money format at each showing.
    const int money = grid::decimalsOfFormat(app().login().MoneyFormat);
    for (const char* field : {"JJ", "LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"})
        grid()->setColumnDecimals(QString::fromLatin1(field), money);
    grid::HideCostColumns(grid());
    {
        // The blocker keeps the rebuild from reading the list before the first read below.
        const QSignalBlocker quiet(tree());
        guarded(this, [this] { tree()->rebuild(list_->database()); });
    }
    readListOrClose([this] { list_->chooseCategory(QString()); });
    // The base showEvent runs last, once the list is attached and read.
    PickerWindow::showEvent(e);
}

void TXZSP::hideEvent(QHideEvent* e)
{
    // The grid is detached before the list is deleted, so it never refers to a deleted list.
    attach(nullptr);
    delete list_;
    list_ = nullptr;
    PickerWindow::hideEvent(e);
}

void TXZSP::takeChoice()
{
    // Looks up the hand-back registered for CallerTag. OK when one ran, Cancel when none did.
    if (list_->handBack(callerTags(QStringLiteral("TXZSP")), CallerTag))
        accept();
    else
        reject();
}

bool TXZSP::BitBtn_saveClick()
{
    // With no list there is nothing to write, and the success message still follows.
    try {
        if (list_)
            list_->save();
    } catch (const std::exception& e) {
        // A failed write is reported here and returns false, which stops the export.
        ui().message(saveFailureMessage(e), QStringLiteral("提示"), MsgIcon::Warning, this);
        return false;
    }
    ui().message(SavedText, QStringLiteral("提示"), MsgIcon::Information, this);
    return true;
}

void TXZSP::BitBtn_exportClick()
{
    // The export runs only after a successful save.
    if (!BitBtn_saveClick())
        return;
    guarded(this, [this] {
        ExportToExcel(*grid()->gridModel(), grid()->exportFields(), QStringLiteral("商品资料"),
                      QStringLiteral("黑体"), 18, this);
    });
}

}  // namespace lanxu::masterdata
