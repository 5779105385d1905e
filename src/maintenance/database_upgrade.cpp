/*
 * Brings a database to the program's schema version and records every step, done or failed, in an
 * UpgradeRun through Runner. upgradeDatabase reads the version, refuses a newer one, copies a file
 * database when versions are pending, runs the migrations, then applies the repairs. The repairs
 * come from two lists, repairedPrintFormats and fills. Those same lists also build the window's
 * step descriptions, so the list shown and the work done cannot drift apart. upgradeAtLogin turns
 * a failed run into a thrown DbError, while runUpgradeCommand shows the failed run as a message.
 */
#include "maintenance/database_upgrade.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "maintenance/database_care.h"

#include <QDir>

namespace lanxu::maintenance {

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The fills of empty values left by older programs; fixed statements.
struct Fill {
    const char* text;
    const char* table;
    const char* assignment;
    const char* emptyColumn;

    QString update() const
    {
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3 IS NULL")
            .arg(QLatin1String(table), QLatin1String(assignment), QLatin1String(emptyColumn));
    }
    QString anyEmpty() const
    {
        return QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1").arg(QLatin1String(table), QLatin1String(emptyColumn));
    }
};
const std::vector<Fill>& fills()
{
    static const std::vector<Fill> list = {
        {"入库单明细：空折扣填 1", "RKD_MX", "ZK = 1", "ZK"},
        {"入库单明细：空折前单价填单价", "RKD_MX", "ZQDJ = DJ", "ZQDJ"},
        {"会员：空介绍人积分填 0", "BM_KH", "JSRJF = 0", "JSRJF"},
    };
    return list;
}

// Matches codes without regard to case. A code with no delivered format throws std::logic_error,
// which ends whatever called it.
const db::DeliveredPrintFormat& delivered(const QString& code)
{
    for (const db::DeliveredPrintFormat& f : db::deliveredPrintFormats())
        if (code.compare(QLatin1String(f.code), Qt::CaseInsensitive) == 0)
            return f;
    throw std::logic_error("print format not delivered");
}

QString versionStepText(int version)
{
    return QStringLiteral("升级数据库到版本 %1").arg(version);
}

// Every failure goes through failed, so a failed run always has a non-empty 'failure',
// "<step>：<reason>", even when the reason is empty. ok() relies on this.
class Runner {
public:
    explicit Runner(UpgradeRun& run) : run_(run) {}

    void done(const QString& text) { run_.steps.push_back({text, true}); }
    void failed(const QString& text, const QString& reason)
    {
        run_.steps.push_back({text, false});
        run_.failure = text + QStringLiteral("：") + reason;
    }
    // Only a DbError carries a native code; any other exception leaves failureCode as it was.
    void failed(const QString& text, const std::exception& e)
    {
        failed(text, exceptionText(e));
        if (const auto* dbe = dynamic_cast<const db::DbError*>(&e))
            run_.failureCode = dbe->nativeCode();
    }

private:
    UpgradeRun& run_;
};

// Whether a repair has anything to do: an up-to-date database is only read, so a login to a
// file that cannot be written still works.
bool repairsNeeded(db::Database& db)
{
    // A missing row gives an invalid QVariant from scalar, which is what marks the repair as
    // needed.
    for (const QString& code : repairedPrintFormats())
        if (!db.scalar(QStringLiteral("SELECT 1 FROM GG_DJ WHERE DM = ?"), {code}).isValid())
            return true;
    for (const Fill& fill : fills())
        if (db.scalar(fill.anyEmpty()).isValid())
            return true;
    return false;
}

QString formatStepText(const QString& code)
{
    return QStringLiteral("补充打印格式 %1“%2”").arg(code, utf8(delivered(code).name));
}

// The repairs, in one transaction; every step marked once it is done.
void repair(db::Database& db, Runner& runner)
{
    QStringList texts;
    for (const QString& code : repairedPrintFormats())
        texts << formatStepText(code);
    for (const Fill& fill : fills())
        texts << utf8(fill.text);
    // Counts the statements that finished, so texts.value(reached) names the one that failed. With
    // five formats and three fills, a failure in the third fill leaves reached at 7, which names
    // texts[7], the third fill. A failing commit leaves reached at 8, past the end, and the
    // default text is used instead.
    qsizetype reached = 0;
    try {
        if (repairsNeeded(db)) {
            db::Transaction tx(db);
            for (const QString& code : repairedPrintFormats()) {
                const db::DeliveredPrintFormat& f = delivered(code);
                // A row with the code (in any case) is kept as it is.
                db.execute(QStringLiteral("INSERT INTO GG_DJ (DM, MC, DZ) VALUES (?, ?, ?) ON CONFLICT (DM) DO NOTHING"),
                           {QString::fromLatin1(f.code), utf8(f.name), utf8(f.file)});
                ++reached;
            }
            for (const Fill& fill : fills()) {
                db.execute(fill.update());
                ++reached;
            }
            tx.commit();
        }
    } catch (const std::exception& e) {
        // Rolled back: nothing of the repairs is done; the failing one names the reason.
        runner.failed(texts.value(reached, QStringLiteral("修复旧数据")), e);
        return;
    }
    // All repair steps are marked done, also when repairsNeeded found nothing to do.
    for (const QString& text : texts)
        runner.done(text);
}

}  // namespace

QStringList upgradeStepDescriptions()
{
    QStringList lines = {
        QStringLiteral("检查数据库版本：比本程序新的数据库不升级"),
        QStringLiteral("有待升级的版本时，先备份数据库文件到 %1 文件夹（网络版请在服务器端备份）").arg(BackupFolderName),
        QStringLiteral("逐个版本升级数据库结构，每个版本一个事务；失败时数据库停在上一个完整版本"),
    };
    for (const QString& code : repairedPrintFormats())
        lines << QStringLiteral("缺少时") + formatStepText(code);
    for (const Fill& fill : fills())
        lines << utf8(fill.text);
    return lines;
}

const QStringList& repairedPrintFormats()
{
    static const QStringList codes = {QStringLiteral("TXMBQ"), QStringLiteral("bb_jxchz"), QStringLiteral("CZD"),
                                      QStringLiteral("BB_LSZ"), QStringLiteral("TXM")};
    return codes;
}

QString upgradeBackupName(int fromVersion, const QDateTime& at)
{
    return QStringLiteral("账套升级前v%1_%2.bak").arg(fromVersion).arg(at.toString(QStringLiteral("yyyyMMddHHmmss")));
}

UpgradeRun upgradeDatabase(db::Database& db, const db::SeedOptions& seed, const QString& backupFolder)
{
    UpgradeRun run;
    Runner runner(run);
    const int latest = db::latestSchemaVersion();

    // Stays 0 when reading the version throws. The run then ends with the version check as its
    // failed step.
    int version = 0;
    const QString check = QStringLiteral("检查数据库版本");
    try {
        version = db::currentSchemaVersion(db);
    } catch (const std::exception& e) {
        runner.failed(check, e);
        return run;
    }
    if (version > latest) {
        runner.failed(check, db::newerDatabaseText(version));
        return run;
    }
    runner.done(QStringLiteral("数据库版本 %1（本程序 %2）").arg(version).arg(latest));

    // An existing file database with versions pending: a copy before anything changes.
    if (version > 0 && version < latest && !db.isPostgres()) {
        // The copy is taken only for versions 1 to latest-1 of a file database. A version of 0 or
        // less, or a Postgres connection, is migrated without a copy.
        const QString target = QDir(backupFolder).filePath(upgradeBackupName(version, ui().now()));
        const QString text = QStringLiteral("备份数据库文件到 %1").arg(QDir::toNativeSeparators(target));
        try {
            // mkpath returns false both when the folder cannot be made and when a parent cannot be
            // made. Either case stops the run before copyDatabase.
            if (!QDir().mkpath(backupFolder))
                throw std::runtime_error(
                    QStringLiteral("无法建立文件夹“%1”").arg(QDir::toNativeSeparators(backupFolder)).toStdString());
            copyDatabase(db, target);
        } catch (const std::exception& e) {
            runner.failed(text, e);
            return run;
        }
        run.backupFile = target;
        runner.done(text);
    }

    if (version < latest) {
        try {
            db::migrate(db, seed);
        } catch (const std::exception& e) {
            // The steps up to the version reached are complete; the next one failed.
            int reached = version;
            try {
                reached = db::currentSchemaVersion(db);
            } catch (const std::exception&) {
            }
            for (int v = version + 1; v <= reached; ++v)
                runner.done(versionStepText(v));
            runner.failed(reached >= latest ? check : versionStepText(reached + 1), e);
            return run;
        }
        for (int v = version + 1; v <= latest; ++v)
            runner.done(versionStepText(v));
    }

    // The repairs run even when no version was pending, so an up-to-date database that was written
    // by older programs still gets its missing rows and fills.
    repair(db, runner);
    return run;
}

void upgradeAtLogin(db::Database& db, const db::SeedOptions& seed)
{
    const UpgradeRun run = upgradeDatabase(db, seed, backupFolder());
    if (!run.ok())
        throw db::DbError(QStringLiteral("帐套升级失败！原因：") + run.failure, QString(), run.failureCode);
}

std::optional<UpgradeRun> runUpgradeCommand(db::Database& db, const CommandHooks& hooks)
{
    // With no closeWindows hook the routine runs at once. A hook that returns false stops it
    // before anything is read.
    if (hooks.closeWindows && !hooks.closeWindows())
        return std::nullopt;
    db::SeedOptions seed;
    seed.initialPassword = settings::initialPassword();
    std::optional<UpgradeRun> run;
    {
        const BusyScope busy(hooks);
        run = upgradeDatabase(db, seed, backupFolder());
    }
    // 'run' always holds a value here, since upgradeDatabase returns rather than throws.
    if (run->ok())
        ui().message(QStringLiteral("帐套升级成功！"), QStringLiteral("提示："), MsgIcon::Information);
    else
        ui().message(QStringLiteral("帐套升级失败！原因：") + run->failure, QStringLiteral("提示："), MsgIcon::Warning);
    return run;
}

}  // namespace lanxu::maintenance
