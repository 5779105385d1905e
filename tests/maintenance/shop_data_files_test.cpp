// Every file the program writes with the shop's data is the owner's alone, whatever the umask and
// also where an earlier file of that name was readable by every user of the machine.

#include "export/excel_export.h"
#include "maintenance/database_care.h"
#include "maintenance/table_exchange.h"
#include "print/page_painter.h"
#include "support/backend_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <functional>
#include <sys/stat.h>

namespace lanxu::test {
namespace {

// Each test gets a fresh TempProgramFolder, and every file written here lands in its "out"
// subfolder, which the test creates first.
class ShopDataFilesTest : public BackendTest {
protected:
    TempProgramFolder folder;
};

TEST_P(ShopDataFilesTest, EveryShopDataFileIsTheOwnersAlone)
{
    grantOtherRights(QStringLiteral("QX-10,21,"));
    // A member row, so that both table exports have a BM_KH row to write and the size check below
    // sees a non-empty file.
    db().execute("INSERT INTO BM_KH (BM, MC, DH) VALUES ('002', ?, '13800000000')", {QStringLiteral("张三")});
    QStandardItemModel members(1, 2);
    members.setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("电话")});
    members.setData(members.index(0, 0), QStringLiteral("张三"));
    members.setData(members.index(0, 1), QStringLiteral("13800000000"));
    const QString out = folder.file("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const maintenance::ExchangeRights administrator{true, true, true};

    // Each writer gets the path it must produce. The two table exports ignore it and name their
    // files after the table inside out, so the listed path must be BM_KH's file.
    const struct {
        const char* name;
        QString file;
        bool sqliteOnly;
        std::function<void(const QString& file)> write;
    } writers[] = {
        {"grid export to Excel", out + "/会员列表.xlsx", false,
         [&](const QString& file) {
             ui.fileNames = {file};
             ExportToExcel(members, {{0, ExportFieldType::Text}, {1, ExportFieldType::Text}}, QStringLiteral("会员列表"),
                           QStringLiteral("黑体"), 18);
         }},
        {"PDF of a preview", out + "/会员列表.pdf", false,
         [](const QString& file) {
             print::RenderedReport report;
             report.pages.emplace_back();
             print::writePdf(report, file, QStringLiteral("会员列表"));
         }},
        {"table export, table file", out + "/BM_KH.dat", false,
         [&](const QString&) { maintenance::exportTables(db(), administrator, out, maintenance::ExchangeKind::Dat); }},
        {"table export, workbook", out + "/BM_KH.xlsx", false,
         [&](const QString&) { maintenance::exportTables(db(), administrator, out, maintenance::ExchangeKind::Excel); }},
        {"backup command", out + "/backup.bak", true,
         [&](const QString&) {
             // The dialog is answered with a name that has no extension, and the command is
             // expected to add .bak. This entry runs only on SQLite.
             ui.fileNames = {out + "/backup"};
             maintenance::DatabaseCare(db(), login()).backupCommand();
         }},
    };
    // Under mask 022 a file created with the default mode comes out 0644, readable by group and
    // others, so each writer must set the mode itself.
    const mode_t umaskBefore = ::umask(022);
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        if (w.sqliteOnly && GetParam() != Backend::SQLite)
            continue;
        // An earlier file of that name, readable by all.
        QFile earlier(w.file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        // Mode 0644 on the earlier file: a writer that only opened and truncated it would keep
        // these bits and fail the check below.
        ASSERT_TRUE(QFile::setPermissions(w.file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        ui.clear();
        w.write(w.file);
        // A zero size means the writer failed or never wrote; the texts the interface showed are
        // printed to tell why.
        EXPECT_GT(QFileInfo(w.file).size(), 0) << ui.texts().join('|').toStdString();
        EXPECT_EQ(QFileInfo(w.file).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
        // A new file as well.
        ASSERT_TRUE(QFile::remove(w.file));
        w.write(w.file);
        ASSERT_TRUE(QFileInfo::exists(w.file));
        EXPECT_EQ(QFileInfo(w.file).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    }
    ::umask(umaskBefore);
}

LANXU_BACKENDS(ShopDataFilesTest);

}  // namespace
}  // namespace lanxu::test
