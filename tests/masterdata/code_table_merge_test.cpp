// A code-table save merges: it writes only what was typed, and the window then shows each row as
// stored, with what another workstation wrote meanwhile into the other columns.

#include "masterdata/code_table_windows.h"
#include "masterdata/members_window.h"
#include "session/rights.h"
#include "support/code_window_test.h"

#include <functional>
#include <memory>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

using CodeTableMergeTest = test::AllWarehousesCodeWindowTest;

// Each case seeds a row with MC 'old' and DH '1', opens the window on it, then has a second
// connection change DH before the window edits only MC; a save that wrote every column from the
// list would put '1' back into DH.
TEST_P(CodeTableMergeTest, AfterASaveEachWindowShowsTheRowAsStored)
{
    struct Case {
        const char* window;
        const char* table;
        const char* code;
        std::function<CodeTableWindow*(db::Database&)> open;
    } cases[] = {
        {"TBM_YG", "BM_YG", "E9", [](db::Database& d) { return new TBM_YG(nullptr, d); }},
        {"TBMCK", "BM_CK", "09", [](db::Database& d) { return new TBMCK(nullptr, d); }},
        {"TBM_GHS", "BM_GHS", "S9", [](db::Database& d) { return new TBM_GHS(nullptr, d); }},
        {"TBM_KH", "BM_KH", "0009", [](db::Database&) { return new TBM_KH(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        db().execute(QStringLiteral("INSERT INTO %1 (BM, MC, DH) VALUES (?, 'old', '1')").arg(c.table), {c.code});
        if (QLatin1String(c.table) == QLatin1String("BM_KH"))
            db().execute("UPDATE BM_KH SET CKBM = '01', ZHYE = 0 WHERE BM = ?", {c.code});
        // The window is opened after the insert, so its list holds the row with DH '1', the value
        // the second connection then makes stale.
        std::unique_ptr<CodeTableWindow> w(c.open(db()));
        db::RecordSet& list = w->table().list();
        const int row = list.locate(u"BM", c.code);
        ASSERT_GE(row, 0);
        connect()->execute(QStringLiteral("UPDATE %1 SET DH = '13900000000' WHERE BM = ?").arg(c.table), {c.code});
        w->table().setCurrentRow(row);
        list.setValue(row, u"MC", QStringLiteral("新名"));
        // Cleared so the texts streamed on a failed save are only those the save itself showed.
        ui.clear();
        ASSERT_TRUE(w->BitBtn_saveClick()) << ui.texts().join(" | ").toStdString();
        const QString sql = QStringLiteral("SELECT MC, DH FROM %1 WHERE BM = ?").arg(c.table);
        EXPECT_EQ(db().scalar(sql, {c.code}).toString(), QStringLiteral("新名"));
        // The row is located again by its code because the save reloads it as stored, so its old
        // index is not taken for granted; the cursor check then ties the two.
        const int shown = list.locate(u"BM", c.code);
        ASSERT_GE(shown, 0);
        EXPECT_EQ(list.text(shown, u"MC"), QStringLiteral("新名"));
        EXPECT_EQ(list.text(shown, u"DH"), "13900000000") << "what the other workstation wrote";
        EXPECT_EQ(w->table().currentRow(), shown) << "the cursor stays on the row";
        // The reloaded row carries no edit still waiting to be written.
        EXPECT_FALSE(list.hasPendingChanges());
    }
}

}  // namespace

LANXU_BACKENDS(CodeTableMergeTest);
