#include "documents/sales_document_window.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "devices/cash_drawer.h"
#include "devices/counter_devices.h"
#include "devices/customer_display.h"
#include "devices/serial_ports.h"
#include "documents/counter_drawer.h"
#include "print/recordset_data.h"
#include "print/sales_print.h"
#include "services/caller_tags.h"
#include "services/goods_chooser.h"
#include "services/goods_windows.h"
#include "services/sales/sales_line_rows.h"
#include "services/sales/sales_posting.h"
#include "services/sales/scale_label.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "session/rights.h"
#include "ui/documents/document_columns.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/column_setup.h"
#include "ui/grid/data_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTime>

namespace lanxu::documents {

namespace {

using grid::GridColumn;
using sales::GoodsHit;
using sales::SalesLine;

const QString Hint = QStringLiteral("提示");
const QString WarnHint = QStringLiteral("提示：");

QPointer<Txsd>& current()
{
    static QPointer<Txsd> window;
    return window;
}

std::function<void(QWidget*)>& printSettingsOpener()
{
    static std::function<void(QWidget*)> opener;
    return opener;
}

GridColumn col(const char* field, const char* title, int width, bool readOnly = false, bool sum = false)
{
    return documentColumn(field, title, width, readOnly, -1, sum);
}

// A price, cost or margin column, shown in the money format.
GridColumn money(const char* field, const char* title, int width, bool readOnly = false, bool sum = false)
{
    return documentColumn(field, title, width, readOnly, grid::decimalsOfFormat(app().login().MoneyFormat), sum);
}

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
    s.freeNumber = [](db::Database& db, const QString& next) {
        return sales::firstFreeNumber(db, QStringLiteral("XSD_MX"), next);
    };
    c.paidName = QStringLiteral("SS");
    c.paidLabel = QString();
    c.totalLabel = QStringLiteral("应收：");
    c.owedLabel = QString();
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
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

QString twoPlaces(const Decimal& d)
{
    return d.toString(2);
}

// A goods row of the stock picker (goods and stock columns) as a look-up row.
GoodsHit goodsOfPickedRow(const PickedRow& row)
{
    GoodsHit g;
    g.BM = row.text(u"BM");
    g.MC = row.text(u"MC");
    g.XH = row.text(u"XH");
    g.TXM = row.text(u"TXM");
    g.DW = row.text(u"DW");
    g.SCCJ = row.text(u"SCCJ");
    g.SCPH = row.text(u"SCPH");
    g.YXQZ = row.value(u"YXQZ");
    g.CBJJ = row.decimal(u"CBJJ");
    g.JJ = row.decimal(u"JJ");
    const char* prices[] = {"LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"};
    for (int i = 0; i < 6; ++i)
        g.prices[i] = row.decimal(QString::fromLatin1(prices[i]));
    g.TDZ = row.value(u"TDZ").toBool();
    g.TJF = row.value(u"TJF").toBool();
    g.JFGZ = row.text(u"JFGZ");
    return g;
}

std::vector<MatchColumn> chooserColumns(bool withCost)
{
    std::vector<MatchColumn> c = {{"BM", "商品编码"}, {"MC", "商品名称"}, {"XH", "型号"}, {"DW", "单位"},
                                  {"TXM", "条形码"},  {"SCCJ", "其它属性"}, {"KCSL", "数量"}};
    if (withCost)
        c.push_back({"CBJJ", "成本均价"});
    const std::vector<MatchColumn> rest = {{"LSJ", "零售价"},   {"SJ1", "售价一"},   {"SJ2", "售价二"},
                                           {"SJ3", "售价三"},   {"SJ4", "售价四"},   {"SJ5", "SJ5"},
                                           {"TDZ", "打折"},     {"TJF", "积分"},     {"JFGZ", "积分规则"},
                                           {"SCPH", "生产批号"}, {"YXQZ", "有效期至"}, {"JJ", "基础资料进价"}};
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

}  // namespace

Txsd::Txsd(QWidget* owner) : MemberGoodsWindow(owner, salesConfig(this))
{
    current() = this;

    // Member account, weighing, quick add member, price level, time of creation, modes.
    auto* top = new QHBoxLayout;
    E_zhye = box(this, "E_zhye", false);
    E_zhqk = box(this, "E_zhqk", false);
    Button4 = button(this, "Button4", QStringLiteral("串口称重"));
    TTJKH = button(this, "TTJKH", QStringLiteral("添加新客户"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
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
    auto* main = static_cast<QVBoxLayout*>(layout());
    main->insertLayout(2, top);

    // Entry row: packages.
    TXXZ = new QComboBox(this);
    TXXZ->setObjectName(QStringLiteral("TXXZ"));
    TXXZ->setPlaceholderText(QStringLiteral("套系选择"));
    DBEdit2 = box(this, "DBEdit2", false);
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
    connect(KHMC, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (document().isOpen())
            document().setHeader(u"KHMC", t);
    });
    connect(YS, &QLineEdit::textChanged, this, [this] { ShowSHState(); });
    connect(DBGridEh1, &grid::DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0 && row < document().lines().rowCount())
            ShowGoodsPicture(document().lines().text(row, u"SPBM"));
    });
    connect(&document(), &GoodsDocument::documentChanged, this, [this] {
        refreshing_ = true;
        const bool open = document().isOpen();
        const int ms = open ? document().header().value(0, u"MS").toInt() : 1;
        RadioButton1->setChecked(ms != 2 && ms != 3);
        RadioButton2->setChecked(ms == 2);
        RadioButton3->setChecked(ms == 3);
        refreshing_ = false;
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
    DBGridEh1->view()->installEventFilter(this);
    ShowSHState();
}

Txsd::~Txsd() = default;

Txsd* Txsd::existing()
{
    return current();
}

void Txsd::setPrintSettingsOpener(std::function<void(QWidget*)> opener)
{
    printSettingsOpener() = std::move(opener);
}

sales::LineRules Txsd::lineRules() const
{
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
    return RadioButton3->isChecked() ? 3 : RadioButton2->isChecked() ? 2 : 1;
}

void Txsd::showPayments()
{
    const bool open = document().isOpen();
    const db::RecordSet& h = document().header();
    auto text = [&](QStringView c) {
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
    DBGridEh1->setColumnVisible(u"TJFJE", false);
    findChild<QPushButton*>(QStringLiteral("SpeedButton6"))->setEnabled(hasOtherRight("17"));
    Edit_id->setReadOnly(!hasOtherRight("18"));
}

void Txsd::showEvent(QShowEvent* e)
{
    GoodsDocumentWindow::showEvent(e);
    guarded(this, [this] {
        QSqlQuery q = app().db().exec(QStringLiteral("SELECT XJF, TZK FROM BM_GSXX"));
        if (q.next()) {
            pointsUnit_ = Decimal::fromVariant(q.value(0), 4);
            MemberDiscount = q.value(1).isNull() ? Decimal(1) : Decimal::fromVariant(q.value(1), 4);
        }
        applyRights();
        openDisplayPort(true);
    });
}

void Txsd::openDisplayPort(bool reportFailure)
{
    // With right "14" the pole display's port is opened while the window is shown.
    const LoginState& login = app().login();
    if (!hasOtherRight("14") || login.DisplayPortNo <= 0)
        return;
    if (login.DisplayModel != QStringLiteral("DIY PD-LED8") && login.DisplayModel != QStringLiteral("LANPOS IC-851"))
        return;
    if (!devices::counterDevices().displaySerial().init(login.DisplayPortNo, 2400) && reportFailure)
        ui().message(QStringLiteral("串口打开失败，请检查是否有别的程序占用！"), Hint, MsgIcon::Warning, this);
}

// ---- member

void Txsd::FindKH()
{
    if (!document().isOpen())
        return;
    const QString code = document().header().text(0, u"KHBM");
    const QList<sales::MemberRow> rows = searchMembers(code);
    std::optional<sales::MemberRow> member;
    if (rows.isEmpty())
        return;
    if (rows.size() > 1) {
        setParty(QString(), document().header().text(0, u"KHMC"));
        showPicker(QStringLiteral("Txzkh"),
                   {QStringLiteral("TXSD"), document().header().text(0, u"CKBM"), code, this});
        const QString chosen = document().header().text(0, u"KHBM");
        if (!chosen.isEmpty()) {
            const auto again = sales::findMembers(app().db(), chosen, true, false, QString());
            if (!again.isEmpty())
                member = again.front();
        }
    } else {
        member = rows.front();
        setParty(member->code, member->name);
    }
    memberFound(member);
}

void Txsd::memberFound(const std::optional<sales::MemberRow>& member)
{
    if (member) {
        if (const auto level = sales::priceLevelOfGrade(member->grade))
            setPriceLevel(*level);
    }
    const bool walkIn = document().header().text(0, u"KHBM") == sales::WalkInMember;
    KHMC->setReadOnly(!walkIn);
    KHMC->setEnabled(walkIn && !document().isApproved());
    if (walkIn) {
        QPalette p = KHMC->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::HighlightedText));
        KHMC->setPalette(p);
        KHMC->setFocus();
        setPriceLevel(0);
    } else {
        KHMC->setPalette(QPalette());
    }
    if (mode() == 3)
        showDeposits();  // the deposits of the member now in the document
    document().recomputeTotals();
}

void Txsd::memberHandedBack(const QString& code, const QString& name)
{
    if (!memberEditable())
        return;
    setParty(code, name);
}

void Txsd::ShowKHZH()
{
    const QString code = document().isOpen() ? document().header().text(0, u"KHBM") : QString();
    const sales::MemberAccount a = code.isEmpty() ? sales::MemberAccount{} : sales::memberAccount(app().db(), code);
    if (a.found && a.discount)
        MemberDiscount = *a.discount;
    E_zhqk->setText(twoPlaces(a.debt));
    E_zhye->setText(twoPlaces(a.balance));
}

void Txsd::repriceLines(bool capOnly)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines())
        return;
    const QString column = sales::priceColumnOfLevel(priceLevel());
    for (int r = 0; r < doc.lines().rowCount(); ++r) {
        const QString goods = doc.lines().text(r, u"SPBM");
        if (goods.isEmpty())
            continue;
        const QVariant price =
            app().db().scalar(QStringLiteral("SELECT %1 FROM BM_SP WHERE BM = ?").arg(column), {goods});
        if (!price.isValid())
            continue;
        const SalesLine line = sales::repriced(sales::salesLineOf(doc.lines(), r), Decimal::fromVariant(price, 6),
                                               MemberDiscount, capOnly, lineRules());
        doc.writeLine(r, sales::salesLineValues(line));
    }
}

void Txsd::partyCodeEntered(const QString& code)
{
    if (!memberEditable())
        return;
    document().setHeader(u"KHBM", code);
    MemberSearchMode = QStringLiteral("T");
    FindKH();
    repriceLines(true);
}

void Txsd::khxzClicked()
{
    if (!memberEditable())
        return;
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TXSD"), document().header().text(0, u"CKBM"), QString(), this});
    MemberSearchMode = QStringLiteral("F");
    FindKH();
    repriceLines(false);
}

void Txsd::TTJKHClick()
{
    if (!memberEditable())
        return;
    if (showPicker(QStringLiteral("TTJKH"), {QStringLiteral("TXSD"), QString(), QString(), this}))
        FindKH();
}

// ---- modes and deposits

void Txsd::setMode(int m)
{
    refreshing_ = true;
    RadioButton1->setChecked(m == 1);
    RadioButton2->setChecked(m == 2);
    RadioButton3->setChecked(m == 3);
    refreshing_ = false;
    for (QWidget* w : entryWidgets_)
        w->setVisible(m != 3);
    DBGridEh2->setVisible(m == 3);
    if (m == 3)
        showDeposits();
}

void Txsd::modeClicked(int m)
{
    if (refreshing_)
        return;
    guarded(this, [&] {
        if (document().isOpen() && !document().isApproved())
            document().setHeader(u"MS", m);
        setMode(m);
    });
}

void Txsd::showDeposits()
{
    const QString member = document().isOpen() ? document().header().text(0, u"KHBM") : QString();
    deposits_ = member.isEmpty() ? QList<sales::OpenDeposit>{} : sales::openDeposits(app().db(), member);
    DBGridEh2->setRowCount(int(deposits_.size()));
    for (int r = 0; r < deposits_.size(); ++r) {
        const sales::OpenDeposit& d = deposits_[r];
        const QString cells[] = {d.goods,
                                 d.goodsName,
                                 d.deposited.normalized().toString(),
                                 d.withdrawn.normalized().toString(),
                                 d.remaining.normalized().toString(),
                                 d.id,
                                 d.date.date().toString(QStringLiteral("yyyy-MM-dd")),
                                 member,
                                 document().header().text(0, u"KHMC")};
        for (int c = 0; c < 9; ++c)
            DBGridEh2->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void Txsd::DBGridEh2DblClick(int depositRow)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines() || depositRow < 0 || depositRow >= deposits_.size())
        return;
    const sales::OpenDeposit deposit = deposits_[depositRow];
    int row = currentLine();
    if (row < 0 || !doc.lines().text(row, u"SPBM").isEmpty())
        row = doc.appendLine();
    DBGridEh1->setCurrentRow(row);
    FillSP(deposit.goods, false);
    if (doc.lines().text(row, u"SPBM").isEmpty())
        return;
    doc.setLine(row, u"BZ", deposit.id);
    doc.setLine(row, u"DJ", dec(Decimal(0)));
}

// ---- line entry

void Txsd::fillLine(int row, const GoodsHit& goods, const std::optional<SalesLine>& computed, bool withRetailPrice)
{
    GoodsDocument& doc = document();
    const SalesLine line = computed ? *computed
                                    : sales::filledLine(goods.pricing(priceLevel()), MemberDiscount,
                                                        app().login().CostMethod, lineRules());
    if (row < 0)
        row = lineFor(false);
    if (row < 0)
        return;
    QVariantMap v = sales::goodsLineValues(goods, line);
    const QString batch = goods.SCPH.isEmpty() ? QStringLiteral(" ") : goods.SCPH;
    v.insert("SCPH", batch);
    v.insert("YXQZ", !goods.YXQZ.isNull() && batch != QStringLiteral(" ") ? goods.YXQZ : QVariant());
    if (withRetailPrice)
        v.insert("ZQYJ", dec(goods.prices[0]));
    doc.writeLine(row, v);
    DBGridEh1->setCurrentRow(row);
}

void Txsd::FillSP(const QString& text, bool append)
{
    if (!document().canEditLines() || !requireWarehouse())
        return;
    // The entry box passes what was typed: anywhere in code, barcode or initials, or a scale label.
    QString pattern = append ? QStringLiteral("%") + text + QStringLiteral("%") : text;
    std::optional<sales::ScaleLabel> label;
    if (append && sales::carriesScaleLabelFlag(text)) {
        // Only now is the layout read: a malformed one stops labels, not ordinary goods.
        const sales::ScaleLabelLayout layout = sales::ScaleLabelLayout::fromSettings();
        if (layout.matches(text)) {
            label = sales::readScaleLabel(text, layout);
            pattern = label->goodsCode;
        }
    }
    const QString warehouse = document().header().text(0, u"CKBM");
    const bool inStockOnly = settings::read(settings::xsd::NOFKC, QStringLiteral("F")) == QStringLiteral("T");
    const QList<GoodsHit> hits = sales::searchSaleGoods(app().db(), warehouse, pattern, inStockOnly);
    if (hits.isEmpty()) {
        ui().message(QStringLiteral("该商品不存在或已销售完！"), WarnHint, MsgIcon::Warning, this);
        return;
    }
    int chosen = 0;
    if (hits.size() > 1) {
        std::vector<QVariantMap> rows;
        for (const GoodsHit& g : hits)
            rows.push_back(goodsChooserRow(g));
        chosen = ChooseMatchingGoods(rows, chooserColumns(hasOtherRight("10")), this);
        if (chosen < 0 || chosen >= hits.size())
            return;
    }
    const GoodsHit& goods = hits[chosen];
    // The whole line is computed before a row is touched: a failure leaves no half-filled line.
    SalesLine line =
        sales::filledLine(goods.pricing(priceLevel()), MemberDiscount, app().login().CostMethod, lineRules());
    if (label)
        line = sales::applyScaleLabel(line, *label, lineRules());
    fillLine(lineFor(append), goods, line, false);
}

void Txsd::ShowSP()
{
    if (!document().canEditLines() || !requireWarehouse())
        return;
    const auto row = ChooseStockGoods(document().header().text(0, u"CKBM"), this);
    if (!row)
        return;
    fillLine(currentLine(), goodsOfPickedRow(*row), std::nullopt, true);
}

void Txsd::TXXZSelect(const QString& package)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines() || package.isEmpty())
        return;
    doc.setHeader(u"TXMC", package);
    for (const sales::PackageLine& p : sales::packageLines(app().db(), package)) {
        const int row = doc.appendLine();
        DBGridEh1->setCurrentRow(row);
        FillSP(p.goods, false);
        if (doc.lines().text(row, u"SPBM").isEmpty())
            continue;  // not found: an empty line, which the save drops
        doc.setLine(row, u"SL", dec(p.quantity));
        doc.setLine(row, u"DJ", dec(p.price));
    }
    showPayments();
}

bool Txsd::lineEditAllowed(int row, const QString& column, const QVariant& value)
{
    const db::RecordSet& lines = document().lines();
    if (column.compare(u"ZK", Qt::CaseInsensitive) == 0 && !lines.value(row, u"TDZ").toBool()) {
        ui().message(sales::notDiscountableText(), WarnHint, MsgIcon::Warning, this);
        return false;
    }
    // Computed first, so a failure (a points divisor of 0) keeps the line as it was.
    sales::checkTypedLineValue(lines, row, column, value, lineRules());
    return true;
}

void Txsd::Button1Click()
{
    if (!document().isOpen() || document().isApproved())
        return;
    pointsFactor_ = pointsFactor_ * 2;
    document().setHeader(u"JF", dec(sales::doublePoints(document().header().decimal(0, u"JF"))));
    showPayments();
}

void Txsd::Button2Click()
{
    if (!document().isOpen() || document().isApproved())
        return;
    pointsFactor_ = pointsFactor_.divided(2, 4);
    document().setHeader(u"JF", dec(sales::halvePoints(document().header().decimal(0, u"JF"))));
    showPayments();
}

void Txsd::TJEMLClick()
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines() || doc.lines().rowCount() == 0)
        return;
    DBGridEh1->commitEdit();
    const QString typed = ui().inputText(QStringLiteral("抹零"), QStringLiteral("请输入抹零金额"), false, this)
                              .value_or(QStringLiteral("0"));
    const int last = doc.lines().rowCount() - 1;
    const sales::RoundedOff r = sales::roundOff(sales::salesLineOf(doc.lines(), last), typed, lineRules());
    QVariantMap v = sales::salesLineValues(r.line);
    v.insert("BZ", r.remark);
    doc.writeLine(last, v);
}

// ---- save and postings

bool Txsd::bc()
{
    GoodsDocument& doc = document();
    if (!doc.isOpen())
        return false;
    DBGridEh1->commitEdit();
    const db::RecordSet& h = doc.header();
    if (const auto refusal =
            sales::saleSaveRefusal(h.text(0, u"KHBM"), h.text(0, u"KHMC"), doc.lines().rowCount(), mode())) {
        ui().message(*refusal, Hint, MsgIcon::Information, this);
        return false;
    }
    if (!doc.isApproved())
        doc.setHeader(u"MS", mode());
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
    setMode(1);
    pointsFactor_ = Decimal(1);
    GoodsDocumentWindow::SpeedButton2Click();
    GoodsDocument& doc = document();
    const QVariant defaultMember = app().db().scalar(QStringLiteral("SELECT MR_KH FROM BM_GSXX"));
    doc.setHeader(u"KHBM", defaultMember.isValid() ? defaultMember.toString() : QString());
    FindKH();
    TXXZ->clear();
    TXXZ->addItems(sales::packageNames(app().db()));
    TXXZ->setCurrentIndex(-1);
    if (doc.isNew())
        TXMXZ->setFocus();
    if (settings::read(settings::xsd::KH_SK, QStringLiteral("F")) == QStringLiteral("T"))
        KHBM->setFocus();
}

bool Txsd::shtg(bool approve)
{
    if (approve && !bc())
        return false;
    saving_ = true;
    const bool posted = document().approve(approve ? PostingOperation::Approve : PostingOperation::Cancel);
    saving_ = false;
    ShowKHZH();
    if (!posted)
        return false;
    afterPosting();
    return true;
}

void Txsd::afterPosting()
{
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
    KHMC->setEnabled(editable && document().header().text(0, u"KHBM") == sales::WalkInMember);
    ShowKHZH();
}

// ---- checkout

void Txsd::BitBtn2Click()
{
    GoodsDocument& doc = document();
    if (!doc.isOpen() || doc.isApproved())
        return;
    if (!bc())
        return;
    if (sales::storedTotalMismatch(app().db(), doc.number())) {
        // Lines changed elsewhere: the sale is read again and its total taken from its lines.
        doc.load(doc.number());
        doc.recomputeTotals();
        ui().message(QStringLiteral("本单总价出错，请重开此单！"), login::applicationTitle(), MsgIcon::None, this);
        return;
    }
    {
        TXSDJZ dialog(this, doc.header().decimal(0, u"ZJE"), this);
        dialog.CallerTag = QStringLiteral("THT");
        dialog.exec();
    }
    // The dialog closed the display port it used: the window's own opening again.
    openDisplayPort(false);
}

Decimal Txsd::memberBalance() const
{
    const QString code = const_cast<Txsd*>(this)->document().header().text(0, u"KHBM");
    return sales::memberAccount(app().db(), code).balance;
}

void Txsd::confirmPayments(const sales::Payments& p)
{
    GoodsDocument& doc = document();
    if (!doc.isOpen() || doc.isApproved())
        return;
    // The payments must still cover the sale.
    if (p.paid() < doc.header().decimal(0, u"ZJE")) {
        ui().message(sales::Checkout::shortPaymentText(), Hint, MsgIcon::Information, this);
        return;
    }
    const std::pair<const char16_t*, Decimal> values[] = {{u"SS", p.SS},   {u"SS_CZ", p.SS_CZ}, {u"SS_SK", p.SS_SK},
                                                          {u"SS_DJQ", p.SS_DJQ}, {u"ZL", p.ZL}, {u"QK", p.QK},
                                                          {u"SK", p.SK}};
    for (const auto& [column, amount] : values)
        doc.setHeader(QStringView(column), dec(amount));
    showPayments();
    BitBtn_shClick();
}

// ---- weighing

void Txsd::Button4Click()
{
    TXSDCZ::openFor(this, this, QStringLiteral("XSD"));
}

QString Txsd::takeWeight(const QString& goodsName, const Decimal& weight)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines())
        return QStringLiteral("当前单据已审核，重量没有写入！");
    const int row = currentLine();
    if (row < 0 || row >= doc.lines().rowCount() || doc.lines().text(row, u"SPMC") != goodsName)
        return QStringLiteral("当前行已不是“%1”，重量没有写入！").arg(goodsName);
    sales::withQuantity(sales::salesLineOf(doc.lines(), row), weight, lineRules());
    doc.setLine(row, u"SL", dec(weight));
    return QString();
}

// ---- print

void Txsd::printAction()
{
    GoodsDocument& doc = document();
    if (!doc.isOpen())
        return;
    DBGridEh1->commitEdit();
    print::DocumentPrint job;
    job.code = config().printCode;
    job.title = config().caption;
    job.save = [this] { return bc(); };
    print::RecordSetData header(doc.header());
    print::RecordSetData lines(doc.lines());
    job.data.addDataSet(config().document.headerTable, header);
    job.data.addDataSet(config().document.lineTable, lines);
    job.data.setVariables(print::documentVariables(header));
    job.table = &lines;
    job.parent = this;

    const db::RecordSet& h = doc.header();
    sales::TicketDocument ticket;
    ticket.id = doc.number();
    ticket.operatorCode = app().login().OperatorCode;
    ticket.khbm = h.text(0, u"KHBM");
    ticket.khmc = h.text(0, u"KHMC");
    ticket.zje = h.decimal(0, u"ZJE");
    ticket.ss = h.decimal(0, u"SS");
    ticket.qk = h.decimal(0, u"QK");
    ticket.jf = h.decimal(0, u"JF");
    ticket.now = ui().now();
    const db::RecordSet& l = doc.lines();
    for (int r = 0; r < l.rowCount(); ++r) {
        if (l.text(r, u"SPBM").isEmpty())
            continue;
        ticket.lines.append({l.text(r, u"SPBM"), l.text(r, u"SPMC"), l.decimal(r, u"SL"), l.decimal(r, u"DJ"),
                             l.decimal(r, u"JE"), l.text(r, u"BZ")});
    }
    ticket.currentLine = std::max(0, std::min(currentLine(), int(ticket.lines.size()) - 1));
    print::printSale(app().db(), print::SalesPrintSettings::current(), doc.isApproved(), job, ticket,
                     [](const QByteArray& bytes) { devices::writeParallelPort(QStringLiteral("LPT1"), bytes); });
}

void Txsd::SpeedButton6Click()
{
    printAction();
}

void Txsd::BitBtn3Click()
{
    if (printSettingsOpener())
        printSettingsOpener()(this);
}

// ---- keys

bool Txsd::functionKey(int key)
{
    auto enabled = [](QWidget* w) { return w->isEnabled() && w->isVisible(); };
    switch (key) {
    case Qt::Key_F3:
    case Qt::Key_Home:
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
        return memberKey(key);
    }
}

bool Txsd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {  // an open cell editor gets its own keys
            guarded(this, [this] { document().deleteLine(currentLine()); });
            return true;
        }
        if (key->key() == Qt::Key_F11 || key->key() == Qt::Key_F12 || key->key() == Qt::Key_F5 ||
            key->key() == Qt::Key_F1 || key->key() == Qt::Key_F10)
            return functionKey(key->key());
    }
    return GoodsDocumentWindow::eventFilter(watched, event);
}

}  // namespace lanxu::documents
