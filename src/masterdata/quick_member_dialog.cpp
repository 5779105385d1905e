/*
 * Builds the quick-add member dialog and drives it. Each showing empties the boxes, proposes a
 * member code and resets the join date and the introducer's points. Leaving the code box checks
 * the typed code against the database, and "确 定" gathers every box into a NewMember for addMember.
 * All database work goes through the quick_member functions. The dialog shows MemberRefused texts
 * as warnings and any other exception as an error. On success the new code and name go to the
 * hand-back registered under CallerTag in callerTags("TTJKH"), and then the dialog is accepted.
 */
#include "masterdata/quick_member_dialog.h"

#include "ui/bound_box.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "masterdata/quick_member.h"
#include "services/caller_tags.h"
#include "services/price_levels.h"
#include "ui/date_box.h"
#include "session/app_context.h"
#include "ui/date_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lanxu::masterdata {

namespace {

// Creates a line edit owned by the given parent, with an object name so that each box can be found
// by name.
QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

TTJKH::TTJKH(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTJKH"));
    setWindowTitle(QStringLiteral("添加会员"));

    auto* basic = new QGroupBox(QStringLiteral("会员基本信息："), this);
    auto* basicForm = new QFormLayout(basic);
    Edit_BM = edit(basic, "Edit_BM");
    limitToColumn(Edit_BM, u"BM_KH", u"BM");
    Edit_MC = edit(basic, "Edit_MC");
    limitToColumn(Edit_MC, u"BM_KH", u"MC");
    ComboBox_JG = new QComboBox(basic);
    ComboBox_JG->setObjectName(QStringLiteral("ComboBox_JG"));
    // The price level and sex combos keep their choice from one member to the next, because
    // BitBtn_clearClick leaves combo boxes alone.
    ComboBox_JG->addItems(priceLevelNames());
    Edit_ZK = edit(basic, "Edit_ZK");
    Edit_KH = edit(basic, "Edit_KH");
    limitToColumn(Edit_KH, u"BM_KH", u"KH");
    auto* zkRow = new QHBoxLayout;
    zkRow->addWidget(Edit_ZK);
    zkRow->addWidget(new QLabel(QStringLiteral("% （1表示不打折；输入0.1至1的数字）"), basic));
    basicForm->addRow(QStringLiteral("会员编码："), Edit_BM);
    basicForm->addRow(QStringLiteral("会员姓名："), Edit_MC);
    basicForm->addRow(QStringLiteral("适用价格："), ComboBox_JG);
    basicForm->addRow(QStringLiteral("折扣率："), zkRow);
    basicForm->addRow(QStringLiteral("卡号："), Edit_KH);

    auto* detail = new QGroupBox(QStringLiteral("详细信息（选填）："), this);
    auto* detailForm = new QFormLayout(detail);
    ComboBox_XB = new QComboBox(detail);
    ComboBox_XB->setObjectName(QStringLiteral("ComboBox_XB"));
    ComboBox_XB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    Edit_LJ = edit(detail, "Edit_LJ");
    limitToColumn(Edit_LJ, u"BM_KH", u"LJ");
    Edit_DH = edit(detail, "Edit_DH");
    limitToColumn(Edit_DH, u"BM_KH", u"DH");
    Edit_QTDH = edit(detail, "Edit_QTDH");
    limitToColumn(Edit_QTDH, u"BM_KH", u"QTDH");
    T_SR = new DateBox(detail);
    T_SR->setObjectName(QStringLiteral("T_SR"));
    RadioButton_GL = new QRadioButton(QStringLiteral("公历"), detail);
    RadioButton_GL->setObjectName(QStringLiteral("RadioButton_GL"));
    // The solar calendar is checked by default; BitBtn_okClick reads lunarBirthday only from
    // RadioButton_NL.
    RadioButton_GL->setChecked(true);
    RadioButton_NL = new QRadioButton(QStringLiteral("农历"), detail);
    RadioButton_NL->setObjectName(QStringLiteral("RadioButton_NL"));
    auto* srRow = new QHBoxLayout;
    srRow->addWidget(T_SR);
    srRow->addWidget(RadioButton_GL);
    srRow->addWidget(RadioButton_NL);
    Edit_ZJLX = edit(detail, "Edit_ZJLX");
    limitToColumn(Edit_ZJLX, u"BM_KH", u"ZJLX");
    Edit_ZJ = edit(detail, "Edit_ZJ");
    limitToColumn(Edit_ZJ, u"BM_KH", u"ZJ");
    Edit_QQ = edit(detail, "Edit_QQ");
    limitToColumn(Edit_QQ, u"BM_KH", u"QQ");
    Edit_BZ = edit(detail, "Edit_BZ");
    limitToColumn(Edit_BZ, u"BM_KH", u"BZ");
    Edit_DZ = edit(detail, "Edit_DZ");
    limitToColumn(Edit_DZ, u"BM_KH", u"DZ");
    DateTimePicker3 = new DateEdit(detail);
    DateTimePicker3->setObjectName(QStringLiteral("DateTimePicker3"));
    KHBM = edit(detail, "KHBM");
    limitToColumn(KHBM, u"BM_KH", u"JSRBM");
    khxz = new QPushButton(QStringLiteral("..."), detail);
    khxz->setObjectName(QStringLiteral("khxz"));
    // Not auto-default, so Enter in a field is never taken as a click on "...".
    khxz->setAutoDefault(false);
    khxz->setFixedWidth(28);
    KHMC = edit(detail, "KHMC");
    limitToColumn(KHMC, u"BM_KH", u"JSR");
    // The introducer's name cannot be typed, but BitBtn_okClick still sends whatever text the box
    // holds.
    KHMC->setReadOnly(true);
    auto* jsrRow = new QHBoxLayout;
    jsrRow->addWidget(KHBM);
    jsrRow->addWidget(khxz);
    jsrRow->addWidget(KHMC);
    JF = edit(detail, "JF");
    auto* jfRow = new QHBoxLayout;
    jfRow->addWidget(new QLabel(QStringLiteral("为该客户添加"), detail));
    jfRow->addWidget(JF);
    jfRow->addWidget(new QLabel(QStringLiteral("积分"), detail));
    CheckBox1 = new QCheckBox(QStringLiteral("自动升级"), detail);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    detailForm->addRow(QStringLiteral("性别："), ComboBox_XB);
    detailForm->addRow(QStringLiteral("年龄："), Edit_LJ);
    detailForm->addRow(QStringLiteral("手机："), Edit_DH);
    detailForm->addRow(QStringLiteral("其他电话："), Edit_QTDH);
    detailForm->addRow(QStringLiteral("生日："), srRow);
    detailForm->addRow(QStringLiteral("证件类型："), Edit_ZJLX);
    detailForm->addRow(QStringLiteral("证件号码："), Edit_ZJ);
    detailForm->addRow(QStringLiteral("QQ："), Edit_QQ);
    detailForm->addRow(QStringLiteral("其它信息："), Edit_BZ);
    detailForm->addRow(QStringLiteral("联系地址："), Edit_DZ);
    detailForm->addRow(QStringLiteral("加入日期："), DateTimePicker3);
    detailForm->addRow(QStringLiteral("介绍人："), jsrRow);
    detailForm->addRow(QString(), jfRow);
    detailForm->addRow(QString(), CheckBox1);

    BitBtn_ok = new QPushButton(QStringLiteral("确 定"), this);
    BitBtn_ok->setObjectName(QStringLiteral("BitBtn_ok"));
    BitBtn_exit = new QPushButton(QStringLiteral("退 出"), this);
    BitBtn_exit->setObjectName(QStringLiteral("BitBtn_exit"));
    BitBtn_clear = new QPushButton(QStringLiteral("清 空"), this);
    BitBtn_clear->setObjectName(QStringLiteral("BitBtn_clear"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // No button is auto-default, so Enter never presses one; the event filter turns Enter into a
    // move to the next field instead.
    for (QPushButton* b : {BitBtn_ok, BitBtn_exit, BitBtn_clear}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* main = new QVBoxLayout(this);
    main->addWidget(basic);
    main->addWidget(detail);
    main->addLayout(buttons);

    // Accepts only digits and dots, including an empty text, so letters never reach the discount
    // or the age. The discount's 0.1 to 1 range is left to addMember, which refuses "1.5" with
    // MemberDiscountText.
    const auto* number = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    Edit_ZK->setValidator(number);
    Edit_LJ->setValidator(number);

    connect(BitBtn_ok, &QPushButton::clicked, this, [this] { BitBtn_okClick(); });
    connect(BitBtn_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn_clear, &QPushButton::clicked, this, &TTJKH::BitBtn_clearClick);
    connect(khxz, &QPushButton::clicked, this, &TTJKH::khxzClick);
    // Edit_BM needs the filter for its FocusOut check. The recursive loop below gives every line
    // edit, combo box and date edit of this window the Enter handling, including the editors
    // inside composite widgets.
    Edit_BM->installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w->window() == this &&
            (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w)))
            w->installEventFilter(this);
}

bool TTJKH::eventFilter(QObject* watched, QEvent* event)
{
    // The FocusOut is checked but not consumed, so the box still loses focus normally; Edit_BMExit
    // may then move focus back to it.
    if (watched == Edit_BM && event->type() == QEvent::FocusOut)
        Edit_BMExit();
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();  // Enter moves to the next field
            // Consumed, so the key reaches neither the box nor the dialog's own handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTJKH::BitBtn_clearClick()
{
    // T_SR and the editors inside date edits and combo boxes are skipped, so the birthday, the
    // join date, the price level and the sex keep their values. Every other box is emptied, the
    // code and the introducer included.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != T_SR && !qobject_cast<QDateEdit*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    // An empty discount would also count as 1 in addMember; the 1 is shown so that the operator
    // sees it.
    Edit_ZK->setText(QStringLiteral("1"));
}

void TTJKH::showEvent(QShowEvent* e)
{
    BitBtn_clearClick();
    // The last member's birthday stays; a text that was no date does not.
    T_SR->setDate(birthday());
    // Proposed only after the clear above, which empties Edit_BM. An empty proposal leaves the box
    // empty for typing.
    guarded(this, [this] { Edit_BM->setText(proposedMemberCode(app().db())); });
    DateTimePicker3->setDate(ui().today());
    // The introducer's points come from the JSJF setting, or "0" when it is unset.
    JF->setText(settings::read(settings::xsd::JSJF, QStringLiteral("0")));
    QDialog::showEvent(e);
    // Focus goes to the name box, past the proposed code.
    Edit_MC->setFocus();
}

void TTJKH::Edit_BMExit()
{
    const QString code = Edit_BM->text();
    guarded(this, [&] {
        // Only a nonempty code is looked up; an empty code is left for addMember, which refuses it
        // with MemberCodeEmptyText.
        if (!code.isEmpty() && memberCodeExists(app().db(), code)) {
            ui().message(MemberCodeExistsText, QStringLiteral("提示"), MsgIcon::Warning, this);
            Edit_BM->clear();
            // Focus returns to the emptied box so that another code can be typed. The check runs
            // again only when the box is left again.
            Edit_BM->setFocus();
        }
    });
    // Runs on every exit from the code box, whether the code was taken or not, so the join date
    // goes back to today each time.
    DateTimePicker3->setDate(ui().today());
}

QDate TTJKH::birthday() const
{
    return T_SR->date();
}

void TTJKH::khxzClick()
{
    // Opens the Txzkh picker tagged "TTJKH" from this dialog; this method fills no box itself.
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TTJKH"), {}, {}, this});
}

bool TTJKH::BitBtn_okClick()
{
    // A birthday text that is no date stops the add here, before anything is gathered or written.
    if (!T_SR->checkDate())
        return false;
    NewMember m;
    // The code and the introducer's code are trimmed, so " 12 " is stored as "12"; every other
    // text goes in as typed.
    m.code = Edit_BM->text().trimmed();
    m.name = Edit_MC->text();
    m.priceLevel = ComboBox_JG->currentText();
    m.discount = Edit_ZK->text();
    m.card = Edit_KH->text();
    m.sex = ComboBox_XB->currentText();
    m.age = Edit_LJ->text();
    m.phone = Edit_DH->text();
    m.otherPhone = Edit_QTDH->text();
    m.birthday = birthday();
    m.lunarBirthday = RadioButton_NL->isChecked();
    m.idType = Edit_ZJLX->text();
    m.idNumber = Edit_ZJ->text();
    m.qq = Edit_QQ->text();
    m.remark = Edit_BZ->text();
    m.address = Edit_DZ->text();
    m.joined = DateTimePicker3->date();
    m.introducerCode = KHBM->text().trimmed();
    m.introducerName = KHMC->text();
    m.introducerPoints = JF->text();
    m.autoUpgrade = CheckBox1->isChecked();
    // The member is written for the logged-in operator's default warehouse.
    m.warehouse = app().login().DefaultWarehouse;
    try {
        addMember(app().db(), m);
    } catch (const MemberRefused& refused) {
        ui().message(QString::fromStdString(refused.what()), QStringLiteral("提示"), MsgIcon::Warning, this);
        return false;
    } catch (const std::exception& e) {
        ui().showError(exceptionText(e), this);
        return false;
    }
    // Only the new code and name are handed back. The hand-back runs before accept(), so the
    // caller gets the row while the dialog is still open.
    PickedRow row;
    row.set(QStringLiteral("BM"), m.code);
    row.set(QStringLiteral("MC"), m.name);
    callerTags(QStringLiteral("TTJKH")).handBack(CallerTag, row);
    accept();
    return true;
}

}  // namespace lanxu::masterdata
