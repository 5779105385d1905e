/*
 * Shows a rendered report in a preview dialog. The constructor builds a toolbar of actions and
 * wires them to a QPrintPreviewWidget, which calls paintPreview to draw the pages through
 * paintReport. Printing and PDF saving render the same report again, onto a fresh QPrinter or a
 * file, and set delivered_; printing also closes the dialog. foundPage_ and foundItem_ are the
 * search state: findNext sets them and repaints, paintPreview reads them to draw a yellow box over
 * the found item, and clearMark resets them to -1. The page numbers the operator sees count from
 * 1, but foundPage_ counts from 0.
 */
#include "ui/print/print_preview.h"

#include "base/operator_ui.h"
#include "print/page_painter.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace lanxu::print {

void setUpPrinter(QPrinter& printer, const RenderedReport& report, const QString& title)
{
    // Full-page mode puts the painter's origin at the sheet's corner instead of the printable
    // area's, so the layout from pageLayoutOf alone decides where things land.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report.format));
    printer.setDocName(title);
}

namespace {

// Adds a text-only action. When a key is given, it becomes the shortcut and is appended to the
// tooltip in native form, e.g. "打印（Ctrl+P）".
QAction* barAction(QToolBar* bar, const char* name, const QString& text, const QKeySequence& key = {})
{
    QAction* a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1（%2）").arg(text, key.toString(QKeySequence::NativeText)));
    }
    return a;
}

}  // namespace

PrintPreview::PrintPreview(const RenderedReport& report, const QString& title, QWidget* parent)
    : QDialog(parent), report_(report), title_(title), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : title);
    setUpPrinter(*printer_, report, title);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* print = barAction(bar, "ActionPrint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")));
    QAction* save = barAction(bar, "ActionSave", QStringLiteral("保存"), QKeySequence(QStringLiteral("Ctrl+S")));
    // Replaces the tooltip barAction just set, so it says the file is a PDF.
    save->setToolTip(QStringLiteral("保存为 PDF 文件（Ctrl+S）"));
    bar->addSeparator();
    QAction* first = barAction(bar, "ActionFirst", QStringLiteral("首页"), QKeySequence(QStringLiteral("Home")));
    QAction* previous = barAction(bar, "ActionPrior", QStringLiteral("上页"), QKeySequence(QStringLiteral("PgUp")));
    PageLabel = new QLabel(bar);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    bar->addWidget(PageLabel);
    QAction* next = barAction(bar, "ActionNext", QStringLiteral("下页"), QKeySequence(QStringLiteral("PgDown")));
    QAction* last = barAction(bar, "ActionLast", QStringLiteral("尾页"), QKeySequence(QStringLiteral("End")));
    bar->addSeparator();
    QAction* zoomIn = barAction(bar, "ActionZoomIn", QStringLiteral("放大"), QKeySequence(QKeySequence::ZoomIn));
    QAction* zoomOut = barAction(bar, "ActionZoomOut", QStringLiteral("缩小"), QKeySequence(QKeySequence::ZoomOut));
    QAction* fitWidth = barAction(bar, "ActionFitWidth", QStringLiteral("页宽"));
    QAction* fitPage = barAction(bar, "ActionFitPage", QStringLiteral("整页"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("查找："), bar));
    FindText = new QLineEdit(bar);
    FindText->setObjectName(QStringLiteral("FindText"));
    FindText->setClearButtonEnabled(true);
    // The field is as wide as a fixed ten-character sample in its own font, so it fits about ten
    // wide characters whatever the font size.
    FindText->setFixedWidth(FindText->fontMetrics().horizontalAdvance(QStringLiteral("商品名称商品名称商品")));
    bar->addWidget(FindText);
    QAction* find = barAction(bar, "ActionFind", QStringLiteral("查找下一个"), QKeySequence(QKeySequence::FindNext));
    bar->addSeparator();
    QAction* close = barAction(bar, "ActionClose", QStringLiteral("退出"));

    view_ = new QPrintPreviewWidget(printer_.get(), this);
    view_->setObjectName(QStringLiteral("PreviewView"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &PrintPreview::paintPreview);
    // Keeps the page label in step whenever the widget's preview changes.
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &PrintPreview::showPageNumber);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    connect(print, &QAction::triggered, this, &PrintPreview::printPages);
    connect(save, &QAction::triggered, this, [this] { savePdf(); });
    // The widget counts pages from 1; previous and next clamp to 1..pageCount, and each action
    // refreshes the label itself.
    connect(first, &QAction::triggered, this, [this] { view_->setCurrentPage(1); showPageNumber(); });
    connect(previous, &QAction::triggered, this, [this] {
        view_->setCurrentPage(std::max(1, view_->currentPage() - 1));
        showPageNumber();
    });
    connect(next, &QAction::triggered, this, [this] {
        view_->setCurrentPage(std::min(view_->pageCount(), view_->currentPage() + 1));
        showPageNumber();
    });
    connect(last, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->pageCount()); showPageNumber(); });
    // The lambdas call zoomIn and zoomOut with their default step, so triggered's bool argument
    // never reaches them.
    connect(zoomIn, &QAction::triggered, view_, [this] { view_->zoomIn(); });
    connect(zoomOut, &QAction::triggered, view_, [this] { view_->zoomOut(); });
    connect(fitWidth, &QAction::triggered, view_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QAction::triggered, view_, &QPrintPreviewWidget::fitInView);
    connect(find, &QAction::triggered, this, [this] { findNext(FindText->text()); });
    connect(FindText, &QLineEdit::returnPressed, this, [this] { findNext(FindText->text()); });
    // A new text is searched from the start.
    connect(FindText, &QLineEdit::textEdited, this, &PrintPreview::clearMark);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    // The dialog takes 85% of the available area of the parent's screen, or of the primary screen
    // without a parent, e.g. 1920×1040 gives 1632×884.
    const QSize available = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry().size();
    resize(available * 0.85);
    // Fitting to width before updatePreview makes the first painting appear at page width.
    view_->fitToWidth();
    view_->updatePreview();
    showPageNumber();
}

PrintPreview::~PrintPreview() = default;

void PrintPreview::paintPreview(QPrinter* printer)
{
    guarded(this, [&] {
        // The callback runs per page with the scale k from report units to the painter's. Only the
        // page equal to foundPage_ gets the mark, addressed by the same indices findNext took from
        // report_.
        paintReport(*printer, report_, [this](QPainter& painter, int page, double k) {
            if (page != foundPage_ || foundItem_ < 0)
                return;
            const QRectF r = report_.pages[size_t(page)].items[size_t(foundItem_)].rect;
            painter.fillRect(QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k), QColor(255, 230, 0));
        });
    });
}

void PrintPreview::showPageNumber()
{
    // Both numbers count from 1, e.g. " 第 3 页 / 共 7 页 ".
    PageLabel->setText(QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(view_->currentPage()).arg(view_->pageCount()));
}

int PrintPreview::currentPage() const
{
    return view_->currentPage() - 1;
}

void PrintPreview::printPages()
{
    // A separate printer, set up like printer_, so the operator's choices in the print dialog do
    // not change the preview's printer.
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, report_, title_);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // When painting fails, the dialog stays open and delivered_ stays false.
    if (!guarded(this, [&] { paintReport(printer, report_); }))
        return;
    delivered_ = true;
    accept();
}

bool PrintPreview::savePdf()
{
    QString suggested = title_.isEmpty() ? QStringLiteral("打印") : title_;
    // Characters not allowed in Windows file names become underscores, e.g. the title "销售单 1/2"
    // suggests "销售单 1_2.pdf".
    suggested.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    QString file = ui().saveFileName(QStringLiteral("保存为 PDF 文件"), suggested + QStringLiteral(".pdf"),
                                     QStringLiteral("PDF 文件 (*.pdf)"), this);
    if (file.isEmpty())
        return false;
    // The check ignores case, so "A.PDF" is kept as it is.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    if (!guarded(this, [&] { writePdf(report_, file, title_); }))
        return false;
    // Unlike printing, saving leaves the preview open.
    delivered_ = true;
    return true;
}

bool PrintPreview::findNext(const QString& text)
{
    const QString wanted = text.trimmed();
    // A blank or all-space text only moves the focus to the field; no message is shown.
    if (wanted.isEmpty()) {
        FindText->setFocus();
        return false;
    }
    // Every text item in page order, starting after the one found last.
    std::vector<std::pair<int, int>> order;
    for (int p = 0; p < int(report_.pages.size()); ++p) {
        const auto& items = report_.pages[size_t(p)].items;
        for (int i = 0; i < int(items.size()); ++i)
            if (items[size_t(i)].kind == Primitive::Kind::Text)
                order.emplace_back(p, i);
    }
    const auto after = std::find(order.begin(), order.end(), std::make_pair(foundPage_, foundItem_));
    // The search starts just after the last hit, or at 0 when nothing is marked. For texts
    // (0,2),(0,5),(1,0) with (0,5) last found, start is 2 and the order is (1,0),(0,2),(0,5). The
    // loop wraps and finally reaches the last hit itself, so a single match is found again. With
    // no text items the loop never runs, so the modulo never divides by zero.
    const size_t start = after == order.end() ? 0 : size_t(after - order.begin()) + 1;
    for (size_t n = 0; n < order.size(); ++n) {
        const auto [page, item] = order[(start + n) % order.size()];
        if (!report_.pages[size_t(page)].items[size_t(item)].text.contains(wanted, Qt::CaseInsensitive))
            continue;
        foundPage_ = page;
        foundItem_ = item;
        // The repaint moves the mark before the widget jumps to the page; the widget counts pages
        // from 1.
        view_->updatePreview();
        view_->setCurrentPage(page + 1);
        showPageNumber();
        return true;
    }
    // A failed search also drops the old mark, so the next search starts from the first text.
    clearMark();
    ui().message(QStringLiteral("找不到“%1”。").arg(wanted), QStringLiteral("提示"), MsgIcon::Information, this);
    return false;
}

void PrintPreview::clearMark()
{
    // Every page is painted again: only when a mark is shown.
    if (foundPage_ < 0)
        return;
    foundPage_ = foundItem_ = -1;
    view_->updatePreview();
}

}  // namespace lanxu::print
