// The text layer of a printed PDF: copying or searching gives the characters that were printed.
// Many CJK fonts draw an ideograph and its Kangxi radical with one glyph; a PDF that names the
// radical for that glyph copies "⽇期" for "日期".

#include "base/decimal.h"
#include "print/page_painter.h"
#include "print/report_engine.h"
#include "print/table_print.h"
#include "support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

// Ideographs whose glyph is shared with a radical in the common CJK fonts, in the fonts a
// template names (serif, sans, the table print's footer font, bold).
const QStringList Words = {
    QStringLiteral("日期"),   QStringLiteral("金额"),   QStringLiteral("鲜牛奶"), QStringLiteral("用户"),
    QStringLiteral("方便面"), QStringLiteral("人民币"), QStringLiteral("一二十"), QStringLiteral("大小山水"),
    QStringLiteral("木火土"), QStringLiteral("心手文"), QStringLiteral("子女口"), QStringLiteral("米面食品"),
};

// The text pdftotext (poppler-utils) extracts from a PDF file; fails the test when it cannot run.
QString extractedText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (package poppler-utils) did not run: " << p.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Characters of the radical blocks (CJK Radicals Supplement, Kangxi Radicals).
QString radicalsIn(const QString& text)
{
    QString found;
    for (QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            found += c;
    return found;
}

}  // namespace

TEST(PdfTextLayer, TemplateTextCopiesAsTheCharactersPrinted)
{
    const char* const fonts[] = {"宋体", "黑体", "楷体", "Arial"};
    QString source = QStringLiteral("[page]\npaper=A4\n[title height=200]\n");
    int y = 0;
    for (const char* font : fonts) {
        for (int bold = 0; bold < 2; ++bold) {
            source += QStringLiteral("text x=0 y=%1 w=190 h=8 text=\"%2\" font=%3%4\n")
                          .arg(y)
                          .arg(Words.join(QLatin1Char(' ')), QString::fromUtf8(font),
                               bold ? QStringLiteral(" bold") : QString());
            y += 10;
        }
    }
    const RenderedReport r = renderReport(ReportTemplate::parse(source), ReportData());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fonts.pdf"));
    writePdf(r, pdf, QStringLiteral("字体"));
    const QString text = extractedText(pdf);
    EXPECT_EQ(radicalsIn(text).toStdString(), "") << text.toStdString();
    for (const QString& word : Words)
        EXPECT_EQ(text.count(word), 8) << word.toStdString();
}

TEST(PdfTextLayer, TablePrintCopiesAsTheCharactersPrinted)
{
    TableData goods({"MC", "JE"});
    goods.setCaption(0, QStringLiteral("商品名称"));
    goods.setCaption(1, QStringLiteral("金额"));
    for (const QString& word : Words)
        goods.addRow({word, Decimal::fromString(u"12.5").toVariant()});
    TableLayout layout;
    layout.title = QStringLiteral("日期：2024-03-15 销售日报");
    layout.footer = QStringLiteral("合计");
    const DisplayTextView view(goods);
    ReportData data;
    data.addDataSet(QString::fromLatin1(TableDataSetName), view);
    const RenderedReport r = renderReport(tableTemplate(goods, layout), data);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    writePdf(r, pdf);
    const QString text = extractedText(pdf);
    EXPECT_EQ(radicalsIn(text).toStdString(), "") << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("日期：2024-03-15 销售日报"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("金额")));
    for (const QString& word : Words)
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
}
