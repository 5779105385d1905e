/*
 * Drives printDocument and printReport end to end. The template file name is looked up in GG_DJ by
 * print code and loaded from the PrintFormat folder of a temporary program folder. When that
 * fails, printing falls back to a built-in template or a plain table print. A document job first
 * calls its save callback and stops if the save fails. It then previews or prints directly,
 * depending on a setting and the job's flag. The outcome is reported as a PrintResult plus
 * messages captured by a recording UI, while a recording print output keeps each job's kind, title
 * and rendered pages. The fixture's header and lines tables are shared by every job that
 * salesPrint and listPrint build.
 */
#include "db/database.h"
#include "base/decimal.h"
#include "print/print_route.h"
#include "base/settings.h"
#include "support/recording_print_output.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

// The title band reads the company row, the header ID and the DXJE variable. The data band repeats
// once per XSD_MX row, which gives the four texts asserted in order below.
const char* const SalesTemplate = R"([page]
paper=A4
[title height=20]
text x=0 y=0 w=190 h=8 text="[BM_GSXX.GSMC]销售出库单" align=center
text x=0 y=10 w=190 h=6 text="单号：[XSD_ZB.ID]  金额大写：[DXJE]"
[data height=6 dataset=XSD_MX]
text x=0 y=0 w=100 h=6 text="[XSD_MX.SPMC]"
)";

class PrintRouteTest : public ::testing::Test {
protected:
    // DM is declared COLLATE NOCASE, so a row stored as "XSD" is found for code "xsd". The
    // PrintFormat folder must exist before writeTemplate opens files in it. The header's ZJE
    // 12345.67 is the amount later expected as "壹万贰仟叁佰肆拾伍元陆角柒分".
    void SetUp() override
    {
        backend = test::openBackend(test::Backend::SQLite);
        db().execScript({
            QStringLiteral("CREATE TABLE GG_DJ (DM VARCHAR(10) COLLATE NOCASE PRIMARY KEY, MC VARCHAR(50), DZ VARCHAR(100))"),
            QStringLiteral("CREATE TABLE BM_GSXX (GSMC VARCHAR(100), DH VARCHAR(50), DZ VARCHAR(100))"),
            QStringLiteral("INSERT INTO BM_GSXX (GSMC, DH, DZ) VALUES ('岚序商店', '0571-1', '杭州')"),
        });
        QDir(folder.path()).mkpath(QStringLiteral("PrintFormat"));
        header.addRow({QStringLiteral("XS001"), Decimal::fromString(u"12345.67").toVariant()});
        lines.addRow({QStringLiteral("可乐"), Decimal::fromString(u"3").toVariant()});
        lines.addRow({QStringLiteral("雪碧"), Decimal::fromString(u"4").toVariant()});
    }

    db::Database& db() { return *backend.db; }

    // DM is the primary key, so any earlier row for the code is deleted before inserting. dz may
    // be a null or empty QVariant, which the missing-template cases rely on.
    void setRow(const QString& code, const QVariant& dz)
    {
        db().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = ?"), {code});
        db().execute(QStringLiteral("INSERT INTO GG_DJ (DM, MC, DZ) VALUES (?, ?, ?)"), {code, QStringLiteral("格式"), dz});
    }

    // A failing ASSERT here returns only from this helper, not from the calling test.
    void writeTemplate(const QString& name, const QByteArray& text)
    {
        QFile f(folder.file(QStringLiteral("PrintFormat/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The save lambda counts each call and returns saveSucceeds, so tests can check that saving
    // happens once and make it fail. It captures this, so the job must not outlive the fixture.
    // table points at the fixture's lines, which the table-print fallback prints.
    DocumentPrint salesPrint()
    {
        DocumentPrint job;
        job.code = QStringLiteral("xsd");
        job.title = QStringLiteral("销售出库单");
        job.save = [this] {
            ++saves;
            return saveSucceeds;
        };
        job.data.addDataSet(QStringLiteral("XSD_ZB"), header);
        job.data.addDataSet(QStringLiteral("XSD_MX"), lines);
        job.data.setVariables(documentVariables(header));
        job.table = &lines;
        return job;
    }

    // A report job carries no datasets of its own, only the lines table and a caption. The caption
    // becomes the title of the table print.
    ReportPrint listPrint()
    {
        ReportPrint job;
        job.code = QStringLiteral("bb_xsd");
        job.caption = QStringLiteral("销售出库单查询");
        job.table = &lines;
        return job;
    }

    test::TempProgramFolder folder;
    test::BackendDb backend;
    test::RecordingUi ui;
    test::RecordingPrintOutput output;
    TableData header{{"ID", "ZJE"}};
    TableData lines{{"SPMC", "JE"}};
    // Counts calls to the document save callback; tests reset it between cases where needed.
    int saves = 0;
    bool saveSucceeds = true;
};

}  // namespace

TEST_F(PrintRouteTest, TemplateOfTheCodeWithCompanyRecordAndAmountInCapitals)
{
    // The row is stored upper-case while the job's code is "xsd"; the lookup succeeds only because
    // of NOCASE.
    setRow(QStringLiteral("XSD"), QStringLiteral("销售出库单.frf"));  // the code is found without case
    writeTemplate(QStringLiteral("销售出库单.frf"), SalesTemplate);
    DocumentPrint job = salesPrint();

    EXPECT_EQ(printDocument(db(), job), PrintResult::Printed);
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(output.jobs.size(), 1u);
    EXPECT_EQ(output.jobs[0].kind, test::PrintedJob::Preview);
    EXPECT_EQ(output.jobs[0].title, QStringLiteral("销售出库单"));
    const QStringList texts = output.jobs[0].report.texts(0);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("岚序商店销售出库单"),
                                  QStringLiteral("单号：XS001  金额大写：壹万贰仟叁佰肆拾伍元陆角柒分"),
                                  QStringLiteral("可乐"), QStringLiteral("雪碧")}));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印成功")});
}

// Four ways a template can be missing: no row, a null name, an empty name and a name whose file is
// absent. Each must still print, either through the job's built-in template or, without one,
// through a table of the lines.
TEST_F(PrintRouteTest, MissingTemplatePrintsTheBuiltInReportAndSaysPrinted)
{
    struct Case {
        const char* name;
        bool row;
        QVariant dz;
    } cases[] = {
        {"no row", false, {}},
        {"null file name", true, QVariant(QMetaType(QMetaType::QString))},
        {"empty file name", true, QStringLiteral("")},
        {"file not there", true, QStringLiteral("没有这个文件.frf")},
    };
    for (const Case& c : cases) {
        // Clearing the whole table makes the "no row" case truly have no GG_DJ row at all.
        db().execute(QStringLiteral("DELETE FROM GG_DJ"));
        if (c.row)
            setRow(QStringLiteral("xsd"), c.dz);
        output.jobs.clear();
        ui.clear();

        // The window's own report.
        DocumentPrint job = salesPrint();
        job.builtIn = [] {
            return ReportTemplate::parse(QStringLiteral("[title height=10]\ntext x=0 y=0 w=100 h=8 text=\"内置：[XSD_ZB.ID]\""));
        };
        EXPECT_EQ(printDocument(db(), job), PrintResult::Printed) << c.name;
        ASSERT_EQ(output.jobs.size(), 1u) << c.name;
        EXPECT_EQ(output.jobs[0].report.texts(0), QStringList{QStringLiteral("内置：XS001")}) << c.name;
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印成功")}) << c.name;

        // Without one: the lines as a table titled with the window caption.
        DocumentPrint plain = salesPrint();
        EXPECT_EQ(printDocument(db(), plain), PrintResult::Printed) << c.name;
        ASSERT_EQ(output.jobs.size(), 2u) << c.name;
        const QStringList texts = output.jobs[1].report.texts(0);
        // No column captions are set, so the table print shows the column names SPMC and JE. The
        // decimal 3 prints as "3", and the title is the job's title.
        EXPECT_EQ(texts.mid(0, 5), (QStringList{QStringLiteral("销售出库单"), QStringLiteral("SPMC"),
                                                QStringLiteral("JE"), QStringLiteral("可乐"), QStringLiteral("3")}))
            << c.name;
        EXPECT_TRUE(texts.contains(QStringLiteral("第1页")));
    }
}

// Only the setting "T" together with followDirectPrintSetting prints directly. A missing key, "F",
// or a job that ignores the setting all preview.
TEST_F(PrintRouteTest, DirectPrintSettingAndAlwaysPreview)
{
    setRow(QStringLiteral("xsd"), QStringLiteral("销售出库单.frf"));
    writeTemplate(QStringLiteral("销售出库单.frf"), SalesTemplate);
    struct Case {
        const char* yl;  // nullptr: no key
        bool follows;
        test::PrintedJob::Kind expected;
    } cases[] = {
        {nullptr, true, test::PrintedJob::Preview},
        {"F", true, test::PrintedJob::Preview},
        {"T", true, test::PrintedJob::Print},
        {"T", false, test::PrintedJob::Preview},  // member recharge, other income and expense
    };
    for (const Case& c : cases) {
        // Removing the settings file makes the key absent for the nullptr case, and stops a value
        // from an earlier case from leaking into the next.
        QFile::remove(settings::filePath());
        if (c.yl)
            settings::write(settings::xsd::yl, QString::fromLatin1(c.yl));
        output.jobs.clear();
        ui.clear();
        DocumentPrint job = salesPrint();
        job.followDirectPrintSetting = c.follows;
        EXPECT_EQ(printDocument(db(), job), PrintResult::Printed);
        ASSERT_EQ(output.jobs.size(), 1u);
        EXPECT_EQ(output.jobs[0].kind, c.expected) << (c.yl ? c.yl : "none") << c.follows;
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("打印成功")});
    }

    // Report windows always preview.
    settings::write(settings::xsd::yl, QStringLiteral("T"));
    output.jobs.clear();
    ReportPrint report = listPrint();
    printReport(db(), report);
    ASSERT_EQ(output.jobs.size(), 1u);
    EXPECT_EQ(output.jobs[0].kind, test::PrintedJob::Preview);
}

TEST_F(PrintRouteTest, FailedSavePrintsNothing)
{
    setRow(QStringLiteral("xsd"), QStringLiteral("销售出库单.frf"));
    writeTemplate(QStringLiteral("销售出库单.frf"), SalesTemplate);
    // With the save failing, the job returns Failed after exactly one save attempt, and no output
    // or message follows.
    saveSucceeds = false;
    DocumentPrint job = salesPrint();
    EXPECT_EQ(printDocument(db(), job), PrintResult::Failed);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(output.jobs.empty());
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(PrintRouteTest, DamagedTemplateOrUnsafeNameStopsDocumentsAndSendsReportsToTheTablePrint)
{
    // The h=abc text line is the template's fourth line; the expected error message names that
    // line and value.
    writeTemplate(QStringLiteral("坏.frf"), "[page]\npaper=A4\n[data height=6 dataset=XSD_MX]\ntext x=0 y=0 w=10 h=abc\n");
    struct Case {
        const char* dz;
        const char* error;
    } cases[] = {
        {"坏.frf", "打印模板“坏.frf”第 4 行有误：“h”的值“abc”不是数字"},
        {"../坏.frf", "打印格式文件名“../坏.frf”无效：只能是 PrintFormat 文件夹中的文件名。"},
        {"C:\\PrintFormat\\坏.frf", "打印格式文件名“C:\\PrintFormat\\坏.frf”无效"},
    };
    for (const Case& c : cases) {
        setRow(QStringLiteral("xsd"), QString::fromUtf8(c.dz));
        setRow(QStringLiteral("bb_xsd"), QString::fromUtf8(c.dz));
        output.jobs.clear();
        ui.clear();

        DocumentPrint job = salesPrint();
        EXPECT_EQ(printDocument(db(), job), PrintResult::Failed) << c.dz;
        // A bad template is found only after the save has already run. saves is reset so the next
        // case again expects exactly 1.
        EXPECT_EQ(saves, 1) << "the document stays saved";
        saves = 0;
        EXPECT_TRUE(output.jobs.empty()) << c.dz;
        ASSERT_EQ(ui.shown.size(), 1u) << c.dz;
        EXPECT_EQ(ui.shown[0].kind, test::Shown::Error);
        EXPECT_TRUE(ui.shown[0].text.startsWith(QString::fromUtf8(c.error))) << ui.shown[0].text.toStdString();

        ui.clear();
        ReportPrint report = listPrint();
        report.footer = QStringLiteral("合计");
        // The report job silently falls back to a landscape table print, with the footer text
        // placed before the page number.
        printReport(db(), report);
        EXPECT_TRUE(ui.shown.empty()) << "the fallback says nothing";
        ASSERT_EQ(output.jobs.size(), 1u);
        EXPECT_EQ(output.jobs[0].kind, test::PrintedJob::Preview);
        EXPECT_EQ(output.jobs[0].title, QStringLiteral("销售出库单查询"));
        const RenderedReport& r = output.jobs[0].report;
        EXPECT_TRUE(r.format.landscape);
        EXPECT_EQ(r.texts(0).first(), QStringLiteral("销售出库单查询"));
        EXPECT_TRUE(r.texts(0).contains(QStringLiteral("合计    第1页")));
    }
}

// The GG_DJ row is read on a job's first print and kept for that job. Changing the row affects
// only a newly built job. The second template's lower-case "data" and "spmc" still resolve to the
// rows, as shown by "二：可乐".
TEST_F(PrintRouteTest, ReportReadsItsRowOnceWhileTheWindowKeepsIt)
{
    setRow(QStringLiteral("bb_xsd"), QStringLiteral("列表一.frf"));
    writeTemplate(QStringLiteral("列表一.frf"), "[data height=6 dataset=DATA]\ntext x=0 y=0 w=50 h=6 text=\"一：[DATA.SPMC]\"\n");
    writeTemplate(QStringLiteral("列表二.frf"), "[data height=6 dataset=data]\ntext x=0 y=0 w=50 h=6 text=\"二：[data.spmc]\"\n");
    ReportPrint report = listPrint();
    printReport(db(), report);
    setRow(QStringLiteral("bb_xsd"), QStringLiteral("列表二.frf"));
    printReport(db(), report);
    ReportPrint reopened = listPrint();
    printReport(db(), reopened);

    ASSERT_EQ(output.jobs.size(), 3u);
    EXPECT_EQ(output.jobs[0].report.texts(0).first(), QStringLiteral("一：可乐"));
    EXPECT_EQ(output.jobs[1].report.texts(0).first(), QStringLiteral("一：可乐"));
    EXPECT_EQ(output.jobs[2].report.texts(0).first(), QStringLiteral("二：可乐"));
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("打印成功"), QStringLiteral("打印成功"), QStringLiteral("打印成功")}));
}

// Three ways a document job produces no printed page. Each must return NotPrinted and never show
// the job's own success text.
TEST_F(PrintRouteTest, NothingPrintedIsNeverReportedAsPrinted)
{
    writeTemplate(QStringLiteral("空.frf"), "[data height=6 dataset=XSD_MX]\ntext x=0 y=0 w=50 h=6 text=\"[XSD_MX.SPMC]\"\n");
    writeTemplate(QStringLiteral("销售出库单.frf"), SalesTemplate);
    struct Case {
        const char* name;
        QString dz;
        bool emptyLines;
        bool builtInEmpty;
        bool printsFromPreview;
        bool previewed;
    } cases[] = {
        {"an empty built-in report", QString(), false, true, true, false},
        {"a template without a band that prints", QStringLiteral("空.frf"), true, false, true, false},
        {"the preview closed without printing", QStringLiteral("销售出库单.frf"), false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the first case c.dz is a null QString, so the row has no file name and printing
        // falls back to builtIn.
        setRow(QStringLiteral("xsd"), c.dz);
        output.jobs.clear();
        output.printsFromPreview = c.printsFromPreview;
        ui.clear();
        TableData none{{"SPMC", "JE"}};
        DocumentPrint job = salesPrint();
        if (c.emptyLines)
            job.data.addDataSet(QStringLiteral("XSD_MX"), none);
        if (c.builtInEmpty)
            job.builtIn = [] { return ReportTemplate{}; };
        job.successText = QStringLiteral("打印完成！");
        job.successCaption = QStringLiteral("提示：");

        EXPECT_EQ(printDocument(db(), job), PrintResult::NotPrinted);
        EXPECT_EQ(output.jobs.size(), c.previewed ? 1u : 0u);
        EXPECT_FALSE(ui.texts().contains(QStringLiteral("打印完成！"))) << ui.texts().join(u'|').toStdString();
        // When nothing reached the output, one message appears with the job's successCaption. When
        // the preview was shown but closed without printing, no message appears.
        if (!c.previewed) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, QStringLiteral("没有可打印的内容。"));
            EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示："));
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
    }

    // A report window's preview closed without printing says nothing either.
    output.jobs.clear();
    ui.clear();
    ReportPrint report = listPrint();
    printReport(db(), report);
    EXPECT_EQ(output.jobs.size(), 1u);
    EXPECT_TRUE(ui.shown.empty());
}
