// The goods window "商品资料" through its controls: tree, grid, row copy and paste, printing,
// the picture window, the barcode-library button and the scale exchange.

#include "base/program_folder.h"
#include "base/settings.h"
#include "masterdata/goods_picture_window.h"
#include "masterdata/goods_window.h"
#include "support/code_window_test.h"
#include "support/mdi_host.h"
#include "support/recording_print_output.h"
#include "ui/category_tree.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_header.h"
#include "ui/shell/external_commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Fixture for the goods window: each test starts with two categories, 01 and 03, and three goods,
// two in 01 and one in 03. Tests open the window through open(), and TearDown removes it and any
// picture window before the base teardown runs.
class GoodsWindowTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // When the base setup skipped the test, no settings or rows are prepared, so the test body
        // must not rely on them.
        if (IsSkipped())
            return;
        // The money format "#0.00" gives two decimal places, so the retail price 3.5 of 010001
        // shows as "3.50" in the first test.
        login().MoneyFormat = QStringLiteral("#0.00");
        login().ClientAreaWidth = 994;
        login().ClientAreaHeight = 570;
        // Categories 01 and 03 leave 02 unused, so the tree root gets exactly two children and the
        // second is labelled "03.日用".
        for (const auto& [bm, mc, rule] : {std::tuple{"01", "食品", "10"}, {"03", "日用", "20"}})
            db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)", {bm, QString::fromUtf8(mc), rule});
        // The barcodes 20001 and 20002 both contain "2000" and 30001 does not, which the filter
        // check in the first test relies on.
        addGoods("010001", "苹果", "20001", "3.5");
        addGoods("010002", "香蕉", "20002", "4");
        addGoods("030001", "毛巾", "30001", "12");
    }
    void TearDown() override
    {
        // window is a QPointer, so after a test has already closed and deleted the window this
        // deletes a null pointer, which does nothing.
        delete window.data();
        // The picture window is looked up rather than held, because its parent is mainWindow and
        // it can outlive the goods window, as the picture test shows.
        delete TBM_TP::existing();
        // Flushes pending deleteLater requests so no widget deletion is left over when the backend
        // is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    void addGoods(const char* bm, const char* mc, const char* txm, const char* lsj)
    {
        // The category is the first two characters of the code, and the model and picture path are
        // built from the code. For example, "030001" gets category "03", model "型号030001" and
        // picture "图片\\030001.jpg". Every goods gets the purchase price 1.25.
        db().execute("insert into bm_sp (bm, mc, txm, lsj, jj, lb, xh, tp) values (?, ?, ?, ?, ?, ?, ?, ?)",
                     {bm, QString::fromUtf8(mc), txm, dec(lsj), dec("1.25"), QString::fromLatin1(bm).left(2),
                      QStringLiteral("型号") + bm, QStringLiteral("图片\\") + bm + ".jpg"});
    }
    // The window is kept in the QPointer so TearDown and the tests can see when it has been
    // deleted, for example after w.close() or after the scale is emptied.
    TFormSP& open()
    {
        // Inside a main window, as in the program: the picture window belongs to the main window.
        window = new TFormSP(&mainWindow);
        mainWindow.show();
        window->show();
        return *window;
    }
    grid::DataGrid* grid() { return window->grid(); }
    // Fails on a missing or disabled button, so a click never silently does nothing. An ASSERT
    // here only leaves the helper; the test goes on but is marked failed.
    void click(const char* name)
    {
        auto* b = window->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
    // Reads the BM column of the grid model row by row, so the list follows what the grid shows
    // after a tree choice or a filter, in grid order.
    QStringList shownCodes()
    {
        QStringList out;
        const int bm = grid()->columnOfField(u"BM");
        for (int r = 0; r < grid()->gridModel()->rowCount(); ++r)
            out << grid()->gridModel()->index(r, bm).data().toString();
        return out;
    }
    QString countText() { return window->findChild<QLabel*>("Label_count")->text(); }

    // Members are destroyed in reverse order, so mainWindow and any window still parented to it go
    // before the temporary program folder.
    test::TempProgramFolder folder;
    QWidget mainWindow;
    QPointer<TFormSP> window;
};

TEST_P(GoodsWindowTest, TheTreeChoosesTheGoodsShownAndTheGridShowsThemAsDescribed)
{
    TFormSP& w = open();
    EXPECT_EQ(w.objectName(), "TFormSP");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("商品资料"));
    CategoryTree* tree = w.tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->objectName(), "TV_LB");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("商品类别"));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("03.日用"));
    EXPECT_EQ(shownCodes(), (QStringList{"010001", "010002", "030001"}));
    EXPECT_EQ(countText(), QStringLiteral("共有3行商品"));

    // Two-level commission titles, prices in the money format, the purchase price with three places.
    grid::DataGrid* g = grid();
    EXPECT_EQ(g->column(g->columnOfField(u"TSL")).upperTitle(), QStringLiteral("销售提成"));
    EXPECT_EQ(g->column(g->columnOfField(u"TJE")).lowerTitle(), QStringLiteral("按金额%"));
    // The purchase price 1.25 shows with three places, "1.250", while the money format gives the
    // retail price two places.
    EXPECT_EQ(g->gridModel()->index(0, g->columnOfField(u"JJ")).data().toString(), "1.250");
    EXPECT_EQ(g->gridModel()->index(0, g->columnOfField(u"LSJ")).data().toString(), "3.50");
    EXPECT_FALSE(g->isColumnVisible(g->columnOfField(u"TP")));

    // Choosing "03" narrows the grid to 030001. Choosing the empty code below brings back every
    // goods before the filter is typed.
    tree->choose("03");
    EXPECT_EQ(shownCodes(), QStringList{"030001"});
    EXPECT_EQ(countText(), QStringLiteral("共有1行商品"));

    // The filter looks at the barcode too.
    tree->choose({});
    w.findChild<QLineEdit*>("Edit_filter")->setText("2000");
    EXPECT_EQ(shownCodes(), (QStringList{"010001", "010002"}));
    EXPECT_EQ(countText(), QStringLiteral("共有2行商品"));
}

TEST_P(GoodsWindowTest, NewRowsNeedACategoryAndPasteOverwritesEverythingButTheCode)
{
    TFormSP& w = open();
    // No category is chosen yet, so the insert is refused and the row count stays at 3.
    click("nbInsert");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("请选择类别！")});
    EXPECT_EQ(shownCodes().size(), 3);

    w.tree()->choose("03");
    // Paste stays disabled until a row has been copied with ZHFZ.
    EXPECT_FALSE(w.findChild<QAbstractButton*>("ZHZT")->isEnabled());
    grid()->setCurrentRow(0);
    click("ZHFZ");  // copies 030001
    w.tree()->choose("01");
    click("nbInsert");
    const int row = grid()->currentRow();
    db::RecordSet& list = w.table().list();
    // The next free code in category 01 after 010001 and 010002 is 010003.
    EXPECT_EQ(list.text(row, u"BM"), "010003");
    // The pasted row comes from 030001, so name, category, model and price change while the new
    // code 010003 is kept.
    click("ZHZT");
    EXPECT_EQ(list.text(row, u"BM"), "010003");
    EXPECT_EQ(list.text(row, u"MC"), QStringLiteral("毛巾"));
    EXPECT_EQ(list.text(row, u"LB"), "03");  // the category too
    EXPECT_EQ(list.text(row, u"XH"), QStringLiteral("型号030001"));
    EXPECT_EQ(list.decimal(row, u"LSJ"), Decimal(12));

    // Leaving the row writes it.
    grid()->setCurrentRow(0);
    EXPECT_EQ(db().scalar("select mc from bm_sp where bm=?", {"010003"}).toString(), QStringLiteral("毛巾"));
}

// Goods on a sale: a "−" right after typing over its code deletes nothing; the typed code is
// refused for the goods as stored, and so is the delete that follows.
TEST_P(GoodsWindowTest, GoodsInUseKeepTheirStoredCodeWhenTypedOverAndDeleted)
{
    // A sales detail row that refers to 010001 marks that goods as in use.
    db().execute("insert into xsd_mx (id, spbm, djxh) values ('XS0001', '010001', 1)");
    TFormSP& w = open();
    test::MdiHost host(&w);
    ASSERT_TRUE(host.active());
    db::RecordSet& list = w.table().list();
    const int row = list.locate(u"BM", "010001");
    const QModelIndex cell = grid()->gridModel()->index(grid()->gridModel()->gridRow(row), grid()->columnOfField(u"BM"));
    QTableView* view = grid()->view();
    // Clicking the code cell and typing "ZZ" opens a line editor with the new code not yet
    // committed.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    test::typeToFocus(QStringLiteral("ZZ"));
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "an editor is open";
    ui.clear();
    // The first delete, with the editor still open, ends in the refusal to change the code, and
    // the stored code 010001 stays. The second is refused as a delete, and the row stays in bm_sp.
    click("nbDelete");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("当前商品在销售单使用过，无法修改编码！")});
    EXPECT_EQ(list.text(row, u"BM"), "010001");
    ui.clear();
    click("nbDelete");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("当前商品在销售单使用过，无法删除！")});
    EXPECT_EQ(db().scalar("select count(*) from bm_sp where bm=?", {"010001"}).toInt(), 1);
    // Takes the window out of the MDI area before the test ends, so it is no longer hosted when
    // TearDown deletes it.
    host.area.removeSubWindow(&w);
}

TEST_P(GoodsWindowTest, PrintsTheGoodsShownInPortrait)
{
    // Created before the window, so the print job started by the button is recorded in out.jobs.
    test::RecordingPrintOutput out;
    TFormSP& w = open();
    // Only category 03 is shown, so the report holds 毛巾 and not 苹果.
    w.tree()->choose("03");
    click("BitBtn_print");
    ASSERT_EQ(out.jobs.size(), 1u);
    const print::RenderedReport& r = out.jobs[0].report;
    EXPECT_FALSE(r.format.landscape);
    const QStringList texts = r.texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("商品资料")));
    EXPECT_TRUE(texts.contains(QStringLiteral("毛巾")));
    EXPECT_FALSE(texts.contains(QStringLiteral("苹果")));
}

TEST_P(GoodsWindowTest, ThePictureChosenForAGoodsIsStoredAndTheListReturnsToItsRow)
{
    // An 8×8 blue PNG under the folder's 图片 subfolder is what the picture window's file chooser
    // returns.
    QDir(folder.path()).mkpath(QStringLiteral("图片"));
    const QString file = folder.file(QStringLiteral("图片/new.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(file, "PNG"));

    TFormSP& w = open();
    // Row 1 in code order is 010002, which the picture window receives as GoodsCode.
    grid()->setCurrentRow(1);
    click("BitBtn_picture");
    TBM_TP* picture = TBM_TP::existing();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GoodsCode, "010002");
    EXPECT_EQ(picture->CallerTag, PictureCallerGoods);
    // ui.fileNames supplies the chooser's answer. The full path of the file is then what lands in
    // the tp column.
    ui.fileNames = {file};
    picture->BitBtn1Click();
    picture->close();
    EXPECT_EQ(db().scalar("select tp from bm_sp where bm=?", {"010002"}).toString(), file);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(w.table().list().text(1, u"TP"), file);  // requeried

    // The goods window closed while the picture window is open: nothing is stored.
    click("BitBtn_picture");
    ui.fileNames = {folder.file("other.png")};
    picture->BitBtn1Click();
    w.close();
    // Flushes the deferred deletion so the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    ASSERT_EQ(TBM_TP::existing(), picture);
    picture->close();
    EXPECT_EQ(db().scalar("select tp from bm_sp where bm=?", {"010002"}).toString(), file);
}

TEST_P(GoodsWindowTest, TheBarcodeLibraryButtonTellsHowToScanOrFetchesTheLibrary)
{
    TFormSP& w = open();
    // Without the updater the clerk is told it is missing, and nothing is started.
    click("BitBtn_txm");
    const QString updater = QDir::toNativeSeparators(programPath(UpdaterProgram));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("找不到程序：") + updater});
    for (const test::Shown& s : ui.shown)
        EXPECT_NE(s.kind, test::Shown::Program);

    // With it, the steps are told and the updater the main menu starts is started.
    QFile(programPath(UpdaterProgram)).open(QIODevice::WriteOnly);
    ui.clear();
    click("BitBtn_txm");
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("请在自动打开的“软件升级”界面中点击“下载条码库”,下载成功后重启软件，")));
    EXPECT_EQ(ui.shown[1].kind, test::Shown::Program);
    EXPECT_EQ(ui.shown[1].text, updater);
    EXPECT_TRUE(ui.shown[1].args.isEmpty());
    // A start that fails is told as well.
    ui.clear();
    // With programStarts false the start fails, and its message comes after the steps text.
    ui.programStarts = false;
    click("BitBtn_txm");
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_EQ(ui.texts()[1], QStringLiteral("程序无法启动：") + updater);
    ui.programStarts = true;

    // An existing data/SP.db switches the button to the scanning hint and colours the barcode
    // column red.
    QDir(folder.path()).mkpath("data");
    QFile(folder.file("data/SP.db")).open(QIODevice::WriteOnly);
    ui.clear();
    click("BitBtn_txm");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("添加商品后输入商品编码，然后直接在条形码处直接扫描条码即可！")});
    EXPECT_EQ(grid()->column(grid()->columnOfField(u"TXM")).textColor, QColor(Qt::red));
    (void)w;
}

// Adds a scale database whose table t_base_merchandise starts empty. Its path is stored under DZC
// sjdz and the label prefix "22" under CZ BZ.
class ScaleWindowTest : public GoodsWindowTest {
protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        if (IsSkipped())
            return;
        scaleFile = folder.file("scale.db");
        ScaleDatabase scale(scaleFile);
        QSqlQuery q(scale.handle());
        ASSERT_TRUE(q.exec("create table t_base_merchandise (mplu_no integer, mname1 varchar(60), mcode varchar(7), "
                           "mprice float, madv5 integer)"));
        settings::write(settings::DZC::sjdz, scaleFile);
        settings::write(settings::CZ::BZ, QStringLiteral("22"));
    }
    int scaleRows() { return window->scaleGoods()->rowCount(); }

    QString scaleFile;
};

TEST_P(ScaleWindowTest, TheGoodsShownGoToTheWorkbookAndTheScale)
{
    TFormSP& w = open();
    // The scale panel stays hidden until BitBtn_dzc is clicked.
    EXPECT_FALSE(w.scalePanel()->isVisibleTo(&w));
    click("BitBtn_dzc");
    ASSERT_TRUE(w.scalePanel()->isVisibleTo(&w));
    EXPECT_EQ(scaleRows(), 0);

    w.tree()->choose("01");
    // Importing category 01 writes dzc.xlsx into the program folder and both goods to the scale.
    // Row 1 is 香蕉, barcode 20002, price 4.
    click("BitBtn_dzcdr");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("成功！")});
    EXPECT_TRUE(QFileInfo::exists(folder.file("dzc.xlsx")));
    ASSERT_EQ(scaleRows(), 2);
    EXPECT_EQ(w.scaleGoods()->index(1, 1).data().toString(), QStringLiteral("香蕉"));
    EXPECT_EQ(w.scaleGoods()->index(1, 2).data().toString(), "20002");
    EXPECT_DOUBLE_EQ(w.scaleGoods()->index(1, 3).data().toDouble(), 4.0);

    // A goods without a barcode, or a label prefix that is no number: nothing more written.
    ui.clear();
    // Choosing 03 and then 01 reloads the goods, so the cleared barcode of 010002 is seen and the
    // import is refused.
    db().execute("update bm_sp set txm=null where bm=?", {"010002"});
    w.tree()->choose("03");
    w.tree()->choose("01");
    click("BitBtn_dzcdr");
    EXPECT_EQ(ui.texts(), QStringList{EmptyBarcodeText});
    ui.clear();
    // A prefix of "cz" is not an integer, so nothing is written and the scale keeps its two rows.
    settings::write(settings::CZ::BZ, QStringLiteral("cz"));
    w.tree()->choose("03");
    click("BitBtn_dzcdr");
    // The refusal names the menu and the box where the prefix is typed, not the settings key.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("失败！“电子称设置”中的“条码标志”“cz”不是整数，电子秤不能接受；"
                                                     "请在“电子称设置”中改为整数或清空后再导入")});
    EXPECT_EQ(scaleRows(), 2);
}

// 电子称设置 never saved: the label prefix is missing and the flag column stays empty.
TEST_P(ScaleWindowTest, WithoutSavedScaleSettingsTheImportWritesAnEmptyFlag)
{
    {
        // Rewrites the settings file with only the DZC section, so CZ BZ is absent. The block
        // closes the file before the settings are read.
        QFile ini(settings::filePath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[DZC]\r\nsjdz=" + scaleFile.toLocal8Bit() + "\r\n");
    }
    ASSERT_EQ(settings::read(settings::DZC::sjdz, {}), scaleFile);
    ASSERT_FALSE(settings::value(settings::CZ::BZ).has_value());
    TFormSP& w = open();
    click("BitBtn_dzc");
    w.tree()->choose("01");
    click("BitBtn_dzcdr");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("成功！")});
    ASSERT_EQ(scaleRows(), 2);
    ScaleDatabase scale(scaleFile);
    QSqlQuery q(scale.handle());
    // Both imported goods are left with a null madv5.
    ASSERT_TRUE(q.exec("select count(*) from t_base_merchandise where madv5 is null") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_P(ScaleWindowTest, EmptyingTheScaleAsksStoresThePathTypedAndClosesTheWindow)
{
    // With no category chosen, all three goods are imported.
    TFormSP& w = open();
    click("BitBtn_dzc");
    click("BitBtn_dzcdr");
    ASSERT_EQ(scaleRows(), 3);
    w.findChild<QLineEdit*>("Edit3")->setText(folder.file("other.db"));

    ui.clear();
    // Answering No leaves the scale rows and the stored path unchanged, even though Edit3 holds
    // another path.
    ui.answers = {Answer::No};
    click("BitBtn_qkdzc");
    EXPECT_EQ(scaleRows(), 3);
    EXPECT_EQ(settings::read(settings::DZC::sjdz, {}), scaleFile);

    ui.answers = {Answer::Yes};
    click("BitBtn_qkdzc");
    EXPECT_EQ(ui.texts().last(), QStringLiteral("操作成功，请退出“商品资料”页面 ，重新打开！"));
    EXPECT_EQ(settings::read(settings::DZC::sjdz, {}), folder.file("other.db"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The original scale file now has no rows, so the emptying acted on the old path while only
    // the typed path was stored.
    ScaleDatabase scale(scaleFile);
    QSqlQuery q(scale.handle());
    ASSERT_TRUE(q.exec("select count(*) from t_base_merchandise") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

}  // namespace

LANXU_BACKENDS(GoodsWindowTest);
LANXU_BACKENDS(ScaleWindowTest);
