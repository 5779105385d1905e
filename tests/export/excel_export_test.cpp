/*
 * Tests exporting a table model to an xlsx workbook, either through ExportToExcel or directly
 * through TCovExcel, and reads the first sheet back with readFirstSheet. ExportToExcel first
 * checks the operator's rights string for code 21. It then asks for a file name through the
 * recording UI: the names queued in its fileNames answer the save dialog, and an empty queue
 * behaves as a cancel. In the written sheet, row 1 holds the title merged over the visible
 * columns, row 2 the field labels, and rows from 3 the data, each visible field formatted by its
 * ExportFieldType. Rights are global, so tests grant them and clear them afterwards, and failures
 * reach an error box through guarded.
 */
#include "base/decimal.h"
#include "db/recordset_model.h"
#include "db/schema.h"
#include "export/excel_export.h"
#include "session/rights.h"
#include "support/full_disk.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "support/xlsx_reader.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace lanxu;
using lanxu::test::readFirstSheet;
using lanxu::test::XlsxSheet;

namespace {

void grantRights(const QString& operatorCode, const QString& qxqt)
{
    // The four rights entries are left empty; only the operator code and the rights string vary
    // between tests.
    const QString qx[4];
    rights().setFromRow(operatorCode, true, qx, qxqt);
}

QStandardItemModel* makeModel(const QStringList& headers, const QList<QVariantList>& rows, QObject* parent)
{
    // The model is sized rows x headers, so a row shorter than the headers leaves its remaining
    // cells empty; the parent deletes it.
    auto* m = new QStandardItemModel(int(rows.size()), int(headers.size()), parent);
    m->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            m->setData(m->index(r, c), rows[r][c], Qt::EditRole);
    return m;
}

class ExportTest : public ::testing::Test {
protected:
    // A clerk whose rights string includes code 21, which the export needs.
    void SetUp() override { grantRights(QStringLiteral("001"), QStringLiteral("QX-10,21,")); }
    void TearDown() override
    {
        // Clears the global rights so the next test does not inherit them.
        grantRights(QString(), QString());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the wait cursor is always restored
    }

    QString target(const QString& name) const { return folder.file(name); }

    // A temporary folder for the workbooks, removed with the fixture.
    test::TempProgramFolder folder;
    test::RecordingUi ui;
    // Parent for the models built in each test.
    QObject owner;
};

TEST_F(ExportTest, WithoutRight21NothingIsAskedOrWritten)
{
    auto* model = makeModel({"编码"}, {{"001"}}, &owner);
    const QList<ExportField> fields{{0, ExportFieldType::Text}};
    struct Case {
        const char* name;
        QString op, qxqt;
    };
    // A clerk, operator '000' and a string holding 210 but not 21: the right must be listed as a
    // code of its own.
    const Case cases[] = {
        {"clerk without 21", "001", "QX-10,12,"},
        {"administrator without 21", "000", "QX-10,"},
        {"21 only as part of another code", "001", "QX-210,"},
    };
    for (const auto& c : cases) {
        ui.clear();
        grantRights(c.op, c.qxqt);
        // A file name is queued anyway, so the missing file shows the refusal came before any
        // writing, not from a cancelled dialog.
        ui.fileNames.push_back(target(QStringLiteral("x.xlsx")));
        ExportToExcel(*model, fields, QStringLiteral("商品列表"), QStringLiteral("黑体"), 18);
        ASSERT_EQ(ui.shown.size(), 1u) << c.name;
        EXPECT_EQ(ui.shown[0].kind, test::Shown::Message) << c.name;
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("您没有导出权！")) << c.name;
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("岚序超市管理系统")) << c.name;
        EXPECT_FALSE(QFile::exists(target(QStringLiteral("x.xlsx")))) << c.name;
        // Drops the unused name so the next case starts with an empty queue.
        ui.fileNames.clear();
    }
}

TEST_F(ExportTest, SaveDialogAndCancel)
{
    grantRights(QStringLiteral("000"), QStringLiteral("QX-21,"));  // the administrator with the right
    auto* model = makeModel({"编码"}, {{"001"}}, &owner);
    // No file name is queued, so the save dialog comes back cancelled: the dialog is the only
    // thing shown and no workbook is written.
    ExportToExcel(*model, {{0, ExportFieldType::Text}}, QStringLiteral("商品列表"), QStringLiteral("黑体"), 18);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, test::Shown::SaveFile);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("另存为"));
    // The dialog proposes the title plus ".xlsx" as the name.
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("商品列表.xlsx"));
    EXPECT_TRUE(ui.shown[0].args.value(0).contains(QStringLiteral("*.xlsx")));
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.xlsx"}).isEmpty());

    // A name without an extension gets ".xlsx".
    ui.fileNames.push_back(target(QStringLiteral("goods")));
    ExportToExcel(*model, {{0, ExportFieldType::Text}}, QStringLiteral("商品列表"), QStringLiteral("黑体"), 18);
    EXPECT_TRUE(QFile::exists(target(QStringLiteral("goods.xlsx"))));
    // A successful export shows no message.
    EXPECT_EQ(ui.texts(), QStringList());
}

TEST_F(ExportTest, HiddenFieldsAndNoRows)
{
    // Four labelled columns and no rows, with fields 1 and 3 hidden.
    auto* model = makeModel({"编码", "进价", "名称", "成本"}, {}, &owner);
    const QList<ExportField> fields{
        {0, ExportFieldType::Text},
        {1, ExportFieldType::Float, false},
        {2, ExportFieldType::Text},
        {3, ExportFieldType::Float, false},
    };
    ui.fileNames.push_back(target(QStringLiteral("empty.xlsx")));
    ExportToExcel(*model, fields, QStringLiteral("商品列表"), QStringLiteral("黑体"), 18);
    ASSERT_EQ(ui.texts(), QStringList());

    const XlsxSheet sheet = readFirstSheet(target(QStringLiteral("empty.xlsx")));
    // Only the two visible columns count, so the title merges A1:B1.
    EXPECT_EQ(sheet.merged, QStringList{QStringLiteral("A1:B1")});
    ASSERT_TRUE(sheet.cell(1, 1));
    EXPECT_EQ(sheet.cell(1, 1)->value, QStringLiteral("商品列表"));
    EXPECT_EQ(sheet.cell(1, 1)->fontName, QStringLiteral("黑体"));
    EXPECT_EQ(sheet.cell(1, 1)->fontSize, 18);
    EXPECT_EQ(sheet.cell(1, 1)->hAlign, QStringLiteral("center"));
    EXPECT_EQ(sheet.cell(1, 1)->vAlign, QStringLiteral("center"));
    // The title cell has no border; the thin borders start at the label row.
    EXPECT_FALSE(sheet.cell(1, 1)->thinBorder);
    EXPECT_EQ(sheet.rowFontNames.value(1), QStringLiteral("黑体"));

    ASSERT_TRUE(sheet.cell(2, 1) && sheet.cell(2, 2));
    EXPECT_EQ(sheet.cell(2, 1)->value, QStringLiteral("编码"));
    EXPECT_EQ(sheet.cell(2, 2)->value, QStringLiteral("名称"));  // numbered without gaps
    EXPECT_TRUE(sheet.cell(2, 1)->thinBorder);
    EXPECT_TRUE(sheet.cell(2, 2)->thinBorder);
    EXPECT_EQ(sheet.lastColumn(), 2);
    EXPECT_EQ(sheet.lastRow(), 2);  // borders on row 2 only
}

TEST_F(ExportTest, DamagedWorkbooksAreRefusedWhenRead)
{
    QList<QVariantList> rows;
    // 300 data rows put the last one in row 302; it is checked on the intact file before damaged
    // copies are made.
    for (int i = 0; i < 300; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), i});
    auto* model = makeModel({"名称", "数量"}, rows, &owner);
    ui.fileNames.push_back(target(QStringLiteral("good.xlsx")));
    ExportToExcel(*model, {{0, ExportFieldType::Text}, {1, ExportFieldType::Integer}}, QStringLiteral("商品"),
                  QStringLiteral("黑体"), 18);
    QFile good(target(QStringLiteral("good.xlsx")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const XlsxSheet sheet = readFirstSheet(good.fileName());
    ASSERT_EQ(sheet.cell(sheet.lastRow(), 1)->value, QStringLiteral("商品299"));

    // In this copy every byte from a quarter to half way through the file is flipped with the same
    // mask.
    QByteArray scrambled = bytes;
    for (qsizetype i = scrambled.size() / 4; i < scrambled.size() / 2; ++i)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"scrambled inside", scrambled},
        {"text file", QByteArray("编码,名称\n001,x\n")},
        {"empty", QByteArray()},
    };
    // Each damaged content overwrites the same path, and the reader must throw instead of
    // returning a sheet.
    for (const auto& c : cases) {
        const QString path = target(QStringLiteral("damaged.xlsx"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        EXPECT_THROW(readFirstSheet(path), std::runtime_error) << c.name;
    }
}

TEST_F(ExportTest, DatesNumbersAndChineseTextReadBack)
{
    const QVariant none;
    // Data row 3 holds typed values, row 4 the same kinds as text, and row 5 mostly empty values.
    auto* model = makeModel(
        {"日期", "时间", "制单时间", "数量", "金额", "单价", "商品名称", "条码", "备注", "审核"},
        {
            {QDate(2024, 3, 15), QTime(8, 5, 30), QDateTime(QDate(2024, 3, 15), QTime(18, 0)), 12,
             QVariant::fromValue(Decimal::fromString(u"1234.5")), 3.456, "可口可乐（大瓶）", "00123", "x", true},
            {"2024-01-02", "23:59:59", "2023-12-31 12:00:00", "7", "-0.125", "2", "矿泉水", "6901234567890",
             none, false},
            {none, none, none, none, none, none, "", none, "另一行", none},
        },
        &owner);
    // Field 8 is hidden, leaving nine visible columns, so the boolean field lands in column 9.
    const QList<ExportField> fields{
        {0, ExportFieldType::Date},    {1, ExportFieldType::Time},  {2, ExportFieldType::DateTime},
        {3, ExportFieldType::Integer}, {4, ExportFieldType::Float}, {5, ExportFieldType::Float},
        {6, ExportFieldType::Text},    {7, ExportFieldType::Text},  {8, ExportFieldType::Text, false},
        {9, ExportFieldType::Other},
    };
    ui.fileNames.push_back(target(QStringLiteral("sales.xlsx")));
    ExportToExcel(*model, fields, QStringLiteral("销售单"), QStringLiteral("黑体"), 18);
    ASSERT_EQ(ui.texts(), QStringList());

    const XlsxSheet sheet = readFirstSheet(target(QStringLiteral("sales.xlsx")));
    EXPECT_EQ(sheet.merged, QStringList{QStringLiteral("A1:I1")});
    EXPECT_EQ(sheet.cell(1, 1)->value, QStringLiteral("销售单"));
    // The title, the labels and three data rows make 5 rows; the nine visible columns give the
    // A1:I1 merge.
    EXPECT_EQ(sheet.lastRow(), 5);
    EXPECT_EQ(sheet.lastColumn(), 9);

    struct Expect {
        int row, col;
        const char* type;
        QString value;
        const char* numFmt;
    };
    // Dates are spreadsheet day numbers, so 8:05:30 is 29130 / 86400 ≈ 0.337 of a day and a
    // date-time at 18:00 adds 0.75 to its day. Dates and date-times share yyyy.mm.dd, integers get
    // "0_ " and floats "0.00". That format only affects display, so 3.456 is stored whole.
    const Expect cells[] = {
        {2, 1, "s", "日期", "General"},
        {2, 9, "s", "审核", "General"},
        {3, 1, "n", "45366", "yyyy.mm.dd"},
        {3, 2, "n", QString::number((8 * 3600 + 5 * 60 + 30) / 86400.0, 'g', 17), "hh:mm:ss"},
        {3, 3, "n", "45366.75", "yyyy.mm.dd"},
        {3, 4, "n", "12", "0_ "},
        {3, 5, "n", "1234.5", "0.00"},
        {3, 6, "n", "3.456", "0.00"},
        {3, 7, "s", "可口可乐（大瓶）", "@"},
        {3, 8, "s", "00123", "@"},          // a numeric-looking code stays text
        {3, 9, "b", "1", "General"},         // a yes/no value: a boolean cell, not English words
        {4, 9, "b", "0", "General"},
        {4, 1, "n", "45293", "yyyy.mm.dd"},  // dates held as text
        {4, 3, "n", "45291.5", "yyyy.mm.dd"},
        {4, 4, "n", "7", "0_ "},
        {4, 5, "n", "-0.125", "0.00"},
        {4, 8, "s", "6901234567890", "@"},
        {5, 1, "", "", "yyyy.mm.dd"},        // empty values: blank cells with format and border
        {5, 7, "", "", "@"},
    };
    for (const auto& e : cells) {
        const auto* c = sheet.cell(e.row, e.col);
        ASSERT_TRUE(c) << e.row << "," << e.col;
        EXPECT_EQ(c->type, QString::fromLatin1(e.type)) << e.row << "," << e.col;
        // Number cells are compared as doubles because the written text of a fraction need not
        // match the expected string character for character.
        if (c->type == u"n")
            EXPECT_DOUBLE_EQ(c->value.toDouble(), e.value.toDouble()) << e.row << "," << e.col;
        else
            EXPECT_EQ(c->value, e.value) << e.row << "," << e.col;
        EXPECT_EQ(c->numFmt, QString::fromLatin1(e.numFmt)) << e.row << "," << e.col;
    }
    // Thin borders on every cell from the labels to the last row.
    for (int r = 2; r <= 5; ++r)
        for (int c = 1; c <= 9; ++c) {
            ASSERT_TRUE(sheet.cell(r, c)) << r << "," << c;
            EXPECT_TRUE(sheet.cell(r, c)->thinBorder) << r << "," << c;
        }

    // Widths follow the content; a Chinese character counts as two.
    EXPECT_GE(sheet.columnWidth(7), 16);  // 可口可乐（大瓶）: 8 wide characters
    EXPECT_LT(sheet.columnWidth(7), 20);
    EXPECT_GE(sheet.columnWidth(8), 13);  // 6901234567890
    EXPECT_LT(sheet.columnWidth(8), 16);
    EXPECT_GE(sheet.columnWidth(1), 10);  // 2024.03.15
    // Content also narrows columns: the short integer column ends up narrower than the wide-text
    // one.
    EXPECT_LT(sheet.columnWidth(4), sheet.columnWidth(7));
}

// A number cell keeps 15 significant digits: a value with more is written as its exact text.
TEST_F(ExportTest, NumbersBeyondFifteenDigitsAreExactText)
{
    // Each case gives the expected cell type, "s" for text or "n" for a number. 123456789012.3456
    // has 16 significant digits and becomes text, while 12345678901.2345 has 15 and stays a
    // number. So does 1234567890123.4500 once its trailing zeros are dropped, since 13 + 2 digits
    // make 15.
    const struct {
        const char* name;
        QVariant value;
        ExportFieldType type;
        const char* cellType;
        const char* text;
    } cases[] = {
        {"decimal of 16 digits", QVariant::fromValue(Decimal::fromString(u"123456789012.3456")), ExportFieldType::Float,
         "s", "123456789012.3456"},
        {"its text, as a record-set grid gives it", QStringLiteral("123456789012.3456"), ExportFieldType::Float, "s",
         "123456789012.3456"},
        {"negative", QVariant::fromValue(Decimal::fromString(u"-99999999999.99999")), ExportFieldType::Float, "s",
         "-99999999999.99999"},
        {"whole number of 19 digits", QVariant(1234567890123456789LL), ExportFieldType::Integer, "s",
         "1234567890123456789"},
        {"15 digits stay a number", QVariant::fromValue(Decimal::fromString(u"12345678901.2345")), ExportFieldType::Float,
         "n", "12345678901.2345"},
        {"trailing zeros do not count", QVariant::fromValue(Decimal::fromString(u"1234567890123.4500")),
         ExportFieldType::Float, "n", "1234567890123.45"},
        {"a double is a number whatever its noise", QVariant(100000.1 * 3), ExportFieldType::Float, "n", "300000.3"},
    };
    // One column per case, each with its field type.
    QStringList headers;
    QVariantList values;
    QList<ExportField> fields;
    for (const auto& c : cases) {
        // A field's column is the header count before appending, so case i lands in model column
        // i.
        fields.append({int(headers.size()), c.type});
        headers << QString::fromUtf8(c.name);
        values << c.value;
    }
    auto* model = makeModel(headers, {values}, &owner);
    ui.fileNames.push_back(target(QStringLiteral("amounts.xlsx")));
    ExportToExcel(*model, fields, QStringLiteral("金额"), QStringLiteral("黑体"), 18);
    ASSERT_EQ(ui.texts(), QStringList());
    const XlsxSheet sheet = readFirstSheet(target(QStringLiteral("amounts.xlsx")));
    // Data start in row 3, below the title and label rows.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        const auto* cell = sheet.cell(3, i + 1);
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(cell->type, QLatin1String(c.cellType)) << c.name;
        // Number cells are compared after rounding to 6 places, so the binary error of a double
        // such as 100000.1 * 3 does not matter.
        if (cell->type == u"n")
            EXPECT_EQ(Decimal::fromString(cell->value).rounded(6), Decimal::fromString(QString::fromLatin1(c.text))) << c.name;
        else
            EXPECT_EQ(cell->value, QLatin1String(c.text)) << c.name;
    }
}

TEST_F(ExportTest, FailureReachesTheErrorBoxAndLeavesNoFile)
{
    auto* model = makeModel({"编码"}, {{"001"}}, &owner);
    // The folder path does not exist, so writing the workbook must fail.
    const QString bad = target(QStringLiteral("no/such/folder/out.xlsx"));
    ui.fileNames.push_back(bad);
    // guarded reports false when the export fails, and the error shows up in the recording UI as
    // an error box.
    const bool ok = guarded(nullptr, [&] {
        ExportToExcel(*model, {{0, ExportFieldType::Text}}, QStringLiteral("商品列表"), QStringLiteral("黑体"), 18);
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(ui.shown.back().kind, test::Shown::Error);
    EXPECT_TRUE(ui.texts()[0].contains(bad)) << ui.texts()[0].toStdString();
    // No partial file is left at the failing path.
    EXPECT_FALSE(QFile::exists(bad));
}

// A full disk: the error box names the workbook and says the disk is full; no file is left.
TEST_F(ExportTest, AFullDiskIsSaidAsSuch)
{
    auto* model = makeModel({"编码"}, {{"001"}}, &owner);
    const QString full = target(QStringLiteral("full"));
    // FullFolder tries to mount a file system at that folder; when it cannot, the test is skipped.
    test::FullFolder disk(full);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a file system";
    const QString file = full + QStringLiteral("/商品列表.xlsx");
    ui.fileNames.push_back(file);
    EXPECT_FALSE(guarded(nullptr, [&] {
        ExportToExcel(*model, {{0, ExportFieldType::Text}}, QStringLiteral("商品列表"), QStringLiteral("黑体"), 18);
    }));
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(ui.shown.back().kind, test::Shown::Error);
    // The expected message names the workbook and the folder it was to go in.
    EXPECT_EQ(ui.texts()[0], QStringLiteral("磁盘空间已满，文件“%1”没有写入。请释放文件夹“%2”所在磁盘的空间，或选择另一个磁盘上的文件夹后再试。")
                                 .arg(file, full));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(DisplayWidth, WideCharactersCountTwo)
{
    // Narrow characters count 1 and wide ones 2, so "A4纸（白）" with 2 narrow and 4 wide characters
    // is 2 + 8 = 10.
    EXPECT_EQ(displayWidth(QStringLiteral("abc")), 3);
    EXPECT_EQ(displayWidth(QStringLiteral("可乐")), 4);
    EXPECT_EQ(displayWidth(QStringLiteral("A4纸（白）")), 2 + 2 * 4);
    // The character takes two UTF-16 units yet counts as one wide character, 2 rather than 4.
    EXPECT_EQ(displayWidth(QStringLiteral("𠀀")), 2);  // outside the basic plane
}

}  // namespace

namespace {

// Drives TCovExcel directly by setting the file name, model, fields and title and calling Execute.
// Only model column 1 is visible, so the title stands alone in A1 with no merge, and the label and
// values move into column 1.
TEST(ExportSingleColumn, TitleStandsAloneWithoutAMerge)
{
    test::TempProgramFolder folder;
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称")});
    // Only the first row of column 1 gets a value; the second row stays empty.
    model.setData(model.index(0, 1), QStringLiteral("可乐"));
    TCovExcel exporter;
    exporter.FileName = folder.file(QStringLiteral("one.xlsx"));
    exporter.DataSet = &model;
    exporter.Fields = {{0, ExportFieldType::Text, false}, {1, ExportFieldType::Text}};
    exporter.Title = QStringLiteral("商品");
    exporter.Execute();

    const XlsxSheet sheet = readFirstSheet(exporter.FileName);
    EXPECT_TRUE(sheet.merged.isEmpty());
    EXPECT_EQ(sheet.cell(1, 1)->value, QStringLiteral("商品"));
    EXPECT_EQ(sheet.cell(2, 1)->value, QStringLiteral("名称"));
    EXPECT_EQ(sheet.cell(3, 1)->value, QStringLiteral("可乐"));
    EXPECT_EQ(sheet.cell(4, 1)->type, QString());  // the second row's value is empty
    EXPECT_EQ(sheet.lastColumn(), 1);
}

}  // namespace

namespace {

TEST(ExportRecordSet, FieldsFollowTheTableColumnsAndTheGridsHiddenColumns)
{
    test::TempProgramFolder folder;
    test::RecordingUi ui;
    // Right 21 is granted here and cleared at the end, since this test has no fixture to do it.
    grantRights(QStringLiteral("001"), QStringLiteral("QX-21,"));
    auto backend = test::openBackend(test::Backend::SQLite);
    db::Database& database = *backend.db;
    // Creates BM_KH from the schema in a SQLite database and inserts one member row.
    database.execScript(db::createStatements(*db::findTable(u"BM_KH"), database.dialect()));
    database.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, SR, ZJF, QF) VALUES (?, ?, ?, ?, ?)"),
                     {QStringLiteral("0001"), QStringLiteral("张三"), QDate(1990, 5, 1),
                      QVariant::fromValue(Decimal::fromString(u"12.5")), true});

    db::RecordSet rs(database);
    rs.open(QStringLiteral("BM_KH"),
            QStringLiteral("SELECT BM, MC, SR, ZJF, QF, MC || '先生' AS CH, 7 AS N FROM BM_KH ORDER BY BM"));
    db::RecordSetModel model(&rs);
    db::ColumnFormat title;
    title.title = QStringLiteral("积分");
    // Giving ZJF a title changes its label in the export.
    model.setFormat(u"ZJF", title);

    // Passing {1} hides grid column 1 (MC); the others stay visible, and the fields follow the
    // query's column order.
    const QList<ExportField> fields = exportFields(model, {1});
    ASSERT_EQ(fields.size(), 7);
    // The date SR is typed DateTime and the boolean QF Other.
    const ExportFieldType types[] = {ExportFieldType::Text,  ExportFieldType::Text, ExportFieldType::DateTime,
                                     ExportFieldType::Float, ExportFieldType::Other, ExportFieldType::Text,
                                     ExportFieldType::Integer};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(fields[c].column, c);
        EXPECT_EQ(fields[c].type, types[c]) << c;
        EXPECT_EQ(fields[c].visible, c != 1) << c;
    }

    ui.fileNames.push_back(folder.file(QStringLiteral("members.xlsx")));
    ExportToExcel(model, {1}, QStringLiteral("会员"), QStringLiteral("黑体"), 18);
    ASSERT_EQ(ui.texts(), QStringList());
    const XlsxSheet sheet = readFirstSheet(folder.file(QStringLiteral("members.xlsx")));
    // Six of the seven columns are visible, so the title merges A1:F1 and each column after MC
    // moves one left, putting ZJF in column 3.
    EXPECT_EQ(sheet.merged, QStringList{QStringLiteral("A1:F1")});
    EXPECT_EQ(sheet.cell(2, 3)->value, QStringLiteral("积分"));
    EXPECT_EQ(sheet.cell(3, 1)->value, QStringLiteral("0001"));
    EXPECT_EQ(sheet.cell(3, 1)->numFmt, QStringLiteral("@"));
    EXPECT_EQ(sheet.cell(3, 2)->type, QStringLiteral("n"));
    // The date is written as its day count from the same epoch the test computes here.
    EXPECT_EQ(sheet.cell(3, 2)->value.toDouble(), QDate(1990, 5, 1).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    EXPECT_EQ(sheet.cell(3, 2)->numFmt, QStringLiteral("yyyy.mm.dd"));
    EXPECT_EQ(sheet.cell(3, 3)->type, QStringLiteral("n"));
    EXPECT_EQ(sheet.cell(3, 3)->value.toDouble(), 12.5);
    EXPECT_EQ(sheet.cell(3, 3)->numFmt, QStringLiteral("0.00"));
    EXPECT_EQ(sheet.cell(3, 5)->value, QStringLiteral("张三先生"));
    EXPECT_EQ(sheet.cell(3, 6)->value.toDouble(), 7);
    EXPECT_EQ(sheet.cell(3, 6)->numFmt, QStringLiteral("0_ "));
    grantRights(QString(), QString());
}

}  // namespace
