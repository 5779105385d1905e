/*
 * Provides two tool windows that list BM_KH members in a read-only grid. ReminderWindow builds the
 * shared toolbar, the days box Edit1, the count box Edit2, the grid over a RecordSet, and centring
 * on first show. TSRTX and TXFTX add their own columns and query. TSRTX queries birthdays in the
 * operator's default warehouse, saves its days setting, and on "自动短信" or on close runs a
 * once-a-day greeting check that hands off to the messaging window. Closing either window hides it
 * and empties the list instead of destroying it.
 */
#include "messaging/reminder_windows.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "messaging/birthday_rule.h"
#include "messaging/bulk_messaging_window.h"
#include "session/app_context.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace lanxu::messaging {

namespace {

const QString Hint = QStringLiteral("提示");

// Every column is read-only and defaults to 80 pixels wide.
grid::GridColumn column(const char* field, const QString& title, int width = 80)
{
    grid::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.readOnly = true;
    return c;
}

}  // namespace

// Text that is not an integer only shows the range message. An integer out of range also selects
// the text for typing over. Both cases reset the box to "1", so a caller connected to textChanged
// is re-entered.
bool checkDaysBox(QLineEdit* box, int max)
{
    const QString range = QStringLiteral("请输入1至%1之间的整数！").arg(max);
    bool ok = false;
    const int n = box->text().toInt(&ok);
    if (!ok) {
        ui().message(range, Hint, MsgIcon::Warning, box->window());
        box->setText(QStringLiteral("1"));
        return false;
    }
    if (n < 1 || n > max) {
        ui().message(QStringLiteral("输入天数有误！\n") + range, Hint, MsgIcon::Warning, box->window());
        box->setText(QStringLiteral("1"));
        focusToTypeOver(box);
        return false;
    }
    return true;
}

ReminderWindow::ReminderWindow(QWidget* owner, db::Database& db, const QString& name, const QString& caption,
                               const QString& daysText)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), db_(db)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(760, 460);
    auto* main = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("查询[&H]"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    tools->addWidget(SpeedButton1);
    tools->addWidget(SpeedButton2);
    tools->addStretch();
    main->addLayout(tools);

    panel_ = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(60);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setMaximumWidth(80);
    panel_->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    panel_->addWidget(Edit1);
    panel_->addWidget(new QLabel(daysText, this));
    panel_->addSpacing(20);
    panel_->addWidget(new QLabel(QStringLiteral("客户数量："), this));
    panel_->addWidget(Edit2);
    main->addLayout(panel_);

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    main->addWidget(DBGridEh1, 1);
    // The grid and model sit over one RecordSet, which the subclasses close and reopen per query.
    // Both are read-only.
    members_ = new db::RecordSet(db_, this);
    model_ = new db::RecordSetModel(members_, this);
    model_->setReadOnly(true);
    DBGridEh1->setModel(model_);
    DBGridEh1->setReadOnly(true);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton1Click(); }); });
    // Exit goes through close, so the subclass closeEvent runs and hides the window.
    connect(SpeedButton2, &QPushButton::clicked, this, &QWidget::close);
}

void ReminderWindow::showEvent(QShowEvent* e)
{
    // The window is centred only on the first show, so a window the user has moved keeps its place
    // when shown again.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(e);
}

TSRTX::TSRTX(QWidget* owner, db::Database& db, std::function<TDX_QF*()> openMessaging)
    : ReminderWindow(owner, db, QStringLiteral("TSRTX"), QStringLiteral("生日提醒"), QStringLiteral("天以内")),
      openMessaging_(std::move(openMessaging))
{
    Button1 = new QPushButton(QStringLiteral("自动短信"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    panel_->addWidget(Button1);
    panel_->addStretch();
    const QString birthday = QStringLiteral("生日（只能输入任意一个）|");
    DBGridEh1->setColumns({column("BM", QStringLiteral("编码")), column("MC", QStringLiteral("名称"), 100),
                           column("LJ", QStringLiteral("年龄"), 50), column("XB", QStringLiteral("性别"), 50),
                           column("DH", QStringLiteral("电话"), 110), column("QQ", QStringLiteral("QQ")),
                           column("SR", birthday + QStringLiteral("公历生日"), 90),
                           column("SRBAK", birthday + QStringLiteral("农历生日"), 90),
                           column("DW", QStringLiteral("单位"), 100), column("DZ", QStringLiteral("地址"), 120),
                           column("JG", QStringLiteral("适用价格")), column("ZK", QStringLiteral("适用折扣")),
                           column("ZJF", QStringLiteral("总积分")), column("DXJF", QStringLiteral("兑现积分")),
                           column("SYJF", QStringLiteral("剩余积分")), column("LJXF", QStringLiteral("累计消费")),
                           column("ZHQK", QStringLiteral("账户欠款")), column("ZHYE", QStringLiteral("账户余额")),
                           column("BZ", QStringLiteral("备注"), 120), column("CKBM", QStringLiteral("所属仓库"))});

    // The text is set before textChanged is connected, so loading the saved value neither checks
    // nor re-saves it.
    Edit1->setText(settings::read(settings::xsd::srtxS, QStringLiteral("30")));
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button1Click(); }); });
    guarded(this, [this] { SpeedButton1Click(); });
}

void TSRTX::Edit1Change()
{
    // checkDaysBox's reset to "1" emits textChanged again. The flag stops that nested call, and
    // the outer call saves the final text, which is "1" after a rejected entry.
    if (checking_)
        return;
    checking_ = true;
    checkDaysBox(Edit1, 180);
    checking_ = false;
    settings::remember([this] { settings::write(settings::xsd::srtxS, Edit1->text()); },
                       QStringLiteral("生日提醒的天数没有保存，下次打开时仍是原来的天数。"));
}

void TSRTX::SpeedButton1Click()
{
    // The list is closed and the count zeroed first, so a throw below leaves an empty grid with
    // count 0.
    members_->close();
    Edit2->setText(QStringLiteral("0"));
    bool ok = false;
    const int days = Edit1->text().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("“%1”不是整数").arg(Edit1->text()).toStdString());
    const Statement s = birthdayStatement(db_, birthdayDays(ui().today(), days), app().login().DefaultWarehouse);
    members_->open(QStringLiteral("BM_KH"), s.sql, s.params);
    Edit2->setText(QString::number(members_->rowCount()));
}

void TSRTX::Button1Click()
{
    // The greeting runs only when T_ZD is set, and at most once per day, because T_SRTSRQ holds
    // the last recorded run as "yyyy-MM-dd".
    if (!settings::flag(settings::dxqf::T_ZD, false))
        return;
    const QDate today = ui().today();
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    if (settings::read(settings::dxqf::T_SRTSRQ, QString()) == todayText)
        return;
    bool ok = false;
    const int ahead = settings::read(settings::dxqf::T_SRTS, QStringLiteral("7")).toInt(&ok);
    if (!ok)
        throw std::runtime_error("[dxqf] T_SRTS 不是整数");
    // birthdayDays gets today plus T_SRTS − 1 days with a span of 1. With the default of 7, that
    // is today + 6.
    const Statement s =
        birthdayStatement(db_, birthdayDays(today.addDays(ahead - 1), 1), app().login().DefaultWarehouse);
    // Only whether a row exists matters here; the sending itself is the messaging window's
    // Button4Click.
    QSqlQuery found = db_.exec(s.sql, s.params);
    if (!found.next()) {
        // With no one to greet, the day is recorded here, so later clicks and closes today return
        // early.
        rememberGreetingRun(today);
        return;
    }
    if (TDX_QF* messaging = openMessaging_ ? openMessaging_() : nullptr)
        messaging->Button4Click();
}

void TSRTX::closeEvent(QCloseEvent* e)
{
    members_->close();
    Edit2->clear();
    // The greeting check runs on every close. Ignoring the event and hiding keeps the window
    // object alive for the command table.
    guarded(this, [this] { Button1Click(); });
    e->ignore();
    hide();
}

TXFTX::TXFTX(QWidget* owner, db::Database& db)
    : ReminderWindow(owner, db, QStringLiteral("TXFTX"), QStringLiteral("客户流失提醒"), QStringLiteral("天内未消费"))
{
    panel_->addStretch();
    DBGridEh1->setColumns({column("BM", QStringLiteral("编码")), column("MC", QStringLiteral("名称"), 100),
                           column("ZK", QStringLiteral("适用折扣")), column("ZJF", QStringLiteral("总积分")),
                           column("RQ", QStringLiteral("办卡日期"), 90), column("ZJRQ", QStringLiteral("最后消费"), 90),
                           column("JSR", QStringLiteral("介绍人")), column("JB", QStringLiteral("级别")),
                           column("SYJF", QStringLiteral("剩余积分")), column("LJXF", QStringLiteral("累计消费")),
                           column("ZHQK", QStringLiteral("账户欠款")), column("ZHYE", QStringLiteral("账户余额")),
                           column("BZ", QStringLiteral("备注"), 120)});
    // The default span is set before the connection. textEdited fires only on user typing, so
    // setText here and in closeEvent triggers no check.
    Edit1->setText(QStringLiteral("365"));
    connect(Edit1, &QLineEdit::textEdited, this, [this] { checkDaysBox(Edit1, 1000); });
    guarded(this, [this] { SpeedButton1Click(); });
}

void TXFTX::SpeedButton1Click()
{
    members_->close();
    Edit2->setText(QStringLiteral("0"));
    bool ok = false;
    const int days = Edit1->text().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("“%1”不是整数").arg(Edit1->text()).toStdString());
    // Lost: the last purchase fell on a day before today - N (a purchase at any hour of that day
    // or later keeps the member).
    members_->open(QStringLiteral("BM_KH"),
                   QStringLiteral("SELECT * FROM BM_KH WHERE ZJRQ IS NOT NULL AND ZJRQ < ? ORDER BY BM"),
                   {ui().today().addDays(-days)});
    Edit2->setText(QString::number(members_->rowCount()));
}

void TXFTX::closeEvent(QCloseEvent* e)
{
    members_->close();
    // The box is left at "1", and the list stays empty until 查询 runs again.
    Edit1->setText(QStringLiteral("1"));
    Edit2->clear();
    e->ignore();
    hide();
}

}  // namespace lanxu::messaging
