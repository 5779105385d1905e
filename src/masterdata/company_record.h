#pragma once
// The company record BM_GSXX (one row) without widgets: reading it for the window, the look-ups
// of the default customer and supplier, and the checked save.

#include "db/database.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace lanxu::masterdata {

inline const QString UnknownCodeText = QStringLiteral("您所输入的编码不存在！");
inline const QString PointsRuleText = QStringLiteral("“消费多少元积一分”请输入1至10000之间的整数！");
inline const QString StoreDiscountText = QStringLiteral("“全场打折”请输入大于0且不大于1的数字！");
inline const QString CompanySavedText = QStringLiteral("保存成功！    ");

struct CompanyInfo {
    QString GSMC, DH, DZ, LOG, BF, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC;
    QString XJF;  // as shown and typed
    QString TZK;  // as shown ("0.00") and typed
};

class CompanyRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The row as the window shows it: null columns empty, TZK with two decimals (null: "1.00").
// An empty table gives empty boxes. Throws DbError.
CompanyInfo readCompany(db::Database& db);
// The name of a member or supplier code; nothing when there is no such code.
std::optional<QString> memberName(db::Database& db, const QString& code);
std::optional<QString> supplierName(db::Database& db, const QString& code);
// A points rule is a whole number from 1 to 10000.
bool isPointsRule(const QString& text);
// A folder as stored: with a trailing separator.
QString backupFolder(const QString& chosen);
// Writes the row (adds it when the table is empty). Throws CompanyRefused when XJF is no points
// rule or TZK is not in 0 < TZK <= 1 (nothing written), DbError when the database refuses.
void saveCompany(db::Database& db, const CompanyInfo& info);

}  // namespace lanxu::masterdata
