/*
 * A small top-level window in which the logged-in operator changes his own password. The confirm
 * button hands the three boxes to changePassword under guarded(), looks up the operator's login
 * name on success, empties the boxes, then moves the remembered login password to the new one
 * before telling the result. Each time the window is shown it retitles itself with the operator's
 * name and centres on its owner; Escape closes it like the exit button.
 */
#include "maintenance/password_window.h"

#include "base/operator_ui.h"
#include "maintenance/password_change.h"
#include "session/app_context.h"
#include "session/login_service.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanxu::maintenance {

namespace {

// A masked entry box that takes at most 12 characters.
QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(12);
    return e;
}

}  // namespace

// A child widget with these flags is its own window kept above others, with a close button.
Tggmm::Tggmm(QWidget* owner) : QWidget(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Tggmm"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    LabeledEdit_OLD = passwordBox(this, "LabeledEdit_OLD");
    LabeledEdit_NEW = passwordBox(this, "LabeledEdit_NEW");
    LabeledEdit_V = passwordBox(this, "LabeledEdit_V");
    form->addRow(QStringLiteral("原 密 码："), LabeledEdit_OLD);
    form->addRow(QStringLiteral("新 密 码："), LabeledEdit_NEW);
    form->addRow(QStringLiteral("重新输入："), LabeledEdit_V);
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确 定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退 出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    main->addLayout(buttons);
    // The lambda calls the public slot, so the button and any direct call to BitBtn1Click do the
    // same work.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    resize(300, 160);
}

void Tggmm::BitBtn1Click()
{
    // Starts as WrongOld so the value is defined even when the guarded work fails before assigning
    // it.
    PasswordChange result = PasswordChange::WrongOld;
    QString loginName;
    const QString code = app().login().OperatorCode;
    // Read now because clearBoxes() empties the box before the new password is handed to the
    // remembered-login update.
    const QString newPassword = LabeledEdit_NEW->text();
    // A false return from guarded() means the change did not finish; the boxes are still cleared,
    // but no message from here follows.
    const bool ran = guarded(this, [&] {
        result = changePassword(app().db(), code, LabeledEdit_OLD->text(), newPassword, LabeledEdit_V->text());
        // The login name (DLMC) is fetched only after a successful change, inside the same guard,
        // since it is needed only to update the remembered password.
        if (result == PasswordChange::Changed)
            loginName = app().db().scalar(QStringLiteral("SELECT DLMC FROM BM_YG WHERE BM = ?"), {code}).toString();
    });
    // No password stays in the boxes of the reused window.
    clearBoxes();
    // Only a finished change, or a finished check that rejected the input, goes on to a message.
    if (!ran)
        return;
    // The password remembered for the next login follows the change; a change it cannot follow
    // is said in place of the success.
    if (result == PasswordChange::Changed) {
        try {
            // A std::runtime_error here leaves the new password in force; the warning then
            // replaces the success message and the method returns without it.
            login::replaceRememberedPassword(loginName, newPassword);
        } catch (const std::runtime_error& e) {
            ui().message(QStringLiteral("密码已修改，但“记住密码”保存的仍是原密码，无法更新，下次登录时请输入新密码。\n") +
                             exceptionText(e),
                         QStringLiteral("提示："), MsgIcon::Warning, this);
            return;
        }
    }
    // Reports the outcome, both the three rejections and the success.
    ui().message(passwordChangeMessage(result), QStringLiteral("提示："), MsgIcon::Information, this);
}

void Tggmm::clearBoxes()
{
    for (QLineEdit* e : {LabeledEdit_OLD, LabeledEdit_NEW, LabeledEdit_V})
        e->clear();
    // Puts the cursor back in the old-password box for the next try.
    LabeledEdit_OLD->setFocus();
}

void Tggmm::showEvent(QShowEvent* e)
{
    // Set on every show, because the window is reused and the logged-in operator can differ from
    // one showing to the next.
    setWindowTitle(QStringLiteral("修改密码 :") + app().login().OperatorName);
    // Centres on the owner's geometry when there is an owner; otherwise the position is left
    // alone.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    QWidget::showEvent(e);
}

void Tggmm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the window; every other key goes on to QWidget.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace lanxu::maintenance
