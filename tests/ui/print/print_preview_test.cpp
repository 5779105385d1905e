// The print preview as the operator uses it: finding a text, saving a PDF, closing it; and what
// the preview tells the print routes afterwards.

#include "print/print_output.h"
#include "print/report_engine.h"
#include "ui/print/print_preview.h"
#include "support/recording_ui.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

// Three pages of goods lines, "饮料1" to "饮料120".
RenderedReport goodsPages()
{
    TableData goods({"MC"});
    for (int i = 1; i <= 120; ++i)
        goods.addRow({QStringLiteral("饮料%1").arg(i)});
    ReportData data;
    data.addDataSet(QStringLiteral("DATA"), goods);
    return renderReport(ReportTemplate::parse(QStringLiteral("[page]\npaper=A4\n"
                                                             "[title height=10]\ntext x=0 y=0 w=100 h=8 text=\"商品清单\"\n"
                                                             "[data height=6 dataset=DATA]\n"
                                                             "text x=0 y=0 w=100 h=6 text=\"[DATA.MC]\"\n")),
                        data);
}

// The page of the first text that is exactly 'text'.
int pageOf(const RenderedReport& r, const QString& text)
{
    for (int p = 0; p < int(r.pages.size()); ++p)
        if (r.texts(p).contains(text))
            return p;
    return -1;
}

QString markedText(const RenderedReport& r, const PrintPreview& preview)
{
    if (preview.foundPage() < 0)
        return {};
    return r.pages[size_t(preview.foundPage())].items[size_t(preview.foundItem())].text;
}

class PrintPreviewTest : public ::testing::Test {
protected:
    test::RecordingUi ui;
    RenderedReport report = goodsPages();
};

}  // namespace

TEST_F(PrintPreviewTest, FindGoesToThePageOfTheTextAndOnToTheNext)
{
    ASSERT_GE(report.pages.size(), 3u);
    PrintPreview preview(report, QStringLiteral("商品清单"));
    preview.show();
    auto* box = preview.findChild<QLineEdit*>(QStringLiteral("FindText"));
    ASSERT_NE(box, nullptr);

    // Typed into the box (the input method commits the Chinese) and Enter: the first text that
    // contains it, on its page.
    box->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("饮料11"));
    QApplication::sendEvent(box, &typed);
    ASSERT_EQ(box->text(), QStringLiteral("饮料11"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(markedText(report, preview), QStringLiteral("饮料11"));
    EXPECT_EQ(preview.currentPage(), pageOf(report, QStringLiteral("饮料11")));

    // "查找下一个": the next text containing it, also on a later page.
    const struct {
        QString marked;
    } steps[] = {{QStringLiteral("饮料110")}, {QStringLiteral("饮料111")}, {QStringLiteral("饮料112")}};
    for (const auto& step : steps) {
        preview.findChild<QAction*>(QStringLiteral("ActionFind"))->trigger();
        EXPECT_EQ(markedText(report, preview), step.marked);
        EXPECT_EQ(preview.currentPage(), pageOf(report, step.marked));
    }
    EXPECT_GT(preview.currentPage(), 0);

    // After the last one it starts again at the first.
    for (int i = 0; i < 8; ++i)  // 饮料113 to 饮料119, then the first
        preview.findNext(QStringLiteral("饮料11"));
    EXPECT_EQ(markedText(report, preview), QStringLiteral("饮料11"));
    EXPECT_TRUE(ui.shown.empty());

    // A text that is not there says so and marks nothing.
    EXPECT_FALSE(preview.findNext(QStringLiteral("牛奶")));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("找不到“牛奶”。")});
    EXPECT_EQ(preview.foundPage(), -1);
}

TEST_F(PrintPreviewTest, SaveWritesThePagesAsAPdfThatCopiesItsText)
{
    QTemporaryDir dir;
    PrintPreview preview(report, QStringLiteral("商品清单"));

    ui.fileNames = {QString()};  // cancelled
    preview.findChild<QAction*>(QStringLiteral("ActionSave"))->trigger();
    EXPECT_FALSE(preview.delivered());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, test::Shown::SaveFile);
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("商品清单.pdf"));

    const QString file = dir.filePath(QStringLiteral("清单"));
    ui.fileNames = {file};
    preview.findChild<QAction*>(QStringLiteral("ActionSave"))->trigger();
    EXPECT_TRUE(preview.delivered());
    ASSERT_TRUE(QFile::exists(file + QStringLiteral(".pdf")));

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file + QStringLiteral(".pdf"),
                                             QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000)) << "pdftotext (package poppler-utils) did not run";
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(extracted.contains(QStringLiteral("商品清单")));
    EXPECT_TRUE(extracted.contains(QStringLiteral("饮料120")));
}

// The program's preview answers the print routes: printed (or saved) from it, or closed.
TEST_F(PrintPreviewTest, PreviewReportsWhetherAnythingWasPrintedOrSaved)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool save;
        bool expected;
    } cases[] = {{"closed with Esc", false, false}, {"saved, then closed with Esc", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.fileNames = {dir.filePath(QStringLiteral("%1.pdf").arg(c.save))};
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
            seen = preview != nullptr;
            if (!preview)
                return;
            if (c.save)
                preview->findChild<QAction*>(QStringLiteral("ActionSave"))->trigger();
            QTest::keyClick(preview, Qt::Key_Escape);
        });
        EXPECT_EQ(printOutput().preview(report, QStringLiteral("商品清单")), c.expected);
        EXPECT_TRUE(seen);
    }
}
