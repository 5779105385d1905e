#pragma once
// Rows that the purchase document tests start from: operator "001" named 张三 with the cancel
// right, warehouse 01 "总店" as the default warehouse, supplier S1 "一号供货商" (the company's
// default supplier), price decimals 2.

#include "db/database.h"
#include "session/app_context.h"

namespace lanxu::test {

inline void addPurchaseShop(db::Database& db, LoginState& login, const char* otherRights = "QX-12,")
{
    login.OperatorName = QStringLiteral("张三");
    login.DefaultWarehouse = QStringLiteral("01");
    login.PriceDecimals = 2;
    db.execute(QStringLiteral("DELETE FROM BM_YG WHERE BM = '001'"));
    db.execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '张三', ?)"), {otherRights});
    db.execute(QStringLiteral("DELETE FROM BM_CK"));
    db.execute(QStringLiteral("INSERT INTO BM_CK (BM, MC) VALUES ('01', '总店')"));
    db.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S1', '一号供货商', 0, 0)"));
    db.execute(QStringLiteral("DELETE FROM BM_GSXX"));
    db.execute(QStringLiteral("INSERT INTO BM_GSXX (MR_GHS, MR_GHSMC) VALUES ('S1', '一号供货商')"));
}

}  // namespace lanxu::test
