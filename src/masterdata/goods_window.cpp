/*
 * Goods master-data window built on CodeTableWindow. The constructor moves the base window's
 * buttons into two new rows, puts the category tree TV_LB to the left of the grid, and adds a
 * scale panel that stays hidden until a scale database is opened. The goods table logic lives in
 * GoodsMaster, which the window owns; most click handlers first commit the cell being edited and
 * then forward to it or to the table. Choosing a tree node reopens the list through GoodsMaster,
 * and model signals keep the row count label current. The scale database scale_ feeds the
 * read-only model scaleModel_, and the picture window is opened for the current row's goods code.
 */
#include "masterdata/goods_window.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "export/excel_export.h"
#include "masterdata/goods_picture_window.h"
#include "masterdata/pinyin_regeneration.h"
#include "print/dataset.h"
#include "print/table_print.h"
#include "ui/category_tree.h"
#include "ui/grid/data_grid.h"
#include "ui/shell/external_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lanxu::masterdata {

namespace {

// Creates a button under the given parent and sets its object name.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

// The GoodsMaster is created here with the login's money format; the private constructor then
// takes ownership of it.
TFormSP::TFormSP(QWidget* owner, db::Database& db)
    : TFormSP(owner, new GoodsMaster(db, app().login().MoneyFormat))
{
}

// The base class receives the master's table before master_ is reparented; setParent(this) makes
// the window delete the master with itself.
TFormSP::TFormSP(QWidget* owner, GoodsMaster* master) : CodeTableWindow(owner, &master->table()), master_(master)
{
    master_->setParent(this);
    master_->setDialogParent(this);
    // The barcode library is attached only when the login reports it ready with "T".
    if (app().login().BarcodeLibraryReady == QLatin1String("T"))
        master_->setBarcodeLibrary(app().barcodeDb());

    // First row: exit, export, save, initials, print; second row: the filter, the row count,
    // row copy and paste, the navigator and the bulk buttons.
    QHBoxLayout* first = buttonRow();
    auto* filterLabel = findChild<QLabel*>(QStringLiteral("Label_filter"));
    // The removed widgets stay children of the window and are added back below; only the layout
    // items left over, such as stretches, are deleted. Deleting a layout item does not delete a
    // widget it holds.
    for (QWidget* w : {static_cast<QWidget*>(BitBtn_save), static_cast<QWidget*>(BitBtn_export),
                       static_cast<QWidget*>(BitBtn_exit), DBNavigator1, static_cast<QWidget*>(filterLabel),
                       static_cast<QWidget*>(Edit_filter)})
        first->removeWidget(w);
    while (QLayoutItem* item = first->takeAt(0))
        delete item;
    QPushButton* BitBtn_jp = button(this, "BitBtn_jp", QStringLiteral("简拼[&J]"));
    QPushButton* BitBtn_print = button(this, "BitBtn_print", QStringLiteral("打印[&P]"));
    // Added back in the new order: exit, export, save, initials, print.
    for (QWidget* w : {static_cast<QWidget*>(BitBtn_exit), static_cast<QWidget*>(BitBtn_export),
                       static_cast<QWidget*>(BitBtn_save), static_cast<QWidget*>(BitBtn_jp),
                       static_cast<QWidget*>(BitBtn_print)})
        first->addWidget(w);
    auto* hint = new QLabel(QStringLiteral("提示：商品的条形码可直接扫描到“条形码”列，自动识别名称等资料"), this);
    hint->setObjectName(QStringLiteral("Label_hint"));
    hint->setStyleSheet(QStringLiteral("color: #0050a0;"));
    first->addSpacing(12);
    first->addWidget(hint);
    QPushButton* BitBtn_txm = button(this, "BitBtn_txm", QStringLiteral("根据条形码识别商品"));
    QPushButton* BitBtn_dzc = button(this, "BitBtn_dzc", QStringLiteral("电子称数据导入"));
    first->addWidget(BitBtn_txm);
    first->addWidget(BitBtn_dzc);
    first->addStretch(1);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    // Inserted at index 1 of the main layout, just after its first item.
    mainLayout()->insertLayout(1, second);
    second->addWidget(filterLabel);
    second->addWidget(Edit_filter);
    Label_count = new QLabel(this);
    Label_count->setObjectName(QStringLiteral("Label_count"));
    second->addWidget(Label_count);
    ZHFZ = button(this, "ZHFZ", QStringLiteral("整行复制"));
    ZHZT = button(this, "ZHZT", QStringLiteral("整行粘贴"));
    // Paste stays disabled until a row copy succeeds.
    ZHZT->setEnabled(false);
    second->addWidget(ZHFZ);
    second->addWidget(ZHZT);
    second->addWidget(DBNavigator1);
    QPushButton* BitBtn_clear = button(this, "BitBtn_clear", QStringLiteral("清空商品资料（注：操作前请先备份！）"));
    QPushButton* BitBtn_zero = button(this, "BitBtn_zero", QStringLiteral("期初归零"));
    QPushButton* BitBtn_picture = button(this, "BitBtn_picture", QStringLiteral("商品图片"));
    for (QPushButton* b : {BitBtn_clear, BitBtn_zero, BitBtn_picture})
        second->addWidget(b);
    second->addStretch(1);

    TV_LB = new CategoryTree(this);
    TV_LB->setObjectName(QStringLiteral("TV_LB"));
    TV_LB->setFixedWidth(170);
    // Index 0 of the body puts the tree before the grid.
    body()->insertWidget(0, TV_LB);

    // The scale panel, hidden until the scale database is opened.
    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* scale = new QVBoxLayout(Panel6);
    scale->setContentsMargins(0, 0, 0, 0);
    auto* scaleButtons = new QHBoxLayout;
    auto* pathLabel = new QLabel(QStringLiteral("电子秤数据库："), Panel6);
    Edit3 = new QLineEdit(Panel6);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    pathLabel->setBuddy(Edit3);
    QPushButton* BitBtn_qkdzc = button(Panel6, "BitBtn_qkdzc", QStringLiteral("清空电子秤商品"));
    QPushButton* BitBtn_dzcdr = button(Panel6, "BitBtn_dzcdr", QStringLiteral("电子秤导入"));
    scaleButtons->addWidget(pathLabel);
    scaleButtons->addWidget(Edit3, 1);
    scaleButtons->addWidget(BitBtn_qkdzc);
    scaleButtons->addWidget(BitBtn_dzcdr);
    scale->addLayout(scaleButtons);
    scaleModel_ = new QSqlQueryModel(this);
    DBGridEh2 = new QTableView(Panel6);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setModel(scaleModel_);
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->verticalHeader()->hide();
    scale->addWidget(DBGridEh2, 1);
    Panel6->setFixedHeight(180);
    Panel6->hide();
    mainLayout()->addWidget(Panel6);

    connect(BitBtn_txm, &QPushButton::clicked, this, &TFormSP::BitBtn_txmClick);
    connect(BitBtn_dzc, &QPushButton::clicked, this, &TFormSP::BitBtn_dzcClick);
    connect(BitBtn_qkdzc, &QPushButton::clicked, this, &TFormSP::BitBtn_qkdzcClick);
    connect(BitBtn_dzcdr, &QPushButton::clicked, this, &TFormSP::BitBtn_dzcdrClick);
    connect(BitBtn_jp, &QPushButton::clicked, this, &TFormSP::BitBtn_jpClick);
    connect(BitBtn_print, &QPushButton::clicked, this, &TFormSP::BitBtn_printClick);
    connect(ZHFZ, &QPushButton::clicked, this, &TFormSP::ZHFZClick);
    connect(ZHZT, &QPushButton::clicked, this, &TFormSP::ZHZTClick);
    connect(BitBtn_clear, &QPushButton::clicked, this, &TFormSP::BitBtn_clearClick);
    connect(BitBtn_zero, &QPushButton::clicked, this, &TFormSP::BitBtn_zeroClick);
    connect(BitBtn_picture, &QPushButton::clicked, this, &TFormSP::BitBtn_pictureClick);
    connect(TV_LB, &CategoryTree::categoryChosen, this, &TFormSP::TV_LBChange);
    // Each of these model changes can alter the number of rows, so each one refreshes the count
    // label.
    db::RecordSetModel* model = &table().model();
    connect(model, &QAbstractItemModel::modelReset, this, &TFormSP::showCount);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TFormSP::showCount);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TFormSP::showCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TFormSP::showCount);

    // The tree chooses the root; the list of all goods is read here, so a list that cannot be
    // read opens no window (the opener shows the reason) instead of an empty one.
    {
        // Blocking the tree's signals keeps the rebuild from calling TV_LBChange while the window
        // is still being built; the list is opened explicitly just below.
        const QSignalBlocker quiet(TV_LB);
        guarded(this, [this] { TV_LB->rebuild(master_->database()); });
    }
    // Not guarded, so a read error leaves the constructor as an exception and no window opens.
    master_->chooseCategory(QString());
    showCount();
}

TFormSP::~TFormSP()
{
    // The scale grid's query goes before its connection.
    scaleModel_->clear();
    scale_.reset();
}

void TFormSP::TV_LBChange(const QString& category)
{
    // Typed text is committed and the current row posted before the switch; if either fails, the
    // current category stays open.
    if (!commitTyped() || !table().postCurrentRow())
        return;
    guarded(this, [&] { master_->chooseCategory(category); });
    showCount();
}

void TFormSP::insertClick()
{
    if (!commitTyped())
        return;
    // A negative row means no row was added.
    const int row = master_->appendRow();
    if (row < 0)
        return;
    // The cursor goes to the name column of the new row, ready for typing.
    grid()->setCurrentCell(row, grid()->columnOfField(u"MC"));
    grid()->view()->setFocus();
}

void TFormSP::ZHFZClick()
{
    commitEdit();
    // Once enabled, paste stays enabled for the life of the window.
    if (table().copyCurrentRow())
        ZHZT->setEnabled(true);
}

void TFormSP::ZHZTClick()
{
    commitEdit();
    guarded(this, [this] { table().pasteCopiedRow(); });
}

void TFormSP::BitBtn_jpClick()
{
    commitEdit();
    RegeneratePinyinInitials(table(), this);
}

void TFormSP::BitBtn_printClick()
{
    commitEdit();
    guarded(this, [this] {
        std::vector<int> columns;
        // Only the visible columns, in grid order, are printed.
        for (const grid::GridColumnInfo& c : grid()->visibleColumns())
            columns.push_back(c.column);
        const print::ItemModelData shown(*grid()->gridModel(), columns);
        print::PrintTable(windowTitle(), {}, {}, shown, 9, 0, 0, 0, this);
    });
}

void TFormSP::BitBtn_clearClick()
{
    commitEdit();
    guarded(this, [this] { master_->clearAllGoods(app().login().OperatorCode); });
}

void TFormSP::BitBtn_zeroClick()
{
    commitEdit();
    guarded(this, [this] { master_->zeroOpeningStock(); });
}

void TFormSP::BitBtn_pictureClick()
{
    commitEdit();
    const int row = table().currentRow();
    // Without a current row, or with a row that has no code yet, no window opens.
    const QString code = row >= 0 ? table().list().text(row, u"BM") : QString();
    if (code.isEmpty())
        return;
    // The callback may run after this window is destroyed; the QPointer turns it into a no-op
    // then. The picture window also watches this window itself through goodsWindow_.
    QPointer<TFormSP> self(this);
    TBM_TP::showFor(this, code, PictureCallerGoods, this, [self] {
        if (self)
            guarded(self, [&] { self->master_->requery(); });
    });
}

void TFormSP::showCount()
{
    // Counts the rows the model holds, that is, the rows of the chosen category.
    Label_count->setText(QStringLiteral("共有%1行商品").arg(table().model().rowCount()));
}

void TFormSP::BitBtn_txmClick()
{
    // data/SP.db in the program folder is taken as the installed barcode library.
    if (QFileInfo::exists(programPath(QStringLiteral("data/SP.db")))) {
        const int column = grid()->columnOfField(u"TXM");
        grid()->gridModel()->updateColumn(column, [](grid::GridColumn& c) { c.textColor = Qt::red; });
        ui().message(QStringLiteral("添加商品后输入商品编码，然后直接在条形码处直接扫描条码即可！"), QStringLiteral("提示"),
                     MsgIcon::Information, this);
        return;
    }
    // The library comes through the updater: a missing updater is told in place of the steps.
    if (!findProgramInFolder(UpdaterProgram, this))
        return;
    ui().message(QStringLiteral("请在自动打开的“软件升级”界面中点击“下载条码库”,下载成功后重启软件，如有疑问请与软件供应商联系。"),
                 QStringLiteral("提示"), MsgIcon::Information, this);
    // Reached only when the updater program was found.
    startUpdater(this);
}

void TFormSP::BitBtn_dzcClick()
{
    const QString file = scaleDatabaseFile();
    // A missing scale database file ends the click without a message.
    if (!QFileInfo::exists(file))
        return;
    guarded(this, [&] {
        // Same order as in the destructor: the grid's query is released before the old database is
        // closed.
        scaleModel_->clear();
        scale_.reset();
        scale_ = std::make_unique<ScaleDatabase>(file);
        Panel6->show();
        showScaleGoods();
    });
}

void TFormSP::showScaleGoods()
{
    scaleModel_->setQuery(QStringLiteral("select mplu_no, mname1, mcode, mprice, madv5 from t_base_merchandise"),
                          scale_->handle());
    const char16_t* titles[] = {u"PLU码", u"商品名称", u"条形码", u"零售价", u"21"};
    for (int c = 0; c < 5; ++c)
        scaleModel_->setHeaderData(c, Qt::Horizontal, QString::fromUtf16(titles[c]));
}

void TFormSP::BitBtn_qkdzcClick()
{
    if (!scale_)
        return;
    if (ui().ask(QStringLiteral("确定要清空电子秤中的全部商品吗？"), QStringLiteral("提示"), MsgIcon::Question,
                 Buttons::YesNo, Answer::No, this) != Answer::Yes)
        return;
    // An empty path box leaves the stored scale path unchanged.
    if (!Edit3->text().isEmpty())
        settings::write(settings::DZC::sjdz, Edit3->text());
    // The grid drops its query on the scale database before the scale's goods are cleared.
    scaleModel_->clear();
    // When clearing fails, the window stays open and the scale grid stays empty until it is shown
    // again.
    if (!guarded(this, [this] { scale_->clear(); }))
        return;
    ui().message(QStringLiteral("操作成功，请退出“商品资料”页面 ，重新打开！"), QStringLiteral("提示"),
                 MsgIcon::Information, this);
    close();
}

void TFormSP::BitBtn_dzcdrClick()
{
    if (!scale_)
        return;
    commitEdit();
    // The current row must post, so the export and the import read saved values.
    if (!table().postCurrentRow())
        return;
    // The workbook: the goods as shown, written without the export right or a file dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DBGridEh1->setEnabled(false);
    const bool exported = guarded(this, [this] {
        TCovExcel book;
        book.FileName = programPath(QStringLiteral("dzc.xlsx"));
        book.DataSet = grid()->gridModel();
        book.Fields = grid()->exportFields();
        book.Title = windowTitle();
        book.TitleFontName = QStringLiteral("黑体");
        book.TitleFontSize = 18;
        book.Execute();
    });
    DBGridEh1->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // A failed workbook stops the import; guarded has already reported the reason.
    if (!exported)
        return;
    try {
        // The rows come from the whole loaded model, not only the visible columns, together with
        // the [CZ] BZ setting.
        scale_->import(scaleRowsOf(table().model(), settings::read(settings::CZ::BZ, {})));
    } catch (const EmptyBarcode&) {
        ui().message(EmptyBarcodeText, QStringLiteral("提示"), MsgIcon::Warning, this);
        return;
    } catch (const std::exception& e) {
        ui().message(QStringLiteral("失败！") + QString::fromUtf8(e.what()), QStringLiteral("提示："), MsgIcon::Warning, this);
        return;
    }
    // Refreshes the scale grid so it shows the goods just imported.
    showScaleGoods();
    ui().message(QStringLiteral("成功！"), QStringLiteral("提示："), MsgIcon::Information, this);
}

}  // namespace lanxu::masterdata
