// The reading of table files without a database.

#include "maintenance/table_files.h"
#include "support/memory_limit.h"
#include "support/test_env.h"
#include "support/workbook_files.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace lanxu::test {
namespace {

using maintenance::FileValue;

// A sheet as wide as a sheet may be, with one cell a row: reading it costs what its cells hold,
// not its width for every row (the rows alone would take a gigabyte).
TEST(TableFilesTest, AWideSheetCostsWhatItsCellsHold)
{
    TempProgramFolder folder;
    constexpr int Rows = 2000;
    QByteArray sheet = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>BM</t></is></c>"
                       "<c r=\"XFD1\" t=\"inlineStr\"><is><t>MC</t></is></c></row>";
    for (int r = 2; r <= Rows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"" + (r % 2 ? "XFD" : "A") + n + "\"><v>" + n + "</v></c></row>";
    }
    QList<ZipPart> parts = workbookParts(sheet + "</sheetData>");
    parts.append(plainStyles());
    const QString path = folder.file(QStringLiteral("wide.xlsx"));
    writeZip(path, parts);

    const int code = runWithMemoryLimit(32LL << 20, [&] {
        struct Check : maintenance::FileRows {
            qsizetype width = 0;
            int rows = 0;
            QString fault;
            void names(const QStringList& names) override
            {
                width = names.size();
                if (names.first() != u"BM" || names.last() != u"MC")
                    fault = QStringLiteral("names ") + names.first() + QLatin1Char('/') + names.last();
            }
            void row(int number, const std::vector<FileValue>& values) override
            {
                ++rows;
                // The one cell of the row, in A or in XFD; the other of the two is empty.
                const FileValue& held = number % 2 ? values.back() : values.front();
                const FileValue& other = number % 2 ? values.front() : values.back();
                if (qsizetype(values.size()) != width || held.kind != FileValue::Number
                    || held.text != QString::number(number) || other.kind != FileValue::Null)
                    fault = QStringLiteral("row %1").arg(number);
            }
        } check;
        maintenance::readXlsxFile(path, check);
        if (check.width == 16384 && check.rows == Rows && check.fault.isEmpty())
            return 0;
        std::fprintf(stderr, "width %lld, %d rows, %s\n", static_cast<long long>(check.width), check.rows,
                     check.fault.toUtf8().constData());
        return 1;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace lanxu::test
