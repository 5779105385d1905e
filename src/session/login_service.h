#pragma once
// The login: opening the database chosen in "Default.ini", checking the operator, the failure
// counter, the login state and the [dl]/[kc] keys. No widgets; the dialog Tdl only wires controls.

#include "session/app_context.h"
#include "db/database.h"
#include "db/migrations.h"

#include <QString>
#include <functional>
#include <memory>

class QSqlRecord;

namespace lanxu::login {

// The server fields of the network panel.
struct NetworkFields {
    QString serverName;    // host, or host:port
    QString sqlUser;
    QString sqlPassword;
    QString databaseName;
};

// What the operator entered when pressing the login button.
struct LoginInput {
    QString loginName;
    QString password;
    bool rememberPassword = true;
    bool birthdayReminder = true;
    bool netMode = false;
    NetworkFields network;
};

// What the dialog shows when it opens: the same fields and the hidden one.
struct InitialFields : LoginInput {
    QString serverCopy;  // [kc] IP, the hidden field
    // A remembered password is sealed but could not be opened; its field holds the default.
    bool storedPasswordUnreadable = false;
};

enum class LoginResult {
    LoggedIn,
    NoConnection,     // the server could not be reached (message shown)
    EmptyName,
    UnknownName,      // not counted as a failure
    WrongPassword,    // counted; the dialog stays open
    SharedName,       // two employees hold the login name: refused, not counted
    TooManyFailures,  // the third wrong password: the program ends
};

// Codes of the employees whose login name is 'name' (case ignored), in code order.
QStringList employeesWithLoginName(db::Database& db, const QString& name);
// "登录名称“name”已被其他员工使用，请换一个！"
QString loginNameTakenText(const QString& name);
// The refusal of a login name that two employees hold.
QString loginNameSharedText(const QString& name);
// The second line of "无法连结远程数据库！": why the server could not be used (password refused,
// no such database or host, server not answering, no right to create the citext extension), in
// Chinese; otherwise the driver's text.
QString serverFailureReason(const db::DbError& e, const db::PgParams& params);

// After the employee with the login name 'loginName' changed his password: the login password
// remembered for that name in "Default.ini" (记住密码 ticked) becomes the new one, sealed, so the
// next start logs in with it; a password remembered for another name, or none, stays as it is.
// Throws std::runtime_error when the file cannot be written.
void replaceRememberedPassword(const QString& loginName, const QString& newPassword);

// Server connection settings from the network fields; "host:port" names a port.
db::PgParams serverParams(const NetworkFields& fields);

class LoginService {
public:
    static constexpr int MaxFailures = 3;

    explicit LoginService(AppContext& context = app());

    // The dialog's fields from "Default.ini" with their defaults.
    static InitialFields readInitialFields();
    // The "网络版" tick, written at once to [dbdz] SFDZ (a failure is said once a run).
    static void writeNetModeTick(bool ticked);

    // Opens the barcode library data/SP.db (read only) when the file exists and sets
    // BarcodeLibraryReady; otherwise closes it. Throws DbError when the file exists but cannot
    // be opened.
    void openBarcodeLibrary();

    // The login button: opens the database, writes the network keys, checks the operator and, on
    // success, sets the login state and the [dl] keys (a settings file that cannot be written is
    // said once and does not stop the login). Messages go through lanxu::ui(); a damaged
    // or read-only database file is reported once, right after it was opened.
    // Throws DbError when the database file cannot be opened or a statement fails.
    LoginResult login(const LoginInput& input);

    int failures() const { return failures_; }

    // Called after a successful login (starts the main window's navigator timer).
    std::function<void()> onLoggedIn;

private:
    bool openDatabase(const NetworkFields& network);
    void writeNetworkFields(const LoginInput& input);
    // Runs a write of what the login remembers in "Default.ini" (settings::remember). A file that
    // cannot be written does not stop the login: the first failure in a run is said, once.
    void remember(const std::function<void()>& write);
    bool checkPassword(const QString& code, const QString& stored, const QString& typed);
    void setLoginState(const QSqlRecord& employee, bool netMode);

    AppContext& ctx_;
    int failures_ = 0;
};

// Brings a database opened by the login to the program's schema: db::migrate unless the program
// installed another routine (the upgrade of the maintenance tools, which copies an older file
// first). Throws DbError (a database newer than the program is refused) or std::runtime_error.
using UpgradeRoutine = std::function<void(db::Database& db, const db::SeedOptions& seed)>;
void setUpgradeRoutine(UpgradeRoutine routine);

// Opens a SQLite database file, creating it with the full schema and the delivered rows when it
// is missing and bringing an older file to the current schema. What a cut-short compaction or
// restore left is put back or set aside first, and said in one message. An existing file is
// checked whole, read only, before anything writes to it: a damaged file is refused (DbError)
// untouched, naming its sound copies and backups and how to put one in its place.
std::unique_ptr<db::Database> openLocalDatabase(const QString& file, bool createWhenMissing);

// The folder named by the company record's backup folder BF (backslashes read as separators),
// with a trailing "/"; empty when BF is empty or names no folder.
QString companyBackupFolder(const QString& bf);

}  // namespace lanxu::login
