// Saving a goods document from its window when other workstations work on the same documents:
// a number taken meanwhile, a save that fails, and "新增" over typed lines.

#include "documents/purchase_documents.h"
#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "documents/stock_document_windows.h"
#include "services/goods_document.h"
#include "support/document_window_test.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace lanxu;
using namespace lanxu::documents;
using lanxu::test::DocumentWindowTest;

namespace {

class DocumentSaveTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        if (!setUpShop("QX-12,16,", false))
            return;
        for (const auto& [code, name] : {std::pair{"G1", "苹果"}, {"G2", "香蕉"}})
            db().execute("INSERT INTO BM_SP (BM, MC, JJ, LB) VALUES (?, ?, 2, '01')", {code, QString::fromUtf8(name)});
    }
    // "goods quantity" of the stored lines of a receipt, in line order.
    QStringList storedLines(const QString& id)
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT SPBM, SL FROM RKD_MX WHERE ID = ? ORDER BY DJXH", {id});
        while (q.next())
            out << q.value(0).toString() + " " + Decimal::fromVariant(q.value(1), 4).normalized().toString();
        return out;
    }
    // Warehouse 02 (the transfer's target) and the default member 0001 at the original price.
    void addBranchAndDefaultMember()
    {
        db().execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', '分店')");
        db().execute("UPDATE BM_GSXX SET MR_KH = '0001'");
        db().execute("INSERT INTO BM_KH (BM, MC, CKBM, JG, ZK, ZHYE, ZHQK, LJXF, ZJF, SYJF) "
                     "VALUES ('0001', '王一', '01', '原价', 1, 0, 0, 0, 0, 0)");
    }
    // "新增", one line of G1, the transfer's target 02 where the window has one, saved.
    void saveNewWithG1(GoodsDocumentWindow* w)
    {
        click(w, "SpeedButton2");
        enter(w, "G1");
        if (auto* target = w->findChild<QComboBox*>("DRCKedit"))
            target->setCurrentIndex(target->findData("02"));
        ui.clear();
        click(w, "SpeedButton1");
        ASSERT_EQ(ui.texts(), QStringList{"保存成功！"});
    }
    int counter() { return db().scalar("SELECT DJSL FROM GG_XZ WHERE YGBM = '001' AND DJLX = 'RKD'").toInt(); }
};

// Another document does not replace lines typed and not yet saved without asking, by whatever
// way it comes into the window: its number typed into the number box, put there by a list's
// double click, or stepped to by Ctrl+Up/Ctrl+Down. No keeps the lines and the number; Yes shows
// the other document.
TEST_P(DocumentSaveTest, AnotherDocumentAsksBeforeDroppingTypedLines)
{
    login().OtherRights = QStringLiteral("QX-12,16,18,");  // 18: the sale's number box takes typing
    addBranchAndDefaultMember();
    db().execute("UPDATE BM_SP SET LSJ = 3, TDZ = ?, TJF = ?", {true, false});
    for (const char* goods : {"G1", "G2"})
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', ?, ' ', 100, 200, 2)",
                     {goods});
    const QString question = QStringLiteral("当前单据还没有保存，是否放弃修改并打开其它单据？");
    struct Window {
        const char* name;
        std::function<GoodsDocumentWindow*()> open;
    };
    const Window kinds[] = {
        {"purchase receipt", [this] { return open<Trkd>(); }},
        {"purchase return", [this] { return open<Tthd>(); }},
        {"sales", [this] { return open<Txsd>(); }},
        {"sales return", [this] { return open<Txtd>(); }},
        {"stocktaking", [this] { return open<Tpdd>(); }},
        {"transfer", [this] { return open<TDBD>(); }},
    };
    struct Path {
        const char* how;
        std::function<void(GoodsDocumentWindow*, const QString& stored)> go;
    };
    const Path paths[] = {
        {"number typed",
         [](GoodsDocumentWindow* w, const QString& stored) { test::retype(w, "Edit_id", stored.toLatin1().constData()); }},
        {"double click in a list",  // what the lists do: the number into the number box
         [](GoodsDocumentWindow* w, const QString& stored) { edit(w, "Edit_id")->setText(stored); }},
        {"Ctrl+Down",
         [](GoodsDocumentWindow* w, const QString&) {
             QTest::keyClick(edit(w, "Edit_id"), Qt::Key_Down, Qt::ControlModifier);
         }},
    };
    for (const Window& kind : kinds) {
        SCOPED_TRACE(kind.name);
        GoodsDocumentWindow* w = kind.open();
        ASSERT_NO_FATAL_FAILURE(saveNewWithG1(w));
        const QString stored = w->document().number();
        for (const Path& path : paths) {
            SCOPED_TRACE(path.how);
            if (QLatin1String(path.how) == QLatin1String("Ctrl+Down") && !w->config().numberStepping)
                continue;
            for (const Answer answer : {Answer::No, Answer::Yes}) {
                SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
                click(w, "SpeedButton2");
                const QString typing = w->document().number();
                ASSERT_EQ(typing.left(11) + QString::number(typing.mid(11).toInt() - 1).rightJustified(5, u'0'), stored);
                enter(w, "G2");
                ASSERT_EQ(w->document().lines().rowCount(), 1);
                ui.clear();
                // Typing the number asks at the first key; each key after a No asks again.
                ui.answers.assign(std::size_t(answer == Answer::No ? stored.size() : 1), answer);
                path.go(w, stored);
                ASSERT_FALSE(ui.texts().isEmpty());
                for (const QString& asked : ui.texts())
                    EXPECT_EQ(asked, question);
                if (answer == Answer::No) {
                    EXPECT_EQ(w->document().number(), typing);
                    EXPECT_EQ(edit(w, "Edit_id")->text(), typing);
                    ASSERT_EQ(w->document().lines().rowCount(), 1);
                    EXPECT_EQ(w->document().lines().text(0, u"SPBM"), "G2");
                    ui.answers = {Answer::Yes};
                    click(w, "SpeedButton2");  // dropped, for the next round
                } else {
                    EXPECT_EQ(ui.texts().size(), 1);
                    EXPECT_EQ(w->document().number(), stored);
                    ASSERT_EQ(w->document().lines().rowCount(), 1);
                    EXPECT_EQ(w->document().lines().text(0, u"SPBM"), "G1");
                }
                ui.answers.clear();
            }
        }
        windows.clear();
    }
}

// One operator on two workstations: both got the same number at "新增". The second save takes
// the next free number, tells the clerk and keeps every line.
TEST_P(DocumentSaveTest, ANumberTakenMeanwhileIsReplacedByTheNextFreeOneAtSave)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    const QString number = edit(w, "Edit_id")->text();
    ASSERT_EQ(number, "2024031500100001");
    enter(w, "G1");
    enter(w, "G2");

    std::unique_ptr<db::Database> other = connect();
    GoodsDocument there(*other, w->document().spec());
    ASSERT_EQ(there.newDocument(), number);
    const int line = there.appendLine();
    there.setLine(line, u"SPBM", "G1");
    there.setLine(line, u"SL", dec("1"));
    there.setLine(line, u"DJ", dec("2"));
    ASSERT_TRUE(there.approve(PostingOperation::Approve));

    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), (QStringList{"单号“2024031500100001”已被其他单据使用，本单已改存为“2024031500100002”！",
                                       "审核通过成功！"}));
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100002");
    EXPECT_EQ(w->document().number(), "2024031500100002");
    EXPECT_EQ(storedLines("2024031500100001"), QStringList{"G1 1"});
    EXPECT_EQ(storedLines("2024031500100002"), (QStringList{"G1 1", "G2 1"}));
    EXPECT_EQ(db().scalar("SELECT SH FROM RKD_ZB WHERE ID = '2024031500100002'").toString(), "T");
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT KCSL FROM KC_KCDTB WHERE SPBM = 'G1'"), 4), Decimal(2));

    // Saved again under its new number: no second renumbering, no second document.
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM RKD_ZB").toInt(), 2);
    click(w, "SpeedButton2");
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100003");
}

// A save that fails says why.
TEST_P(DocumentSaveTest, AFailedSaveSaysWhy)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    enter(w, "G1");
    click(w, "SpeedButton1");
    const QString number = w->document().number();
    // Deleted on another workstation meanwhile.
    connect()->execute("DELETE FROM RKD_ZB WHERE ID = ?", {number});
    test::retype(w, "DBMemo1", "note");
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存失败！\n记录已被其他用户删除或修改了编码，无法保存")});
}

// "新增" over lines typed and not saved asks first; No keeps them.
TEST_P(DocumentSaveTest, NewAsksBeforeDroppingTypedLines)
{
    Trkd* w = open<Trkd>();
    ui.clear();
    click(w, "SpeedButton2");
    click(w, "SpeedButton2");
    EXPECT_TRUE(ui.texts().isEmpty()) << "nothing typed, nothing asked";

    enter(w, "G1");
    ui.answers = {Answer::No};
    click(w, "SpeedButton2");
    ASSERT_EQ(ui.texts(), QStringList{"当前单据还没有保存，是否放弃修改并新增单据？"});
    EXPECT_EQ(ui.last()->buttons, Buttons::YesNo);
    EXPECT_EQ(w->document().lines().rowCount(), 1);

    ui.clear();
    ui.answers = {Answer::Yes};
    click(w, "SpeedButton2");
    EXPECT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(w->document().lines().rowCount(), 0);

    // Saved lines are not asked about.
    enter(w, "G2");
    click(w, "SpeedButton1");
    ui.clear();
    click(w, "SpeedButton2");
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100002");
}

// "新增" by its hot key Alt+A (and F1 where the window has it) right after a digit typed into a
// saved document's cell: the cell is taken first, so the question comes; No keeps the typed
// quantity, which the save stores, Yes drops it and the stored line keeps its own.
TEST_P(DocumentSaveTest, NewTakesTheCellBeingTypedBeforeItAsks)
{
    addBranchAndDefaultMember();
    db().execute("UPDATE BM_SP SET LSJ = 3, TDZ = ?, TJF = ?", {true, false});
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 100, 200, 2)");
    struct Kind {
        const char* name;
        std::function<GoodsDocumentWindow*()> open;
        const char* quantity;  // the column the clerk types the quantity into
        bool f1;               // F1 is "新增" too
    };
    const Kind kinds[] = {
        {"purchase receipt", [this] { return open<Trkd>(); }, "SL", false},
        {"purchase return", [this] { return open<Tthd>(); }, "SL", false},
        {"sales", [this] { return open<Txsd>(); }, "SL", true},
        {"sales return", [this] { return open<Txtd>(); }, "SL", true},
        {"stocktaking", [this] { return open<Tpdd>(); }, "XSL", false},
        {"transfer", [this] { return open<TDBD>(); }, "SL", false},
    };
    for (const Kind& kind : kinds) {
        for (const bool byF1 : {false, true}) {
            if (byF1 && !kind.f1)
                continue;
            for (const Answer answer : {Answer::No, Answer::Yes}) {
                SCOPED_TRACE(std::string(kind.name) + (byF1 ? ", F1" : ", Alt+A") +
                             (answer == Answer::Yes ? ", Yes" : ", No"));
                GoodsDocumentWindow* w = kind.open();
                ASSERT_NO_FATAL_FAILURE(saveNewWithG1(w));
                const QString number = w->document().number();
                const QString table = w->document().kind().lineTable;
                auto stored = [&] {
                    return Decimal::fromVariant(
                               db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(kind.quantity, table),
                                           {number}),
                               4)
                        .normalized()
                        .toString();
                };
                const QString before = stored();

                auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
                grid->setCurrentCell(0, grid->columnOfField(QString::fromLatin1(kind.quantity)));
                grid->view()->setFocus();
                QTest::keyClick(grid->view(), '9');
                QWidget* editor = QApplication::focusWidget();
                ASSERT_TRUE(editor && editor != grid->view() && grid->isAncestorOf(editor)) << "a cell editor is open";
                ui.clear();
                ui.answers = {answer};
                if (byF1)
                    QTest::keyClick(editor, Qt::Key_F1);
                else
                    QTest::keyClick(editor, Qt::Key_A, Qt::AltModifier);
                QCoreApplication::processEvents();
                EXPECT_EQ(ui.texts(), QStringList{"当前单据还没有保存，是否放弃修改并新增单据？"});
                if (answer == Answer::No) {
                    EXPECT_EQ(w->document().number(), number);
                    ui.clear();
                    click(w, "SpeedButton1");
                    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
                    EXPECT_EQ(stored(), "9");
                } else {
                    EXPECT_NE(w->document().number(), number);
                    EXPECT_EQ(w->document().lines().rowCount(), 0);
                    EXPECT_EQ(stored(), before);
                }
                ui.answers.clear();
                windows.clear();
            }
        }
    }
}

// Goods whose name, unit and maker fill BM_SP's 100 characters (one of them outside the basic
// plane, which the database counts as one) are bought, returned, sold, put on deposit, counted
// and moved: each line stores the texts cut to its own columns, and the document approves.
TEST_P(DocumentSaveTest, GoodsWithTextsLongerThanALineAreSoldBoughtCountedAndMoved)
{
    addBranchAndDefaultMember();
    const QString name = QString::fromUtf8("𠀀") + QString(99, QChar(0x957F));  // 𠀀长长…
    const QString unit = QString(100, QChar(0x7BB1));                          // 箱箱…
    const QString maker = QString(100, QLatin1Char('m'));
    db().execute("INSERT INTO BM_SP (BM, MC, DW, SCCJ, XH, LSJ, JJ, TDZ, TJF, LB) "
                 "VALUES ('L1', ?, ?, ?, ?, 3, 2, ?, ?, '01')",
                 {name, unit, maker, QString(50, QLatin1Char('x')), true, false});
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'L1', ' ', 100, 200, 2)");
    // 50 characters as the database counts them: the first character is two UTF-16 units.
    const QString nameInLine = name.left(51);
    ASSERT_EQ(nameInLine.toUcs4().size(), 50);

    struct Kind {
        const char* name;
        std::function<GoodsDocumentWindow*()> open;
        std::function<void(GoodsDocumentWindow*)> before;  // after the line, before the approval
    };
    auto none = [](GoodsDocumentWindow*) {};
    const Kind kinds[] = {
        {"purchase receipt", [this] { return open<Trkd>(); }, none},
        {"purchase return", [this] { return open<Tthd>(); }, none},
        {"sale", [this] { return open<Txsd>(); }, none},
        {"deposit", [this] { return open<Txsd>(); }, [](GoodsDocumentWindow* w) { click(w, "RadioButton2"); }},
        {"sales return", [this] { return open<Txtd>(); }, none},
        {"stocktaking", [this] { return open<Tpdd>(); }, none},
        {"transfer", [this] { return open<TDBD>(); },
         [](GoodsDocumentWindow* w) {
             auto* target = w->findChild<QComboBox*>("DRCKedit");
             target->setCurrentIndex(target->findData("02"));
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        GoodsDocumentWindow* w = kind.open();
        click(w, "SpeedButton2");
        enter(w, "L1");
        ASSERT_EQ(w->document().lines().rowCount(), 1);
        kind.before(w);
        ui.clear();
        click(w, "BitBtn_sh");
        EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
        const QString number = w->document().number();
        const QString lines = w->document().kind().lineTable;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SH FROM %1 WHERE ID = ?").arg(w->document().kind().headerTable),
                              {number})
                      .toString(),
                  "T");
        QSqlQuery q = db().exec(QStringLiteral("SELECT SPMC, DW, SCCJ, XH FROM %1 WHERE ID = ?").arg(lines), {number});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), nameInLine);
        EXPECT_EQ(q.value(1).toString(), unit.left(50));
        EXPECT_EQ(q.value(2).toString(), maker.left(50));
        EXPECT_EQ(q.value(3).toString(), QString(50, QLatin1Char('x')));
        q.finish();
        if (QLatin1String(kind.name) == QLatin1String("deposit")) {
            EXPECT_EQ(db().scalar("SELECT SPMC FROM JCD_ZB WHERE ID = ?", {number}).toString(), nameInLine);
        }
        windows.clear();
    }
}

LANXU_BACKENDS(DocumentSaveTest);

}  // namespace
