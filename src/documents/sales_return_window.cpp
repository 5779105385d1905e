/*
 * Return window built on the member goods window: the constructor takes the return configuration,
 * then places a price-level box, a weighing button, points and margin boxes and a key legend into
 * the inherited layout. Every member path (new document, typed code, picker button) ends in
 * FindKH, which sets the party directly or opens the picker, whose choice comes back through
 * takeMember. FillSP searches goods, lets the operator pick among several hits, and computes the
 * returned line from MemberDiscount and rules() before writing it. showEvent reads the company's
 * points unit and store discount, which the line arithmetic and memberShown depend on.
 */
#include "documents/sales_return_window.h"

#include "base/operator_ui.h"
#include "documents/counter_drawer.h"
#include "services/caller_tags.h"
#include "services/goods_chooser.h"
#include "services/sales/sales_line_rows.h"
#include "services/sales/sales_lookup.h"
#include "services/sales/sales_return.h"
#include "session/app_context.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/documents/document_columns.h"
#include "ui/grid/data_grid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

namespace lanxu::documents {

namespace {

// A QPointer becomes null when the window is destroyed, so existing() then returns null. The
// constructor overwrites it, so it names the window built last.
QPointer<Txtd>& instance()
{
    static QPointer<Txtd> w;
    return w;
}

const QString Hint = QStringLiteral("提示：");

// The shared pointer is copied into the spec's lambda, so a later write through it is seen there.
// Money columns take their decimals from the login's MoneyFormat.
GoodsDocumentWindowConfig returnConfig(const std::shared_ptr<Decimal>& pointsUnit)
{
    GoodsDocumentWindowConfig c;
    c.name = QStringLiteral("Txtd");
    c.caption = QStringLiteral("销售退货单");
    c.printCode = QStringLiteral("xtd");
    // The lambda dereferences on every call, so it uses the value showEvent reads, not the zero
    // held at construction.
    c.document = sales::salesReturnDocumentSpec([pointsUnit] { return *pointsUnit; });
    c.paidName = QStringLiteral("SS");
    c.paidLabel = QStringLiteral("实付：");
    c.totalLabel = QStringLiteral("应收：");
    c.owedLabel = QStringLiteral("未结：");
    const int money = grid::decimalsOfFormat(app().login().MoneyFormat);
    c.columns = goodsColumns();
    c.columns.insert(c.columns.end(),
                     {documentColumn("SCPH", "生产批号", 80),
                      documentColumn("YXQZ", "有效期至", 90),
                      documentColumn("ZQDJ", "原价", 70, false, money),
                      documentColumn("SL", "数量", 60, false, -1, true),
                      documentColumn("ZK", "折扣率（%）", 80),
                      documentColumn("DJ", "单价", 70, false, money),
                      documentColumn("JE", "金额", 80, false, 2, true),
                      documentColumn("JJ", "进价", 70, false, money, true),
                      documentColumn("ML", "扣出毛利", 80, true, money, true),
                      documentColumn("BZ", "备注", 100),
                      hiddenColumn("TJFJE", true),
                      documentColumn("MXJF", "单品积分", 70, true, -1, true),
                      hiddenColumn("ID")});
    return c;
}

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

// The row of the window's layout that holds 'w'.
QBoxLayout* rowOf(QLayout* layout, QWidget* w)
{
    // Searches every nested box layout and returns the first one that holds the widget. On null
    // the callers skip the insertion and leave the widget unplaced.
    for (QBoxLayout* row : layout->findChildren<QBoxLayout*>())
        if (row->indexOf(w) >= 0)
            return row;
    return nullptr;
}

QLabel* legend(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

}  // namespace

Txtd* Txtd::existing()
{
    return instance();
}

// The base class is built before any member, and its configuration already needs the points unit.
// The shared Decimal is therefore made here and handed both to returnConfig and to pointsUnit_.
Txtd::Txtd(QWidget* owner) : Txtd(owner, std::make_shared<Decimal>()) {}

Txtd::Txtd(QWidget* owner, std::shared_ptr<Decimal> pointsUnit)
    : MemberGoodsWindow(owner, returnConfig(pointsUnit)), pointsUnit_(std::move(pointsUnit))
{
    instance() = this;

    // The price level beside the member: shown only, every line is priced at LSJ.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({"0", "1", "2", "3", "4", "5"});
    ComboBox1->setFixedWidth(48);
    // Takes the first grid layout found under the window's layout. Without one, the combo box is
    // created but never placed.
    if (auto* head = layout()->findChild<QGridLayout*>())
        head->addWidget(ComboBox1, 0, 7);

    Button4 = new QPushButton(QStringLiteral("串口称重"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setFocusPolicy(Qt::TabFocus);
    // Puts the weighing button right after SpeedButton5 in that button's row. If no row holds
    // SpeedButton5, the button is not added.
    if (QBoxLayout* tools = rowOf(layout(), findChild<QWidget*>(QStringLiteral("SpeedButton5"))))
        tools->insertWidget(tools->indexOf(findChild<QWidget*>(QStringLiteral("SpeedButton5"))) + 1, Button4);
    connect(Button4, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button4Click(); }); });

    // Points of the document and the hidden margin, beside the total.
    JF = new QLineEdit(this);
    JF->setObjectName(QStringLiteral("JF"));
    JF->setReadOnly(true);
    JF->setMaximumWidth(90);
    zml = new QLineEdit(this);
    zml->setObjectName(QStringLiteral("zml"));
    zml->hide();
    // Inserting at at, at + 1 and at + 2 keeps the label, JF and the hidden zml in that order,
    // just before zsl.
    if (QBoxLayout* bottom = rowOf(layout(), zsl)) {
        const int at = bottom->indexOf(zsl);
        bottom->insertWidget(at, new QLabel(QStringLiteral("本单积分:"), this));
        bottom->insertWidget(at + 1, JF);
        bottom->insertWidget(at + 2, zml);
    }

    auto* keys = new QHBoxLayout;
    for (const char* text : {"选择客户：F2", "结  账：/或F5", "新  增：F1", "快捷选择：F3或Home", "弹出钱箱：F6",
                             "商品明细：End", "删除行：Delete"})
        keys->addWidget(legend(this, text));
    keys->addStretch();
    qobject_cast<QVBoxLayout*>(layout())->addLayout(keys);

    // The walk-in customer's name is typed into KHMC.
    connect(KHMC, &QLineEdit::textEdited, this, [this](const QString& name) {
        // textEdited fires only on the operator's typing, not on setText. Filling the box from the
        // member therefore never writes back into the header.
        if (document().isOpen())
            document().setHeader(u"KHMC", name);
    });
    // textChanged also fires on programmatic text. memberShown then reads the member code from the
    // header, not from this box.
    connect(KHMC, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { memberShown(); }); });
    connect(&document(), &GoodsDocument::documentChanged, this, [this] {
        showMemberBoxes();
        showPoints();
    });
    // Keeps JF and the margin box in step whenever the document recomputes its totals.
    connect(&document(), &GoodsDocument::totalsChanged, this, &Txtd::showPoints);

    // Enter in the grid moves to the next control, as everywhere in this window; leaving the
    // cell stores it.
    DBGridEh1->setEnterMovesToNextCell(false);
    // The edit is committed before focus leaves the grid, so the typed value is stored, not
    // dropped.
    connect(DBGridEh1, &grid::DataGrid::enterPressed, this, [this] {
        DBGridEh1->commitEdit();
        focusNextChild();
    });
    // Delete in the grid deletes the current line, without a question.
    DBGridEh1->view()->installEventFilter(this);
    showMemberBoxes();
}

Txtd::~Txtd() = default;

void Txtd::showEvent(QShowEvent* e)
{
    GoodsDocumentWindow::showEvent(e);
    guarded(this, [this] {
        // Only the first row of BM_GSXX is read. With no row, the points unit becomes zero and
        // there is no store discount. A null or blank TZK also leaves the store discount unset.
        QSqlQuery q = app().db().exec(QStringLiteral("SELECT XJF, TZK FROM BM_GSXX"));
        const bool found = q.next();
        *pointsUnit_ = found ? Decimal::fromVariant(q.value(0), 4) : Decimal();
        storeDiscount_.reset();
        if (found && !q.value(1).isNull() && !q.value(1).toString().trimmed().isEmpty())
            storeDiscount_ = Decimal::fromVariant(q.value(1), 4);
        // Must follow the read above, because memberShown uses storeDiscount_.
        memberShown();  // the discount of the member on screen, from the store discount read now
        applyRights();
    });
}

void Txtd::applyRights()
{
    applyLineRights();
}

// ---- member

void Txtd::SpeedButton2Click()
{
    GoodsDocumentWindow::SpeedButton2Click();
    if (!document().isOpen())
        return;
    // An invalid result gives an empty code, which FindKH then searches for like any other code.
    const QVariant code = app().db().scalar(QStringLiteral("SELECT MR_KH FROM BM_GSXX"));
    const QString text = code.isValid() ? code.toString() : QString();
    KHBM->setText(text);
    FindKH(text);
}

void Txtd::partyCodeEntered(const QString& code)
{
    if (!memberEditable())
        return;
    // The search mode is set inside the callback so FindKH runs in mode "T" only when
    // lookUpLeftMember calls it.
    lookUpLeftMember([&] {
        MemberSearchMode = QStringLiteral("T");
        FindKH(code);
    });
}

void Txtd::khxzClicked()
{
    if (!memberEditable())
        return;
    // The picker is given the document's warehouse. The lookup that follows uses the code already
    // in the header, in mode "F".
    showPicker(QStringLiteral("Txzkh"),
               {QStringLiteral("TXTD"), document().header().text(0, u"CKBM"), QString(), this});
    MemberSearchMode = QStringLiteral("F");
    FindKH(document().header().text(0, u"KHBM"));
}

void Txtd::takeMember(const QString& code, const QString& name)
{
    if (memberEditable())
        setParty(code, name);
}

void Txtd::FindKH(const QString& code)
{
    if (!memberEditable())
        return;
    // More than one match opens the picker. Exactly one match sets the party. No match leaves the
    // header as it was, and the steps below still run for whatever member is there.
    const QList<sales::MemberRow> members = searchMembers(code);
    if (members.size() > 1) {
        // The code box is cleared; the member chosen in the picker is handed back into it.
        document().setHeader(u"KHBM", QString());
        KHBM->clear();
        showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TXTD"), app().login().DefaultWarehouse, code, this});
    } else if (members.size() == 1) {
        setParty(members.front().code, members.front().name);
    }

    // The price level and the name box of the member now in the document.
    const QString member = document().header().text(0, u"KHBM");
    // When priceLevelOfGrade gives no level, the combo box keeps its current index.
    const QVariant grade = app().db().scalar(QStringLiteral("SELECT JG FROM BM_KH WHERE BM = ?"), {member});
    if (const std::optional<int> level = sales::priceLevelOfGrade(grade.toString()))
        ComboBox1->setCurrentIndex(*level);
    showMemberBoxes();
    // This runs after the grade-based level, so a walk-in member always ends at level 0 with focus
    // on the name box.
    if (member == sales::WalkInMember) {
        ComboBox1->setCurrentIndex(0);
        focusToWalkInName();
    }
    // The totals are recomputed because the member, and so the discount used for the lines, may
    // have changed.
    document().recomputeTotals();
}

void Txtd::memberShown()
{
    // Each member gets the store discount, lowered to their own when that is lower.
    const sales::MemberAccount account =
        sales::memberAccount(app().db(), document().isOpen() ? document().header().text(0, u"KHBM") : QString());
    MemberDiscount = sales::returnMemberDiscount(storeDiscount_, account.found ? account.discount : std::nullopt);
}

void Txtd::showMemberBoxes()
{
    // The name box can be edited only for an open, unapproved document whose member is the walk-in
    // code. Otherwise it is read-only and disabled.
    const bool walkIn = document().isOpen() && !document().isApproved() &&
                        document().header().text(0, u"KHBM") == sales::WalkInMember;
    KHMC->setReadOnly(!walkIn);
    KHMC->setEnabled(walkIn);
}

void Txtd::showPoints()
{
    const bool open = document().isOpen();
    const db::RecordSet& h = document().header();
    auto text = [&](QStringView c) {
        // A closed document or a null column shows an empty box rather than a zero.
        return open && !h.value(0, c).isNull() ? h.decimal(0, c).normalized().toString() : QString();
    };
    JF->setText(text(u"JF"));
    zml->setText(text(u"ZML"));
}

// ---- goods

void Txtd::FillSP(const QString& text, bool append)
{
    if (!requireWarehouse())
        return;
    // The entry row matches anywhere; the code cell and the picker pass a whole code.
    const QString pattern = append ? QStringLiteral("%") + text + QStringLiteral("%") : text;
    const QList<sales::GoodsHit> hits = sales::searchReturnGoods(app().db(), pattern);
    if (hits.isEmpty()) {
        ui().message(QStringLiteral("该商品不存在或已销售完！"), Hint, MsgIcon::Warning, this);
        return;
    }
    int chosen = 0;
    if (hits.size() > 1) {
        std::vector<QVariantMap> rows;
        for (const sales::GoodsHit& g : hits)
            rows.push_back(goodsChooserRow(g));
        std::vector<MatchColumn> columns = {{"BM", "商品编码"}, {"MC", "商品名称"}, {"XH", "型号"},
                                            {"DW", "单位"},     {"TXM", "条形码"},   {"SCCJ", "其它属性"},
                                            {"JJ", "成本均价"}};
        columns.insert(columns.end(), {{"LSJ", "零售价"}, {"SJ1", "售价一"}, {"SJ2", "售价二"}, {"SJ3", "售价三"},
                                       {"SJ4", "售价四"}, {"SJ5", "售价五"}, {"TJF", "积分"}, {"TDZ", "打折"},
                                       {"JFGZ", "JFGZ"}});
        chosen = ChooseMatchingGoods(rows, columns, this);
        // A negative result, or an index past the hit list, ends the fill with no line touched.
        if (chosen < 0 || chosen >= hits.size())
            return;
    }
    const sales::GoodsHit& goods = hits[chosen];
    // Computed before any line is touched: a refused line leaves nothing behind.
    sales::SalesLine line;
    try {
        // returnedLine may throw LineError. Its text is shown, and nothing is written.
        line = sales::returnedLine(goods, MemberDiscount, rules());
    } catch (const sales::LineError& e) {
        ui().message(QString::fromUtf8(e.what()), Hint, MsgIcon::Warning, this);
        return;
    }
    // A negative row from lineFor ends the fill after the line has been computed but before
    // anything is written.
    const int row = lineFor(append);
    if (row < 0)
        return;
    QVariantMap values = sales::goodsLineValues(document().kind().lineTable, goods, line);
    values.insert("SCPH", QStringLiteral(" "));  // a goods filled in has no batch
    document().writeLine(row, values);
    grid()->setCurrentRow(row);
}

void Txtd::ShowSP()
{
    if (!document().isOpen() || document().isApproved())
        return;
    QString code;
    if (ChooseGoods(code))
        FillSP(code, false);
}

sales::LineRules Txtd::rules() const
{
    // Built anew on each call, so it always uses the current PriceDecimals and the points unit
    // read at the last show.
    return sales::LineRules::salesReturn(app().login().PriceDecimals, *pointsUnit_);
}

bool Txtd::lineEditAllowed(int row, const QString& column, const QVariant& value)
{
    // Computed first: a refused change leaves the line as it was.
    try {
        // A LineError turns into a message and a false result.
        sales::checkTypedLineValue(document().lines(), row, column, value, rules());
    } catch (const sales::LineError& e) {
        ui().message(QString::fromUtf8(e.what()), Hint, MsgIcon::Warning, this);
        return false;
    }
    return true;
}

// ---- keys, drawer, weighing

bool Txtd::functionKey(int key)
{
    // F3/Home and F5 return true even when their control is disabled, so these keys are consumed
    // anyway. Any other key goes to memberKey.
    switch (key) {
    case Qt::Key_F3:
    case Qt::Key_Home:
        if (TXMXZ->isEnabled())
            TXMXZ->setFocus();
        return true;
    case Qt::Key_F5:
        if (BitBtn_sh->isEnabled())
            guarded(this, [this] { BitBtn_shClick(); });
        return true;
    case Qt::Key_End:
        DBGridEh1->view()->setFocus();
        return true;
    default:
        return memberKey(key);
    }
}

bool Txtd::eventFilter(QObject* watched, QEvent* event)
{
    // Events for any other object go to the base filter.
    if (watched != DBGridEh1->view())
        return MemberGoodsWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An open cell editor gets its keys itself, not through the view.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            document().deleteLine(currentLine());
            return true;
        }
    }
    return false;
}

void Txtd::openDrawer()
{
    openCounterDrawer(this);
}

void Txtd::Button4Click()
{
    // Opens the weighing dialog with this window as both parent and receiver, under the tag "XTD".
    TXSDCZ::openFor(this, this, QStringLiteral("XTD"));
}

// Returns an empty string on success, or the reason the weight was not written. The SPMC
// comparison refuses the weight if the current line has changed since weighing started. The
// quantity passes the same check as a typed value before it is set.
QString Txtd::takeWeight(const QString& goodsName, const Decimal& weight)
{
    GoodsDocument& doc = document();
    const int row = currentLine();
    if (!doc.canEditLines() || row < 0)
        return QStringLiteral("当前单据已审核或没有明细，重量没有写入！");
    if (doc.lines().text(row, u"SPMC") != goodsName)
        return QStringLiteral("当前行已不是称重的商品，重量没有写入！");
    try {
        sales::checkTypedLineValue(doc.lines(), row, u"SL", dec(weight), rules());
    } catch (const sales::LineError& e) {
        return QString::fromUtf8(e.what());
    }
    doc.setLine(row, u"SL", dec(weight));
    return {};
}

}  // namespace lanxu::documents
