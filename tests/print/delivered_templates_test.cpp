// The template files delivered in resources/program/PrintFormat read and print with the
// datasets and variables their windows give them.

#include "base/decimal.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "print/page_painter.h"
#include "print/print_route.h"
#include "print/recordset_data.h"
#include "print/report_engine.h"
#include "support/test_env.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

// Builds the path of a delivered template from the source tree given by LANXU_SOURCE_DIR, so the
// tests read the shipped files themselves. The file may not exist; callers check with
// QFileInfo::exists or let ReportTemplate::load deal with it.
QString delivered(const QString& name)
{
    const QDir source(QStringLiteral(LANXU_SOURCE_DIR));
    return source.filePath(QStringLiteral("resources/program/PrintFormat/") + name);
}

// Writes the pages as a PDF into LANXU_PRINT_PDF_DIR when set, to look at them.
void keepPdf(const RenderedReport& r, const QString& name)
{
    // An unset or empty variable writes nothing. The assertions never depend on the PDF; it exists
    // only for a person to look at.
    const QString dir = qEnvironmentVariable("LANXU_PRINT_PDF_DIR");
    if (!dir.isEmpty())
        writePdf(r, QDir(dir).filePath(name + QStringLiteral(".pdf")), name);
}

// Overload for u"..." literals. Values go through Decimal::fromString, so templates receive
// Decimal variants rather than doubles.
QVariant dec(const char16_t* text)
{
    return Decimal::fromString(text).toVariant();
}

// Overload for plain char literals, as used in the document case table. The text is read as
// Latin-1, which holds for the digit, sign and point strings passed here.
QVariant dec(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text)).toVariant();
}

// Returns true on the first page that has a text item equal to the whole string;
// QStringList::contains compares whole items, not substrings. A report with no pages gives false.
bool containsText(const RenderedReport& r, const QString& text)
{
    for (int p = 0; p < int(r.pages.size()); ++p) {
        if (r.texts(p).contains(text))
            return true;
    }
    return false;
}

// 'count' label lines of one goods: its name, size, retail and member price and barcode.
TableData labelRows(int count, const QString& name, const QString& size, const char16_t* price,
                    const char16_t* memberPrice, const QString& barcode)
{
    // These are the columns both label templates read. Each row gets id "000", a sequence number
    // from 1 to count, goods code "0101" and quantity 1. With count 0 the table has columns but no
    // rows.
    TableData labels({"ID", "XH", "SPBM", "SPMC", "TXH", "SL", "LSJ", "SJ1", "TXM"});
    for (int i = 0; i < count; ++i)
        labels.addRow({QStringLiteral("000"), i + 1, QStringLiteral("0101"), name, size, 1, dec(price),
                       dec(memberPrice), barcode});
    return labels;
}

}  // namespace

// Fifty detail lines are enough to run the sales template past one page. The test then checks the
// header on page one, the repeated column heading and page footer on page two, and the totals
// somewhere in the report.
TEST(DeliveredTemplates, SalesDocument)
{
    // Company dataset with exactly one row, read by the title band for the shop name.
    TableData company({"GSMC", "DH", "DZ"}, {{QStringLiteral("岚序超市"), QStringLiteral("0571-88886666"), QStringLiteral("杭州市文一路 1 号")}});
    TableData header({"ID", "RQ", "SJ", "KHBM", "KHMC", "CKMC", "JBR", "ZDR", "ZJE", "SS", "ZL", "QK", "BZ"});
    // RQ is the date at midnight and SJ is a separate time string. The assertion "日期：2024-03-15
    // 10:30" shows the template joins the two. ZJE 137.50, SS 150 and ZL 12.5 are later expected
    // as "137.50", "150.00" and "12.50", so the template formats them to two decimals.
    header.addRow({QStringLiteral("XS2024031500012"), QDateTime(QDate(2024, 3, 15), QTime()), QStringLiteral("10:30"),
                   QStringLiteral("999"), QStringLiteral("零售客户"), QStringLiteral("总店"), QStringLiteral("张三"),
                   QStringLiteral("管理员"), dec(u"137.50"), dec(u"150"), dec(u"12.5"), dec(u"0"), QString()});
    TableData lines({"SPBM", "SPMC", "DW", "SL", "DJ", "JE", "BZ"});
    // Goods codes are zero-padded to three digits; for example, i = 7 gives "0101007". The
    // two-page assertion depends on this count of 50.
    for (int i = 1; i <= 50; ++i)
        lines.addRow({QStringLiteral("0101%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("康师傅红烧牛肉面%1").arg(i),
                      QStringLiteral("袋"), dec(u"1"), dec(u"2.75"), dec(u"2.75")});
    ReportData data;
    data.addDataSet(QStringLiteral("BM_GSXX"), company);
    data.addDataSet(QStringLiteral("XSD_ZB"), header);
    data.addDataSet(QStringLiteral("XSD_MX"), lines);
    // Only DXJE has a value; any other name yields an invalid QVariant. The capital amount is
    // supplied here as text, so this test checks only where the template places it, not how it is
    // computed.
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
    // The footer shows the total page count, so the engine already knows it is 2 when it lays out
    // page two.
    EXPECT_TRUE(r.texts(1).contains(QStringLiteral("第2页  共2页")));
}

TEST(DeliveredTemplates, JournalAndBarcodeLabels)
{
    TableData journal({"DJLX", "ID", "RQ", "MX", "SRJE", "ZCJE"});
    // SRJE and ZCJE are plain doubles here, not Decimals. They still print as "80.00" and
    // "1500.50".
    journal.addRow({QStringLiteral("销售出库单"), QStringLiteral("XS001"), QStringLiteral("2024-03-15"),
                    QStringLiteral("999-零售客户"), 80.0, 0.0});
    journal.addRow({QStringLiteral("费用支出单"), QStringLiteral("ZC001"), QStringLiteral("2024-03-15"),
                    QStringLiteral("房租"), 0.0, 1500.5});
    ReportData data;
    data.addDataSet(QStringLiteral("DATA"), journal);
    // Both date variables return the same string, and the nine number variables all return 1.5.
    // The carry-over line therefore reads 1.50 for income, expense and balance. Any other name
    // gets an invalid QVariant.
    data.setVariables([](const QString& name) -> QVariant {
        if (name == u"CSRQ" || name == u"CXRQ")
            return QStringLiteral("2024-03-15");
        static const QStringList numbers{"SR", "ZC", "YE", "CSSR", "CSZC", "CSYE", "CXSR", "CXZC", "CXYE"};
        return numbers.contains(name) ? QVariant(1.5) : QVariant();
    });
    const RenderedReport r = renderReport(ReportTemplate::load(delivered(QStringLiteral("流水账打印格式1.frf"))), data);
    keepPdf(r, QStringLiteral("流水账"));
    ASSERT_EQ(r.pages.size(), 1u);
    // Orientation comes from the delivered template's page section, not from the data.
    EXPECT_TRUE(r.format.landscape);
    const QStringList texts = r.texts(0);
    // The "2 笔" in the total counts the two journal rows.
    EXPECT_TRUE(texts.contains(QStringLiteral("合计（2 笔）")));
    EXPECT_TRUE(texts.contains(QStringLiteral("80.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1500.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("承上结余    收入：1.50    支出：1.50    余额：1.50")));

    // Thirty labels at 24 per page leave 6 for page two; the assertion below requires exactly two
    // pages.
    const TableData labels = labelRows(30, QStringLiteral("农夫山泉550ml"), QStringLiteral("550ml"), u"2", u"1.8",
                                       QStringLiteral("6921168509256"));
    ReportData labelData;
    labelData.addDataSet(QStringLiteral("BM_TXM"), labels);
    const RenderedReport l = renderReport(ReportTemplate::load(delivered(QStringLiteral("条形码.frf"))), labelData);
    keepPdf(l, QStringLiteral("条形码"));
    // Three across, eight down: 24 on the first page.
    ASSERT_EQ(l.pages.size(), 2u);
    // Counts barcode primitives on page one only; each Bars item adds 1, because the bool converts
    // to 0 or 1.
    int bars = 0;
    for (const Primitive& p : l.pages[0].items)
        bars += p.kind == Primitive::Kind::Bars;
    EXPECT_EQ(bars, 24);
    // The retail price "2" prints once per label as "￥2.00".
    EXPECT_EQ(l.texts(0).count(QStringLiteral("￥2.00")), 24);
}

namespace {

// One delivered print code: its header and line rows as the window holds them, and texts its
// print must show (number, a line, the totals).
struct DocumentCase {
    // Print code looked up through templateNameForCode in the migrated database.
    const char* code;
    // Table name, used both for the INSERT and as the dataset name the template reads.
    const char* header;
    QVariantMap headerRow;
    // The lines dataset is added only when this string is non-empty.
    const char* lines;  // "" for a single-record document
    std::vector<QVariantMap> lineRows;
    // Each string must equal a whole text item on page one.
    QStringList expected;
};

// Builds a map from key/value pairs, with keys read as Latin-1. A repeated key keeps its last
// value, because QMap::insert replaces it.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// The column list comes from keys() and the placeholders and parameters from iteration. Both
// follow QMap's key order, so columns and values line up. Table and column names are spliced into
// the SQL text; only the values are bound.
void insertRow(db::Database& db, const QString& table, const QVariantMap& values)
{
    QStringList marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        marks << QStringLiteral("?");
        params << it.value();
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, values.keys().join(u','), marks.join(u',')),
               params);
}

// Midnight of 2024-03-15. Every document in the case table uses this as RQ.
QDateTime day() { return QDateTime(QDate(2024, 3, 15), QTime()); }

std::vector<DocumentCase> documentCases()
{
    // One goods line of document D001, with sequence n and code "010" followed by n; for example,
    // n = 2 gives "0102".
    const auto goodsLine = [](int n, const char* sl, const char* dj, const char* je) {
        return row({{"ID", "D001"}, {"DJXH", n}, {"SPBM", QStringLiteral("010%1").arg(n)},
                    {"SPMC", QStringLiteral("鲜牛奶%1").arg(n)}, {"DW", QStringLiteral("盒")}, {"SL", dec(sl)},
                    {"DJ", dec(dj)}, {"JE", dec(je)}});
    };
    // The two lines are 2 × 3.5 = 7 and 1 × 5.25 = 5.25. Their sum, 12.25, matches the ZJE that
    // the goods documents carry in their headers.
    const std::vector<QVariantMap> goods = {goodsLine(1, "2", "3.5", "7"), goodsLine(2, "1", "5.25", "5.25")};
    // One settlement line of D001 pointing at another document. Its QK is set equal to its ZJE.
    const auto settled = [](const char* kind, const char* number, const char* zje, const char* bcsk) {
        return row({{"ID", "D001"}, {"DJLX", QString::fromUtf8(kind)}, {"DJ_ID", number}, {"RQ", day()},
                    {"ZJE", dec(zje)}, {"QK", dec(zje)}, {"BCSK", dec(bcsk)}});
    };
    // Several expected texts are column sums of the lines. For skd, ZJE 100 + 80 = 180.00 and BCSK
    // 100 + 50 = 150.00. For fkd, BCSK 30 + (−50) = −20.00. For pdd, SL 10 + 4 = 14, XSL 8 + 5 =
    // 13, YKSL −2 + 1 = −1 and YKJE −7 + 2 = −5.00. For djf, SL 1 + 2 = 3 and JF 200 + 100 = 300.
    return {
        {"xsd", "XSD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"KHBM", "999"}, {"KHMC", QStringLiteral("零售客户")}, {"ZJE", dec("12.25")}, {"SS", dec("20")}, {"ZL", dec("7.75")}}),
         "XSD_MX", goods, {"单号：D001", "鲜牛奶2", "12.25", "金额大写：壹拾贰元贰角伍分", "实收：20.00  找零：7.75"}},
        {"xtd", "XTD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"KHBM", "999"}, {"KHMC", QStringLiteral("零售客户")}, {"ZJE", dec("12.25")}, {"SF", dec("12.25")}}),
         "XTD_MX", goods, {"销 售 退 货 单", "单号：D001", "客户：999 零售客户", "鲜牛奶2", "12.25", "金额大写：壹拾贰元贰角伍分", "实退：12.25"}},
        {"rkd", "RKD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"GHSBM", "001"}, {"GHSMC", QStringLiteral("光明乳业")}, {"ZJE", dec("12.25")}, {"SF", dec("10")}, {"QK", dec("2.25")}, {"CKMC", QStringLiteral("总店")}}),
         "RKD_MX", goods, {"采 购 入 库 单", "单号：D001", "供货商：001 光明乳业", "仓库：总店", "鲜牛奶1", "12.25", "3", "实付：10.00", "欠款：2.25"}},
        {"thd", "THD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"GHSBM", "001"}, {"GHSMC", QStringLiteral("光明乳业")}, {"ZJE", dec("12.25")}, {"SS", dec("12.25")}}),
         "THD_MX", goods, {"采 购 退 货 单", "单号：D001", "供货商：001 光明乳业", "鲜牛奶2", "12.25", "金额大写：壹拾贰元贰角伍分", "实收：12.25"}},
        {"pdd", "PDD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"CKMC", QStringLiteral("总店")}, {"JBR", QStringLiteral("张三")}}),
         "PDD_MX", {row({{"ID", "D001"}, {"DJXH", 1}, {"SPBM", "0101"}, {"SPMC", QStringLiteral("鲜牛奶1")}, {"SL", dec("10")}, {"XSL", dec("8")}, {"YKSL", dec("-2")}, {"XJE", dec("3.5")}, {"YKJE", dec("-7")}}),
                    row({{"ID", "D001"}, {"DJXH", 2}, {"SPBM", "0102"}, {"SPMC", QStringLiteral("酸奶")}, {"SL", dec("4")}, {"XSL", dec("5")}, {"YKSL", dec("1")}, {"XJE", dec("2")}, {"YKJE", dec("2")}})},
         {"盘 点 单", "单号：D001", "仓库：总店", "酸奶", "14", "13", "-1", "-5.00"}},
        {"DBD", "DBD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"CKMC", QStringLiteral("总店")}, {"DRCKMC", QStringLiteral("分店")}, {"ZJE", dec("12.25")}}),
         "DBD_MX", goods, {"调 拨 单", "单号：D001", "调出仓库：总店", "调入仓库：分店", "鲜牛奶1", "12.25", "金额大写：壹拾贰元贰角伍分"}},
        {"skd", "SKD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"KHBM", "101"}, {"KHMC", QStringLiteral("王五")}, {"SS", dec("150")}, {"CS", dec("0")}}),
         "SKD_MX", {settled("销售出库单", "X001", "100", "100"), settled("销售出库单", "X002", "80", "50")},
         {"收 款 单", "单号：D001", "客户：101 王五", "X002", "180.00", "150.00", "实收：150.00"}},
        {"fkd", "FKD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"GHSBM", "001"}, {"GHSMC", QStringLiteral("光明乳业")}, {"SS", dec("-20")}}),
         "FKD_MX", {settled("采购入库单", "R001", "100", "30"), settled("采购退货单", "T001", "-50", "-50")},
         {"付 款 单", "单号：D001", "供货商：001 光明乳业", "T001", "-50.00", "-20.00", "实付：-20.00"}},
        {"SRD", "SRD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"XM", QStringLiteral("废品回收")}, {"JE", dec("35.5")}, {"BZ", QStringLiteral("纸箱")}}),
         "", {}, {"其 他 收 入 单", "单号：D001", "废品回收", "35.50", "纸箱"}},
        {"ZCD", "ZCD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"XM", QStringLiteral("房租")}, {"JE", dec("1500")}}),
         "", {}, {"费 用 支 出 单", "单号：D001", "房租", "1500.00"}},
        {"czd", "CZD_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"KHBM", "101"}, {"KH", QStringLiteral("王五")}, {"JE", dec("500")}, {"ZS", dec("50")}, {"ZJE", dec("550")}, {"ZSJF", dec("20")}}),
         "", {}, {"充 值 单", "单号：D001", "客户：101 王五", "500.00", "50.00", "550.00", "充值合计：500.00 元，入账合计：550.00 元"}},
        {"djf", "DJF_ZB", row({{"ID", "D001"}, {"RQ", day()}, {"KHBM", "101"}, {"KH", QStringLiteral("王五")}, {"BCJF", dec("300")}}),
         "DJF_MX", {row({{"ID", "D001"}, {"DJXH", 1}, {"SPBM", "J01"}, {"SPMC", QStringLiteral("保温杯")}, {"SL", dec("1")}, {"JF", dec("200")}}),
                    row({{"ID", "D001"}, {"DJXH", 2}, {"SPBM", "J02"}, {"SPMC", QStringLiteral("雨伞")}, {"SL", dec("2")}, {"JF", dec("100")}})},
         {"积 分 兑 换 单", "单号：D001", "客户：101 王五", "雨伞", "3", "300", "本次兑换积分：300"}},
    };
}

}  // namespace

// Every document print code has its own delivered template: the rows that come with a new
// database name a file that is delivered, and it shows the document's header, lines and totals.
TEST(DeliveredTemplates, EveryDocumentPrintCode)
{
    // The temporary program folder holds the SQLite file. db::migrate creates the tables and the
    // rows that templateNameForCode reads.
    test::TempProgramFolder folder;
    std::unique_ptr<db::Database> db = db::Database::openSqlite(folder.file(QStringLiteral("data/data.db")));
    db::migrate(*db);
    // The update covers a company row that migration may have seeded; the insert covers the case
    // where it seeded none. Either way every print must show "岚序超市".
    db->execute(QStringLiteral("UPDATE BM_GSXX SET GSMC = '岚序超市'"));
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GSXX")).toInt() == 0)
        db->execute(QStringLiteral("INSERT INTO BM_GSXX (GSMC) VALUES ('岚序超市')"));

    // All cases share one database. Each case writes to its own header and line tables, so earlier
    // cases' rows do not reach later reports.
    for (const DocumentCase& c : documentCases()) {
        SCOPED_TRACE(c.code);
        // A code with no template name, or a name whose file is not delivered, stops this case at
        // once.
        const QString name = templateNameForCode(*db, QString::fromLatin1(c.code));
        ASSERT_FALSE(name.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(delivered(name))) << name.toStdString();

        insertRow(*db, QString::fromLatin1(c.header), c.headerRow);
        for (const QVariantMap& line : c.lineRows)
            insertRow(*db, QString::fromLatin1(c.lines), line);
        db::RecordSet header(*db), lines(*db), company(*db);
        header.open(QString::fromLatin1(c.header), QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.header)));
        company.open(QStringLiteral("BM_GSXX"), QStringLiteral("SELECT * FROM BM_GSXX"));
        RecordSetData headerData(header), linesData(lines), companyData(company);
        ReportData data;
        data.addDataSet(QString::fromLatin1(c.header), headerData);
        data.addDataSet(QStringLiteral("BM_GSXX"), companyData);
        // Only the first character is tested. An empty string skips the lines dataset, so
        // single-record templates receive only header and company data.
        if (*c.lines) {
            lines.open(QString::fromLatin1(c.lines),
                       QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.lines)));
            data.addDataSet(QString::fromLatin1(c.lines), linesData);
        }
        // The test supplies no capital amount itself. Variables such as the one behind
        // "金额大写：壹拾贰元贰角伍分" for 12.25 come from documentVariables over the header data.
        data.setVariables(documentVariables(headerData));

        const RenderedReport r = renderReport(ReportTemplate::load(delivered(name)), data);
        keepPdf(r, QString::fromLatin1(c.code));
        // Every delivered document template must fit these few rows on one page.
        ASSERT_EQ(r.pages.size(), 1u);
        const QStringList texts = r.texts(0);
        EXPECT_TRUE(texts.contains(QStringLiteral("岚序超市")));
        for (const QString& e : c.expected)
            EXPECT_TRUE(texts.contains(e)) << e.toStdString() << " in " << texts.join(u'|').toStdString();
    }
}

TEST(DeliveredTemplates, ShelfLabels)
{
    test::TempProgramFolder folder;
    std::unique_ptr<db::Database> db = db::Database::openSqlite(folder.file(QStringLiteral("data/data.db")));
    db::migrate(*db);
    // A freshly migrated database must map code TXMBQ to this exact file name.
    const QString name = templateNameForCode(*db, QStringLiteral("TXMBQ"));
    ASSERT_EQ(name, QStringLiteral("标签.frf"));

    // Twenty-five labels at 21 per page leave 4 for page two, which is checked at the end.
    const TableData labels = labelRows(25, QStringLiteral("鲜牛奶250ml"), QStringLiteral("250ml"), u"3.5", u"3.2",
                                       QStringLiteral("6901234567892"));
    ReportData data;
    data.addDataSet(QStringLiteral("BM_TXMBQ"), labels);
    const RenderedReport r = renderReport(ReportTemplate::load(delivered(name)), data);
    keepPdf(r, QStringLiteral("标签"));
    // Three across, seven down: 21 on the first page.
    ASSERT_EQ(r.pages.size(), 2u);
    const QStringList first = r.texts(0);
    EXPECT_EQ(first.count(QStringLiteral("鲜牛奶250ml")), 21);
    EXPECT_EQ(first.count(QStringLiteral("￥3.50")), 21);
    EXPECT_EQ(first.count(QStringLiteral("会员价：￥3.20")), 21);
    EXPECT_EQ(first.count(QStringLiteral("规格：250ml")), 21);
    // Counts one Bars primitive per label on page one, matching the 21 labels.
    int bars = 0;
    for (const Primitive& p : r.pages[0].items)
        bars += p.kind == Primitive::Kind::Bars;
    EXPECT_EQ(bars, 21);
    EXPECT_EQ(r.texts(1).count(QStringLiteral("鲜牛奶250ml")), 4);
}
