/*
 * Implements the sales window Txsd on MemberGoodsWindow, adding the member account, price level,
 * time, the three modes (sale, deposit, withdrawal), packages, a deposit list, points, checkout
 * and rounding off. The document's signals drive the display: documentChanged syncs the mode
 * radios, stamps the time and applies the column layout and rights once; totalsChanged refreshes
 * the payments and the customer display; linesEdited resets the points factor except while saving.
 * Saving goes through bc, which commits the grid edit, takes the typed member, checks the refusals
 * and writes. shtg approves or cancels after that and runs the optional drawer, print and
 * new-document steps. The window last constructed is reachable through existing().
 */
#include "documents/sales_document_window.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "devices/cash_drawer.h"
#include "devices/counter_devices.h"
#include "devices/customer_display.h"
#include "devices/serial_ports.h"
#include "documents/counter_drawer.h"
#include "documents/sales_window_parts.h"
#include "services/goods_windows.h"
#include "services/sales/sales_line_rows.h"
#include "services/sales/sales_posting.h"
#include "session/app_context.h"
#include "ui/documents/document_columns.h"
#include "ui/focus_rules.h"
#include "ui/grid/column_setup.h"
#include "ui/grid/data_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>

namespace lanxu::documents {

using namespace sales_window;

namespace {

using grid::GridColumn;

// Holds the window last constructed. Because it is a QPointer, it reads null once that window is
// destroyed.
QPointer<Txsd>& current()
{
    static QPointer<Txsd> window;
    return window;
}

// A plain column with decimals passed as -1 to documentColumn.
GridColumn col(const char* field, const char* title, int width, bool readOnly = false, bool sum = false)
{
    return documentColumn(field, title, width, readOnly, -1, sum);
}

// A price, cost or margin column, shown in the money format.
GridColumn money(const char* field, const char* title, int width, bool readOnly = false, bool sum = false)
{
    return documentColumn(field, title, width, readOnly, grid::decimalsOfFormat(app().login().MoneyFormat), sum);
}

// self is passed before the window is built. The lambdas keep only the pointer and call lineRules
// and pointsFactor when the document computes.
GoodsDocumentWindowConfig salesConfig(Txsd* self)
{
    GoodsDocumentWindowConfig c;
    c.name = QStringLiteral("Txsd");
    c.caption = QStringLiteral("销售出库单");
    c.printCode = QStringLiteral("xsd");
    GoodsDocumentSpec& s = c.document;
    s.numberKind = QStringLiteral("XSD");
    s.headerTable = QStringLiteral("XSD_ZB");
    s.lineTable = QStringLiteral("XSD_MX");
    s.partyCode = QStringLiteral("KHBM");
    s.partyName = QStringLiteral("KHMC");
    s.zeroPaidOnSave = true;  // HK 0 when empty
    s.computeOwed = false;    // QK is the checkout's
    // Called only after the window is built (a document is loaded).
    s.lineAmount = sales::salesLineAmount([self] { return self->lineRules(); });
    s.moreTotals = [self](db::RecordSet& header, const db::RecordSet& lines) {
        sales::writeSalesTotals(header, lines, self->pointsFactor());
    };
    // The next free number is looked up against the XSD_MX line table.
    s.freeNumber = [](db::Database& db, const QString& next) {
        return sales::firstFreeNumber(db, QStringLiteral("XSD_MX"), next);
    };
    c.paidName = QStringLiteral("SS");
    c.paidLabel = QString();
    c.totalLabel = QStringLiteral("应收：");
    c.owedLabel = QString();
    // The hidden ID comes first, then the goods columns, then the rest below. The JJ and ML cost
    // columns are read-only, and applyLineRights shows or hides them.
    c.columns = {hiddenColumn("ID")};
    for (GridColumn& g : goodsColumns())
        c.columns.push_back(std::move(g));
    const GridColumn rest[] = {col("SCPH", "生产批号", 80),       col("YXQZ", "有效期至", 90, true),
                               money("ZQDJ", "原价", 70),         col("SL", "数量", 60, false, true),
                               col("ZK", "折扣率（%）", 70),      money("DJ", "单价", 70),
                               col("JE", "金额", 80, false, true), money("JJ", "进价", 70, true, true),
                               money("ML", "毛利", 70, true, true), col("BZ", "备注", 100),
                               hiddenColumn("TJFJE", true),     col("MXJF", "单品积分", 70, true, true),
                               hiddenColumn("ZQYJ")};
    c.columns.insert(c.columns.end(), std::begin(rest), std::end(rest));
    return c;
}

// A named line edit. Display-only boxes are created disabled.
QLineEdit* box(QWidget* parent, const char* name, bool enabled = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(enabled);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt::TabFocus keeps a click on the button from taking the keyboard focus from the box being
    // typed in.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

Txsd::Txsd(QWidget* owner) : MemberGoodsWindow(owner, salesConfig(this))
{
    // This window replaces any earlier one as the one existing() returns.
    current() = this;

    // Member account, weighing, quick add member, price level, time of creation, modes.
    auto* top = new QHBoxLayout;
    E_zhye = box(this, "E_zhye", false);
    E_zhqk = box(this, "E_zhqk", false);
    Button4 = button(this, "Button4", QStringLiteral("串口称重"));
    TTJKH = button(this, "TTJKH", QStringLiteral("添加新客户"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The items are "0" to "5", so each item's index equals its level. setPriceLevel(3) selects
    // "3", and priceLevel reads it back as 3.
    ComboBox1->addItems({"0", "1", "2", "3", "4", "5"});
    DBEdit3 = box(this, "DBEdit3", false);
    RadioButton1 = new QRadioButton(QStringLiteral("销售"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("寄存"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("提取"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    top->addWidget(new QLabel(QStringLiteral("账户余额："), this));
    top->addWidget(E_zhye);
    top->addWidget(new QLabel(QStringLiteral("账户欠款："), this));
    top->addWidget(E_zhqk);
    top->addWidget(TTJKH);
    top->addWidget(new QLabel(QStringLiteral("价格："), this));
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("时间："), this));
    top->addWidget(DBEdit3);
    top->addWidget(RadioButton1);
    top->addWidget(RadioButton2);
    top->addWidget(RadioButton3);
    top->addWidget(Button4);
    top->addStretch();
    // The window's main layout is taken to be a QVBoxLayout, and the top row goes in at index 2.
    auto* main = static_cast<QVBoxLayout*>(layout());
    main->insertLayout(2, top);

    // Entry row: packages.
    TXXZ = new QComboBox(this);
    TXXZ->setObjectName(QStringLiteral("TXXZ"));
    TXXZ->setPlaceholderText(QStringLiteral("套系选择"));
    DBEdit2 = box(this, "DBEdit2", false);
    // The entry widgets that already exist are collected before the package boxes are inserted,
    // and the package boxes are then added to the list. setMode hides everything in the list in
    // withdrawal mode.
    for (int i = 0; i < entryRow()->count(); ++i)
        if (QWidget* w = entryRow()->itemAt(i)->widget())
            entryWidgets_ << w;
    entryRow()->insertWidget(3, TXXZ);
    entryRow()->insertWidget(4, DBEdit2);
    entryWidgets_ << TXXZ << DBEdit2;

    // Deposit list beside the lines, shown for withdrawals.
    DBGridEh2 = new QTableWidget(0, 9, this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setHorizontalHeaderLabels({"商品编码", "商品名称", "寄存数量", "提取数量", "剩余数量", "单号", "日期",
                                          "客户编码", "客户名称"});
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh2->hide();
    // The lines grid is taken out and put back at the same index inside a row with the deposit
    // list, at stretch 3:2, so the pair keeps its place in the layout.
    const int gridIndex = main->indexOf(DBGridEh1);
    main->removeWidget(DBGridEh1);
    auto* grids = new QHBoxLayout;
    grids->addWidget(DBGridEh1, 3);
    grids->addWidget(DBGridEh2, 2);
    main->insertLayout(gridIndex, grids, 1);

    // Bottom panel: points, checkout, print settings, rounding-off; the payments are hidden.
    auto* bottom = new QHBoxLayout;
    JF = box(this, "JF", false);
    Button1 = button(this, "Button1", QStringLiteral("双倍积分"));
    Button2 = button(this, "Button2", QStringLiteral("取消双倍"));
    // The double-points buttons start disabled, and showPayments enables them once the sale has
    // points. The checkout starts disabled until ShowSHState sees an editable sale with a total in
    // YS.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("结　账 (/或F5)"));
    BitBtn2->setEnabled(false);
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("打印设置"));
    TJEML = button(this, "TJEML", QStringLiteral("抹零（F10）"));
    bottom->addWidget(new QLabel(QStringLiteral("本单积分:"), this));
    bottom->addWidget(JF);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addStretch();
    bottom->addWidget(TJEML);
    bottom->addWidget(BitBtn3);
    bottom->addWidget(BitBtn2);
    main->addLayout(bottom);
    auto* hints = new QHBoxLayout;
    for (const char* hint : {"选择客户：F2", "快捷选择：F3或Home", "弹出钱箱：F6", "结  账：/或F5", "新  增：F1",
                             "删除行：Delete", "修改金额：F12", "修改折扣：F11"})
        hints->addWidget(new QLabel(QString::fromUtf8(hint), this));
    hints->addStretch();
    main->addLayout(hints);
    SS_CZ = box(this, "SS_CZ");
    SS_SK = box(this, "SS_SK");
    SS_DJQ = box(this, "SS_DJQ");
    ZL = box(this, "ZL");
    SK = box(this, "SK");
    ML = box(this, "ML");
    // The payment boxes stay hidden but are still filled by showPayments. The approval button is
    // hidden too, so approval comes from the confirmed checkout through BitBtn_shClick.
    for (QWidget* w : std::initializer_list<QWidget*>{paid_, SS_CZ, SS_SK, SS_DJQ, ZL, WF, SK, zsl, ML})
        w->hide();
    BitBtn_sh->hide();
    QFont big = YS->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    YS->setFont(big);

    // Wiring.
    connect(TTJKH, &QPushButton::clicked, this, [this] { guarded(this, [this] { TTJKHClick(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button4Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button2Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { runAction([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn3Click(); }); });
    connect(TJEML, &QPushButton::clicked, this, [this] { guarded(this, [this] { TJEMLClick(); }); });
    connect(TXXZ, &QComboBox::activated, this, [this](int index) {
        guarded(this, [&] { TXXZSelect(TXXZ->itemText(index)); });
    });
    connect(DBGridEh2, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { guarded(this, [&] { DBGridEh2DblClick(row); }); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { modeClicked(1); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { modeClicked(2); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { modeClicked(3); });
    connect(KHMC, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { ShowKHZH(); }); });
    // textEdited fires only on the clerk's typing, so the name that setParty or a refresh writes
    // into KHMC is not written back to the header.
    connect(KHMC, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (document().isOpen())
            document().setHeader(u"KHMC", t);
    });
    // The checkout's enabled state depends on YS having text, so it is checked again on every
    // change of the total.
    connect(YS, &QLineEdit::textChanged, this, [this] { ShowSHState(); });
    connect(DBGridEh1, &grid::DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0 && row < document().lines().rowCount())
            ShowGoodsPicture(document().lines().text(row, u"SPBM"));
    });
    connect(&document(), &GoodsDocument::documentChanged, this, [this] {
        // refreshing_ makes modeClicked ignore the radios being set from the stored MS. A closed
        // document shows mode 1, and any MS other than 2 or 3 shows the sale.
        refreshing_ = true;
        const bool open = document().isOpen();
        const int ms = open ? document().header().value(0, u"MS").toInt() : 1;
        RadioButton1->setChecked(ms != 2 && ms != 3);
        RadioButton2->setChecked(ms == 2);
        RadioButton3->setChecked(ms == 3);
        refreshing_ = false;
        // Only a new, unapproved document without a time gets the current time as hh:mm.
        if (open && document().isNew() && document().header().text(0, u"SJ").isEmpty() && !document().isApproved())
            document().setHeader(u"SJ", ui().now().time().toString(QStringLiteral("hh:mm")));
        setMode(mode());
        showPayments();
        // The stored layout of the grid key "XSD" (no editor for it in this window), once the
        // lines have their columns; the rights decide the cost columns afterwards.
        if (open && !layoutApplied_) {
            layoutApplied_ = true;
            guarded(this, [this] { grid::ApplyColumnSetup(DBGridEh1, QStringLiteral("XSD")); });
            applyRights();
        }
    });
    connect(&document(), &GoodsDocument::totalsChanged, this, [this] {
        showPayments();
        showOnDisplay();
    });
    // The next posted or deleted line takes the points from the lines again (not the lines the
    // save itself drops).
    connect(&document(), &GoodsDocument::linesEdited, this, [this] {
        if (!saving_)
            pointsFactor_ = Decimal(1);
    });
    // The filter on the grid's view gives this window the Delete and function keys pressed in the
    // grid, and the slash is passed on as a window key.
    DBGridEh1->view()->installEventFilter(this);
    DBGridEh1->setWindowKeys({Qt::Key_Slash});  // the checkout, also from a cell being typed
    // Called again here because the base's first call ran before this window's controls existed.
    ShowSHState();
}

Txsd::~Txsd() = default;

Txsd* Txsd::existing()
{
    return current();
}

sales::LineRules Txsd::lineRules() const
{
    // pointsUnit_ is the XJF read from BM_GSXX in showEvent.
    return sales::LineRules::sale(app().login().PriceDecimals, pointsUnit_);
}

int Txsd::priceLevel() const
{
    return ComboBox1->currentText().toInt();
}

void Txsd::setPriceLevel(int level)
{
    ComboBox1->setCurrentIndex(level);
}

int Txsd::mode() const
{
    // If more than one radio reads as checked, withdrawal wins over deposit, and deposit over
    // sale.
    return RadioButton3->isChecked() ? 3 : RadioButton2->isChecked() ? 2 : 1;
}

void Txsd::showPayments()
{
    const bool open = document().isOpen();
    const db::RecordSet& h = document().header();
    auto text = [&](QStringView c) {
        // A payment column that is null shows as an empty box, not as 0.
        return open && !h.value(0, c).isNull() ? h.decimal(0, c).normalized().toString() : QString();
    };
    JF->setText(open ? h.decimal(0, u"JF").normalized().toString() : QString());
    ML->setText(text(u"ZML"));
    SS_CZ->setText(text(u"SS_CZ"));
    SS_SK->setText(text(u"SS_SK"));
    SS_DJQ->setText(text(u"SS_DJQ"));
    ZL->setText(text(u"ZL"));
    SK->setText(text(u"SK"));
    paid_->setText(text(u"SS"));
    DBEdit3->setText(open ? h.text(0, u"SJ") : QString());
    DBEdit2->setText(open ? h.text(0, u"TXMC") : QString());
    // The double-points buttons are only enabled here, when the points are neither empty nor "0"
    // and the sale is not approved. ShowSHState disables them for a sale that cannot be edited.
    if (!JF->text().isEmpty() && JF->text() != QStringLiteral("0") && !document().isApproved()) {
        Button1->setEnabled(true);
        Button2->setEnabled(true);
    }
}

void Txsd::showOnDisplay()
{
    if (!document().isOpen())
        return;
    ShowOnCustomerDisplay(2, document().header().decimal(0, u"ZJE").toDouble());
}

void Txsd::applyRights()
{
    applyLineRights();
    // TJFJE is hidden again after applyLineRights. SpeedButton6 depends on right "17", and the
    // order number box Edit_id is editable only with right "18".
    DBGridEh1->setColumnVisible(u"TJFJE", false);
    findChild<QPushButton*>(QStringLiteral("SpeedButton6"))->setEnabled(hasOtherRight("17"));
    Edit_id->setReadOnly(!hasOtherRight("18"));
}

void Txsd::showEvent(QShowEvent* e)
{
    GoodsDocumentWindow::showEvent(e);
    guarded(this, [this] {
        // Every show reads the points unit XJF and the member discount TZK again. A null TZK gives
        // discount 1, and without a BM_GSXX row both keep their current values.
        QSqlQuery q = app().db().exec(QStringLiteral("SELECT XJF, TZK FROM BM_GSXX"));
        if (q.next()) {
            pointsUnit_ = Decimal::fromVariant(q.value(0), 4);
            MemberDiscount = q.value(1).isNull() ? Decimal(1) : Decimal::fromVariant(q.value(1), 4);
        }
        applyRights();
        // Opening the port when the window is shown reports a failure. The reopen after checkout
        // calls it with false and stays silent.
        openDisplayPort(true);
    });
}

void Txsd::openDisplayPort(bool reportFailure)
{
    // With right "14" the pole display's port is opened while the window is shown.
    const LoginState& login = app().login();
    // The port opens only with right "14", a port number above 0, and one of the two named display
    // models, at 2400 baud.
    if (!hasOtherRight("14") || login.DisplayPortNo <= 0)
        return;
    if (login.DisplayModel != QStringLiteral("DIY PD-LED8") && login.DisplayModel != QStringLiteral("LANPOS IC-851"))
        return;
    if (!devices::counterDevices().displaySerial().init(login.DisplayPortNo, 2400) && reportFailure)
        ui().message(QStringLiteral("串口打开失败，请检查是否有别的程序占用！"), Hint, MsgIcon::Warning, this);
}

// ---- modes

void Txsd::setMode(int m)
{
    refreshing_ = true;
    // refreshing_ is set while the radios are set, so modeClicked ignores the change.
    RadioButton1->setChecked(m == 1);
    RadioButton2->setChecked(m == 2);
    RadioButton3->setChecked(m == 3);
    refreshing_ = false;
    for (QWidget* w : entryWidgets_)
        w->setVisible(m != 3);
    DBGridEh2->setVisible(m == 3);
    // Switching to withdrawal fills the deposit list again.
    if (m == 3)
        showDeposits();
}

QList<int> Txsd::linesOutsideMode(int m) const
{
    QList<int> rows;
    const db::RecordSet& lines = document().lines();
    for (int r = 0; r < lines.rowCount(); ++r) {
        // Each line with goods is checked on its own, so the rows collected are exactly the lines
        // the mode refuses. Lines with blank goods are never collected.
        const sales::ModeLine line{lines.text(r, u"SPBM"), lines.text(r, u"BZ")};
        if (!line.goods.trimmed().isEmpty() &&
            sales::modeLinesRefusal(app().db(), m, document().header().text(0, u"KHBM"), {line}))
            rows << r;
    }
    return rows;
}

void Txsd::modeClicked(int m)
{
    if (refreshing_)
        return;
    guarded(this, [&] {
        GoodsDocument& doc = document();
        if (doc.isOpen() && !doc.isApproved()) {
            // The lines that the new mode cannot hold go, after a question; No keeps the mode.
            const int was = doc.header().value(0, u"MS").toInt();
            // The lines are checked only when the switch enters or leaves withdrawal. Switching
            // between sale and deposit keeps every line.
            const QList<int> rows = (was == 3) != (m == 3) ? linesOutsideMode(m) : QList<int>();
            if (!rows.isEmpty()) {
                const QString question =
                    m == 3 ? QStringLiteral("“提取”只能有从寄存列表中双击取出的商品，切换到“提取”将删除已录入的%1行商品，是否继续？")
                                 .arg(rows.size())
                           : QStringLiteral("从寄存单提取的商品只能在“提取”中，切换到“%1”将删除这%2行提取的商品，是否继续？")
                                 .arg(m == 2 ? QStringLiteral("寄存") : QStringLiteral("销售"))
                                 .arg(rows.size());
                if (ui().ask(question, Hint, MsgIcon::Question, Buttons::YesNo, Answer::No, this) != Answer::Yes) {
                    // On No, the radios go back to the stored mode, and a stored value other than
                    // 2 or 3 shows the sale.
                    setMode(was == 2 || was == 3 ? was : 1);
                    return;
                }
                // The lines are deleted from the last refused row to the first, so the rows still
                // to go keep their indices. For refused rows 1 and 4, row 4 goes first, then row
                // 1.
                for (auto r = rows.crbegin(); r != rows.crend(); ++r)
                    doc.deleteLine(*r);
            }
            doc.setHeader(u"MS", m);
        }
        // For a closed or approved document only the radios and the visible controls change, and
        // MS stays as stored.
        setMode(m);
    });
}

std::optional<QString> Txsd::modeRefusal() const
{
    QList<sales::ModeLine> lines;
    const db::RecordSet& l = document().lines();
    for (int r = 0; r < l.rowCount(); ++r)
        lines.append({l.text(r, u"SPBM"), l.text(r, u"BZ")});
    // Unlike linesOutsideMode, every line goes in, blank goods included, and the refusal covers
    // all of them at once.
    return sales::modeLinesRefusal(app().db(), mode(), document().header().text(0, u"KHBM"), lines);
}

// ---- save and postings

bool Txsd::bc()
{
    GoodsDocument& doc = document();
    if (!doc.isOpen())
        return false;
    // A cell still being typed is committed first, so the checks and the write see its value.
    DBGridEh1->commitEdit();
    if (!takeTypedParty())
        return false;
    const db::RecordSet& h = doc.header();
    if (const auto refusal =
            sales::saleSaveRefusal(h.text(0, u"KHBM"), h.text(0, u"KHMC"), doc.lines().rowCount(), mode())) {
        ui().message(*refusal, Hint, MsgIcon::Information, this);
        return false;
    }
    // An approved sale skips the mode check and keeps its stored MS.
    if (!doc.isApproved()) {
        if (const auto refusal = modeRefusal()) {
            ui().message(*refusal, Hint, MsgIcon::Warning, this);
            return false;
        }
        doc.setHeader(u"MS", mode());
    }
    // saving_ stops the lines the write drops from resetting the points factor through
    // linesEdited.
    saving_ = true;
    const bool saved = doc.write();
    saving_ = false;
    if (saved)
        ShowKHZH();
    return saved;
}

bool Txsd::SpeedButton1Click()
{
    if (!bc())
        return false;
    ui().message(QStringLiteral("保存成功！"), Hint, MsgIcon::None, this);
    return true;
}

void Txsd::SpeedButton2Click()
{
    // The mode and the points factor are reset before the base opens the new document.
    setMode(1);
    pointsFactor_ = Decimal(1);
    GoodsDocumentWindow::SpeedButton2Click();
    GoodsDocument& doc = document();
    const QVariant defaultMember = app().db().scalar(QStringLiteral("SELECT MR_KH FROM BM_GSXX"));
    // The default member comes from MR_KH in BM_GSXX, and without a value the code is left empty.
    // FindKH then looks it up and fills the member's details.
    doc.setHeader(u"KHBM", defaultMember.isValid() ? defaultMember.toString() : QString());
    FindKH();
    TXXZ->clear();
    TXXZ->addItems(sales::packageNames(app().db()));
    // Index -1 leaves no package selected, so the placeholder "套系选择" shows.
    TXXZ->setCurrentIndex(-1);
    focusToTypeOver(newDocumentFocus());  // again: the member look-up may have moved it
}

QWidget* Txsd::newDocumentFocus()
{
    // With KH_SK "T" a new sale starts in the member code box. Otherwise it starts in the barcode
    // box.
    return settings::read(settings::xsd::KH_SK, QStringLiteral("F")) == QStringLiteral("T") ? KHBM : TXMXZ;
}

bool Txsd::shtg(bool approve)
{
    // Approval saves first and stops when the save fails. Cancelling the approval does not save.
    if (approve && !bc())
        return false;
    saving_ = true;
    const bool posted = document().approve(approve ? PostingOperation::Approve : PostingOperation::Cancel);
    saving_ = false;
    // The member account is refreshed whether or not the posting succeeded. The follow-up steps
    // run only after a successful approval or cancellation.
    ShowKHZH();
    if (!posted)
        return false;
    afterPosting();
    return true;
}

void Txsd::afterPosting()
{
    // Each step is read from its own setting and runs in its own guarded call: tcqx opens the
    // drawer, skdy prints, and zdkd starts the next sale.
    if (settings::read(settings::xsd::tcqx, QStringLiteral("F")) == QStringLiteral("T")) {
        guarded(this, [] {
            DrawerSettings drawer;
            loadDrawerSettings(drawer, QStringLiteral("F"), true);
            OpenCashDrawer(drawer);
        });
    }
    if (settings::read(settings::xsd::skdy, QStringLiteral("F")) == QStringLiteral("T"))
        guarded(this, [this] { printAction(); });
    if (settings::read(settings::xsd::zdkd, QStringLiteral("F")) == QStringLiteral("T"))
        guarded(this, [this] { SpeedButton2Click(); });
}

void Txsd::BitBtn_shClick()
{
    shtg(true);
}

void Txsd::BitBtn_fshClick()
{
    shtg(false);
}

void Txsd::ShowSHState()
{
    GoodsDocumentWindow::ShowSHState();
    if (!TXXZ)
        return;  // the base's first call, before this window's controls exist
    const bool open = document().isOpen();
    const bool editable = open && !document().isApproved();
    for (QWidget* w : std::initializer_list<QWidget*>{TTJKH, TXXZ, TJEML, Button4, RadioButton1, RadioButton2,
                                                       RadioButton3, DBGridEh2, ComboBox1})
        w->setEnabled(editable);
    if (QWidget* nav = findChild<QWidget*>(QStringLiteral("DBNavigator1")))
        nav->setEnabled(editable);
    if (!editable) {
        Button1->setEnabled(false);
        Button2->setEnabled(false);
    }
    BitBtn2->setEnabled(editable && !YS->text().isEmpty());
    // The name box can be edited only while the member is the walk-in member, whose name is typed
    // per sale.
    KHMC->setEnabled(editable && document().header().text(0, u"KHBM") == sales::WalkInMember);
    ShowKHZH();
}

// ---- keys

bool Txsd::functionKey(int key)
{
    auto enabled = [](QWidget* w) { return w->isEnabled() && w->isVisible(); };
    switch (key) {
    case Qt::Key_F3:
    case Qt::Key_Home:
        // The barcode box takes the focus only when it is enabled and visible, since it is hidden
        // in withdrawal mode. The key counts as handled either way.
        if (enabled(TXMXZ))
            TXMXZ->setFocus();
        return true;
    case Qt::Key_F5:
    case Qt::Key_Slash:
        if (BitBtn2->isEnabled())
            guarded(this, [this] { BitBtn2Click(); });
        return true;
    case Qt::Key_F10:
        if (TJEML->isEnabled())
            guarded(this, [this] { TJEMLClick(); });
        return true;
    case Qt::Key_F11:
        DBGridEh1->focusColumn(u"ZK");
        return true;
    case Qt::Key_F12:
        DBGridEh1->focusColumn(u"JE");
        return true;
    case Qt::Key_End:
        DBGridEh1->setFocus();
        return true;
    default:
        // Every other key goes to the member keys: F1 new, F2 the picker, F6 the drawer.
        return memberKey(key);
    }
}

bool Txsd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {  // an open cell editor gets its own keys
            // Delete removes the current line at once, and the key stops here.
            guarded(this, [this] { document().deleteLine(currentLine()); });
            return true;
        }
        // These function keys are passed to windowKey from the grid, and its result decides
        // whether the key stops there. Any other key goes on to the base filter.
        if (key->key() == Qt::Key_F11 || key->key() == Qt::Key_F12 || key->key() == Qt::Key_F5 ||
            key->key() == Qt::Key_F1 || key->key() == Qt::Key_F10)
            return windowKey(key->key());
    }
    return MemberGoodsWindow::eventFilter(watched, event);
}

}  // namespace lanxu::documents
