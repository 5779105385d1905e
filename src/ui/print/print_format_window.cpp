/*
 * TGG_DJ edits the MC and DZ columns of the GG_DJ table through its own RecordSet and
 * RecordSetModel, shown in a plain QTableView. Rows are read when the window shows (all rows, or
 * those of one code) and the record set closes when it hides. Any change sets unsaved_, which
 * saving and reopening clear. DZ cells keep persistent editors with a "..." button that calls
 * chooseFile. The design button opens TemplateDesigner on the current row's file. Closing with
 * unsaved changes asks whether to save, and a failed save keeps the window open with its changes.
 */
#include "ui/print/print_format_window.h"

#include "session/app_context.h"
#include "db/database.h"
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "base/operator_ui.h"
#include "print/print_route.h"
#include "services/document_state.h"
#include "ui/bound_box.h"
#include "ui/print/template_designer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::print {

namespace {

// The columns the window edits, with their captions.
struct Edited {
    const char16_t* column;
    const char16_t* caption;
};
// tooLong checks the columns in this order on each row, the name before the location.
constexpr Edited EditedColumns[] = {{u"MC", u"名称"}, {u"DZ", u"位置"}};

// A cell of a GG_DJ text column: typing stops at what the column holds.
class BoundCellDelegate : public QStyledItemDelegate {
public:
    BoundCellDelegate(const char16_t* column, QObject* parent) : QStyledItemDelegate(parent), column_(column) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        limitToColumn(qobject_cast<QLineEdit*>(editor), u"GG_DJ", column_);
        return editor;
    }

private:
    const char16_t* column_;
};

// The DZ cell: the file name and an always visible "..." button.
class FileNameDelegate : public QStyledItemDelegate {
public:
    FileNameDelegate(TGG_DJ* window, QObject* parent) : QStyledItemDelegate(parent), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("DZEditor"));
        box->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("DZEdit"));
        edit->setFrame(false);
        limitToColumn(edit, u"GG_DJ", u"DZ");
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("DZEllipsis"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        auto* self = const_cast<FileNameDelegate*>(this);
        // The editor is persistent and never closes to commit, so every keystroke commits its text
        // at once.
        connect(edit, &QLineEdit::textEdited, box, [self, box] { emit self->commitData(box); });
        // The persistent index and the QPointer make a click after the row is removed, or after
        // the window is gone, do nothing.
        const QPersistentModelIndex where(index);
        QPointer<TGG_DJ> window(window_);
        connect(button, &QToolButton::clicked, box, [window, where] {
            if (window && where.isValid())
                guarded(window, [&] { window->chooseFile(where.row()); });
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("DZEdit"));
        const QString text = index.data(Qt::EditRole).toString();
        // The text is set only when it differs, so a commit that echoes the same text back leaves
        // the cursor where it is.
        if (edit && edit->text() != text)
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("DZEdit")))
            model->setData(index, edit->text().trimmed(), Qt::EditRole);
    }

private:
    TGG_DJ* window_;
};

}  // namespace

TGG_DJ::TGG_DJ(db::Database& db, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GG_DJ"));
    setWindowTitle(QStringLiteral("打印格式设置"));
    setModal(true);
    resize(502, 241);

    // Both are owned by the window through their parent.
    rs_ = new db::RecordSet(db, this);
    model_ = new db::RecordSetModel(rs_, this);
    db::ColumnFormat mc;
    mc.title = QStringLiteral("名称");
    model_->setFormat(u"MC", mc);
    db::ColumnFormat dz;
    dz.title = QStringLiteral("位置");
    model_->setFormat(u"DZ", dz);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    SpeedButton4 = barButton(this, "SpeedButton4", QStringLiteral("保存"));
    SpeedButton2 = barButton(this, "SpeedButton2", QStringLiteral("设计"));
    SpeedButton1 = barButton(this, "SpeedButton1", QStringLiteral("退出"));
    bar->addWidget(SpeedButton4);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton1);
    bar->addStretch();
    layout->addLayout(bar);

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(24);
    layout->addWidget(DBGridEh1, 1);

    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { guarded(this, [&] { design(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TGG_DJ::reject);
    // Value changes, insertions and removals all mark the rows unsaved. openRows and hideEvent
    // clear the mark.
    connect(rs_, &db::RecordSet::valueChanged, this, [this] { unsaved_ = true; });
    connect(rs_, &db::RecordSet::rowInserted, this, [this] { unsaved_ = true; });
    connect(rs_, &db::RecordSet::rowRemoved, this, [this] { unsaved_ = true; });
    // Each reset of the model hides the columns again and reopens the DZ editors.
    connect(model_, &QAbstractItemModel::modelReset, this, &TGG_DJ::applyColumns);
}

TGG_DJ::~TGG_DJ() = default;

void TGG_DJ::setCode(const QString& code)
{
    // While hidden, the code is only stored and is used by the next show. While shown, the rows
    // are reread at once.
    code_ = code;
    if (isVisible())
        openRows();
}

void TGG_DJ::openRows()
{
    // An empty code lists every format ordered by DM. Otherwise only rows whose DM matches
    // regardless of case are read.
    if (code_.isEmpty())
        rs_->open(QStringLiteral("GG_DJ"), QStringLiteral("SELECT * FROM GG_DJ ORDER BY DM"));
    else
        rs_->open(QStringLiteral("GG_DJ"), QStringLiteral("SELECT * FROM GG_DJ WHERE UPPER(DM) = UPPER(?)"), {code_});
    unsaved_ = false;
    applyColumns();
}

void TGG_DJ::applyColumns()
{
    if (!rs_->isOpen())
        return;
    const int mc = rs_->columnIndex(u"MC");
    const int dz = rs_->columnIndex(u"DZ");
    for (int c = 0; c < model_->columnCount(); ++c)
        DBGridEh1->setColumnHidden(c, c != mc && c != dz);
    if (mc >= 0) {
        DBGridEh1->setColumnWidth(mc, 122);
        // Delegates are installed once and owned by the view. Later calls keep the existing ones.
        if (!DBGridEh1->itemDelegateForColumn(mc))
            DBGridEh1->setItemDelegateForColumn(mc, new BoundCellDelegate(u"MC", DBGridEh1));
    }
    if (dz >= 0) {
        DBGridEh1->setColumnWidth(dz, 350);
        if (!DBGridEh1->itemDelegateForColumn(dz))
            DBGridEh1->setItemDelegateForColumn(dz, new FileNameDelegate(this, DBGridEh1));
        // Each DZ cell gets a persistent editor, so its "..." button is always visible.
        for (int r = 0; r < model_->rowCount(); ++r)
            DBGridEh1->openPersistentEditor(model_->index(r, dz));
    }
}

void TGG_DJ::chooseFile(int row)
{
    const int dz = rs_->columnIndex(u"DZ");
    if (row < 0 || row >= model_->rowCount() || dz < 0)
        return;
    DBGridEh1->setCurrentIndex(model_->index(row, dz));
    const QString name = choosePrintFormatFile(this);
    // An empty name (nothing chosen) leaves the cell as it was.
    if (!name.isEmpty())
        model_->setData(model_->index(row, dz), name, Qt::EditRole);
}

void TGG_DJ::design()
{
    const int dz = rs_->columnIndex(u"DZ");
    // Without a current cell, row 0 is used. On an empty table the row becomes -1 and the designer
    // opens with an empty name.
    int row = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : 0;
    if (row >= model_->rowCount())
        row = -1;
    const QString name = row >= 0 && dz >= 0 ? model_->index(row, dz).data(Qt::EditRole).toString().trimmed() : QString();
    TemplateDesigner designer(name, this);
    designer.exec();
    // A new template saved under a name becomes the row's file.
    if (row >= 0 && dz >= 0 && !designer.fileName().isEmpty() && designer.fileName() != name)
        model_->setData(model_->index(row, dz), designer.fileName(), Qt::EditRole);
}

// Returns the first problem found and moves the current cell to it; returns empty when every text
// fits.
QString TGG_DJ::tooLong()
{
    for (int r = 0; r < rs_->rowCount(); ++r) {
        for (const Edited& e : EditedColumns) {
            const QString problem = tooLongForColumn(QString::fromUtf16(e.caption), rs_->text(r, e.column), u"GG_DJ", e.column);
            if (problem.isEmpty())
                continue;
            const int c = rs_->columnIndex(e.column);
            if (c >= 0)
                DBGridEh1->setCurrentIndex(model_->index(r, c));
            return problem;
        }
    }
    return {};
}

bool TGG_DJ::saveChanges()
{
    if (QWidget* focus = focusWidget())
        focus->clearFocus();  // an open cell editor hands its text to the grid first
    QString problem = tooLong();
    if (problem.isEmpty()) {
        try {
            rs_->save();
            unsaved_ = false;
            return true;
        } catch (const std::exception& e) {
            // The write failure becomes the message text, and unsaved_ stays set.
            problem = writeFailureReason(e);
        }
    }
    // The changes stay in the window instead of being lost.
    ui().message(QStringLiteral("保存失败！\n") + problem, QStringLiteral("提示"), MsgIcon::Warning, this);
    return false;
}

bool TGG_DJ::SpeedButton4Click()
{
    if (!saveChanges())
        return false;
    ui().message(QStringLiteral("保存成功！"), QStringLiteral("提示"), MsgIcon::Information, this);
    return true;
}

void TGG_DJ::reject()
{
    // Yes saves and stays open if saving fails. No closes without saving. Cancel keeps the window
    // open.
    if (unsaved_) {
        const Answer a = ui().ask(QStringLiteral("当前还没有保存，是否现在保存？"), QStringLiteral("提示"),
                                  MsgIcon::Question, Buttons::YesNoCancel, Answer::Yes, this);
        if (a == Answer::Cancel)
            return;
        if (a == Answer::Yes && !saveChanges())
            return;
    }
    QDialog::reject();
}

void TGG_DJ::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Formats that cannot be read are reported and the window closes instead of listing none.
    if (!guarded(this, [&] { openRows(); }))
        QMetaObject::invokeMethod(this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
}

void TGG_DJ::hideEvent(QHideEvent* event)
{
    // The rows are closed on hide, so the next show reads them again.
    rs_->close();
    unsaved_ = false;
    QDialog::hideEvent(event);
}

void TGG_DJ::keyPressEvent(QKeyEvent* event)
{
    // Enter moves focus to the next control instead of pressing a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void designPrintFormat(const QString& code, QWidget* parent)
{
    // The window is built on the stack for one modal showing, and its rows are read when it shows.
    TGG_DJ window(app().db(), parent);
    window.setCode(code);
    window.exec();
}

}  // namespace lanxu::print
