/*
 * Builds the "数据导入导出" window and runs one export or import per click of "开始". The constructor lays
 * out the widgets, then fills the folder from exchangeFolder() and the grid from
 * openExchangeList(). SpeedButton1Click checks the operator's rights first. For "导入替换" it next
 * checks the files with importFiles() and asks for confirmation. It then calls exportTables or
 * importTables, which move ProgressBar1 through a callback, and shows one message. Closing saves
 * the folder text; Escape and "退出" both close through closeEvent.
 */
#include "maintenance/table_exchange_window.h"

#include "base/operator_ui.h"
#include "session/app_context.h"
#include "ui/shell/child_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::maintenance {

namespace {

// Each radio button's id is its index in items, so ids match the ExchangeAction and ExchangeKind
// values and action() and kind() can cast checkedId() directly. The QButtonGroup is handed back
// through 'group' and is parented to the box.
QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items,
                      QButtonGroup*& group)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}

}  // namespace

TGGDC::TGGDC(QWidget* owner) : QWidget(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TGGDC"));
    setWindowTitle(QStringLiteral("数据导入导出"));
    auto* main = new QVBoxLayout(this);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("文件存放位置："), this));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    folderRow->addWidget(LabeledEdit1, 1);
    Image1 = new QToolButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    folderRow->addWidget(Image1);
    main->addLayout(folderRow);

    auto* choices = new QHBoxLayout;
    RadioGroup1 = radioGroup(this, "RadioGroup1", QStringLiteral("导入导出选择"),
                             {QStringLiteral("导入添加"), QStringLiteral("导入替换"), QStringLiteral("导出")}, actions_);
    RadioGroup2 = radioGroup(this, "RadioGroup2", QStringLiteral("文件类型"),
                             {QStringLiteral("Excel"), QStringLiteral("Dat")}, kinds_);
    // One button in each group is checked from the start, and an exclusive group cannot be
    // unchecked by clicking, so checkedId() never returns -1 for action() or kind().
    actions_->button(int(ExchangeAction::Export))->setChecked(true);
    kinds_->button(int(ExchangeKind::Dat))->setChecked(true);
    choices->addWidget(RadioGroup1);
    choices->addWidget(RadioGroup2);
    auto* buttons = new QVBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("开始"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("退出"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();
    choices->addLayout(buttons);
    main->addLayout(choices);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0..1 at value 0 shows an empty bar while no run is going; SpeedButton1Click sets
    // the same range again after each run.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    main->addWidget(ProgressBar1);

    // The tables a run handles, by name and description; their flag column only ever reads "F".
    DBGridEh1 = new QTableWidget(0, 2, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("表名"), QStringLiteral("说明")});
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    main->addWidget(DBGridEh1, 1);

    connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QWidget::close);
    resize(420, 360);

    // Runs after every widget exists, since loadList writes into DBGridEh1; opening the list also
    // resets XZ of every GG_XTB row to "F".
    guarded(this, [this] {
        LabeledEdit1->setText(exchangeFolder());
        loadList();
    });
}

ExchangeAction TGGDC::action() const
{
    return ExchangeAction(actions_->checkedId());
}

ExchangeKind TGGDC::kind() const
{
    return ExchangeKind(kinds_->checkedId());
}

void TGGDC::loadList()
{
    // Only the name and the description reach the grid; its row count later sets the progress
    // bar's range.
    const std::vector<ExchangeTable> rows = openExchangeList(app().db());
    DBGridEh1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        DBGridEh1->setItem(r, 0, new QTableWidgetItem(rows[std::size_t(r)].name));
        DBGridEh1->setItem(r, 1, new QTableWidgetItem(rows[std::size_t(r)].description));
    }
}

void TGGDC::Image1Click()
{
    // A cancelled chooser returns an empty string, which keeps the folder already typed.
    const QString chosen = ui().existingDirectory(QStringLiteral("我的电脑"), LabeledEdit1->text(), this);
    if (!chosen.isEmpty())
        LabeledEdit1->setText(chosen);
}

void TGGDC::SpeedButton1Click()
{
    const bool exporting = action() == ExchangeAction::Export;
    const QString caption = QStringLiteral("提示：");
    const ExchangeRights who = operatorExchangeRights();
    // Rights come first, so an operator without them is refused before any file is read.
    if (const QString refusal = exchangeRefusal(who, exporting); !refusal.isEmpty()) {
        ui().message(refusal, caption, MsgIcon::Warning, this);
        return;
    }
    const QString folder = LabeledEdit1->text();
    // "导入替换" empties the tables it replaces: refused for a file that lacks a column, else asked.
    if (action() == ExchangeAction::ImportReplace) {
        std::vector<ImportFile> files;
        try {
            // With replace set, each found file's first row is read; a file missing any of its
            // table's columns throws here, before the question and before anything is emptied.
            files = importFiles(app().db(), folder, kind(), true);
        } catch (const std::exception& e) {
            ui().message(QStringLiteral("导入失败！原因：") + exceptionText(e), caption, MsgIcon::Warning, this);
            return;
        }
        // When no file was found there is nothing to confirm; the run goes on, handles no table,
        // and its message comes with the warning icon.
        if (!files.empty()
            && ui().ask(importReplaceQuestion(files, app().db().isPostgres()), caption, MsgIcon::Warning, Buttons::YesNo,
                        Answer::No, this)
                   != Answer::Yes)
            return;
    }
    // Positions arrive from 1, so the range starts at 1; std::max keeps the range valid for an
    // empty grid. With 12 rows the range is 1..12, and table 12 fills the bar.
    ProgressBar1->setRange(1, std::max(1, DBGridEh1->rowCount()));
    const ExchangeProgress progress = [this](int position, const QString&) {
        ProgressBar1->setValue(position);
        // The run blocks the GUI thread inside this handler, so the bar is repainted at once
        // instead of waiting for the event loop.
        ProgressBar1->repaint();
    };
    QString failure;
    ExchangeReport report;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (exporting)
            report = exportTables(app().db(), who, folder, kind(), progress);
        else
            report = importTables(app().db(), who, folder, kind(), action() == ExchangeAction::ImportReplace, progress);
    } catch (const std::exception& e) {
        failure = exceptionText(e);
    }
    // Restored after the try/catch, so a failing run does not leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    if (failure.isEmpty()) {
        // The information icon is used only when nothing was left out and, for an import, at least
        // one table was handled.
        const bool whole = report.leftOut.isEmpty() && (exporting || !report.tables.empty());
        ui().message(exchangeMessage(report, exporting, folder, kind()), caption,
                     whole ? MsgIcon::Information : MsgIcon::Warning, this);
    } else
        ui().message((exporting ? QStringLiteral("导出失败！原因：") : QStringLiteral("导入失败！原因：")) + failure,
                     caption, MsgIcon::Warning, this);
}

void TGGDC::showEvent(QShowEvent* e)
{
    // Only a programmatic show adds the tab and centres the window; a spontaneous show, such as a
    // restore by the window system, skips this, so the tab is not added twice. Centring subtracts
    // the window's own centre from the screen's.
    if (!e->spontaneous()) {
        AddFormTab(this);
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(e);
}

void TGGDC::closeEvent(QCloseEvent* e)
{
    RemoveFormTab(this);
    // The folder is saved on every close, whether or not a run used it.
    guarded(this, [this] { saveExchangeFolder(LabeledEdit1->text()); });
    QWidget::closeEvent(e);
}

void TGGDC::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Going through close() runs closeEvent, so Escape also removes the tab and saves the
        // folder.
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace lanxu::maintenance
