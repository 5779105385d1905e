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

// Texts of a refused number or date.
inline const QString NotANumberText = QStringLiteral("请输入数字！");
inline const QString OutOfRangeText = QStringLiteral("数值超出范围！");
inline const QString NotADateText = QStringLiteral("请输入正确的日期，如 2024-03-05！");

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
    // A number or date cell refuses text that is none with a short message (after the edit has
    // ended); the cell keeps its value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void ellipsisClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static bool hasEllipsis(const QModelIndex& index);
    QWidget* createLineEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    mutable QPointer<QWidget> editor_;
};

}  // namespace lanxu::grid
