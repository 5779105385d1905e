// Menu and other rights of one employee, loaded and saved by code, on both databases.

#include "maintenance/password_change.h"
#include "maintenance/rights_editor.h"
#include "base/passwords.h"
#include "support/backend_fixture.h"
#include "session/rights.h"
#include "ui/shell/commands.h"

namespace lanxu::test {
namespace {

using maintenance::EmployeeRights;
using maintenance::PasswordChange;
using maintenance::RightsEditor;

class RightsEditorTest : public BackendTest {
protected:
    void addEmployee(const QString& code, const QString& name, const QString& qx1 = {}, const QString& qxqt = {})
    {
        // A default QString is null, so an omitted qx1 or qxqt binds an invalid QVariant and the
        // column is stored as SQL NULL, not as an empty string.
        db().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QX1, QXQT) VALUES (?, ?, ?, ?)"),
                     {code, name, qx1.isNull() ? QVariant() : QVariant(qx1), qxqt.isNull() ? QVariant() : QVariant(qxqt)});
    }
    QString column(const QString& code, const char* name)
    {
        // Only the code is bound. The column name is spliced into the SQL text because an
        // identifier cannot be a parameter, so callers pass fixed column names only.
        return db().scalar(QStringLiteral("SELECT %1 FROM BM_YG WHERE BM = ?").arg(QLatin1String(name)), {code})
            .toString();
    }
    // The rights the main window applies after a save.
    RightsService applied(const QString& code)
    {
        // A fresh service is reloaded on every call, so a check made after a save sees the rows as
        // they are now.
        RightsService r;
        r.reload(db(), code);
        return r;
    }

    // The same table feeds the editor and the assertions, so line counts, positions and tokens
    // agree between them.
    CommandTable table;
};

TEST_P(RightsEditorTest, EmptyColumnsTickEverythingAndSaveEveryTokenSeparatorsIncluded)
{
    addEmployee("001", QStringLiteral("张三"));
    RightsEditor editor(db(), table);
    // Columns left NULL load as every line of every menu ticked and no other rights.
    const EmployeeRights loaded = editor.load("001");
    for (int menu = 1; menu <= 4; ++menu) {
        // Menus are numbered 1 to 4 but stored at index menu - 1, with one bool per line the
        // editor lists for that menu.
        ASSERT_EQ(loaded.menus[menu - 1].size(), size_t(editor.menuLines(menu).size()));
        for (bool t : loaded.menus[menu - 1])
            EXPECT_TRUE(t) << menu;
    }
    EXPECT_TRUE(loaded.other.isEmpty());

    editor.save("001", loaded);
    int separators = 0;
    for (int menu = 1; menu <= 4; ++menu) {
        // Builds the column names QX1 to QX4 from the menu number.
        const QString saved = column("001", ("QX" + std::to_string(menu)).c_str());
        for (const Command* c : table.menuEntries(menu)) {
            EXPECT_TRUE(saved.contains(c->rightsToken())) << c->item.toStdString();
            EXPECT_TRUE(applied("001").menuItemAllowed(menu, c->position)) << c->item.toStdString();
            separators += c->isSeparator();
        }
        // Every entry, separators included, adds one token ending in a comma, so a menu of n
        // entries saves exactly n commas.
        EXPECT_EQ(saved.count(QLatin1Char(',')), table.menuEntries(menu).size());
    }
    // Makes sure the table has separators at all, so the loop above really checked their tokens.
    EXPECT_GT(separators, 0);
    // An empty set of other rights still saves the prefix on its own.
    EXPECT_EQ(column("001", "QXQT"), "QX-");
}

TEST_P(RightsEditorTest, UntickedMenuSavesNullAndOtherRightsInCodeOrder)
{
    addEmployee("001", QStringLiteral("张三"), "110,112,", "QX-21,12,");
    RightsEditor editor(db(), table);
    EmployeeRights r = editor.load("001");
    // Other rights load as a set, so the stored order, 21 before 12, is not kept.
    EXPECT_EQ(r.other, (QSet<QString>{"12", "21"}));
    EXPECT_TRUE(r.menus[0][0]);
    EXPECT_FALSE(r.menus[0][1]);
    EXPECT_TRUE(r.menus[0][2]);

    std::fill(r.menus[2].begin(), r.menus[2].end(), false);
    r.other.insert("10");
    editor.save("001", r);
    EXPECT_EQ(column("001", "QX1"), "110,112,");
    // A menu with nothing ticked is saved as the text "null", not as SQL NULL or an empty string.
    EXPECT_EQ(column("001", "QX3"), "null");
    // Inserting 10 into {12, 21} saves "QX-10,12,21,". Codes come out in ascending order, each
    // followed by a comma.
    EXPECT_EQ(column("001", "QXQT"), "QX-10,12,21,");
    const RightsService after = applied("001");
    EXPECT_FALSE(after.menuItemAllowed(3, 0));
    // Menu 2 was NULL on insert, so it loaded all ticked and was saved that way, and its item 0
    // stays allowed.
    EXPECT_TRUE(after.menuItemAllowed(2, 0));
    EXPECT_TRUE(after.hasOtherRight("10", RightsSource::MenuRights));
    EXPECT_FALSE(after.hasOtherRight("11", RightsSource::MenuRights));
    // A NULL column loads all ticked, but a "null" column loads all unticked.
    EXPECT_EQ(editor.load("001").menus[2], std::vector<bool>(r.menus[2].size(), false));
}

TEST_P(RightsEditorTest, EmployeesOfOneNameKeepTheirOwnRightsAndQuotedNamesWork)
{
    // Both rows share a name containing a quote, so the editor must key rows by code, and the
    // quote must not break its SQL.
    addEmployee("001", QStringLiteral("O'Neil"), "110,", "QX-10,");
    addEmployee("002", QStringLiteral("O'Neil"), "111,", "QX-11,");
    RightsEditor editor(db(), table);
    const QList<maintenance::EmployeeEntry> list = editor.employees();
    // A row with code 000, which this test did not add, comes first, ahead of the two rows added
    // here.
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.at(0).code, "000");
    EXPECT_EQ(list.at(1).name, QStringLiteral("O'Neil"));

    EmployeeRights second = editor.load("002");
    EXPECT_EQ(second.other, QSet<QString>{"11"});
    second.other = {"15"};
    // Unticking all of menu 1 turns that column into "null" for row 002 only.
    second.menus[0].assign(second.menus[0].size(), false);
    editor.save("002", second);

    // Row 001 keeps both columns exactly, although it has the same name.
    EXPECT_EQ(column("001", "QX1"), "110,");
    EXPECT_EQ(column("001", "QXQT"), "QX-10,");
    EXPECT_EQ(column("002", "QX1"), "null");
    EXPECT_EQ(column("002", "QXQT"), "QX-15,");
}

TEST_P(RightsEditorTest, OtherRightsAreParsedCodesNotDigitsFoundAnywhere)
{
    addEmployee("001", QStringLiteral("张三"), {}, "QX-112,201,");
    RightsEditor editor(db(), table);
    // Neither 112 nor 201 is a code the editor accepts. Substrings such as 12 inside 112 must not
    // count as codes.
    EXPECT_TRUE(editor.load("001").other.isEmpty());
    // A code with no row throws, both on load and on save.
    EXPECT_THROW(editor.load("404"), std::runtime_error);
    // The argument load("001") is evaluated before the call and succeeds, so the throw comes from
    // save itself.
    EXPECT_THROW(editor.save("404", editor.load("001")), std::runtime_error);
}

TEST_P(RightsEditorTest, PasswordChangeChecksInOrderAndStoresAHash)
{
    db().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, MM) VALUES (?, ?, ?)"),
                 {"001", QStringLiteral("张三"), security::hashPassword("Abc")});
    // Kept to show that each refused change leaves the stored hash untouched.
    const QString before = column("001", "MM");
    // Checks run in this order: old password, then empty new, then mismatch. An empty old password
    // fails as WrongOld even though the new pair is fine. A correct old with an empty new fails as
    // EmptyNew before any comparison, and the comparison is case sensitive.
    const struct {
        const char* oldPw;
        const char* newPw;
        const char* repeat;
        PasswordChange result;
        const char16_t* message;
    } cases[] = {
        {"abc", "new", "new", PasswordChange::WrongOld, u"原密码错！"},
        {"", "new", "new", PasswordChange::WrongOld, u"原密码错！"},
        {"Abc", "", "", PasswordChange::EmptyNew, u"新密码不能为空！"},
        {"Abc", "new", "neW", PasswordChange::Mismatch, u"新密码与验证密码不一致！"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maintenance::changePassword(db(), "001", c.oldPw, c.newPw, c.repeat), c.result) << c.oldPw;
        EXPECT_EQ(maintenance::passwordChangeMessage(c.result), QString::fromUtf16(c.message));
        EXPECT_EQ(column("001", "MM"), before);
    }
    EXPECT_EQ(maintenance::changePassword(db(), "001", "Abc", "new", "new"), PasswordChange::Changed);
    const QString stored = column("001", "MM");
    // The success stores a hash of the new password, and that hash rejects the old one.
    EXPECT_TRUE(security::isPasswordHash(stored));
    EXPECT_EQ(security::verifyPassword(stored, "new"), security::Verify::Ok);
    EXPECT_EQ(security::verifyPassword(stored, "Abc"), security::Verify::Wrong);

    // An old plain-text password is still recognised, and replaced by a hash.
    db().execute(QStringLiteral("UPDATE BM_YG SET MM = ? WHERE BM = ?"), {"plain", "001"});
    // The plain-text value is compared case sensitively, so "Plain" is refused where "plain"
    // succeeds.
    EXPECT_EQ(maintenance::changePassword(db(), "001", "Plain", "x", "x"), PasswordChange::WrongOld);
    EXPECT_EQ(maintenance::changePassword(db(), "001", "plain", "x", "x"), PasswordChange::Changed);
    EXPECT_TRUE(security::isPasswordHash(column("001", "MM")));
    // An unknown code yields WrongOld rather than an exception.
    EXPECT_EQ(maintenance::changePassword(db(), "404", "", "x", "x"), PasswordChange::WrongOld);
}

// Instantiates every TEST_P above once for each database backend.
LANXU_BACKENDS(RightsEditorTest);

}  // namespace
}  // namespace lanxu::test
