/*
 * Tests CodeAlreadyUsed on every backend. A code present in an accepted master table returns true
 * and shows exactly one warning; an absent code returns false and shows nothing. A table name
 * outside the accepted list throws std::invalid_argument without any message. Each case clears the
 * recording ui first, so the message count belongs to that case alone.
 */
#include "services/code_check.h"
#include "support/backend_fixture.h"

#include <stdexcept>

using namespace lanxu;
using lanxu::test::BackendTest;

namespace {

class CodeCheck : public BackendTest {};

TEST_P(CodeCheck, AnExistingCodeIsReportedOnce)
{
    // Only the goods row is inserted here; the other true cases (BM_KH 999, BM_GHS 001 and so on)
    // expect rows already present in the fixture's data.
    db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {"A0101", "可乐"});
    const struct {
        const char* table;
        const char* code;
        bool used;
    } cases[] = {
        {"BM_SP", "A0101", true},  {"bm_sp", "a0101", true},  // names and codes compare without case
        {"BM_SP", "A0102", false}, {"BM_SP", "A0101 ", false}, {"BM_SP", "", false},
        {"BM_SP", "' OR '1'='1", false},
        {"BM_KH", "999", true},    {"BM_GHS", "001", true},   {"BM_YG", "000", true},
        {"BM_CK", "01", true},     {"BM_KHJB", "01", true},   {"BM_KHJB", "A0101", false},
        {"BM_SPLB", "A", false},   {"BM_XM", "01", false},    {"BM_TXLB", "01", false},
        {"BM_JFSP", "01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.code);
        ui.clear();
        EXPECT_EQ(CodeAlreadyUsed(app().db(), nullptr, c.table, c.code), c.used);
        if (c.used) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].kind, test::Shown::Message);
            EXPECT_EQ(ui.shown[0].text, "您输入的编码已存在，请更改编码!");
            EXPECT_EQ(ui.shown[0].caption, "提示：");
            EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
    }
    // The quoted-condition probe is looked up as a plain code, so the goods table still holds its
    // single row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_SP").toInt(), 1);
}

TEST_P(CodeCheck, OnlyCodedMasterTablesAreAccepted)
{
    // Names carrying extra SQL text or a semicolon, and the empty name, are refused like unlisted
    // tables.
    for (const char* table : {"GG_XZ", "BM_TX", "BM_GSXX", "XSD_ZB", "BM_SP WHERE 1=1 --", "BM_SP;", ""}) {
        SCOPED_TRACE(table);
        EXPECT_THROW(CodeAlreadyUsed(app().db(), nullptr, table, "01"), std::invalid_argument);
    }
    EXPECT_TRUE(ui.shown.empty());
}

LANXU_BACKENDS(CodeCheck);

}  // namespace
