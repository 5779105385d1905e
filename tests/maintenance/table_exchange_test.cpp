// The table import and export on both databases and with both kinds of file.

#include "maintenance/table_exchange.h"
#include "maintenance/table_files.h"
#include "base/gbk_codec.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "db/movement_ledger.h"
#include "db/schema.h"
#include "export/xlsx_reader.h"
#include "support/backend_fixture.h"
#include "support/other_workstation.h"
#include "support/text_file_cases.h"
#include "support/workbook_files.h"
#include "whole_table_file.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <sys/stat.h>

namespace lanxu::test {
namespace {

using maintenance::ExchangeKind;

// The administrator: every right.
const maintenance::ExchangeRights Administrator{true, true, true};

// Each test starts on one backend with goods G1, member 001, sale S1 of two lines and receipt K1,
// plus a fresh program folder. Its exchange subfolder is where the import and export work.
class TableExchangeTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // When the backend is skipped, no data is seeded and the folder is not made.
        if (IsSkipped())
            return;
        ASSERT_TRUE(QDir().mkpath(dir()));
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, TXM) VALUES ('G1', 'goods', ?, '0012')", {dec("3.5")});
        // Member 001's values exercise the file formats: a name with a comma, a quote and a
        // newline that need quoting, a 16-digit ZHYE beyond what a double holds, DH NULL beside an
        // empty QQ, a date, a datetime with seconds, and two booleans.
        db().execute("INSERT INTO BM_KH (BM, MC, DH, QQ, ZHYE, LJXF, SR, RQ, TSJ, QF) VALUES "
                     "('001', ?, NULL, '', ?, ?, ?, ?, ?, ?)",
                     {QStringLiteral("a,b\"c\nd"), dec("123456789012.3456"), dec("9.95"), QDate(1990, 2, 28),
                      QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)), true, false});
        sale(db(), "S1");
        // A receipt settling a sale and a sales return of one number.
        db().execute("INSERT INTO SKD_ZB (ID, RQ, KHBM, SS) VALUES ('K1', ?, '001', ?)", {QDate(2025, 3, 6), dec("9.5")});
        // Two receipt lines for the same document S1, one for each document type, with 12.5 and
        // -3.
        for (const auto& [kind, amount] : {std::pair{"销售出库单", "12.5"}, {"销售退货单", "-3"}})
            db().execute("INSERT INTO SKD_MX (ID, DJLX, DJ_ID, BCSK) VALUES ('K1', ?, 'S1', ?)",
                         {QString::fromUtf8(kind), dec(amount)});
    }

    QString dir() const { return folder.file("exchange"); }

    // A sale with two lines.
    static void sale(db::Database& on, const char* id)
    {
        // Two lines of 6.25 each, so the header total of 12.5 matches the lines.
        on.execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, ZJE) VALUES (?, ?, '001', ?)",
                   {id, QDate(2025, 3, 5), dec("12.5")});
        for (int line = 1; line <= 2; ++line)
            on.execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, SL, DJ, JE) VALUES (?, ?, 'G1', 1, ?, ?)",
                       {id, line, dec("6.25"), dec("6.25")});
    }

    // Every row of every exchanged table, as program values.
    QMap<QString, QList<QVariantList>> snapshot()
    {
        // Takes the rows of each table in the exchange list, ordered by primary key, or by the
        // first column when there is none. Values are converted by column definition, so values
        // from both engines compare alike.
        QMap<QString, QList<QVariantList>> out;
        for (const maintenance::ExchangeTable& t : maintenance::openExchangeList(db())) {
            const db::TableDef& def = *db::findTable(t.name);
            QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(def.name, def.primaryKey.isEmpty() ? "1" : def.primaryKey.join(',')));
            while (q.next()) {
                QVariantList row;
                for (const db::ColumnDef& c : def.columns)
                    row << db::fromDatabase(c, q.value(c.name));
                out[def.name] << row;
            }
        }
        return out;
    }
    // What differs between two snapshots, readably.
    static std::string differences(const QMap<QString, QList<QVariantList>>& a, const QMap<QString, QList<QVariantList>>& b)
    {
        // Walks only the tables of a, so a table present only in b goes unreported. Unequal row
        // counts give one line; otherwise rows are compared by position, which relies on the
        // snapshot's ordering.
        QStringList out;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const QList<QVariantList> other = b.value(it.key());
            if (other.size() != it.value().size()) {
                out << QStringLiteral("%1: %2 rows, %3 rows").arg(it.key()).arg(it.value().size()).arg(other.size());
                continue;
            }
            const db::TableDef& def = *db::findTable(it.key());
            for (qsizetype r = 0; r < other.size(); ++r)
                for (qsizetype c = 0; c < other[r].size(); ++c)
                    if (!(it.value()[r][c] == other[r][c]))
                        out << QStringLiteral("%1 row %2 %3: %4 / %5")
                                   .arg(it.key())
                                   .arg(r)
                                   .arg(def.columns[std::size_t(c)].name, it.value()[r][c].toString(), other[r][c].toString());
        }
        return out.join('\n').toStdString();
    }
    // Reads one of member 001's columns, converted by its BM_KH definition, so a decimal or
    // datetime compares by value.
    QVariant member(const char* column)
    {
        return db::fromDatabase(*db::findColumn(u"BM_KH", QString::fromLatin1(column)),
                                db().scalar(QStringLiteral("SELECT %1 FROM BM_KH WHERE BM = '001'").arg(column)));
    }
    // Maps every file in the exchange folder, by name, to its bytes, so that whole exports can be
    // compared.
    QMap<QString, QByteArray> files()
    {
        QMap<QString, QByteArray> out;
        for (const QString& name : QDir(dir()).entryList(QDir::Files)) {
            QFile f(QDir(dir()).filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            out[name] = f.readAll();
        }
        return out;
    }
    void writeFile(const char* name, const QByteArray& content)
    {
        QFile f(QDir(dir()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Returns the text of a std::exception thrown by run, or an empty string when run returns.
    static QString failureOf(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const std::exception& e) {
            return exceptionText(e);
        }
        return {};
    }

    TempProgramFolder folder;
};

TEST_P(TableExchangeTest, ExportAndReplaceGiveBackEveryValue)
{
    // Taken once: both kinds must give back this same picture.
    const auto before = snapshot();
    for (ExchangeKind kind : {ExchangeKind::Dat, ExchangeKind::Excel}) {
        SCOPED_TRACE(kind == ExchangeKind::Dat ? "Dat" : "Excel");
        maintenance::exportTables(db(), Administrator, dir(), kind);
        EXPECT_TRUE(QFile::exists(maintenance::exchangeFile(dir(), "BM_KH", kind)));
        // Damages a member and deletes every sale line, so only the import can bring them back.
        db().execute("UPDATE BM_KH SET MC = 'changed', ZHYE = 0 WHERE BM = '001'");
        db().execute("DELETE FROM XSD_MX");
        // Replace mode: tables are emptied and refilled from the files instead of having rows
        // added.
        maintenance::importTables(db(), Administrator, dir(), kind, true);

        auto expected = before;
        // Only the workbook loses anything; the table file keeps empty text apart from NULL.
        if (kind == ExchangeKind::Excel) {
            // A workbook cannot hold the empty text (QQ, and the delivered company record's LOG and BF).
            for (QList<QVariantList>& rows : expected)
                for (QVariantList& row : rows)
                    for (QVariant& v : row)
                        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                            v = QVariant();
        }
        EXPECT_EQ(differences(snapshot(), expected), "");
        EXPECT_EQ(member("MC").toString(), QStringLiteral("a,b\"c\nd"));
        EXPECT_EQ(member("ZHYE").value<Decimal>(), Decimal::fromString(u"123456789012.3456"));
        EXPECT_EQ(member("RQ").toDateTime(), QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        EXPECT_TRUE(member("DH").isNull());
        // QQ was empty text; it comes back as NULL only from the workbook.
        EXPECT_EQ(member("QQ").isNull(), kind == ExchangeKind::Excel);
        // Restore the empty text for the next kind.
        db().execute("UPDATE BM_KH SET QQ = '' WHERE BM = '001'");
    }
}

// What each operator's run moves. The export needs the export right and leaves the employee
// table to the administrator and the cost columns to the cost right; the import is the
// administrator's alone: any other operator's changes nothing (prices, stored value, rights).
TEST_P(TableExchangeTest, TheOperatorsRightsDecideWhatMoves)
{
    // An employee row, a purchase price JJ and a stock row with KCJE and CBJJ, so the cost columns
    // hold values that can be left out.
    db().execute("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '店员', 'u1', 'QX-10,')");
    db().execute("UPDATE BM_SP SET JJ = ?, LSJ = ? WHERE BM = 'G1'", {dec("6.5"), dec("8")});
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 2, ?, ?)",
                 {dec("13"), dec("6.5")});
    const auto fileOf = [&](const char* table) { return maintenance::exchangeFile(dir(), table, ExchangeKind::Dat); };
    // Returns the first line of a table file, which is its column header, or empty when the file
    // is missing.
    const auto headerOf = [&](const char* table) {
        QFile f(fileOf(table));
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
    };
    const QString employeesLeftOut = QStringLiteral("员工资料（BM_YG）含登录密码和权限，只有管理员可以导出，本次没有导出。");
    // The cost columns this message names are the ones the header checks below look for.
    const QString costsLeftOut = QStringLiteral("您没有成本查看权，各表的成本价、成本金额、库存金额和毛利列（JJ、CBJJ、KCJE、ML、ZML）没有导出；"
                                                "这些文件缺少这些列，不能用来“导入替换”。");
    const QString noExportRight = QStringLiteral("您没有导出权！请管理员在“权限设置”中给您“导出权”后再导出。");
    const QString importRefused = QStringLiteral("导入会改写任何数据（商品价格、会员储值和欠款、库存、权限等），只有管理员可以导入。"
                                                 "请用管理员登录后再导入。本次没有导入任何数据。");
    struct Case {
        const char* name;
        maintenance::ExchangeRights rights;
        QString exportFailure;      // empty: the export runs
        QStringList leftOut;        // what the export says it left out
        bool employeesFile;
        bool costColumns;           // JJ in BM_SP.dat, KCJE and CBJJ in KC_KCDTB.dat
        QString importFailure;      // empty: the import runs
    };
    // Going by these cases, the import is allowed and BM_YG exported only when the first flag is
    // set. The second flag lets the export run, and the third keeps the cost columns.
    const Case cases[] = {
        {"administrator", Administrator, {}, {}, true, true, {}},
        {"export and cost rights", {false, true, true}, {}, {employeesLeftOut}, false, true, importRefused},
        {"export right alone", {false, true, false}, {}, {employeesLeftOut, costsLeftOut}, false, false, importRefused},
        {"cost right alone", {false, false, true}, noExportRight, {}, false, false, importRefused},
        {"no right", {}, noExportRight, {}, false, false, importRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so file existence and headers come from this case's export
        // alone.
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        // The report is checked only when the export returns; a thrown failure skips the lambda's
        // check.
        const QString failure = failureOf([&] {
            const maintenance::ExchangeReport report = maintenance::exportTables(db(), c.rights, dir(), ExchangeKind::Dat);
            EXPECT_EQ(report.leftOut, c.leftOut);
        });
        EXPECT_EQ(failure, c.exportFailure);
        EXPECT_EQ(QFile::exists(fileOf("BM_YG")), c.employeesFile);
        // BM_SP.dat exists exactly when the export ran at all.
        EXPECT_EQ(QFile::exists(fileOf("BM_SP")), c.exportFailure.isEmpty());
        if (c.exportFailure.isEmpty()) {
            // Headers are NAME:type parts joined by commas; the leading comma keeps ,JJ: from
            // matching inside CBJJ:.
            EXPECT_EQ(headerOf("BM_SP").contains(",JJ:"), c.costColumns) << headerOf("BM_SP").toStdString();
            EXPECT_TRUE(headerOf("BM_SP").contains(",LSJ:"));
            EXPECT_EQ(headerOf("KC_KCDTB").contains(",KCJE:"), c.costColumns);
            EXPECT_EQ(headerOf("KC_KCDTB").contains(",CBJJ:"), c.costColumns);
            EXPECT_EQ(headerOf("XSD_MX").contains(",ML:"), c.costColumns);
            EXPECT_TRUE(headerOf("KC_KCDTB").contains(",KCSL:"));
        }

        // A goods file that cuts the retail price to 1, a member file that fills the stored value,
        // the clerk's rights file that gives him every right.
        writeFile("BM_SP.dat", wholeTableFile(u"BM_SP", {{{"BM", "\"G1\""}, {"MC", "\"goods\""}, {"LSJ", "1.000000"}, {"JJ", "0.100000"}}}));
        writeFile("BM_KH.dat", wholeTableFile(u"BM_KH", {{{"BM", "\"001\""}, {"MC", "\"m\""}, {"ZHYE", "99999.0000"}}}));
        const QByteArray everyRight = "\"QX-10,11,12,13,14,15,16,17,18,19,20,21,\"";
        // Both employee rows carry the same full rights string, and only an allowed import may
        // store it.
        writeFile("BM_YG.dat", wholeTableFile(u"BM_YG", {{{"BM", "\"000\""}, {"MC", QStringLiteral("\"管理员\"").toUtf8()}, {"QXQT", everyRight}},
                                                        {{"BM", "\"001\""}, {"MC", QStringLiteral("\"店员\"").toUtf8()}, {"QXQT", everyRight}}}));
        // Taken just before the import; a refused import must leave every table equal to this
        // picture.
        const auto before = snapshot();
        EXPECT_EQ(failureOf([&] { maintenance::importTables(db(), c.rights, dir(), ExchangeKind::Dat, true); }),
                  c.importFailure);
        if (c.importFailure.isEmpty()) {
            // The replace took the file's LSJ of 1 and the file's rights for 001.
            EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT LSJ FROM BM_SP WHERE BM = 'G1'")), d("1"));
            EXPECT_EQ(db().scalar("SELECT QXQT FROM BM_YG WHERE BM = '001'").toString(),
                      QStringLiteral("QX-10,11,12,13,14,15,16,17,18,19,20,21,"));
            // Back as it was for the next operator.
            db().execute("UPDATE BM_SP SET JJ = ?, LSJ = ? WHERE BM = 'G1'", {dec("6.5"), dec("8")});
            // Put back, so the next case starts from the same prices and rights.
            db().execute("UPDATE BM_YG SET QXQT = 'QX-10,' WHERE BM = '001'");
        } else {
            // For every case but the first, prices, stored value and rights all stay as they were.
            EXPECT_EQ(differences(snapshot(), before), "");
        }
    }
}

// Approved documents brought in by the import stand in the movement ledger and its totals, as
// the posting would have written them.
TEST_P(TableExchangeTest, ImportedApprovedDocumentsStandInTheMovementLedger)
{
    // Approved by setting SH to 'T' directly, without posting, so the ledger lacks S1 before the
    // import.
    db().execute("UPDATE XSD_ZB SET SH = 'T', CKBM = '01' WHERE ID = 'S1'");
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat);
    ASSERT_FALSE(db::movementLedgerDifferences(db()).empty()) << "approved by hand, not posted";
    // The replace import rebuilds the ledger from the approved documents it brings in.
    maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, true);
    EXPECT_TRUE(db::movementLedgerDifferences(db()).empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    // S1's two lines of quantity 1 each leave warehouse 01 at -2 in the 2025 totals.
    EXPECT_EQ(db().scalar("SELECT SUM(KCSL) FROM KC_JXCHZ WHERE ND = 2025 AND CKBM = '01' AND SPBM = 'G1'").toDouble(), -2.0);
}

// An import that replaces the sales returns fills the ledger anew while another workstation
// writes an approved sale: a lock held by a third connection stops the import inside its
// rebuild, after it read the documents, and the sale commits meanwhile. The sale stays queued,
// and the next catch-up takes it into the ledger.
TEST_P(TableExchangeTest, ASaleWrittenDuringTheImportsRebuildReachesTheLedger)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    // An approved sales return X1 of one line, which is exported along with every other table.
    db().execute("INSERT INTO XTD_ZB (ID, RQ, KHBM, ZJE, SH, CKBM) VALUES ('X1', ?, '001', ?, 'T', '01')",
                 {QDate(2025, 3, 7), dec("6.25")});
    db().execute("INSERT INTO XTD_MX (ID, DJXH, SPBM, SL, JE) VALUES ('X1', 1, 'G1', 1, ?)", {dec("6.25")});
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat);
    // Only the XTD_ files stay, and a missing file skips its table, so the replace touches only
    // the return tables.
    for (const QString& name : QDir(dir()).entryList(QDir::Files)) {
        if (!name.startsWith("XTD_")) {
            ASSERT_TRUE(QFile::remove(QDir(dir()).filePath(name)));
        }
    }
    // The ledger starts consistent with the documents before the import.
    db::rebuildMovementLedger(db());

    auto holder = connect();
    db::Transaction hold(*holder);
    // A third connection holds KC_JXCHZ in SHARE mode, which blocks writes to it but not reads.
    // The import therefore stops inside its rebuild, after reading the documents.
    holder->exec("LOCK TABLE KC_JXCHZ IN SHARE MODE");
    OtherWorkstation import(env, [this](db::Database& on) {
        maintenance::importTables(on, Administrator, dir(), ExchangeKind::Dat, true);
    });
    // settle returns true once the import has ended or is waiting, so the sale below lands while
    // the import waits.
    ASSERT_TRUE(import.settle(db())) << "the import neither ended nor waited";
    {
        // Sale S2 is committed from yet another connection during the wait.
        auto seller = connect();
        db::Transaction tx(*seller);
        seller->execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, ZJE, SH, CKBM) VALUES ('S2', ?, '001', ?, 'T', '01')",
                        {QDate(2025, 3, 8), dec("6.25")});
        seller->execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, SL, JE) VALUES ('S2', 1, 'G1', 1, ?)", {dec("6.25")});
        tx.commit();
    }
    // Releasing the lock lets the import finish; finish gives its failure text, which is empty on
    // success.
    hold.commit();
    EXPECT_EQ(import.finish(), QString());

    // After the import ends, S2 stands queued in KC_JXCDL.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCDL WHERE DJLX = 'XSD' AND ID = 'S2'").toInt(), 1);
    // Catching up moves S2 into KC_JXCMX. X1, rebuilt by the import, is there too, and the ledger
    // matches the documents.
    db::catchUpMovementLedger(db());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE DJLX = 'XSD' AND ID = 'S2'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE DJLX = 'XTD' AND ID = 'X1'").toInt(), 1);
    EXPECT_TRUE(db::movementLedgerDifferences(db()).empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
}

TEST_P(TableExchangeTest, TheFilesHoldTypedValues)
{
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat);
    const QList<QByteArray> lines = files().value("BM_KH.dat").split('\n');
    // Each column appears as NAME:type, with ZHYE as decimal(4).
    EXPECT_TRUE(lines[0].startsWith("BM:text,MC:text,"));
    EXPECT_TRUE(lines[0].contains(",ZHYE:decimal(4),") && lines[0].contains(",RQ:datetime,")
                && lines[0].contains(",TSJ:boolean,"));
    const QByteArray all = files().value("BM_KH.dat");
    // Text is quoted, a quote inside it is doubled, and the newline stays raw inside the quotes.
    EXPECT_TRUE(all.contains("\"001\",\"a,b\"\"c\nd\""));
    // The 16-digit ZHYE is written in full, not rounded through a double.
    EXPECT_TRUE(all.contains(",123456789012.3456,"));
    EXPECT_TRUE(all.contains(",1990-02-28,,"));
    // A date is written without a time, a datetime with seconds, and true as 1.
    EXPECT_TRUE(all.contains(",2025-03-05 14:07:09,,1,"));

    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Excel);
    // The sheet is asked for as SHEET1 while the workbook names it Sheet1, so the lookup ignores
    // case.
    const xlsx::XlsxSheet sheet = xlsx::readSheet(maintenance::exchangeFile(dir(), "BM_KH", ExchangeKind::Excel), "SHEET1");
    const db::TableDef& kh = *db::findTable(u"BM_KH");
    // Finds the column by its 1-based position in the table definition and checks its header in
    // row 1. Returns the cell in 001's row, or null when that cell is absent.
    const auto cell = [&](const char* column) {
        const int c = int(kh.column(QString::fromLatin1(column)) - kh.columns.data()) + 1;
        EXPECT_EQ(sheet.cell(1, c)->value, QLatin1String(column));
        for (int r = 2; r <= sheet.lastRow(); ++r)
            if (sheet.cell(r, 1) && sheet.cell(r, 1)->value == "001")
                return sheet.cell(r, c);
        return static_cast<const xlsx::XlsxCell*>(nullptr);
    };
    EXPECT_EQ(cell("BM")->type, "s");
    EXPECT_EQ(cell("ZHYE")->type, "s");  // 16 digits: text
    EXPECT_EQ(cell("ZHYE")->value, "123456789012.3456");
    // LJXF, 9.95, fits a number cell.
    EXPECT_EQ(cell("LJXF")->type, "n");
    // The number as the double holds it, to the 15 digits a number cell keeps.
    EXPECT_EQ(Decimal::fromString(cell("LJXF")->value).rounded(13), Decimal::fromString(u"9.95"));
    // SR is stored as a date-formatted number.
    EXPECT_TRUE(cell("SR")->isDate());
    EXPECT_EQ(cell("TSJ")->type, "b");
    // Both the NULL DH and the empty QQ leave no cell at all.
    EXPECT_EQ(cell("DH"), nullptr);
    EXPECT_EQ(cell("QQ"), nullptr);
    // "Sheet1" as Excel names it: a spreadsheet program that re-saves the file keeps the name.
    EXPECT_TRUE(zipPart(maintenance::exchangeFile(dir(), "BM_KH", ExchangeKind::Excel), "xl/workbook.xml")
                    .contains("<sheet name=\"Sheet1\""));
}

// A table file saved by a Windows editor as "ANSI" (GBK) or as UTF-8 with a byte order mark
// keeps its Chinese; a character of neither encoding is refused, never stored as a substitute.
TEST_P(TableExchangeTest, TableFilesFromWindowsEditorsKeepTheirChinese)
{
    // Adds the members of the file, after removing the ones an earlier file added.
    const auto importMembers = [&](const QByteArray& content) {
        db().execute("DELETE FROM BM_KH WHERE BM <> '001'");
        writeFile("BM_KH.dat", content);
        return failureOf([&] { maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, false); });
    };
    const QString name = QStringLiteral("张三（老会员）");
    // The GBK case also ends its lines with CRLF, and the stored name must still come out exactly
    // as written.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"GBK with CRLF", "BM:text,MC:text\r\n\"002\",\"" + toGbk(name) + "\"\r\n"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" "BM:text,MC:text\n\"002\",\"" + name.toUtf8() + "\"\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(importMembers(c.content), "") << c.name;
        EXPECT_EQ(db().scalar("SELECT MC FROM BM_KH WHERE BM = '002'").toString(), name) << c.name;
    }

    // Every way the operator's editor may have saved the name: read as written, or refused.
    for (const TextFileCase& c : wholeTextFileCases()) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM BM_KH WHERE BM <> '001'");
        const auto before = snapshot();
        const QString failure = importMembers(c.mark + "BM:text,MC:text\n\"002\",\"" + c.bytes + "\"\n");
        // c.text is set when the case reads as some text. When it is unset, the file is refused at
        // row 2 and nothing changes.
        if (c.text) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(db().scalar("SELECT MC FROM BM_KH WHERE BM = '002'").toString(), *c.text);
        } else {
            EXPECT_TRUE(failure.contains(QStringLiteral("第 2 行有无法识别的文字"))) << failure.toStdString();
            EXPECT_EQ(differences(snapshot(), before), "");
        }
    }

    db().execute("DELETE FROM BM_KH WHERE BM <> '001'");
    const auto before = snapshot();
    const QString failure = importMembers("BM:text,MC:text\n\"003\",\"" + toGbk(name) + "\"\n\"004\",\"\x81\x20\"\n");
    EXPECT_TRUE(failure.contains(QStringLiteral("第 3 行有无法识别的文字：文件既不是UTF-8编码，也不是GBK编码。"))) << failure.toStdString();
    EXPECT_EQ(differences(snapshot(), before), "");
    // After the mark, a line that is not UTF-8 is refused as such.
    const QString marked = importMembers("\xEF\xBB\xBF" "BM:text,MC:text\n\"003\",\"" + toGbk(name) + "\"\n");
    EXPECT_TRUE(marked.contains(QStringLiteral("第 2 行有无法识别的文字：文件以UTF-8编码的标记开头，这里却不是UTF-8编码。")))
        << marked.toStdString();
    EXPECT_EQ(differences(snapshot(), before), "");
}

// Each failure of an import is a sentence that names the table, the row or cell and what to do;
// the driver's or parser's text follows on a second line at most.
TEST_P(TableExchangeTest, ImportFailuresSayWhatHappenedAndWhatToDo)
{
    // A header row of inline strings naming BM, MC and LSJ, shared by the workbook cases.
    const QByteArray header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>BM</t></is></c>"
                              "<c r=\"B1\" t=\"inlineStr\"><is><t>MC</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>LSJ</t></is></c></row>";
    const auto workbook = [&](const QByteArray& rows) {
        QList<ZipPart> parts = workbookParts("<sheetData>" + header + rows + "</sheetData>");
        parts.append(plainStyles());
        return parts;
    };
    // 101 characters, one more than the 100 the message gives for MC; the message quotes the first
    // 20 followed by ….
    const QString longName(101, QChar(u'商'));
    // G1 is already in BM_SP and the mode is add. G2 and g2 collide, so codes compare without
    // case. The NUL after ab is the third character, written _x0000_ in the sheet. The last three
    // are workbook problems: a column beyond the sheet's range, a formula with no cached value,
    // and a shared string index with no shared strings.
    const struct {
        const char* name;
        ExchangeKind kind;
        bool replace;
        QByteArray dat;
        QList<ZipPart> xlsx;
        QString expected;
    } cases[] = {
        {"a code the table has", ExchangeKind::Dat, false, "BM:text,MC:text\n\"G1\",\"x\"\n", {},
         QStringLiteral("表 BM_SP 文件第 2 行：BM=G1 的一行已经存在（在表中，或在文件前面的行中）：要用文件替换表中原有的数据，"
                        "请选“导入替换”；否则请从文件中删去这一行后再导入")},
        {"a code twice in the file", ExchangeKind::Dat, true,
         wholeTableFile(u"BM_SP", {{{"BM", "\"G2\""}, {"MC", "\"a\""}}, {{"BM", "\"g2\""}, {"MC", "\"b\""}}}), {},
         QStringLiteral("表 BM_SP 文件第 3 行：BM=g2 的一行已经存在")},
        {"a name longer than the column", ExchangeKind::Dat, true,
         wholeTableFile(u"BM_SP", {{{"BM", "\"G2\""}, {"MC", "\"" + longName.toUtf8() + "\""}}}), {},
         QStringLiteral("表 BM_SP 文件第 2 行：列 MC 的文字“%1…”有 101 个字，这一列最多 100 个字：请缩短后再导入")
             .arg(longName.left(20))},
        {"a NUL character in a text", ExchangeKind::Dat, false, QByteArray("BM:text,MC:text\n\"G2\",\"ab") + '\0' + "cd\"\n", {},
         QStringLiteral("表 BM_SP 文件第 2 行：列 MC 的文字在第 3 个字处有空字符（0x00），数据库不能保存它：请在文件中删去这个字符后再导入")},
        {"a NUL character in a cell", ExchangeKind::Excel, false, {},
         workbook("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>G2</t></is></c>"
                  "<c r=\"B2\" t=\"inlineStr\"><is><t>ab_x0000_cd</t></is></c></row>"),
         QStringLiteral("表 BM_SP 文件第 2 行：列 MC 的文字在第 3 个字处有空字符（0x00）")},
        {"a cell beyond the sheet", ExchangeKind::Excel, false, {},
         workbook("<row r=\"2\"><c r=\"ZZZZZZ2\"><v>1</v></c></row>"),
         QStringLiteral("单元格 ZZZZZZ2 超出了工作表的范围")},
        {"a formula without its result", ExchangeKind::Excel, false, {},
         workbook("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>G2</t></is></c><c r=\"C2\"><f>1.5*2</f></c></row>"),
         QStringLiteral("单元格 C2 是公式，文件中没有保存它的计算结果：请用Excel或WPS打开这个文件并保存一次，再导入")},
        {"a shared string that is not there", ExchangeKind::Excel, false, {},
         workbook("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c></row>"),
         QStringLiteral("单元格 A2 引用的共享文字（第 3 项）不存在")},
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        // A fresh folder for each case, so only this case's BM_SP file is present and no other
        // table is imported.
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        const QString file = maintenance::exchangeFile(dir(), "BM_SP", c.kind);
        if (c.kind == ExchangeKind::Dat)
            writeFile("BM_SP.dat", c.dat);
        else
            writeZip(file, c.xlsx);
        const QString failure = failureOf([&] { maintenance::importTables(db(), Administrator, dir(), c.kind, c.replace); });
        EXPECT_TRUE(failure.contains(c.expected)) << c.name << ": " << failure.toStdString();
        const QStringList lines = failure.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2) << c.name << ": " << failure.toStdString();
        // A failure of the workbook names the file; a failure of a row names the row.
        if (c.kind == ExchangeKind::Excel && !c.expected.startsWith(QStringLiteral("表 BM_SP 文件第"))) {
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("表 BM_SP 文件“%1”：").arg(QDir::toNativeSeparators(file))))
                << c.name << ": " << failure.toStdString();
        }
        // Every case leaves all tables as they were before the first case.
        EXPECT_EQ(differences(snapshot(), before), "") << c.name;
    }
}

// A workbook of another program: inline strings, no styles part, the sheet named in lower case.
TEST_P(TableExchangeTest, AWorkbookOfAnotherProgramImports)
{
    // The C2 formula carries its cached result 2.5, and that result is imported; the earlier
    // formula without <v> was refused.
    writeZip(maintenance::exchangeFile(dir(), "BM_SP", ExchangeKind::Excel),
             workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>BM</t></is></c>"
                           "<c r=\"B1\" t=\"inlineStr\"><is><t>MC</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>LSJ</t></is></c></row>"
                           "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>G2</t></is></c>"
                           "<c r=\"B2\" t=\"inlineStr\"><is><t>可乐</t></is></c><c r=\"C2\"><f>1.25*2</f><v>2.5</v></c></row>"
                           "</sheetData>",
                           QStringLiteral("sheet1")));
    maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Excel, false);
    EXPECT_EQ(db().scalar("SELECT MC FROM BM_SP WHERE BM = 'G2'").toString(), QStringLiteral("可乐"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT LSJ FROM BM_SP WHERE BM = 'G2'")), Decimal::fromString(u"2.5"));
}

// A member's date in a workbook, a serial day count shown as a date: up to 9999-12-31 it is
// stored as that day; a later one is refused naming the table, the row and the column, and no
// table changes.
TEST_P(TableExchangeTest, AWorkbookDateAfterTheLastDayIsRefused)
{
    // Style index 1 uses built-in number format 14, a date format, so B2 with s="1" is read as a
    // date.
    const ZipPart dateStyles{QStringLiteral("xl/styles.xml"),
                             spreadsheetXml("styleSheet", "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                                                          "<borders count=\"1\"><border/></borders><cellXfs count=\"2\">"
                                                          "<xf numFmtId=\"0\" fontId=\"0\" borderId=\"0\"/>"
                                                          "<xf numFmtId=\"14\" fontId=\"0\" borderId=\"0\"/></cellXfs>")};
    // In Excel's day count, 45721 is 2025-03-05 and 2958465 is 9999-12-31; the fraction .5 adds
    // noon.
    const struct {
        const char* serial;
        QDateTime stored;  // invalid: refused
    } cases[] = {
        {"45721", QDateTime(QDate(2025, 3, 5), QTime(0, 0))},
        {"2958465", QDateTime(QDate(9999, 12, 31), QTime(0, 0))},
        {"2958465.5", QDateTime(QDate(9999, 12, 31), QTime(12, 0))},
        {"2958465.999999999999", {}},  // the next day to the millisecond
        {"2958466", {}},
        {"3000000", {}},
        {"2147483648", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        QList<ZipPart> parts = workbookParts(
            QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>BM</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>RQ</t></is></c></row>"
                       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>001</t></is></c><c r=\"B2\" s=\"1\"><v>")
            + c.serial + "</v></c></row></sheetData>");
        parts.append(dateStyles);
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        writeZip(maintenance::exchangeFile(dir(), "BM_KH", ExchangeKind::Excel), parts);
        // Member 001 is removed so that the file's 001 row is added instead of colliding.
        db().execute("DELETE FROM BM_KH WHERE BM = '001'");
        const auto before = snapshot();
        const QString failure =
            failureOf([&] { maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Excel, false); });
        if (c.stored.isValid()) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(member("RQ").toDateTime(), c.stored);
        } else {
            // The message quotes the serial as the file holds it.
            EXPECT_TRUE(failure.contains(QStringLiteral("表 BM_KH 文件第 2 行：列 RQ 的值“%1”不是日期").arg(QLatin1String(c.serial))))
                << failure.toStdString();
            EXPECT_EQ(differences(snapshot(), before), "");
        }
    }
}

TEST_P(TableExchangeTest, AFailedImportChangesNoTable)
{
    // Fresh files for every table that has rows.
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat);
    const auto before = snapshot();

    // Adding the export to itself: the first table with rows fails on its first row.
    QString failure = failureOf([&] { maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, false); });
    EXPECT_TRUE(failure.startsWith(QStringLiteral("表 BM_SP 文件第 2 行："))) << failure.toStdString();
    // The whole picture is compared, not only BM_SP.
    EXPECT_EQ(snapshot(), before);

    // Replacing with a line file whose second row has no document number: BM_SP and XSD_ZB,
    // emptied earlier in the run, keep their rows.
    writeFile("XSD_MX.dat", wholeTableFile(u"XSD_MX", {{{"ID", "\"S1\""}, {"DJXH", "1"}, {"SPBM", "\"G1\""}},
                                                      {{"DJXH", "2"}, {"SPBM", "\"G1\""}}}));
    failure = failureOf([&] { maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, true); });
    EXPECT_TRUE(failure.startsWith(QStringLiteral("表 XSD_MX 文件第 3 行："))) << failure.toStdString();
    // The message names the missing column ID.
    EXPECT_TRUE(failure.contains("ID"));
    EXPECT_EQ(snapshot(), before);
    // No transaction is left open on the connection after the failure.
    EXPECT_FALSE(db().inTransaction());

    // An empty goods code, and values that do not convert.
    for (const QMap<QString, QByteArray>& row : QList<QMap<QString, QByteArray>>{
             {{"BM", "\"\""}, {"MC", "\"x\""}}, {{"BM", "\"G9\""}, {"LSJ", "abc"}}, {{"BM", "\"G9\""}, {"TDZ", "yes"}},
             {{"BM", "\"G9\""}, {"LSJ", "1e5"}}}) {
        // Re-exported before each row so that every other file matches the tables and only BM_SP
        // can fail. An empty code, an LSJ that is not a number, yes for TDZ and 1e5 in exponent
        // form are each refused at row 2.
        maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat);
        const QByteArray content = wholeTableFile(u"BM_SP", {row});
        writeFile("BM_SP.dat", content);
        failure = failureOf([&] { maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, true); });
        EXPECT_TRUE(failure.startsWith(QStringLiteral("表 BM_SP 文件第 2 行："))) << content.toStdString() << failure.toStdString();
        EXPECT_EQ(snapshot(), before) << content.toStdString();
    }

    // A missing file skips its table; columns the table lacks are dropped.
    QDir(dir()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir()));
    // Header names in any case map to columns, NOSUCH is dropped, and 2.125 under the declared
    // decimal(6) is kept exactly.
    writeFile("BM_SP.dat", "bm:text,MC:text,NOSUCH:text,lsj:decimal(6)\n\"G2\",\"new\",\"x\",2.125\n");
    maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, false);
    // G1 plus the new G2; with only BM_SP.dat present, BM_KH keeps member 001.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_SP").toInt(), 2);
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT LSJ FROM BM_SP WHERE BM = 'G2'")), Decimal::fromString(u"2.125"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_KH WHERE BM = '001'").toInt(), 1);
}

// Files exported without the cost right lack the cost columns: replacing the tables from them
// would empty every purchase price, stock value, average cost and margin. The administrator's
// "导入替换" is refused before anything is written, naming each table and its missing columns.
TEST_P(TableExchangeTest, ReplacingFromFilesThatLackColumnsIsRefused)
{
    db().execute("UPDATE BM_SP SET JJ = ? WHERE BM = 'G1'", {dec("6.5")});
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 2, ?, ?)",
                 {dec("13"), dec("6.5")});
    db().execute("UPDATE XSD_MX SET ML = ?", {dec("1.25")});
    // Export right without the cost right, so the cost columns are left out of the files.
    const maintenance::ExchangeRights clerk{false, true, false};
    for (ExchangeKind kind : {ExchangeKind::Dat, ExchangeKind::Excel}) {
        SCOPED_TRACE(kind == ExchangeKind::Dat ? "Dat" : "Excel");
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        maintenance::exportTables(db(), clerk, dir(), kind);
        const auto before = snapshot();
        // A change the refused replace must not undo; it is undone by hand below so the picture
        // can be compared with before.
        db().execute("UPDATE BM_SP SET LSJ = 9 WHERE BM = 'G1'");  // a change the replace would undo
        const auto changed = snapshot();
        const QString failure = failureOf([&] { maintenance::importTables(db(), Administrator, dir(), kind, true); });
        const auto file = [&](const char* table) {
            return QDir::toNativeSeparators(maintenance::exchangeFile(dir(), QLatin1String(table), kind));
        };
        EXPECT_TRUE(failure.startsWith(QStringLiteral("“导入替换”会先清空表中原有的数据，而下列文件缺少表中的列"))) << failure.toStdString();
        // One line for each table that lacks columns; XSD_MX lacks both JJ and ML.
        for (const QString& line : {QStringLiteral("表 BM_SP（文件“%1”）缺少：JJ").arg(file("BM_SP")),
                                    QStringLiteral("表 KC_KCDTB（文件“%1”）缺少：KCJE、CBJJ").arg(file("KC_KCDTB")),
                                    QStringLiteral("表 XSD_MX（文件“%1”）缺少：JJ、ML").arg(file("XSD_MX")),
                                    QStringLiteral("表 XSD_ZB（文件“%1”）缺少：ZML").arg(file("XSD_ZB"))})
            EXPECT_TRUE(failure.split('\n').contains(line)) << line.toStdString() << "\n" << failure.toStdString();
        // BM_KH has no cost column, so its file lacks nothing and the table is not named.
        EXPECT_FALSE(failure.contains(QStringLiteral("表 BM_KH（"))) << failure.toStdString();
        // The message points to the add import instead.
        EXPECT_TRUE(failure.contains(QStringLiteral("“导入添加”"))) << failure.toStdString();
        EXPECT_EQ(differences(snapshot(), changed), "");
        EXPECT_FALSE(db().inTransaction());
        // LSJ goes back to SetUp's 3.5; the picture must then equal the one before, so the export
        // itself changed nothing.
        db().execute("UPDATE BM_SP SET LSJ = ? WHERE BM = 'G1'", {dec("3.5")});
        EXPECT_EQ(differences(snapshot(), before), "");
    }
}

// "导入添加" from a file without some columns gives them what a new row gets: the running
// totals start at 0, the others are empty.
TEST_P(TableExchangeTest, AddingFromAFileWithoutSomeColumnsFillsThemAsANewRow)
{
    // The file holds only BM and MC. Every other column must match member 003, inserted by SQL
    // with the same two columns.
    writeFile("BM_KH.dat", "BM:text,MC:text\n\"002\",\"李四\"\n");
    maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, false);
    db().execute("INSERT INTO BM_KH (BM, MC) VALUES ('003', ?)", {QStringLiteral("李四")});
    const db::TableDef& kh = *db::findTable(u"BM_KH");
    QStringList compared;
    for (const db::ColumnDef& c : kh.columns) {
        if (c.name == "BM")
            continue;
        const auto value = [&](const char* code) {
            return db::fromDatabase(c, db().scalar(QStringLiteral("SELECT %1 FROM BM_KH WHERE BM = ?").arg(c.name), {QLatin1String(code)}));
        };
        EXPECT_EQ(value("002"), value("003")) << c.name.toStdString();
        compared << c.name;
    }
    // Confirms the loop covered these columns; ZHYE starts at 0 like a new row's.
    EXPECT_TRUE(compared.contains("ZHYE") && compared.contains("SYJF") && compared.contains("SR"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZHYE FROM BM_KH WHERE BM = '002'")), d("0"));
}

// A folder holding BM_SP.dat and BM_SP.DAT with other rows (copied from a Windows disk): the
// exact name is imported, whatever the order in which the folder lists them.
TEST_P(TableExchangeTest, TheFileOfTheExactNameIsImported)
{
    writeFile("BM_SP.DAT", "BM:text,MC:text\n\"G8\",\"other\"\n");
    writeFile("BM_SP.dat", "BM:text,MC:text\n\"G7\",\"exact\"\n");
    writeFile("BM_SP.Dat", "BM:text,MC:text\n\"G9\",\"third\"\n");
    maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, false);
    // G7 comes only from BM_SP.dat; G8 and G9, from the other two spellings, must be absent.
    EXPECT_EQ(db().scalar("SELECT MC FROM BM_SP WHERE BM = 'G7'").toString(), "exact");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_SP WHERE BM IN ('G8', 'G9')").toInt(), 0);
}

// The files hold password hashes (BM_YG) and members' phones (BM_KH): the owner's alone, as the
// backups are, whatever the umask, also where an earlier export left a file readable by all.
TEST_P(TableExchangeTest, ExportedFilesAreTheOwnersAlone)
{
    // An earlier BM_YG.dat, set below to mode 0604, readable by others.
    QFile earlier(QDir(dir()).filePath("BM_YG.dat"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    ASSERT_TRUE(QFile::setPermissions(earlier.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // Mask 022 would leave new files at 0644, so the exports must set the mode themselves.
    const mode_t umaskBefore = ::umask(022);
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat);
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Excel);
    ::umask(umaskBefore);
    const QFileInfoList written = QDir(dir()).entryInfoList(QDir::Files);
    QStringList names;
    for (const QFileInfo& f : written) {
        names << f.fileName();
        EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0)
            << f.fileName().toStdString();
    }
    // Both kinds were written, including the earlier BM_YG.dat, which now has no group or other
    // bits.
    EXPECT_TRUE(names.contains("BM_YG.dat") && names.contains("BM_YG.xlsx") && names.contains("BM_KH.xlsx"))
        << names.join(' ').toStdString();
}

TEST_P(TableExchangeTest, AFailedExportLeavesThePreviousFiles)
{
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat);
    const auto previous = files();
    // A second warehouse, so a completed export would change BM_CK.dat.
    db().execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', 'second')");

    // A full disk at XSD_MX.
    const QString failure = failureOf([&] {
        // The callback gets each table's name and throws at XSD_MX, as a full disk would.
        maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat, [](int, const QString& table) {
            if (table == "XSD_MX")
                throw std::runtime_error("disk full");
        });
    });
    EXPECT_EQ(failure, "disk full");
    // No file was added or changed, although the new warehouse would have changed BM_CK.dat.
    EXPECT_EQ(files(), previous);

    // A row of GG_XTB that names no table: nothing written, nothing run.
    db().execute("INSERT INTO GG_XTB (MC, SM, XZ) VALUES ('BM_SP;DROP TABLE BM_KH', 'x', 'F')");
    const QString other = folder.file("other");
    ASSERT_TRUE(QDir().mkpath(other));
    // The export fails with the bad name in its text and writes nothing into the fresh folder.
    EXPECT_TRUE(failureOf([&] { maintenance::exportTables(db(), Administrator, other, ExchangeKind::Excel); })
                    .contains("BM_SP;DROP TABLE BM_KH"));
    EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty());
    // The import fails too. Member 001 and warehouse 02 both remain, so no replace ran.
    EXPECT_FALSE(failureOf([&] { maintenance::importTables(db(), Administrator, dir(), ExchangeKind::Dat, true); }).isEmpty());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_KH WHERE BM = '001'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_CK").toInt(), 2);

    // A folder that does not exist.
    EXPECT_FALSE(failureOf([&] { maintenance::exportTables(db(), Administrator, folder.file("missing"), ExchangeKind::Dat); }).isEmpty());
}

TEST_P(TableExchangeTest, AnExportIsOnePictureWhileAnotherWorkstationPosts)
{
    auto other = connect();
    // Called at XSD_MX, in the middle of the export, the callback commits sale S2 from another
    // connection.
    maintenance::exportTables(db(), Administrator, dir(), ExchangeKind::Dat, [&](int, const QString& table) {
        if (table == "XSD_MX")
            sale(*other, "S2");
    });
    // S2 is committed with both lines, yet no file holds it: the export reads every table as of
    // one moment.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM XSD_MX WHERE ID = 'S2'").toInt(), 2);
    const auto written = files();
    EXPECT_FALSE(written.value("XSD_ZB.dat").contains("\"S2\""));
    EXPECT_FALSE(written.value("XSD_MX.dat").contains("\"S2\""));
    EXPECT_TRUE(written.value("XSD_MX.dat").contains("\"S1\""));
}

LANXU_BACKENDS(TableExchangeTest);

TEST(TableExchangeFolderTest, FolderFromSettingsAndFileNames)
{
    TempProgramFolder folder;
    // With no setting, the exchange folder is the backup folder, and an empty setting falls back
    // the same way.
    EXPECT_EQ(maintenance::exchangeFolder(), backupFolder());
    settings::write(settings::dc::tlj, QString());
    EXPECT_EQ(maintenance::exchangeFolder(), backupFolder());
    // A saved folder is then used as given.
    maintenance::saveExchangeFolder("/data/x");
    EXPECT_EQ(maintenance::exchangeFolder(), "/data/x");
    // A typed folder with or without a trailing separator, or written with backslashes, gives the
    // same file path.
    for (const char* typed : {"/data/x", "/data/x/", "\\data\\x\\"})
        EXPECT_EQ(maintenance::exchangeFile(QLatin1String(typed), "BM_SP", ExchangeKind::Dat), "/data/x/BM_SP.dat") << typed;
    // The workbook kind uses the .xlsx suffix.
    EXPECT_EQ(maintenance::exchangeFile("a", "BM_SP", ExchangeKind::Excel), "a/BM_SP.xlsx");
}

}  // namespace
}  // namespace lanxu::test
