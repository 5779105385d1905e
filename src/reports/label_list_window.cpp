/*
 * Builds the label list window around a LabelList: a toolbar, a receipt number box, a category box
 * with fill buttons, and a record navigator above a grid. The grid is bound through a
 * RecordSetModel to the list's lines. Every action first commits the grid's pending edit, then
 * calls the list. Edits of the goods code and barcode columns are intercepted by editAllowed and
 * turned into a look-up or a barcode write, while quantities and prices are only checked. A
 * registry keyed by window name lets existing() find the open window of each kind.
 */
#include "reports/label_list_window.h"

#include "base/operator_ui.h"
#include "db/recordset_model.h"
#include "print/print_route.h"
#include "services/caller_tags.h"
#include "services/goods_categories.h"
#include "ui/documents/document_controls.h"
#include "ui/grid/data_grid.h"
#include "ui/matches_chooser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanxu::reports {

namespace {

// Maps a window name to its open window; QPointer becomes null once the window is destroyed, so a
// stale entry yields nullptr rather than a dangling pointer.
QHash<QString, QPointer<LabelListWindow>>& openWindows()
{
    static QHash<QString, QPointer<LabelListWindow>> windows;
    return windows;
}

grid::GridColumn column(const char* field, const char* title, int width, bool ellipsis = false)
{
    grid::GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.ellipsis = ellipsis;
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

LabelListWindow::LabelListWindow(QWidget* owner, const LabelListKind& kind, db::Database& db,
                                 const QString& operatorCode)
    : ChildWindow(owner, kind.window, kind.caption, kind.hasTab), list_(db, kind, operatorCode)
{
    // Registering replaces any earlier window of the same kind in the registry.
    openWindows()[kind.window] = this;
    // The list is loaded before the model is made over its record set, so the grid starts with the
    // saved lines.
    list_.load();
    model_ = std::make_unique<db::RecordSetModel>(&list_.lines());
    // Every cell edit passes through editAllowed, which also performs the goods code and barcode
    // edits itself.
    model_->setEditCheck([this](int row, int column, const QVariant& value) { return editAllowed(row, column, value); });

    auto* main = new QVBoxLayout(this);
    main->addLayout(documentToolBar(this, {{"SpeedButton1", "保存[&S]"},
                                           {"SpeedButton3", "删除[&D]"},
                                           {"SpeedButton4", "设计[&J]"},
                                           {"SpeedButton6", "打印[&P]"},
                                           {"SpeedButton5", "退出[&E]"}}));

    auto* fill = new QHBoxLayout;
    fill->addWidget(new QLabel(QStringLiteral("入库单单号："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    fill->addWidget(Edit1);
    QPushButton* Button1 = button(this, "Button1", QStringLiteral("按入库单提取"));
    fill->addWidget(Button1);
    fill->addStretch();
    main->addLayout(fill);

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_.get());
    DBGridEh1->setColumns({column("SPBM", "商品编码", 90, true), column("SPMC", "商品名称", 200),
                           column("TXH", "型号", 100), column("SL", "数量", 60), column("LSJ", "零售价", 80),
                           column("SJ1", "售价一", 80), column("TXM", "条型码", 140)});
    DBGridEh1->setColumnDecimals(u"LSJ", 2);
    DBGridEh1->setColumnDecimals(u"SJ1", 2);

    auto* categories = new QHBoxLayout;
    categories->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    TSPLB = new QComboBox(this);
    TSPLB->setObjectName(QStringLiteral("TSPLB"));
    // The "全部" item carries "%", which the fills read as every category.
    TSPLB->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    for (const GoodsCategory& c : goodsCategories(db))
        TSPLB->addItem(c.name, c.code);
    categories->addWidget(TSPLB);
    QPushButton* btGenerate = button(this, "btGenerate", QStringLiteral("提取库存"));
    categories->addWidget(btGenerate);
    // Only the shelf-label kind has the goods fill button.
    if (kind.fillFromGoods) {
        QPushButton* BitBtn1 = button(this, "BitBtn1", QStringLiteral("提取商品资料"));
        categories->addWidget(BitBtn1);
        connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn1Click(); }); });
    }
    // The navigator's add goes through appendLine, which commits first; its delete commits the
    // pending edit before removing the row, so the edit lands on the row it was made in.
    QWidget* navigator = gridNavigator(
        this, DBGridEh1, [this] { return appendLine(); },
        [this](int row) {
            DBGridEh1->commitEdit();
            list_.deleteLine(row);
        },
        QStringLiteral("SPBM"));
    const std::pair<const char*, const char*> hints[] = {{"nbFirst", "首行"}, {"nbPrior", "上行"}, {"nbNext", "下行"},
                                                         {"nbLast", "尾行"},  {"nbInsert", "增加"}, {"nbDelete", "删除"}};
    // Buttons are found by object name; a name the navigator does not have is skipped.
    for (const auto& [name, hint] : hints)
        if (QWidget* b = navigator->findChild<QWidget*>(QString::fromLatin1(name)))
            b->setToolTip(QString::fromUtf8(hint));
    categories->addWidget(navigator);
    categories->addStretch();
    main->addLayout(categories);
    main->addWidget(DBGridEh1, 1);

    onButton(this, "SpeedButton1", &LabelListWindow::SpeedButton1Click);
    onButton(this, "SpeedButton3", &LabelListWindow::SpeedButton3Click);
    onButton(this, "SpeedButton4", &LabelListWindow::SpeedButton4Click);
    onButton(this, "SpeedButton6", &LabelListWindow::SpeedButton6Click);
    onButton(this, "Button1", &LabelListWindow::Button1Click);
    onButton(this, "btGenerate", &LabelListWindow::btGenerateClick);
    // Exit closes the window directly, without saving.
    if (auto* exit = findChild<QPushButton*>(QStringLiteral("SpeedButton5")))
        connect(exit, &QPushButton::clicked, this, [this] { close(); });
    // Enter in the last cell adds a line and moves to its goods code cell.
    connect(DBGridEh1, &grid::DataGrid::enterAtLastCell, this, [this] {
        const int row = appendLine();
        DBGridEh1->setCurrentCell(row, DBGridEh1->columnOfField(u"SPBM"));
    });
    // Only the SPBM column has an ellipsis; the picker gets the kind's caller tag, and the chosen
    // code comes back through lookupCode on the row made current here.
    connect(DBGridEh1, &grid::DataGrid::ellipsisClicked, this, [this](int row, const QString&) {
        DBGridEh1->setCurrentRow(row);
        guarded(this, [this] { showPicker(QStringLiteral("TXZSP"), PickerCall{list_.kind().callerTag, {}, {}, this}); });
    });
    PlaceChildForm(this, QStringLiteral("F"), QString());
}

LabelListWindow::~LabelListWindow()
{
    // The entry is removed only when it still names this window, so a newer window of the same
    // kind keeps its registration.
    auto& windows = openWindows();
    if (windows.value(list_.kind().window) == this)
        windows.remove(list_.kind().window);
}

LabelListWindow* LabelListWindow::existing(const QString& window)
{
    return openWindows().value(window);
}

int LabelListWindow::currentRow() const
{
    return DBGridEh1->currentRow();
}

int LabelListWindow::appendLine()
{
    DBGridEh1->commitEdit();
    return list_.appendLine();
}

QString LabelListWindow::category() const
{
    const QString code = TSPLB->currentData().toString();
    // An item without data counts as every category.
    return code.isEmpty() ? QStringLiteral("%") : code;
}

bool LabelListWindow::editAllowed(int row, int column, const QVariant& value)
{
    // The column index is mapped to a field name through the record set's column names; names are
    // compared case-insensitively.
    const QString field = list_.lines().columnNames().value(column);
    if (field.compare(u"SPBM", Qt::CaseInsensitive) == 0) {
        const QString text = value.toString().trimmed();
        // The look-up is queued so it runs after this check returns, because it may open the
        // chooser and append a line while the model is still inside the edit.
        if (!text.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this, row, text] {
                    DBGridEh1->setCurrentRow(row);
                    guarded(this, [&] { lookupCode(text); });
                },
                Qt::QueuedConnection);
        // False is returned even for an empty text, so clearing the code cell runs no look-up.
        return false;
    }
    if (field.compare(u"TXM", Qt::CaseInsensitive) == 0) {
        // The barcode is trimmed before editBarcode compares and stores it.
        guarded(this, [&] { list_.editBarcode(row, value.toString().trimmed()); });
        return false;
    }
    if (field.compare(u"SL", Qt::CaseInsensitive) == 0) {
        // SL accepts a whole number or an empty value: "12" passes, while "2.5" and "abc" do not.
        bool ok = false;
        value.toString().trimmed().toInt(&ok);
        return ok || value.toString().trimmed().isEmpty();
    }
    if (field.compare(u"LSJ", Qt::CaseInsensitive) == 0 || field.compare(u"SJ1", Qt::CaseInsensitive) == 0) {
        const QString text = value.toString().trimmed();
        // Prices accept empty text or any text that Decimal::parse reads.
        return text.isEmpty() || Decimal::parse(text).has_value();
    }
    return true;
}

void LabelListWindow::lookupCode(const QString& code)
{
    DBGridEh1->commitEdit();
    // With several matches, the chooser opens over a model of the matches made for this call, and
    // its answer is the row passed back to the list.
    list_.lookup(currentRow(), code, [this](db::RecordSet& matches) {
        db::RecordSetModel model(&matches);
        return Txspx::choose(model, 0, list_.kind().callerTag, this);
    });
}

bool LabelListWindow::SpeedButton1Click()
{
    DBGridEh1->commitEdit();
    // True announces success; the return value reports whether the save went through.
    return list_.save(true);
}

void LabelListWindow::SpeedButton3Click()
{
    DBGridEh1->commitEdit();
    list_.deleteAll();
}

void LabelListWindow::SpeedButton4Click()
{
    print::designPrintFormat(list_.kind().printCode, this);
}

void LabelListWindow::SpeedButton6Click()
{
    DBGridEh1->commitEdit();
    // The list is saved silently first, so the print matches the stored lines; a failed save,
    // already reported, prints nothing.
    if (!list_.save(false))
        return;
    // The template name is looked up once per window and reused at later prints.
    if (!templateName_)
        templateName_ = print::templateNameForCode(list_.lines().database(), list_.kind().printCode);
    const print::TableData copies = list_.printSet();
    print::DocumentPrint job;
    job.code = list_.kind().printCode;
    job.templateName = templateName_;
    job.title = list_.kind().caption;
    // The expanded copies form the data set named after the list table.
    job.data.addDataSet(list_.kind().table, copies);
    job.builtIn = [] { return print::ReportTemplate{}; };  // no template: an empty report
    job.followDirectPrintSetting = false;
    job.successText = QStringLiteral("打印完成！");
    job.successCaption = QStringLiteral("提示：");
    job.parent = this;
    print::printDocument(list_.lines().database(), job);
}

void LabelListWindow::Button1Click()
{
    DBGridEh1->commitEdit();
    // The list trims the receipt number; an unknown number appends nothing.
    list_.fillFromReceipt(Edit1->text());
}

void LabelListWindow::btGenerateClick()
{
    DBGridEh1->commitEdit();
    list_.fillFromStock(category());
}

void LabelListWindow::BitBtn1Click()
{
    DBGridEh1->commitEdit();
    list_.fillFromGoods(category());
}

}  // namespace lanxu::reports
