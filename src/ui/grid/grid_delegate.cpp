/*
 * Paints and edits the cells of a DataGrid. Check cells are drawn as a centred indicator and
 * toggled in editorEvent. Ellipsis columns get a "..." button painted in the cell and, while
 * editing, an EllipsisEditor with a real button. Pick-list columns get a QComboBox and date cells
 * a plain QLineEdit holding date text. createEditor records each editor's cell through track, and
 * eventFilter turns Enter, Tab, Shift+Tab and window keys into signals instead of letting the
 * editor see them. setModelData writes the typed text; on refusal it keeps the cell for
 * takeRefused and queues a warning until the editor is gone.
 */
#include "ui/grid/grid_delegate.h"

#include "base/date_text.h"
#include "base/operator_ui.h"
#include "ui/bound_box.h"
#include "ui/focus_rules.h"
#include "ui/grid/grid_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QToolButton>

namespace lanxu::grid {

namespace {

// Width in pixels of both the painted button and the editor's real button, and the right text
// margin that keeps typed text from running under it.
constexpr int kButtonWidth = 18;

bool isCheckCell(const QModelIndex& index)
{
    // Any valid CheckStateRole answer makes a check cell, whatever state it holds.
    return index.data(Qt::CheckStateRole).isValid();
}

bool isDateCell(const QModelIndex& index)
{
    // Only the type of the edit value decides, so a cell whose value is an invalid QVariant is not
    // treated as a date cell.
    const int type = index.data(Qt::EditRole).metaType().id();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

// The values a cell is chosen from; empty when it is typed.
QStringList pickListOf(const QModelIndex& index)
{
    const auto* m = qobject_cast<const GridModel*>(index.model());
    // A model that is not a GridModel, or a column past its columns, gives an empty list, so the
    // cell is typed.
    return m && index.column() < m->columnCount() ? m->column(index.column()).pickList : QStringList();
}

QString dateText(const QVariant& value)
{
    const QDateTime dt = value.toDateTime();
    // An invalid date-time gives empty text, so the editor opens blank and the cell can be
    // cleared.
    if (!dt.isValid())
        return {};
    return dateTimeText(dt);
}

}  // namespace

EllipsisEditor::EllipsisEditor(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this))
{
    button_->setText(QStringLiteral("..."));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(button_, &QToolButton::clicked, this, &EllipsisEditor::ellipsisClicked);
}

void EllipsisEditor::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    // Laid out again on every resize because the view sizes the editor to the cell; the button
    // sits full height at the right edge.
    button_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
}

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect GridDelegate::ellipsisRect(const QRect& cell)
{
    // The button is at most kButtonWidth wide but never more than half the cell: a 30 px cell gets
    // 15 px, a 100 px cell 18 px. Its last pixel is the cell's last pixel.
    const int w = std::min(kButtonWidth, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

bool GridDelegate::hasEllipsis(const QModelIndex& index)
{
    const auto* m = qobject_cast<const GridModel*>(index.model());
    return m && index.column() < m->columnCount() && m->column(index.column()).ellipsis;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (isCheckCell(index)) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The standard indicator and text are removed so only the background and selection are
        // drawn here, and no second box appears at the left.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem box = opt;
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
        box.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
        // Only Checked draws as on (PartiallyChecked draws as off); the focus state is dropped so
        // the box gets no focus frame.
        box.state = (opt.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus)) |
                    (on ? QStyle::State_On : QStyle::State_Off);
        // A cell without ItemIsUserCheckable is drawn disabled, matching editorEvent, which
        // refuses to toggle it.
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            box.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
        return;
    }
    if (!hasEllipsis(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect button = ellipsisRect(option.rect);
    QStyleOptionViewItem opt = option;
    // The text area ends one pixel before the button so the text is not painted beneath it.
    opt.rect.setRight(button.left() - 1);
    QStyledItemDelegate::paint(painter, opt, index);
    QStyleOptionButton b;
    b.rect = button;
    b.text = QStringLiteral("...");
    b.state = QStyle::State_Raised | (option.state & QStyle::State_Enabled);
    b.palette = option.palette;
    style->drawControl(QStyle::CE_PushButton, &b, painter, widget);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QWidget* editor = createLineEditor(parent, option, index);
    // Each editor is recorded so that lastEditor and cellOf know it.
    if (editor)
        track(editor, index);
    // A text editor takes no more characters than its column holds.
    const auto* m = qobject_cast<const GridModel*>(index.model());
    limitToColumn(qobject_cast<QLineEdit*>(editor), m ? m->columnDef(index.column()) : nullptr);
    return editor;
}

void GridDelegate::track(QWidget* editor, const QModelIndex& index) const
{
    // editor_ is a QPointer and turns null when the editor is destroyed; the hash entry is removed
    // on destroyed, and the persistent index follows row moves.
    editor_ = editor;
    cells_.insert(editor, QPersistentModelIndex(index));
    connect(editor, &QObject::destroyed, this, [this, editor] { cells_.remove(editor); });
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked so that number-pad keys count as plain ones.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        EditEnd how = EditEnd::Stay;
        if (isEnterKey(key))
            how = EditEnd::Enter;
        else if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier)
            how = EditEnd::Next;
        else if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier))
            how = EditEnd::Previous;
        // The key is consumed so the base delegate does not commit or close the editor itself;
        // DataGrid::endEdit does that on editEnded.
        if (how != EditEnd::Stay) {
            emit editEnded(editor, how);
            return true;
        }
        // A window key with no modifier is reported and consumed, so it never enters the text.
        // Everything else goes to the base filter.
        if (isWindowKey(key->key()) && mods == Qt::NoModifier) {
            emit windowKeyTyped(editor, *key);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QWidget* GridDelegate::createLineEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // The pick list wins even for ellipsis or date columns. A date cell without an ellipsis gets a
    // frameless QLineEdit instead of the base date editor, and other cells without an ellipsis get
    // the base editor.
    if (const QStringList pick = pickListOf(index); !pick.isEmpty()) {
        auto* box = new QComboBox(parent);
        box->addItems(pick);
        return box;
    }
    if (!hasEllipsis(index) && isDateCell(index)) {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    if (!hasEllipsis(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* editor = new EllipsisEditor(parent);
    editor->setFrame(false);
    // A persistent index is captured because the click can come after rows have changed; an index
    // that is no longer valid emits nothing.
    const QPersistentModelIndex where(index);
    // createEditor is const, but connect and emit need a non-const delegate.
    auto* self = const_cast<GridDelegate*>(this);
    connect(editor, &EllipsisEditor::ellipsisClicked, self, [self, editor, where] {
        // The typed text is dropped: the button's handler fills the cell itself.
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (where.isValid())
            emit self->ellipsisClicked(where);
    });
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // findText gives -1 for a value not in the list, leaving no current item, so setModelData
        // writes nothing.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && isDateCell(index)) {
        line->setText(dateText(index.data(Qt::EditRole)));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A value outside the list (an old one) stays until one of the list is chosen.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    const auto* m = qobject_cast<const GridModel*>(model);
    // Editors other than line edits, or a model other than GridModel, use the base write.
    if (!line || !m) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString typed = line->text();
    // A successful write ends here; after a failure the reason is worked out only to choose the
    // message.
    if (model->setData(index, typed, Qt::EditRole))
        return;
    QString why;
    const std::optional<Decimal> percent =
        m->column(index.column()).percent ? typedPercent(typed) : std::optional<Decimal>();
    // In a per-cent column, text with more decimals than PercentDecimals gets the decimals
    // message, before the type check.
    if (percent && percent->scale() > PercentDecimals) {
        why = PercentDecimalsText;
    } else {
        switch (m->typedProblem(index, typed)) {
        case db::RecordSetModel::Typed::NotANumber:
            why = NotANumberText;
            break;
        case db::RecordSetModel::Typed::OutOfRange:
            why = OutOfRangeText;
            break;
        case db::RecordSetModel::Typed::NotADate:
            why = NotADateText;
            break;
        // Type and range are fine, so no message is shown here; the cell is kept for takeRefused
        // only when the source model reports that its edit check refused it.
        case db::RecordSetModel::Typed::Ok:
            // Refused for another reason, told by whoever refused it; a refusal of the model's
            // edit check keeps the cursor in the cell as well.
            if (m->sourceModel() && m->sourceModel()->editRefused())
                refused_ = index;
            return;
        }
    }
    refused_ = index;
    // Shown once the editor is gone: a box opened while the editor still has the focus would
    // end the edit a second time.
    QPointer<QWidget> owner(editor->window());
    // A zero timer runs after the current event handling, once the editor has closed; the delegate
    // as context drops the call if the delegate is destroyed first.
    QTimer::singleShot(0, const_cast<GridDelegate*>(this), [why, owner] {
        ui().message(why, QStringLiteral("提示"), MsgIcon::Warning, owner);
    });
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const auto type = event->type();
    if (hasEllipsis(index) &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(event);
        // A left press, release or double click inside the painted button is consumed, so no
        // editor opens; only the release emits, giving one signal per click. Clicks elsewhere in
        // the cell fall through.
        if (me->button() == Qt::LeftButton && ellipsisRect(option.rect).contains(me->position().toPoint())) {
            if (type == QEvent::MouseButtonRelease)
                emit ellipsisClicked(index);
            return true;
        }
    }
    if (isCheckCell(index)) {
        const Qt::ItemFlags fl = model->flags(index);
        // A cell that is not checkable or not enabled leaves the event unhandled.
        if (!(fl & Qt::ItemIsUserCheckable) || !(fl & Qt::ItemIsEnabled))
            return false;
        bool toggle = false;
        if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        } else if (type == QEvent::MouseButtonDblClick) {
            // A double click is consumed so it opens no editor; the release that follows it still
            // toggles, as a click does.
            return true;
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        }
        if (!toggle)
            return false;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The opposite state is written through CheckStateRole (PartiallyChecked becomes Checked),
        // and the result of setData is returned.
        return model->setData(index, int(on ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace lanxu::grid
