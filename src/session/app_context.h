#pragma once
// The data module: the one main connection of the program and the login state that every
// window reads. Created first at start-up, alive until the program ends.

#include "db/database.h"
#include "session/rights.h"

#include <QString>
#include <memory>

namespace lanxu {

// Program-wide login state, set at login and by the main window after it.
struct LoginState {
    QString OperatorCode;        // BM_YG.BM; "000" is the built-in administrator
    QString OperatorName;        // BM_YG.MC
    QString OtherRights;         // BM_YG.QXQT
    QString DefaultWarehouse;    // BM_YG.MRCK
    QString CostMethod;          // [xsd] HSFS
    QString DisplayModel;        // [xsd] GXXH
    QString DisplayPort;         // [xsd] GXDK
    int DisplayPortNo = 0;
    QString MembersByWarehouse;  // [xsd] CKKH
    QString ShortDocNo;          // [xsd] DDH
    QString NetMode;             // "TSQL" in network mode, else empty
    QString EditionTitle;
    QString BarcodeLibraryReady;  // "T" when data/SP.db was opened
    QString MoneyFormat;          // "#0.00" ...
    int PriceDecimals = 0;
    int ClientAreaWidth = 0;
    int ClientAreaHeight = 0;
    QString FieldQuoteOpen;
    QString FieldQuoteClose;

    bool isNetMode() const { return NetMode == QLatin1String("TSQL"); }
    bool isAdministrator() const { return IsAdministrator(OperatorCode); }
};

class AppContext {
public:
    AppContext();
    ~AppContext();

    // The main connection; throws DbError when none is open.
    db::Database& db();
    bool hasDb() const { return bool(db_); }
    // Replaces the main connection (login, reconnect); the old one is closed.
    void setDb(std::unique_ptr<db::Database> db);
    std::unique_ptr<db::Database> takeDb();

    // The barcode library data/SP.db, a second connection; nullptr when it is not open.
    db::Database* barcodeDb() { return barcodeDb_.get(); }
    void setBarcodeDb(std::unique_ptr<db::Database> db);

    LoginState& login() { return login_; }
    const LoginState& login() const { return login_; }

private:
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Database> barcodeDb_;
    LoginState login_;
};

// The program's data module. Tests may install their own with setApp().
AppContext& app();
AppContext* setApp(AppContext* replacement);

}  // namespace lanxu
