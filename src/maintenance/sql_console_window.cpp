/*
 * A top-level window that stays on top, with an input memo above an output memo in a vertical
 * splitter. Its buttons open or save the input as a text file, run it on app().db() through
 * runConsoleInput, clear one memo, or close the window. Results are appended to the output memo,
 * and messages go to ui().message. Every child gets the window as event filter, so Enter runs the
 * input and Escape closes the window from whichever widget has focus.
 */
#include "maintenance/sql_console_window.h"

#include "base/gbk_codec.h"
#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "maintenance/sql_console.h"
#include "session/app_context.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace lanxu::maintenance {

namespace {

const QString TextFilter = QStringLiteral("文本文件 (*.txt)");

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

TSQL_YJ::TSQL_YJ(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TSQL_YJ"));
    setWindowTitle(QStringLiteral("数据分析工具"));
    auto* main = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("打 开"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("保 存"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("删 除"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("退 出"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("执 行"));
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn4, BitBtn5, BitBtn3})
        bar->addWidget(b);
    bar->addStretch();
    main->addLayout(bar);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Memo1 = new QPlainTextEdit(Splitter1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2 = new QPlainTextEdit(Splitter1);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-pitch font with no wrapping keeps the padded columns built by the console aligned.
    Memo2->setFont(QFont(QStringLiteral("monospace")));
    Splitter1->addWidget(Memo1);
    Splitter1->addWidget(Memo2);
    // The output memo takes three times the share of any extra height.
    Splitter1->setStretchFactor(1, 3);
    main->addWidget(Splitter1, 1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
    // The filter covers only the children that exist at this point.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    resize(760, 520);
    // Centred on the primary screen's free area; with no screen the position is left as Qt placed
    // it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSQL_YJ::BitBtn1Click()
{
    // Errors thrown inside the lambda, such as a file that cannot be opened, are handed to guarded
    // rather than leaving the slot.
    guarded(this, [this] {
        const QString name = ui().openFileName(QStringLiteral("打开"), programFolder(), TextFilter, this);
        if (name.isEmpty())
            return;
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error(f.errorString().toStdString());
        Memo1->setPlainText(decodeTextFile(f.readAll()));
        // Remembered so that later saves write back to this file without asking.
        fileName_ = name;
    });
}

void TSQL_YJ::BitBtn2Click()
{
    guarded(this, [this] {
        // Only the first save asks for a name; after that the same file is overwritten.
        if (fileName_.isEmpty()) {
            QString name = ui().saveFileName(QStringLiteral("保存为"), programFolder(), TextFilter, this);
            if (name.isEmpty())
                return;
            if (QFileInfo(name).suffix().isEmpty())
                name += QStringLiteral(".txt");
            fileName_ = name;
        }
        QFile f(fileName_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            throw std::runtime_error(f.errorString().toStdString());
        // The text is always written as UTF-8, whatever encoding decodeTextFile found when the
        // file was read.
        f.write(Memo1->toPlainText().toUtf8());
    });
}

void TSQL_YJ::BitBtn3Click()
{
    const QString input = Memo1->toPlainText();
    if (input.isEmpty())
        return;
    ConsoleRun run;
    // When guarded reports a failure, nothing is appended and no message is shown.
    if (!guarded(this, [&] { run = runConsoleInput(app().db(), input); }))
        return;
    if (!run.lines.isEmpty()) {
        QString text = run.lines.join(QLatin1Char('\n'));
        if (!Memo2->toPlainText().isEmpty())
            text.prepend(QLatin1Char('\n'));
        Memo2->appendPlainText(text);
    }
    if (!run.message.isEmpty())
        ui().message(run.message, QStringLiteral("提示："), MsgIcon::Information, this);
}

void TSQL_YJ::BitBtn4Click()
{
    // The input memo is cleared only while it holds focus; otherwise the output memo is cleared.
    if (Memo1->hasFocus())
        Memo1->clear();
    else
        Memo2->clear();
}

bool TSQL_YJ::previewKey(QKeyEvent* e)
{
    // Returning true stops the event, so Enter in either memo runs the input instead of adding a
    // line break.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        BitBtn3Click();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

bool TSQL_YJ::eventFilter(QObject* watched, QEvent* e)
{
    // Catches keys in the children before they handle them; keyPressEvent covers keys that reach
    // the window itself.
    if (e->type() == QEvent::KeyPress && previewKey(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(watched, e);
}

void TSQL_YJ::keyPressEvent(QKeyEvent* e)
{
    if (!previewKey(e))
        QWidget::keyPressEvent(e);
}

}  // namespace lanxu::maintenance
