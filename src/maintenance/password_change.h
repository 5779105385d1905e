#pragma once
// The operator changes his own login password: the old one is checked against the stored value
// (hash or old plain text), the new one is stored as a hash.

#include "db/database.h"

#include <QString>

namespace lanxu::maintenance {

enum class PasswordChange { WrongOld, EmptyNew, Mismatch, Changed };

// Checks in this order: old password, empty new password, repetition. Writes only on Changed.
// Throws DbError.
PasswordChange changePassword(db::Database& db, const QString& operatorCode, const QString& oldPassword,
                              const QString& newPassword, const QString& repeated);

// The message of a result: "原密码错！", "新密码不能为空！", "新密码与验证密码不一致！", "密码修改成功！".
QString passwordChangeMessage(PasswordChange result);

}  // namespace lanxu::maintenance
