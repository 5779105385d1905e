/*
 * Member master-data window and the SQL around it. The list, the recent-members query and the
 * counts all leave out the walk-in customer code "999" and filter by warehouse unless
 * AllWarehouses is chosen, except the counts asked for everyone. The window adds a warehouse combo
 * whose change reopens the list and refreshes the counts, a per-level count combo, a "recent N
 * days" query and a points-adjustment button. The points window itself is opened by a function
 * that outside code installs and that reads the static SelectedMember. New rows get a free member
 * code and the chosen warehouse, and a save refreshes the counts over the whole table.
 */
#include "masterdata/members_window.h"

#include "base/operator_ui.h"
#include "masterdata/next_code.h"
#include "masterdata/pinyin_regeneration.h"
#include "masterdata/quick_member.h"
#include "services/price_levels.h"
#include "services/text_routines.h"
#include "session/rights.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace lanxu::masterdata {

namespace {

// The walk-in customer, left out of every list and of the warehouse counts.
const QString WalkInCustomer = QStringLiteral("999");

// Empty until setPointsAdjustmentOpener is called; with no opener the points button only checks
// the right and sets SelectedMember.
std::function<void(QWidget*)>& pointsAdjustmentOpener()
{
    static std::function<void(QWidget*)> opener;
    return opener;
}

// AllWarehouses adds neither a condition nor a parameter; any other code adds one placeholder and
// its value.
QString warehouseCondition(const QString& warehouse, QVariantList& params)
{
    if (warehouse == AllWarehouses)
        return {};
    params << warehouse;
    return QStringLiteral(" and CKBM=?");
}

}  // namespace

// Set by BitBtn_jfxgClick just before the opener runs, so the opened window can read which member
// was current; empty when there was no current row.
QString TBM_KH::SelectedMember;

CodeTableSpec memberTableSpec(const QString& warehouse)
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBM_KH");
    s.caption = QStringLiteral("会员资料");
    s.table = QStringLiteral("BM_KH");
    // The parameters go straight into the spec's params, in placeholder order.
    s.sql = memberListSql(warehouse, s.params);
    s.posting = Posting::Batch;
    const QString birthday = QStringLiteral("生日（只能输入任意一个）|");
    auto ro = [](const char* f, const char* t) {
        return CodeColumn{QLatin1String(f), QString::fromUtf8(t), 80, true, false, true, 2};
    };
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 70},        {QStringLiteral("MC"), QStringLiteral("名称"), 80},
        {QStringLiteral("CKBM"), QStringLiteral("所属仓库"), 60},  {QStringLiteral("KH"), QStringLiteral("卡号"), 90},
        {QStringLiteral("LJ"), QStringLiteral("年龄"), 40},        {QStringLiteral("XB"), QStringLiteral("性别"), 40},
        {QStringLiteral("DH"), QStringLiteral("手机"), 100},       {QStringLiteral("QTDH"), QStringLiteral("其他电话"), 90},
        {QStringLiteral("QQ"), QStringLiteral("QQ"), 80},          {QStringLiteral("SR"), birthday + QStringLiteral("公历生日"), 90},
        {QStringLiteral("SRBAK"), birthday + QStringLiteral("农历生日"), 90},
        {QStringLiteral("DW"), QStringLiteral("单位"), 90},        {QStringLiteral("DZ"), QStringLiteral("地址"), 120},
        {QStringLiteral("JB"), QStringLiteral("会员级别"), 70},    {QStringLiteral("RQ"), QStringLiteral("办卡日期"), 90},
        {QStringLiteral("ZJLX"), QStringLiteral("证件类型"), 70},  {QStringLiteral("ZJ"), QStringLiteral("证件号码"), 120},
        {QStringLiteral("JSR"), QStringLiteral("介绍人"), 70},     {QStringLiteral("JP"), QStringLiteral("简拼"), 60},
        {QStringLiteral("JG"), QStringLiteral("适用价格"), 70, true, false, false, -1, priceLevelNames()},    {QStringLiteral("ZK"), QStringLiteral("折扣率（%）"), 70},
        ro("ZJF", "总积分"),   ro("DXJF", "兑现积分"), ro("SYJF", "剩余积分"),
        {QStringLiteral("JSRJF"), QStringLiteral("介绍客户积分"), 80},
        ro("LJXF", "累计消费"), ro("ZHYE", "账户余额"), ro("ZHQK", "账户欠款"),
        {QStringLiteral("BZ"), QStringLiteral("备注"), 100},       {QStringLiteral("ZJRQ"), QStringLiteral("最后消费"), 90},
        {QStringLiteral("TSJ"), QStringLiteral("自动升级"), 60, true, true},
    };
    s.navigator = NavigatorButtons::Full;
    s.exportButton = true;
    s.filterColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("KH"),
                       QStringLiteral("QTDH"), QStringLiteral("JP"), QStringLiteral("DH")};
    s.unsaved = {true, true, true};
    s.placement = Placement::pictureAreaLess(6, 4);
    s.checkTypedCode = true;
    return s;
}

QString memberListSql(const QString& warehouse, QVariantList& params)
{
    // The walk-in code is pushed first because "bm<>?" comes before the warehouse placeholder.
    params << WalkInCustomer;
    const QString where = warehouseCondition(warehouse, params);
    return QStringLiteral("select * from bm_kh where bm<>?") + where + QStringLiteral(" order by bm asc");
}

QString recentMembersSql(int days, const QString& warehouse, const QDate& today, QVariantList& params)
{
    // RQ may hold a time of day: the range ends before the day after 'today'.
    params << WalkInCustomer << today.addDays(1 - days) << today.addDays(1);
    const QString where = warehouseCondition(warehouse, params);
    return QStringLiteral("select * from bm_kh where bm<>? and RQ>=? and RQ<?") + where +
           QStringLiteral(" order by bm asc");
}

MemberCounts memberCounts(db::Database& db, const QString& warehouse, bool everyone)
{
    QVariantList params;
    QString where;
    // With everyone true there is no WHERE clause, so walk-in customers and every warehouse are
    // counted.
    if (!everyone) {
        params << WalkInCustomer;
        where = QStringLiteral(" where bm<>?") + warehouseCondition(warehouse, params);
    }
    MemberCounts c;
    c.total = db.scalar(QStringLiteral("select count(bm) from bm_kh") + where, params).toInt();
    QSqlQuery q = db.exec(QStringLiteral("select jb, count(bm) from bm_kh") + where + QStringLiteral(" group by jb order by jb"),
                          params);
    while (q.next())
        c.perLevel << QStringLiteral("有") + QString::number(q.value(1).toInt()) + QStringLiteral("个") + q.value(0).toString();
    return c;
}

void TBM_KH::setPointsAdjustmentOpener(std::function<void(QWidget*)> opener)
{
    pointsAdjustmentOpener() = std::move(opener);
}

TBM_KH::TBM_KH(QWidget* owner, db::Database& db) : CodeTableWindow(owner, memberTableSpec(app().login().DefaultWarehouse), db), db_(db)
{
    auto* jp = new QPushButton(QStringLiteral("简拼[&J]"), this);
    jp->setObjectName(QStringLiteral("BitBtn_jp"));
    connect(jp, &QPushButton::clicked, this, &TBM_KH::BitBtn_jpClick);
    auto* label = new QLabel(QStringLiteral("仓    库："), this);
    DBLookupComboboxEh_CK = new QComboBox(this);
    DBLookupComboboxEh_CK->setObjectName(QStringLiteral("DBLookupComboboxEh_CK"));
    EDIT_CKMC = new QLineEdit(this);
    EDIT_CKMC->setObjectName(QStringLiteral("EDIT_CKMC"));
    EDIT_CKMC->setReadOnly(true);
    EDIT_CKMC->setFixedWidth(90);
    auto* jfxg = new QPushButton(QStringLiteral("积分修改"), this);
    jfxg->setObjectName(QStringLiteral("BitBtn_jfxg"));
    connect(jfxg, &QPushButton::clicked, this, &TBM_KH::BitBtn_jfxgClick);
    // Counting one back from the end puts the new widgets in front of the row's final stretch.
    const int at = buttonRow()->count() - 1;  // before the stretch
    buttonRow()->insertWidget(at, jp);
    buttonRow()->insertWidget(at + 1, label);
    buttonRow()->insertWidget(at + 2, DBLookupComboboxEh_CK);
    buttonRow()->insertWidget(at + 3, EDIT_CKMC);
    buttonRow()->insertWidget(at + 4, jfxg);

    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("客户数量："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(140);
    second->addWidget(ComboBox1);
    second->addSpacing(12);
    second->addWidget(new QLabel(QStringLiteral("最近"), this));
    Edit2 = new QLineEdit(QStringLiteral("0"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(50);
    second->addWidget(Edit2);
    second->addWidget(new QLabel(QStringLiteral("天内办卡会员"), this));
    auto* cx = new QPushButton(QStringLiteral("查询"), this);
    cx->setObjectName(QStringLiteral("BitBtn_cx"));
    connect(cx, &QPushButton::clicked, this, &TBM_KH::BitBtn_cxClick);
    second->addWidget(cx);
    second->addStretch(1);
    mainLayout()->insertLayout(1, second);

    // Warehouses sorted by code with "全部".
    guarded(this, [&] {
        QStringList codes{AllWarehouses};
        QHash<QString, QString> names{{AllWarehouses, AllWarehouses}};
        QSqlQuery q = db_.exec(QStringLiteral("select BM, MC from BM_CK order by BM"));
        while (q.next()) {
            codes << q.value(0).toString();
            names.insert(q.value(0).toString(), q.value(1).toString());
        }
        // AllWarehouses is sorted with the codes by plain string order, so it need not come first.
        std::sort(codes.begin(), codes.end());
        for (const QString& code : codes)
            DBLookupComboboxEh_CK->addItem(code + QLatin1Char(' ') + names.value(code), code);
    });
    // The combo can be changed only when the login holds other right "16"; otherwise the default
    // warehouse chosen below stays fixed.
    DBLookupComboboxEh_CK->setEnabled(rights().hasOtherRight(QStringLiteral("16"), RightsSource::Login));
    connect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this, [this](int index) {
        chooseWarehouse(DBLookupComboboxEh_CK->itemData(index).toString());
    });

    db::RecordSet& list = table().list();
    // A code change resets the price level to "原价" and the discount to 1, the same way as for
    // member levels.
    connect(&list, &db::RecordSet::valueChanged, this, [&list](int row, int column) {
        if (list.columnNames().value(column).compare(u"BM", Qt::CaseInsensitive) != 0)
            return;
        list.setValue(row, u"JG", QStringLiteral("原价"));
        list.setValue(row, u"ZK", 1);
    });
    // Under AllWarehouses the row stays without a code or a warehouse; only a warning is shown.
    table().onRowAdded = [this](int row) {
        if (warehouse() == AllWarehouses) {
            ui().message(ChooseWarehouseText, QStringLiteral("提示"), MsgIcon::Warning, this);
            return;
        }
        db::RecordSet& rows = table().list();
        // A code free in the whole table: the list shows one warehouse's members only.
        if (rows.text(row, u"BM").isEmpty())
            rows.setValue(row, u"BM", nextFreeMemberCode(db_, table().previousCode(), [&rows, row](const QString& code) {
                              const int at = rows.locate(u"BM", code);
                              return at >= 0 && at != row;
                          }));
        rows.setValue(row, u"CKBM", warehouse());
    };
    // After a save the counts cover the whole table, walk-in customers included.
    table().afterSave = [this] { showCounts(true); };

    const int start = DBLookupComboboxEh_CK->findData(app().login().DefaultWarehouse);
    // Reset to -1 so that the next setCurrentIndex changes the index and emits the change, even
    // when it lands on index 0, which addItem had already selected before the connection existed.
    DBLookupComboboxEh_CK->setCurrentIndex(-1);
    DBLookupComboboxEh_CK->setCurrentIndex(start >= 0 ? start : DBLookupComboboxEh_CK->findData(AllWarehouses));
}

QString TBM_KH::warehouse() const
{
    return DBLookupComboboxEh_CK->currentData().toString();
}

void TBM_KH::chooseWarehouse(const QString& code)
{
    const QString text = DBLookupComboboxEh_CK->currentText();
    // The item text is "code name", so section 1 is the first word after the code: "01 总店" gives
    // "总店".
    EDIT_CKMC->setText(code == AllWarehouses ? AllWarehouses : text.section(QLatin1Char(' '), 1));
    guarded(this, [&] {
        QVariantList params;
        const QString sql = memberListSql(code, params);
        table().open(sql, params);
    });
    // Counts for the chosen warehouse, leaving out walk-in customers.
    showCounts(false);
}

void TBM_KH::showCounts(bool everyone)
{
    try {
        const MemberCounts c = memberCounts(db_, warehouse(), everyone);
        ComboBox1->clear();
        ComboBox1->addItems(c.perLevel);
        // The edit text shows the total, and the drop-down lists the count of each level.
        ComboBox1->setEditText(QString::number(c.total));
    } catch (const std::exception&) {
        ui().message(QStringLiteral("会员数量读取失败！"), QStringLiteral("提示"), MsgIcon::Warning, this);
    }
}

void TBM_KH::BitBtn_cxClick()
{
    guarded(this, [&] {
        QVariantList params;
        QString sql;
        // Text that is not a plain decimal, an empty box included, lists all of the warehouse's
        // members. A plain decimal that does not fit an int throws, and guarded reports the error.
        if (IsPlainDecimal(Edit2->text())) {
            bool ok = false;
            const int days = Edit2->text().toInt(&ok);
            if (!ok)
                throw std::invalid_argument("“" + Edit2->text().toStdString() + "”不是有效的整数");
            sql = recentMembersSql(days, warehouse(), ui().today(), params);
        } else {
            sql = memberListSql(warehouse(), params);
        }
        table().open(sql, params);
    });
}

void TBM_KH::BitBtn_jfxgClick()
{
    // Read at the click: a right taken away during the day no longer opens the window.
    bool allowed = false;
    // Right "15" is read from the database for the login operator at each click; a failed read
    // ends the click after guarded's report.
    if (!guarded(this, [&] { allowed = RightsService::employeeHasRight(db_, app().login().OperatorCode, QStringLiteral("15")); }))
        return;
    if (!allowed) {
        ui().message(NoRightText, QStringLiteral("提示："), MsgIcon::Information, this);
        return;
    }
    const int row = table().currentRow();
    SelectedMember = row >= 0 ? table().list().text(row, u"BM") : QString();
    // Without an installed opener the click has no further effect.
    if (pointsAdjustmentOpener())
        pointsAdjustmentOpener()(this);
}

void TBM_KH::BitBtn_jpClick()
{
    commitEdit();
    RegeneratePinyinInitials(table(), this);
}

}  // namespace lanxu::masterdata
