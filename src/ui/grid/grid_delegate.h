#pragma once
// Cell painting and editing of a DataGrid: centred check boxes that write on a click or Space,
// and the "..." button of ellipsis columns (painted, so no widget per row; an editor of such a
// column carries a real button).

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QToolButton;

namespace lanxu::grid {

// Line editor with a "..." button at its right end.
class EllipsisEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit EllipsisEditor(QWidget* parent = nullptr);
    QToolButton* button() const { return button_; }

signals:
    void ellipsisClicked();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* button_;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);

    // The editor created last; null once it is gone.
    QWidget* lastEditor() const { return editor_; }

    // Where the "..." button of a cell is painted.
    static QRect ellipsisRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Dates are edited as text ("2024-03-05", with the time of day when it has one), so a cell
    // can be cleared and a date typed in the usual forms; the model reads the text.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

signals:
    void ellipsisClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static bool hasEllipsis(const QModelIndex& index);
    mutable QPointer<QWidget> editor_;
};

}  // namespace lanxu::grid
