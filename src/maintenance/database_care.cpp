#include "maintenance/database_care.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace lanxu::maintenance {

namespace {

QString programTitle()
{
    return QCoreApplication::applicationName();
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A folder named in BM_GSXX.BF (backslashes read as separators); empty when none or missing.
QString existingFolder(const QString& bf)
{
    QString folder = bf.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return withSlash(folder);
}

}  // namespace

void copyDatabase(db::Database& db, const QString& target)
{
    if (db.isPostgres())
        throw std::runtime_error("network database");
    const QFileInfo info(target);
    if (!info.dir().exists())
        throw std::runtime_error(QStringLiteral("文件夹“%1”不存在").arg(info.absolutePath()).toStdString());
    // VACUUM INTO will not overwrite: the copy goes to a fresh name and then replaces the target.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {partial});
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(partial.toStdString()),
                            std::filesystem::path(target.toStdString()), ec);
    if (ec) {
        QFile::remove(partial);
        throw std::runtime_error(ec.message());
    }
}

QString datedBackupName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

QString weekdayBackupName(const QDate& day)
{
    static const char16_t* names[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    return QString::fromUtf16(names[day.dayOfWeek() % 7]) + QStringLiteral(".bak");
}

QString networkBackupText()
{
    return QStringLiteral("本机为网络版，无需在本机备份。请在服务器端动行自动备份工具！\n"
                          "如有特殊原因需要紧急备份，可运行“系统维护-导入导出”，此操作因数据量庞大需耐心等候！");
}

DatabaseCare::DatabaseCare(db::Database& db, const LoginState& login) : db_(db), login_(login) {}

QString DatabaseCare::companyBackupFolder()
{
    return existingFolder(db_.scalar(QStringLiteral("SELECT BF FROM BM_GSXX")).toString());
}

db::Database* DatabaseCare::localDatabase()
{
    if (!db_.isPostgres())
        return &db_;
    // In network mode the copy is taken of the local file, when there is one.
    const QString file = programPath(QStringLiteral("data/data.db"));
    if (!local_ && QFileInfo::exists(file))
        local_ = db::Database::openSqlite(file);
    return local_.get();
}

bool DatabaseCare::exitQuery()
{
    const Answer a = ui().ask(QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"),
                              QStringLiteral("提示"), MsgIcon::Information, Buttons::YesNoCancel);
    if (a == Answer::Yes) {
        if (login_.isNetMode()) {
            ui().message(networkBackupText(), programTitle());
            return true;
        }
        QString folder;
        try {
            folder = companyBackupFolder();
        } catch (const std::exception&) {
        }
        if (folder.isEmpty()) {
            ui().message(QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\""), programTitle());
            folder = withSlash(programPath(QStringLiteral("backup")));
        }
        try {
            copyDatabase(db_, folder + datedBackupName(ui().today()));
        } catch (const std::exception&) {
            ui().message(QStringLiteral("备份失败！"), programTitle());
        }
    }
    weekdayBackup();
    return a != Answer::Cancel;
}

void DatabaseCare::weekdayBackup()
{
    try {
        db::Database* local = localDatabase();
        if (!local)
            return;
        QString folder = db_.isPostgres() ? QString() : companyBackupFolder();
        if (folder.isEmpty())
            folder = withSlash(programPath(QStringLiteral("backup")));
        copyDatabase(*local, folder + weekdayBackupName(ui().today()));
    } catch (const std::exception&) {
        // The rolling copy never stops the exit.
    }
}

void DatabaseCare::backupCommand()
{
    if (login_.isNetMode()) {
        ui().message(networkBackupText(), programTitle());
        return;
    }
    const QString name = ui().saveFileName(QStringLiteral("保存为"), ui().today().toString(QStringLiteral("yyyyMMdd")),
                                           QStringLiteral("保存为 (*.bak)"));
    if (name.isEmpty())
        return;
    try {
        copyDatabase(db_, name + QStringLiteral(".bak"));
    } catch (const std::exception&) {
        ui().message(QStringLiteral("备份失败，请重试！"), programTitle());
        return;
    }
    ui().message(QStringLiteral("备份成功！"), programTitle());
}

}  // namespace lanxu::maintenance
