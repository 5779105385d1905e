/*
 * Tests printSale, which prints a sale through a DocumentPrint job, optionally sends a text ticket
 * to a TicketPort and prints up to two extra copies from templates, ending with one message. The
 * fixture creates a SQLite database with company data and writes a ticket format and two copy
 * templates into the PrintFormat folder. It records UI messages, print jobs and the bytes sent to
 * the port. Each test sets SalesPrintSettings and checks what was printed, in which order, how
 * often save ran and what was shown.
 */
#include "base/gbk_codec.h"
#include "print/sales_print.h"
#include "support/recording_print_output.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace lanxu::print {
namespace {

class SalesPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = test::openBackend(test::Backend::SQLite);
        db().execScript({
            QStringLiteral("CREATE TABLE GG_DJ (DM VARCHAR(10) COLLATE NOCASE PRIMARY KEY, MC VARCHAR(50), DZ VARCHAR(100))"),
            QStringLiteral("CREATE TABLE BM_GSXX (GSMC VARCHAR(100), DH VARCHAR(50), DZ VARCHAR(100))"),
            QStringLiteral("INSERT INTO BM_GSXX (GSMC, DH, DZ) VALUES ('岚序商店', '0571-1', '杭州')"),
        });
        QDir(folder.path()).mkpath(QStringLiteral("PrintFormat"));
        // The ticket test expects this format to yield an id line and a line with the item name
        // followed by the amount padded to 8 characters.
        writeFile("PrintFormat/xpjlt.piv", "[Title]\nCount=1\nT0=NO.[id]\n[Data]\nCount=1\nD0=[spmc][je,8]\n");
        writeFile("PrintFormat/copy1.frf", "[title height=10]\ntext x=0 y=0 w=100 h=8 text=\"副本一\"\n");
        writeFile("PrintFormat/copy2.frf", "[title height=10]\ntext x=0 y=0 w=100 h=8 text=\"副本二\"\n");
        header.addRow({QStringLiteral("XS001"), Decimal(10).toVariant()});
        lines.addRow({QStringLiteral("可乐"), Decimal(10).toVariant()});
        ticket.id = QStringLiteral("XS001");
        ticket.lines = {{QStringLiteral("0101"), QStringLiteral("可乐"), Decimal(1), Decimal(10), Decimal(10), {}}};
    }

    db::Database& db() { return *backend.db; }
    void writeFile(const char* name, const QByteArray& text)
    {
        QFile f(folder.file(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    DocumentPrint job()
    {
        DocumentPrint j;
        j.code = QStringLiteral("xsd");
        j.title = QStringLiteral("销售出库单");
        // save counts its calls and reports success, so a test can tell whether printSale called
        // it.
        j.save = [this] {
            ++saves;
            return true;
        };
        j.data.addDataSet(QStringLiteral("XSD_ZB"), header);
        j.data.addDataSet(QStringLiteral("XSD_MX"), lines);
        j.table = &lines;
        return j;
    }
    TicketPort port()
    {
        // With portBroken set, the port throws std::runtime_error as a failing write would;
        // otherwise the bytes are kept in sent, one entry per call.
        return [this](const QByteArray& bytes) {
            if (portBroken)
                throw std::runtime_error("I/O 错误：无法打开端口“LPT1”");
            sent.append(bytes);
        };
    }
    QStringList printedTexts() const
    {
        QStringList out;
        for (const auto& j : output.jobs)
            out << j.report.texts(0).join('|');
        return out;
    }

    test::TempProgramFolder folder;
    test::RecordingUi ui;
    test::RecordingPrintOutput output;
    test::BackendDb backend;
    TableData header{{QStringLiteral("ID"), QStringLiteral("ZJE")}};
    TableData lines{{QStringLiteral("SPMC"), QStringLiteral("JE")}};
    sales::TicketDocument ticket;
    int saves = 0;
    bool portBroken = false;
    QByteArrayList sent;
};

TEST_F(SalesPrintTest, AnUnapprovedSaleIsRefusedWhenTheSettingSaysSo)
{
    SalesPrintSettings s;
    s.unapprovedRefused = true;
    // With unapprovedRefused set, passing false as the third argument is refused with a message
    // and no save or print, while passing true below prints normally.
    EXPECT_FALSE(printSale(db(), s, false, job(), ticket, port()));
    EXPECT_EQ(ui.texts(), QStringList{"本单据未审核，不能打印！"});
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(output.jobs.empty());

    ui.clear();
    EXPECT_TRUE(printSale(db(), s, true, job(), ticket, port()));
    EXPECT_EQ(ui.texts(), QStringList{"打印成功"});
    EXPECT_EQ(output.jobs.size(), 1u);
}

TEST_F(SalesPrintTest, TicketThenTheExtraCopiesThenOneMessage)
{
    SalesPrintSettings s;
    s.textTicket = true;
    s.extra1 = true;
    s.extra1Template = QStringLiteral("copy1.frf");
    s.extra2 = true;
    s.extra2Template = QStringLiteral("copy2.frf");
    EXPECT_TRUE(printSale(db(), s, false, job(), ticket, port()));
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(sent.size(), 1);
    // The expected ticket is fixed leading bytes, the id line, the item name in GBK, the amount
    // padded to 8 characters and fixed trailing bytes, all in a single write.
    EXPECT_EQ(sent[0], QByteArray("\x1C\x26NO.XS001\r\n", 12) + toGbk(u"可乐") + "   10.00\r\n" + QByteArray("\x1C\x2E", 2));
    EXPECT_EQ(printedTexts(), (QStringList{"副本一", "副本二"}));
    EXPECT_EQ(ui.texts(), QStringList{"打印成功"});
}

TEST_F(SalesPrintTest, PreviewsClosedWithoutPrintingAreNotReportedAsPrinted)
{
    SalesPrintSettings s;
    s.extra1 = true;
    s.extra1Template = QStringLiteral("copy1.frf");
    // The recorded previews close without printing, so printSale returns false and shows no
    // message, yet both the document and the extra copy are offered.
    output.printsFromPreview = false;
    EXPECT_FALSE(printSale(db(), s, true, job(), ticket, port()));
    EXPECT_EQ(output.jobs.size(), 2u) << "the extra copy is offered all the same";
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(SalesPrintTest, AnUnwritableTicketPortStopsBeforeTheCopies)
{
    SalesPrintSettings s;
    s.textTicket = true;
    s.extra1 = true;
    s.extra1Template = QStringLiteral("copy1.frf");
    portBroken = true;
    // A port failure shows a single error, and no template job is started afterwards, not even the
    // document's.
    EXPECT_FALSE(printSale(db(), s, true, job(), ticket, port()));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, test::Shown::Error);
    EXPECT_TRUE(output.jobs.empty());
}

TEST_F(SalesPrintTest, ExtraCopyTemplatesStayInThePrintFormatFolder)
{
    SalesPrintSettings s;
    s.extra1 = true;
    // A copy template path that leaves PrintFormat is not printed: only the document prints,
    // printSale returns false and no success message appears.
    s.extra1Template = QStringLiteral("../Default.ini");
    EXPECT_FALSE(printSale(db(), s, true, job(), ticket, port()));
    EXPECT_EQ(output.jobs.size(), 1u) << "the document itself is printed";
    EXPECT_FALSE(ui.texts().contains("打印成功"));
}

}  // namespace
}  // namespace lanxu::print
