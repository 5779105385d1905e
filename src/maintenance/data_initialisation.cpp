/*
 * Defines what the two kinds of data initialisation do and runs them. Each statement is built from
 * checked table lists: documents are always deleted first. Then either member and supplier totals
 * are zeroed, or the master tables are emptied and a walk-in member and a general supplier are
 * inserted. runInitialisationCommand asks the operator, closes the windows and sets the busy
 * state. It then calls initialiseData, which copies a file database and runs every statement in
 * one transaction. The movement ledger is rebuilt inside that transaction before commit, and on
 * PostgreSQL the changed tables are locked first.
 */
#include "maintenance/data_initialisation.h"

#include "base/decimal.h"
#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "db/movement_ledger.h"
#include "db/schema.h"
#include "maintenance/database_care.h"

#include <QDir>
#include <stdexcept>

namespace lanxu::maintenance {

namespace {

// Each name must be a table the schema knows, otherwise std::logic_error. The lists are built once
// into function statics, so the check runs on first use.
QStringList checkedTables(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names) {
        if (!db::findTable(QString::fromLatin1(name)))
            throw std::logic_error(std::string("unknown table ") + name);
        out << QString::fromLatin1(name);
    }
    return out;
}

QString deleteFrom(const QString& table)
{
    // Table names are spliced into the text because identifiers cannot be bound parameters. Only
    // checked names reach this function.
    return QStringLiteral("DELETE FROM ") + table;
}

// Every table a run changes.
QStringList changedTables(InitialisationKind kind)
{
    // Documents also lists BM_KH and BM_GHS because its UPDATEs change them. Everything adds the
    // master tables and BM_GSXX, whose defaults it rewrites.
    QStringList tables = documentTables();
    if (kind == InitialisationKind::Documents)
        return tables << QStringLiteral("BM_KH") << QStringLiteral("BM_GHS");
    return tables << masterTables() << QStringLiteral("BM_GSXX");
}

const QString WalkInCode = QStringLiteral("999");
const QString WalkInName = QStringLiteral("普通客户");
const QString SupplierCode = QStringLiteral("001");
const QString SupplierName = QStringLiteral("通用供货商");

}  // namespace

const QStringList& documentTables()
{
    // The movement ledger is derived from the documents: it goes with them (the run then fills it
    // anew, which empties its queue). The deposit register goes with the sales and the stock rows
    // that held the goods on deposit; the transfers go with the stock they moved, so no
    // cancellation of one moves stock the run removed.
    static const QStringList tables =
        checkedTables({"RKD_ZB", "RKD_MX", "SKD_ZB", "SKD_MX", "FKD_ZB", "FKD_MX", "THD_ZB", "THD_MX", "XSD_ZB",
                       "XSD_MX", "JCD_ZB", "XTD_ZB", "XTD_MX", "ZCD_ZB", "SRD_ZB", "PDD_ZB", "PDD_MX", "DBD_ZB",
                       "DBD_MX", "KC_KCDTB", "CZD_ZB", "DJF_MX", "DJF_ZB", "KC_JXCMX", "KC_JXCHZ"});
    return tables;
}

const QStringList& masterTables()
{
    static const QStringList tables = checkedTables({"BM_SP", "BM_SPLB", "BM_GHS", "BM_KH"});
    return tables;
}

std::vector<InitialisationStatement> initialisationStatements(InitialisationKind kind)
{
    std::vector<InitialisationStatement> list;
    for (const QString& table : documentTables())
        list.push_back({deleteFrom(table), {}});
    if (kind == InitialisationKind::Documents) {
        // The members' and suppliers' totals came from the documents that go.
        list.push_back({QStringLiteral("UPDATE BM_KH SET ZHYE = 0, ZHQK = 0, ZJF = 0, SYJF = 0, DXJF = 0, LJXF = 0"), {}});
        list.push_back({QStringLiteral("UPDATE BM_GHS SET LJJE = 0, ZHQK = 0"), {}});
        return list;
    }
    for (const QString& table : masterTables())
        list.push_back({deleteFrom(table), {}});
    // Complete rows with their totals at 0, as a new database has them.
    const QVariant zero = Decimal(0).toVariant();
    const QVariant one = Decimal(1).toVariant();
    list.push_back({QStringLiteral("INSERT INTO BM_KH (BM, MC, JG, ZK, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, JSRJF, TSJ, "
                                   "QF, CKBM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {WalkInCode, WalkInName, QStringLiteral("原价"), one, zero, zero, zero, zero, zero, zero, zero,
                     false, false, QStringLiteral("01")}});
    list.push_back({QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, ?, ?)"),
                    {SupplierCode, SupplierName, zero, zero}});
    // The company's defaults name the rows that exist now.
    list.push_back({QStringLiteral("UPDATE BM_GSXX SET MR_KH = ?, MR_KHMC = ?, MR_GHS = ?, MR_GHSMC = ?"),
                    {WalkInCode, WalkInName, SupplierCode, SupplierName}});
    return list;
}

QString initialisationQuestion(InitialisationKind kind, bool networkMode)
{
    QString text = QStringLiteral(
        "将清空：采购入库单、采购退货单、销售出库单、销售退货单、收款单、付款单、其他收入单、费用支出单、"
        "盘点单、调拨单、会员充值单、积分兑换单、寄存登记和全部库存");
    if (kind == InitialisationKind::Documents)
        text += QStringLiteral("，并把全部会员的储值余额、欠款、积分、已兑积分、剩余积分和累计消费，"
                              "以及全部供货商的累计金额和欠款清零。\n");
    else
        text += QStringLiteral("，以及全部商品、商品类别、供货商和会员资料（只留下“999 普通客户”和“001 通用供货商”）。\n");
    if (networkMode)
        text += QStringLiteral("网络版不能在本机备份：请先在服务器端备份数据库！\n");
    else
        text += QStringLiteral("初始化前将自动备份数据库文件到 backup 文件夹。\n");
    return text + QStringLiteral("此操作不能撤销，确定要初始化吗？");
}

QString initialisationBackupName(const QDateTime& at)
{
    return QStringLiteral("帐套初始化前_%1.bak").arg(at.toString(QStringLiteral("yyyyMMddHHmmss")));
}

QString initialiseData(db::Database& db, InitialisationKind kind, const QString& backupFolder)
{
    QString copy;
    // Only a file database is copied, and before the transaction starts. A failed folder or copy
    // throws before anything is changed.
    if (!db.isPostgres()) {
        if (!QDir().mkpath(backupFolder))
            throw std::runtime_error(
                QStringLiteral("无法建立备份文件夹“%1”").arg(QDir::toNativeSeparators(backupFolder)).toStdString());
        copy = QDir(backupFolder).filePath(initialisationBackupName(ui().now()));
        copyDatabase(db, copy);
    }
    // An exception before commit leaves tx uncommitted, so every deletion is undone with it.
    db::Transaction tx(db);
    if (db.isPostgres())
        db.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(changedTables(kind).join(QStringLiteral(", "))));
    for (const InitialisationStatement& s : initialisationStatements(kind))
        db.execute(s.sql, s.params);
    // The ledger is rebuilt from the remaining rows within the same transaction.
    db::rebuildMovementLedger(db);
    tx.commit();
    // Empty on PostgreSQL, where no copy is made.
    return copy;
}

BusyScope::BusyScope(const CommandHooks& hooks) : hooks_(hooks)
{
    if (hooks_.busy)
        hooks_.busy(true);
}

BusyScope::~BusyScope()
{
    if (hooks_.busy)
        hooks_.busy(false);
}

bool runInitialisationCommand(db::Database& db, InitialisationKind kind, const CommandHooks& hooks)
{
    const QString caption = QStringLiteral("提示：");
    // The default answer is No; any answer other than Yes stops before anything happens.
    if (ui().ask(initialisationQuestion(kind, db.isPostgres()), caption, MsgIcon::Warning, Buttons::YesNo, Answer::No)
        != Answer::Yes)
        return false;
    // With no closeWindows hook this step is skipped.
    if (hooks.closeWindows && !hooks.closeWindows())
        return false;
    try {
        // The scope lies inside the try, so busy(false) runs while an exception unwinds, before
        // the failure message is shown.
        const BusyScope busy(hooks);
        initialiseData(db, kind, backupFolder());
    } catch (const std::exception& e) {
        ui().message(QStringLiteral("帐套初始化失败！原因：") + exceptionText(e), caption, MsgIcon::Warning);
        return false;
    }
    // The two kinds report success with different texts.
    ui().message(kind == InitialisationKind::Documents ? QStringLiteral("帐套初始化成功！") : QStringLiteral("帐套初始化！"),
                 caption, MsgIcon::Information);
    return true;
}

}  // namespace lanxu::maintenance
