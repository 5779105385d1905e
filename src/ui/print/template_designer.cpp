/*
 * Edits template text with a live preview of its first page. Typing marks the text modified and
 * restarts a 400 ms single-shot timer. On timeout the text is parsed, rendered in design mode with
 * empty data, and page one is shown scaled to the preview area's width. Parse and render errors go
 * to problem_ and the status line instead of escaping. load and save move UTF-8 text between the
 * editor and a template file and reset modified_; closing asks to save while modified_ is set.
 */
#include "ui/print/template_designer.h"

#include "base/operator_ui.h"
#include "print/page_painter.h"
#include "print/print_route.h"
#include "print/report_engine.h"
#include "base/program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <algorithm>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::print {

namespace {

// Lower bound of the preview scale: even in a narrow area an A4 page (210 mm) is drawn at least
// 315 pixels wide.
constexpr double MinPreviewDotsPerMm = 1.5;

QString printFormatFolder()
{
    return programPath(QStringLiteral("PrintFormat"));
}

}  // namespace

QToolButton* barButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QString choosePrintFormatFile(QWidget* parent)
{
    const QString chosen =
        ui().openFileName(QStringLiteral("选择打印格式"), printFormatFolder(), QStringLiteral("*.frf"), parent);
    // Only the name is kept, without its folder, so callers store and reopen templates by name
    // alone.
    return chosen.isEmpty() ? QString() : QFileInfo(chosen).fileName();
}

QString TemplateDesigner::newTemplateText()
{
    return QStringLiteral(
        "# 打印格式（写法见本文件夹中的 README.txt）\n"
        "[page]\n"
        "paper=A4\n"
        "orientation=portrait\n"
        "margins=10\n"
        "font=宋体 size=10\n"
        "\n"
        "[title height=15]\n"
        "text x=0 y=0 w=190 h=10 text=\"标题\" font=黑体 size=16 bold align=center\n"
        "\n"
        "[pagefooter height=8]\n"
        "text x=0 y=0 w=190 h=8 text=\"第[PAGE#]页\" align=center\n");
}

TemplateDesigner::TemplateDesigner(const QString& fileName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TemplateDesigner"));
    setModal(true);
    resize(1100, 700);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    QToolButton* openButton = barButton(this, "OpenButton", QStringLiteral("打开"));
    QToolButton* saveButton = barButton(this, "SaveButton", QStringLiteral("保存"));
    QToolButton* closeButton = barButton(this, "CloseButton", QStringLiteral("退出"));
    bar->addWidget(openButton);
    bar->addWidget(saveButton);
    bar->addWidget(closeButton);
    bar->addStretch();
    layout->addLayout(bar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    TemplateText = new QPlainTextEdit(splitter);
    TemplateText->setObjectName(QStringLiteral("TemplateText"));
    TemplateText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    TemplateText->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* scroll = new QScrollArea(splitter);
    // Not resizable, so the label keeps the pixmap's size and the area scrolls instead of
    // stretching it.
    scroll->setWidgetResizable(false);
    scroll->setBackgroundRole(QPalette::Dark);
    Preview = new QLabel;
    Preview->setObjectName(QStringLiteral("Preview"));
    scroll->setWidget(Preview);
    splitter->addWidget(TemplateText);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({450, 650});
    scroll_ = scroll;
    layout->addWidget(splitter, 1);

    TemplateStatus = new QLabel(this);
    TemplateStatus->setObjectName(QStringLiteral("TemplateStatus"));
    TemplateStatus->setWordWrap(true);
    layout->addWidget(TemplateStatus);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(400);
    connect(timer_, &QTimer::timeout, this, &TemplateDesigner::refreshPreview);
    // setPlainText in load also fires this signal, which is why load clears modified_ after
    // setting the text.
    connect(TemplateText, &QPlainTextEdit::textChanged, this, [this] {
        modified_ = true;
        updateTitle();
        timer_->start();
    });
    // openFile and save can throw runtime_error, so the buttons call them through guarded.
    connect(openButton, &QToolButton::clicked, this, [this] { guarded(this, [&] { openFile(); }); });
    connect(saveButton, &QToolButton::clicked, this, [this] { guarded(this, [&] { save(); }); });
    connect(closeButton, &QToolButton::clicked, this, &TemplateDesigner::reject);

    // Runs last, because load uses the editor, the status label, scroll_ and timer_. A file that
    // exists but cannot be read throws out of the constructor.
    load(fileName);
}

QString TemplateDesigner::text() const
{
    return TemplateText->toPlainText();
}

void TemplateDesigner::setText(const QString& text)
{
    TemplateText->setPlainText(text);
}

void TemplateDesigner::load(const QString& fileName)
{
    fileName_ = fileName;
    // The new-template text stays when the name is empty or no such file exists, so a missing file
    // opens as a new template under that name.
    QString text = newTemplateText();
    if (!fileName.isEmpty()) {
        QFile f(templatePath(fileName));
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error(
                    QStringLiteral("打印模板文件“%1”无法读取：%2").arg(fileName, f.errorString()).toStdString());
            text = QString::fromUtf8(f.readAll());
        }
    }
    TemplateText->setPlainText(text);
    modified_ = false;
    updateTitle();
    // Renders at once; refreshPreview also stops the timer that setPlainText's textChanged just
    // started.
    refreshPreview();
}

void TemplateDesigner::updateTitle()
{
    const QString name = fileName_.isEmpty() ? QStringLiteral("新打印格式") : fileName_;
    setWindowTitle(QStringLiteral("设计打印格式 - %1%2").arg(name, modified_ ? QStringLiteral(" *") : QString()));
}

void TemplateDesigner::refreshPreview()
{
    // Stopping the timer keeps a direct call from being followed by a second, identical render.
    timer_->stop();
    try {
        const ReportTemplate t = ReportTemplate::parse(text(), fileName_);
        RenderOptions options;
        options.design = true;
        // Rendered with empty data, which is why the status line says data items are shown as
        // written.
        const RenderedReport r = renderReport(t, ReportData(), options);
        pages_ = int(r.pages.size());
        // The page as wide as the preview area.
        const double fit = (scroll_->viewport()->width() - 8) / r.format.sizeMm.width();
        Preview->setPixmap(QPixmap::fromImage(pageImage(r, 0, std::clamp(fit, MinPreviewDotsPerMm, 8.0))));
        Preview->adjustSize();
        problem_.clear();
        TemplateStatus->setText(QStringLiteral("共 %1 页（预览第 1 页，数据项按原样显示）").arg(pages_));
    } catch (const std::exception& e) {
        problem_ = QString::fromUtf8(e.what());
        TemplateStatus->setText(problem_);
    }
}

bool TemplateDesigner::save()
{
    QString name = fileName_;
    if (name.isEmpty()) {
        const QString chosen = ui().saveFileName(QStringLiteral("保存打印格式"), printFormatFolder(),
                                                 QStringLiteral("*.frf"), this);
        if (chosen.isEmpty())
            return false;
        name = QFileInfo(chosen).fileName();
        // E.g. "发货单" becomes "发货单.frf", while "A.FRF" is kept.
        if (!name.endsWith(QStringLiteral(".frf"), Qt::CaseInsensitive))
            name += QStringLiteral(".frf");
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    QSaveFile f(templatePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(text().toUtf8()) < 0 || !f.commit())
        throw std::runtime_error(
            QStringLiteral("打印模板文件“%1”无法保存：%2").arg(name, f.errorString()).toStdString());
    // The name and the modified flag change only after a successful write; a cancelled or failed
    // save keeps both.
    fileName_ = name;
    modified_ = false;
    updateTitle();
    return true;
}

void TemplateDesigner::openFile()
{
    const QString name = choosePrintFormatFile(this);
    // A cancelled dialog returns an empty name and leaves the current text as it is.
    if (!name.isEmpty())
        load(name);
}

void TemplateDesigner::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Restarts the timer, so the preview is rescaled to the new width after the pause.
    timer_->start();
}

void TemplateDesigner::reject()
{
    // Yes saves, No closes without saving, and Cancel stays open. A save that is cancelled or
    // fails also keeps the dialog open.
    if (modified_) {
        const Answer a = ui().ask(QStringLiteral("打印格式已修改，是否保存？"), QStringLiteral("提示"), MsgIcon::Question,
                                  Buttons::YesNoCancel, Answer::Yes, this);
        if (a == Answer::Cancel)
            return;
        if (a == Answer::Yes) {
            bool saved = false;
            guarded(this, [&] { saved = save(); });
            if (!saved)
                return;
        }
    }
    QDialog::reject();
}

}  // namespace lanxu::print
