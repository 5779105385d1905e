/*
 * Settings window for the electronic-scale barcode layout: five edits hold the flag and the
 * positions of the goods code, quantity, unit price and amount, and a read-only memo explains the
 * format beside them. The edits are loaded from the settings when the window is built. Save checks
 * four position fields with scaleFieldProblem, stops at the first problem and focuses that edit,
 * and otherwise writes all five values trimmed and confirms. Exit just closes the window.
 */
#include "documents/scale_label_settings_window.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "services/sales/scale_label.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lanxu::documents {

namespace {

// Each edit gets its object name so it can be found by name.
QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

const QString HelpText = QStringLiteral(
    "称重商品的条码一般为13位：条码标志（2位）+ 商品编码（5位）+ 金额（5位）+ 校验位（1位）。\n"
    "条码标志不能和普通商品条码的前两位相同。\n"
    "各位置写成“起始位,长度”，例如“3,5”表示从第3位开始的5位商品编码，“8,5”表示从第8位开始的5位。\n"
    "数量为三位小数（10.23 写成 10230），单价和金额为两位小数（10.23 写成 01023）。\n"
    "条码中没有的项目留空。\n"
    "例：条码标志 22，商品编码 12345，数量 0.231，校验位 9，条码为 2212345002319。");

}  // namespace

TBMDZC::TBMDZC(QWidget* owner) : ChildWindow(owner, QStringLiteral("TBMDZC"), QStringLiteral("电子秤设置"))
{
    namespace CZ = settings::CZ;
    auto* form = new QFormLayout;
    CZ_BZ = edit(this, "CZ_BZ");
    CZ_TM = edit(this, "CZ_TM");
    CZ_SL = edit(this, "CZ_SL");
    CZ_DJ = edit(this, "CZ_DJ");
    CZ_JE = edit(this, "CZ_JE");
    form->addRow(QStringLiteral("条码标志："), CZ_BZ);
    form->addRow(QStringLiteral("商品条码位："), CZ_TM);
    form->addRow(QStringLiteral("商品数量位："), CZ_SL);
    form->addRow(QStringLiteral("商品单价位："), CZ_DJ);
    form->addRow(QStringLiteral("商品金额位："), CZ_JE);

    Memo1 = new QPlainTextEdit(HelpText, this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);

    Button2 = new QPushButton(QStringLiteral("保 存"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("退出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button2, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(Memo1, 1);

    CZ_BZ->setText(settings::read(CZ::BZ, QString()));
    CZ_TM->setText(settings::read(CZ::TM, QString()));
    CZ_SL->setText(settings::read(CZ::SL, QString()));
    CZ_DJ->setText(settings::read(CZ::DJ, QString()));
    CZ_JE->setText(settings::read(CZ::JE, QString()));

    // The size is set before PlaceChildForm so the placement works from the final size.
    setGeometry(0, 0, 629, 290);
    PlaceChildForm(this, QStringLiteral("LT"), QString());
}

bool TBMDZC::Button2Click()
{
    namespace CZ = settings::CZ;
    // The flag edit CZ_BZ is not in this table, so it is written without a check. The four fields
    // are checked in order, and only the first problem is reported.
    const struct {
        QLineEdit* edit;
        const char16_t* what;
    } fields[] = {{CZ_TM, u"商品条码位"}, {CZ_SL, u"商品数量位"}, {CZ_DJ, u"商品单价位"}, {CZ_JE, u"商品金额位"}};
    for (const auto& f : fields) {
        const QString problem = sales::scaleFieldProblem(f.edit->text(), QString::fromUtf16(f.what));
        if (!problem.isEmpty()) {
            ui().message(problem, QStringLiteral("提示"), MsgIcon::Warning, this);
            f.edit->setFocus();
            // Returning false means nothing is written; the earlier, valid fields are not saved
            // either.
            return false;
        }
    }
    // All five values are written in one call, and only after every check has passed.
    settings::write({{CZ::BZ, CZ_BZ->text().trimmed()},
                     {CZ::TM, CZ_TM->text().trimmed()},
                     {CZ::SL, CZ_SL->text().trimmed()},
                     {CZ::DJ, CZ_DJ->text().trimmed()},
                     {CZ::JE, CZ_JE->text().trimmed()}});
    ui().message(QStringLiteral("保存成功！"), QString(), MsgIcon::None, this);
    return true;
}

void TBMDZC::Button1Click()
{
    close();
}

}  // namespace lanxu::documents
