// The template files delivered in resources/program/PrintFormat read and print with the
// datasets and variables their windows give them.

#include "base/decimal.h"
#include "print/page_painter.h"
#include "print/report_engine.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

QString delivered(const QString& name)
{
    const QDir source(QStringLiteral(LANXU_SOURCE_DIR));
    return source.filePath(QStringLiteral("resources/program/PrintFormat/") + name);
}

// Writes the pages as a PDF into LANXU_PRINT_PDF_DIR when set, to look at them.
void keepPdf(const RenderedReport& r, const QString& name)
{
    const QString dir = qEnvironmentVariable("LANXU_PRINT_PDF_DIR");
    if (!dir.isEmpty())
        writePdf(r, QDir(dir).filePath(name + QStringLiteral(".pdf")), name);
}

QVariant dec(const char16_t* text)
{
    return Decimal::fromString(text).toVariant();
}

bool containsText(const RenderedReport& r, const QString& text)
{
    for (int p = 0; p < int(r.pages.size()); ++p) {
        if (r.texts(p).contains(text))
            return true;
    }
    return false;
}

}  // namespace

TEST(DeliveredTemplates, SalesDocument)
{
    TableData company({"GSMC", "DH", "DZ"}, {{QStringLiteral("岚序超市"), QStringLiteral("0571-88886666"), QStringLiteral("杭州市文一路 1 号")}});
    TableData header({"ID", "RQ", "SJ", "KHBM", "KHMC", "CKMC", "JBR", "ZDR", "ZJE", "SS", "ZL", "QK", "BZ"});
    header.addRow({QStringLiteral("XS2024031500012"), QDateTime(QDate(2024, 3, 15), QTime()), QStringLiteral("10:30"),
                   QStringLiteral("999"), QStringLiteral("零售客户"), QStringLiteral("总店"), QStringLiteral("张三"),
                   QStringLiteral("管理员"), dec(u"137.50"), dec(u"150"), dec(u"12.5"), dec(u"0"), QString()});
    TableData lines({"SPBM", "SPMC", "DW", "SL", "DJ", "JE", "BZ"});
    for (int i = 1; i <= 50; ++i)
        lines.addRow({QStringLiteral("0101%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("康师傅红烧牛肉面%1").arg(i),
                      QStringLiteral("袋"), dec(u"1"), dec(u"2.75"), dec(u"2.75")});
    ReportData data;
    data.addDataSet(QStringLiteral("BM_GSXX"), company);
    data.addDataSet(QStringLiteral("XSD_ZB"), header);
    data.addDataSet(QStringLiteral("XSD_MX"), lines);
    data.setVariables([](const QString& name) -> QVariant {
        return name == u"DXJE" ? QVariant(QStringLiteral("壹佰叁拾柒元伍角")) : QVariant();
    });
    const RenderedReport r = renderReport(ReportTemplate::load(delivered(QStringLiteral("销售出库单.frf"))), data);
    keepPdf(r, QStringLiteral("销售出库单"));

    ASSERT_EQ(r.pages.size(), 2u);
    const QStringList first = r.texts(0);
    EXPECT_TRUE(first.contains(QStringLiteral("岚序超市")));
    EXPECT_TRUE(first.contains(QStringLiteral("单号：XS2024031500012")));
    EXPECT_TRUE(first.contains(QStringLiteral("日期：2024-03-15 10:30")));
    EXPECT_TRUE(first.contains(QStringLiteral("康师傅红烧牛肉面1")));
    EXPECT_TRUE(r.texts(1).contains(QStringLiteral("商品名称")));
    EXPECT_TRUE(containsText(r, QStringLiteral("137.50")));
    EXPECT_TRUE(containsText(r, QStringLiteral("50")));
    EXPECT_TRUE(containsText(r, QStringLiteral("金额大写：壹佰叁拾柒元伍角")));
    EXPECT_TRUE(containsText(r, QStringLiteral("实收：150.00  找零：12.50")));
    EXPECT_TRUE(r.texts(1).contains(QStringLiteral("第2页  共2页")));
}

TEST(DeliveredTemplates, JournalAndBarcodeLabels)
{
    TableData journal({"DJLX", "ID", "RQ", "MX", "SRJE", "ZCJE"});
    journal.addRow({QStringLiteral("销售出库单"), QStringLiteral("XS001"), QStringLiteral("2024-03-15"),
                    QStringLiteral("999-零售客户"), 80.0, 0.0});
    journal.addRow({QStringLiteral("费用支出单"), QStringLiteral("ZC001"), QStringLiteral("2024-03-15"),
                    QStringLiteral("房租"), 0.0, 1500.5});
    ReportData data;
    data.addDataSet(QStringLiteral("DATA"), journal);
    data.setVariables([](const QString& name) -> QVariant {
        if (name == u"CSRQ" || name == u"CXRQ")
            return QStringLiteral("2024-03-15");
        static const QStringList numbers{"SR", "ZC", "YE", "CSSR", "CSZC", "CSYE", "CXSR", "CXZC", "CXYE"};
        return numbers.contains(name) ? QVariant(1.5) : QVariant();
    });
    const RenderedReport r = renderReport(ReportTemplate::load(delivered(QStringLiteral("流水账打印格式1.frf"))), data);
    keepPdf(r, QStringLiteral("流水账"));
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(r.format.landscape);
    const QStringList texts = r.texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("合计（2 笔）")));
    EXPECT_TRUE(texts.contains(QStringLiteral("80.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1500.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("承上结余    收入：1.50    支出：1.50    余额：1.50")));

    TableData labels({"ID", "XH", "SPBM", "SPMC", "TXH", "SL", "LSJ", "SJ1", "TXM"});
    for (int i = 0; i < 30; ++i)
        labels.addRow({QStringLiteral("000"), i + 1, QStringLiteral("0101"), QStringLiteral("农夫山泉550ml"),
                       QStringLiteral("550ml"), 1, dec(u"2"), dec(u"1.8"), QStringLiteral("6921168509256")});
    ReportData labelData;
    labelData.addDataSet(QStringLiteral("BM_TXM"), labels);
    const RenderedReport l = renderReport(ReportTemplate::load(delivered(QStringLiteral("条形码.frf"))), labelData);
    keepPdf(l, QStringLiteral("条形码"));
    // Three across, eight down: 24 on the first page.
    ASSERT_EQ(l.pages.size(), 2u);
    int bars = 0;
    for (const Primitive& p : l.pages[0].items)
        bars += p.kind == Primitive::Kind::Bars;
    EXPECT_EQ(bars, 24);
    EXPECT_EQ(l.texts(0).count(QStringLiteral("￥2.00")), 24);
}
