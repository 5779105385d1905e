// The table import's workbook reading: a goods table of many rows read row by row, a zip bomb
// refused (a sheet that unpacks to a thousand times its file), and a padded workbook refused (a
// part of random bytes never read beside millions of empty shared strings).
#include "base/decimal.h"
#include "db/schema.h"
#include "export/xlsx_reader.h"
#include "maintenance/table_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

using lanxu::maintenance::FileRows;
using lanxu::maintenance::FileValue;

// Counts what it is given.
struct CountedRows : FileRows {
    long long rows = 0, values = 0;
    void names(const QStringList&) override {}
    void row(int, const std::vector<FileValue>& v) override
    {
        ++rows;
        for (const FileValue& value : v)
            values += value.kind != FileValue::Null;
    }
};

// The goods table exported with 'rows' rows.
QString goodsWorkbook(const QTemporaryDir& dir, int rows)
{
    const lanxu::db::TableDef& goods = *lanxu::db::findTable(u"BM_SP");
    std::vector<const lanxu::db::ColumnDef*> columns;
    for (const lanxu::db::ColumnDef& c : goods.columns)
        columns.push_back(&c);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("BM_SP.xlsx"));
    lanxu::maintenance::writeXlsxFile(path, columns, [&](const std::function<void(const QVariantList&)>& write) {
        QVariantList row;
        for (int r = 0; r < rows; ++r) {
            row.clear();
            for (const lanxu::db::ColumnDef* c : columns) {
                switch (c->type) {
                case lanxu::db::ColumnType::Text: row << QStringLiteral("%1-%2").arg(c->name).arg(r); break;
                case lanxu::db::ColumnType::Decimal: row << lanxu::Decimal(r).toVariant(); break;
                case lanxu::db::ColumnType::Boolean: row << (r % 2 == 0); break;
                default: row << QVariant(); break;
                }
            }
            write(row);
        }
    });
    return path;
}

void BM_ReadGoodsWorkbook(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = goodsWorkbook(dir, int(state.range(0)));
    for (auto _ : state) {
        CountedRows counted;
        lanxu::maintenance::readXlsxFile(path, counted);
        benchmark::DoNotOptimize(counted.values);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_kb"] = double(QFile(path).size()) / 1024;
}
BENCHMARK(BM_ReadGoodsWorkbook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One part of a zip: 'head', 'repeated' 'times' times, 'tail'; deflated unless 'stored'.
void writePart(zipFile zf, const char* name, const QByteArray& head, const QByteArray& repeated, int times,
               const QByteArray& tail, bool stored = false)
{
    zipOpenNewFileInZip64(zf, name, nullptr, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                          stored ? 0 : Z_BEST_COMPRESSION, 1);
    zipWriteInFileInZip(zf, head.constData(), unsigned(head.size()));
    for (int i = 0; i < times; ++i)
        zipWriteInFileInZip(zf, repeated.constData(), unsigned(repeated.size()));
    zipWriteInFileInZip(zf, tail.constData(), unsigned(tail.size()));
    zipCloseFileInZip(zf);
}

// A workbook of one sheet whose part holds 'repeated' 'times' times, then 'rows', with the parts that
// lead to it; the caller adds further parts and closes the zip.
zipFile workbookZip(const QString& path, const QByteArray& repeated, int times, const QByteArray& rows)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    writePart(zf, "xl/workbook.xml",
              "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
              "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
              {}, 0, {});
    writePart(zf, "xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>", {}, 0, {});
    writePart(zf, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>", repeated, times, rows + "</sheetData></worksheet>");
    return zf;
}

// A workbook whose sheet is 'megabytes' of blanks: a zip bomb of about a thousand to one.
QString bombWorkbook(const QTemporaryDir& dir, int megabytes)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bomb.xlsx"));
    zipClose(workbookZip(path, QByteArray(1 << 20, ' '), megabytes, {}), nullptr);
    return path;
}

// A workbook of one cell whose shared strings are 'millions' million empty items, beside 3 MB of
// random bytes stored in a part that is never read.
QString paddedWorkbook(const QTemporaryDir& dir, int millions)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("padded.xlsx"));
    zipFile zf = workbookZip(path, {}, 0, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    writePart(zf, "xl/sharedStrings.xml", "<sst>", QByteArray("<si/>").repeated(1000), millions * 1000, "</sst>");
    QByteArray random(3 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    writePart(zf, "xl/media/image1.png", random, {}, 0, {}, true);
    zipClose(zf, nullptr);
    return path;
}

// Refuses the workbook at 'path', which must not be read.
void refuseEach(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        CountedRows counted;
        try {
            lanxu::maintenance::readXlsxFile(path, counted);
            state.SkipWithError("the workbook was read");
            break;
        } catch (const lanxu::xlsx::WorkbookError& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    state.counters["file_kb"] = double(QFile(path).size()) / 1024;
}

void BM_RefusePaddedWorkbook(benchmark::State& state)
{
    QTemporaryDir dir;
    refuseEach(state, paddedWorkbook(dir, int(state.range(0))));
}
BENCHMARK(BM_RefusePaddedWorkbook)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_RefuseZipBomb(benchmark::State& state)
{
    QTemporaryDir dir;
    refuseEach(state, bombWorkbook(dir, int(state.range(0))));
}
BENCHMARK(BM_RefuseZipBomb)->Arg(671)->Unit(benchmark::kMillisecond);

}  // namespace
