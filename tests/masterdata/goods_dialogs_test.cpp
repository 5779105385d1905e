// The goods picture window and the quick new-goods dialog through their controls.

#include "masterdata/goods_picture_window.h"
#include "masterdata/quick_new_goods.h"
#include "support/backend_fixture.h"
#include "ui/shell/picture_area.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Drives the goods picture window (TBM_TP) and the quick new-goods dialog (TNEWBM_SP) through
// their buttons and edits on each backend. TBM_TP is one shared window: showFor hands back the
// existing one, so TearDown deletes it and flushes deferred deletes to keep the next test from
// getting a stale window. The picture path reaches bm_sp.tp only on close, only for a goods row
// that exists, and only while the opener object is alive; the opener's requery callback then runs
// once. QuickNewGoodsTest seeds categories and goods, opens one dialog per owner and records what
// the dialog hands back and whether it was still visible at that moment.
class GoodsDialogsTest : public test::BackendTest {
protected:
    void TearDown() override
    {
        // Without this delete, the next test's showFor would return this test's window with its
        // state.
        delete TBM_TP::existing();
        // Objects queued with deleteLater are destroyed here, before the backend is torn down
        // beneath them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    QString storedPicture(const char* code)
    {
        // A null tp comes back as an empty string, so "nothing stored" and "empty path" compare
        // alike.
        return db().scalar("select tp from bm_sp where bm=?", {code}).toString();
    }
    // A small picture file in the program folder.
    QString picture(const QString& relative)
    {
        const QString file = folder.file(relative);
        // The 40 by 20 size is checked again when a stored picture is loaded.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }

    // Paths passed to picture() resolve inside this folder, and pictureFile resolves stored
    // relative paths against it.
    test::TempProgramFolder folder;
};

TEST_P(GoodsDialogsTest, ClosingThePictureStoresThePathOnlyForAWrittenGoods)
{
    db().execute("insert into bm_sp (bm, mc) values (?, ?)", {"010001", QStringLiteral("毛巾")});
    const QString file = picture("a.png");
    int requeries = 0;
    QObject goodsWindow;

    // A row never written: nothing stored, the values stay.
    TBM_TP* w = TBM_TP::showFor(nullptr, "010009", PictureCallerGoods, &goodsWindow, [&] { ++requeries; });
    // The file the next file chooser in BitBtn1Click returns.
    ui.fileNames = {file};
    w->BitBtn1Click();
    EXPECT_FALSE(w->picture()->pixmap().isNull());
    // "010009" has no bm_sp row, so close writes nothing and leaves GoodsCode and PicturePath as
    // they were.
    w->close();
    EXPECT_EQ(db().scalar("select count(*) from bm_sp where tp is not null").toInt(), 0);
    EXPECT_EQ(requeries, 0);
    EXPECT_EQ(w->GoodsCode, "010009");
    EXPECT_EQ(w->PicturePath, file);

    // A written row gets the chosen path; the goods window requeries; the same window is reused.
    EXPECT_EQ(TBM_TP::showFor(nullptr, "010001", PictureCallerGoods, &goodsWindow, [&] { ++requeries; }), w);
    EXPECT_TRUE(w->PicturePath.isEmpty());  // the other goods' path is not carried over
    ui.fileNames = {file};
    w->BitBtn1Click();
    // BitBtn2Click only empties the shown picture; PicturePath keeps the chosen file, so close
    // still stores it.
    w->BitBtn2Click();  // emptied on screen, the path stays
    EXPECT_TRUE(w->picture()->pixmap().isNull());
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(storedPicture("010001"), file);
    // The requery callback runs once, for the stored row only.
    EXPECT_EQ(requeries, 1);
    EXPECT_TRUE(w->GoodsCode.isEmpty());
}

TEST_P(GoodsDialogsTest, APictureOpenedByAGoodsWindowThatIsGoneStoresNothing)
{
    db().execute("insert into bm_sp (bm, mc, tp) values (?, ?, ?)", {"010001", QStringLiteral("毛巾"), "old.png"});
    int requeries = 0;
    // On the heap so it can be deleted while the picture window is still open.
    auto* goodsWindow = new QObject;
    TBM_TP* w = TBM_TP::showFor(nullptr, "010001", PictureCallerGoods, goodsWindow, [&] { ++requeries; });
    ui.fileNames = {picture("new.png")};
    w->BitBtn1Click();
    // The opener is gone before close, so close neither stores the new path nor calls the requery
    // callback.
    delete goodsWindow;
    w->close();
    EXPECT_EQ(storedPicture("010001"), "old.png");
    EXPECT_EQ(requeries, 0);

    // Opened without a tag (the sales window): stored without a goods window.
    TBM_TP::showFor(nullptr, "010001");
    // The showFor above reuses the single window, so w still points at it.
    ui.fileNames = {picture("new.png")};
    w->BitBtn1Click();
    w->close();
    // The full path picture() returned is stored, since no goods window is required for this
    // caller.
    EXPECT_EQ(storedPicture("010001"), folder.file("new.png"));
}

TEST_P(GoodsDialogsTest, StoredWindowsPathsAreReadHereAndAGoneWindowIsCreatedAgain)
{
    QDir(folder.path()).mkpath(QStringLiteral("图片"));
    picture(QStringLiteral("图片/b.png"));
    // Stored with a backslash separator, as a relative path under the program folder.
    db().execute("insert into bm_sp (bm, mc, tp) values (?, ?, ?)", {"010001", QStringLiteral("毛巾"), QStringLiteral("图片\\b.png")});
    // pictureFile turns the backslash relative path into the program folder's file with forward
    // slashes.
    EXPECT_EQ(pictureFile(QStringLiteral("图片\\b.png")), folder.file(QStringLiteral("图片/b.png")));

    TBM_TP* w = TBM_TP::showFor(nullptr, "010001");
    EXPECT_FALSE(w->picture()->pixmap().isNull());
    EXPECT_EQ(w->picture()->pixmap().size(), QSize(40, 20));
    // Deleting the window outright, not closing it; existing() must notice so the next showFor
    // builds a new one.
    delete w;
    TBM_TP* again = TBM_TP::showFor(nullptr, "010001");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TBM_TP::existing(), again);
}

// Adds three categories and two goods in category "03", and one open quick new-goods dialog owned
// by a widget.
class QuickNewGoodsTest : public GoodsDialogsTest {
protected:
    void SetUp() override
    {
        GoodsDialogsTest::SetUp();
        // A skipped backend has no database, so seeding would fail.
        if (IsSkipped())
            return;
        // "03" and "04" share a name on purpose: the adding test checks that the chosen category
        // is told apart by code, not by name.
        for (const auto& [bm, mc, rule] : {std::tuple{"01", "食品", "10"}, {"03", "日用", "20"}, {"04", "日用", "30"}})
            db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)", {bm, QString::fromUtf8(mc), rule});
        // Two goods in "03" make the next proposed code "030003".
        for (const char* bm : {"030001", "030002"})
            db().execute("insert into bm_sp (bm, mc, lb) values (?, ?, ?)", {bm, QStringLiteral("旧"), "03"});
        owner = std::make_unique<QWidget>();
        // The callback logs code and quantity and notes whether the dialog was still visible when
        // it ran.
        dialog = TNEWBM_SP::open(owner.get(), db(), [this](const QString& code, const QString& quantity) {
            handedBack << code << quantity;
            dialogAliveAtHandBack = dialog && dialog->isVisible();
        });
    }
    void TearDown() override
    {
        // Destroying the owner destroys the dialog with it before the base TearDown runs.
        owner.reset();
        GoodsDialogsTest::TearDown();
    }
    void chooseCategory(const char* code)
    {
        for (int i = 0; i < dialog->TJ_LB->count(); ++i) {
            // Each combo item's data is a list whose first element is the category code.
            if (dialog->TJ_LB->itemData(i).toList().value(0).toString() == QLatin1String(code)) {
                dialog->TJ_LB->setCurrentIndex(i);
                // The change handler is called explicitly after the index is set.
                dialog->TJ_LBChange(i);
                return;
            }
        }
        // An unknown code fails the test but lets it continue.
        ADD_FAILURE() << "no category " << code;
    }
    // The where text goes into the SQL unquoted; callers pass only fixed conditions.
    int goods(const char* where = "1=1")
    {
        return db().scalar(QStringLiteral("select count(*) from bm_sp where %1").arg(QLatin1String(where))).toInt();
    }

    std::unique_ptr<QWidget> owner;
    // QPointer turns null once the dialog is deleted, which the adding and owner tests check.
    QPointer<TNEWBM_SP> dialog;
    QStringList handedBack;
    // Starts true, so a false after the hand-back shows the callback ran after the dialog was
    // hidden.
    bool dialogAliveAtHandBack = true;
};

TEST_P(QuickNewGoodsTest, ACategoryProposesTheNextCodeUnlessOneWasTyped)
{
    chooseCategory("03");
    EXPECT_EQ(dialog->Edit1->text(), "03");
    // "030001" and "030002" exist, so the greatest code plus one gives "030003".
    EXPECT_EQ(dialog->TJ_BM->text(), "030003");
    // Choosing another category leaves an already filled code alone, even though "01" has no
    // goods.
    chooseCategory("01");  // empty category, but a code is there already
    EXPECT_EQ(dialog->Edit1->text(), "01");
    EXPECT_EQ(dialog->TJ_BM->text(), "030003");

    dialog->TJ_BM->clear();
    chooseCategory("01");
    // With an empty code and an empty category nothing is proposed, not "010001".
    EXPECT_TRUE(dialog->TJ_BM->text().isEmpty());
    dialog->TJ_BM->setText("X9");
    chooseCategory("03");
    EXPECT_EQ(dialog->TJ_BM->text(), "X9");
}

TEST_P(QuickNewGoodsTest, WhatTheDialogRefusesWritesNothing)
{
    // One refused input per case; the other fields are valid, so exactly one message is expected.
    struct Case {
        const char* category;  // empty: none chosen
        const char* code;
        const char* retail;
        QString message;
    };
    const Case cases[] = {
        {"", "X1", "1", QStringLiteral("请选择商品类别！")},
        {"01", "", "1", QStringLiteral("请输入商品编码！")},
        {"01", "X1", "abc", QStringLiteral("零售价必须是数字！")},
        {"01", "030002", "1", CodeTakenText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Clears collected messages so each case sees only its own.
        ui.clear();
        // Emptied first so chooseCategory proposes no code that would hide the case's own code.
        dialog->TJ_BM->clear();
        if (*c.category)
            chooseCategory(c.category);
        dialog->TJ_BM->setText(QString::fromLatin1(c.code));
        dialog->TJ_LSJ->setText(QString::fromLatin1(c.retail));
        // BitBtn1Click returns false when it refuses.
        EXPECT_FALSE(dialog->BitBtn1Click());
        EXPECT_EQ(ui.texts(), QStringList{c.message});
        EXPECT_EQ(goods(), 2);
        EXPECT_TRUE(handedBack.isEmpty());
        // ASSERT stops the loop if a refusal deleted the dialog, before the next case touches it.
        ASSERT_TRUE(dialog);
    }
    // The last case, "030002", is an existing code; the dialog empties the field after refusing
    // it.
    EXPECT_TRUE(dialog->TJ_BM->text().isEmpty());  // the taken code was emptied
}

TEST_P(QuickNewGoodsTest, AddingStoresTheGoodsAndHandsCodeAndQuantityBackAfterClosing)
{
    // Two categories named "日用": the one chosen gives its own code and points rule.
    chooseCategory("04");
    dialog->TJ_MC->setText(QStringLiteral("可口可乐"));
    dialog->TJ_TXM->setText("6900000000001");
    dialog->TJ_JJ->setText("1.5");
    // An empty retail price is stored as 0, not refused.
    dialog->TJ_LSJ->setText("");
    dialog->TJ_SL->setText("12");
    dialog->TJ_BM->setText("040001");
    // Pressing "+" in the quantity field triggers the add.
    QTest::keyClick(dialog->TJ_SL, Qt::Key_Plus);  // "+" adds

    EXPECT_EQ(handedBack, (QStringList{"040001", "12"}));
    // The hand-back happens after the dialog is hidden.
    EXPECT_FALSE(dialogAliveAtHandBack);
    // The dialog is deleted through deleteLater, so it goes only when deferred deletes are
    // flushed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    QSqlQuery q = db().exec("select lb, mc, txm, jp, jfgz, tdz, tjf, jj, lsj, sj1 from bm_sp where bm=?", {"040001"});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "04");
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("可口可乐"));
    EXPECT_EQ(q.value(2).toString(), "6900000000001");
    // The initials are derived from the name.
    EXPECT_EQ(q.value(3).toString(), "KKKL");
    // "30" is category "04"'s rule, not the "20" of "03", which has the same name.
    EXPECT_EQ(q.value(4).toString(), "30");
    EXPECT_TRUE(q.value(5).toBool());
    EXPECT_TRUE(q.value(6).toBool());
    EXPECT_EQ(Decimal::fromVariant(q.value(7)), Decimal::fromString(u"1.5"));
    EXPECT_EQ(Decimal::fromVariant(q.value(8)), Decimal(0));
    EXPECT_TRUE(q.value(9).isNull());
}

TEST_P(QuickNewGoodsTest, TheDialogBelongsToItsOwnerAndClosesWithIt)
{
    // Opening again for the same owner returns the dialog already open; the empty callback is
    // never used.
    EXPECT_EQ(TNEWBM_SP::open(owner.get(), db(), {}), dialog.data());  // one per owner
    owner.reset();
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace

// Instantiates the parameterized tests once per backend.
LANXU_BACKENDS(GoodsDialogsTest);
LANXU_BACKENDS(QuickNewGoodsTest);
