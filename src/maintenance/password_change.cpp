/*
 * Checks and changes the stored password of one operator in the BM_YG row picked by code, and
 * turns each outcome into the message shown for it. The check order means a wrong old password is
 * reported before any problem with the new one.
 */
#include "maintenance/password_change.h"

#include "base/passwords.h"

namespace lanxu::maintenance {

PasswordChange changePassword(db::Database& db, const QString& operatorCode, const QString& oldPassword,
                              const QString& newPassword, const QString& repeated)
{
    const QVariant stored = db.scalar(QStringLiteral("SELECT MM FROM BM_YG WHERE BM = ?"), {operatorCode});
    // An invalid stored value counts as a wrong old password. Only the Wrong verdict rejects, so
    // any other verdict from verifyPassword lets the change go on.
    if (!stored.isValid() || security::verifyPassword(stored.toString(), oldPassword) == security::Verify::Wrong)
        return PasswordChange::WrongOld;
    if (newPassword.isEmpty())
        return PasswordChange::EmptyNew;
    if (newPassword != repeated)
        return PasswordChange::Mismatch;
    // The new password is written only as its hash, whatever form the old one had.
    db.execute(QStringLiteral("UPDATE BM_YG SET MM = ? WHERE BM = ?"),
               {security::hashPassword(newPassword), operatorCode});
    return PasswordChange::Changed;
}

QString passwordChangeMessage(PasswordChange result)
{
    switch (result) {
    case PasswordChange::WrongOld:
        return QStringLiteral("原密码错！");
    case PasswordChange::EmptyNew:
        return QStringLiteral("新密码不能为空！");
    case PasswordChange::Mismatch:
        return QStringLiteral("新密码与验证密码不一致！");
    case PasswordChange::Changed:
        return QStringLiteral("密码修改成功！");
    }
    // Reached only for a value outside the four enumerators, and then the message is empty.
    return {};
}

}  // namespace lanxu::maintenance
