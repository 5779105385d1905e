#pragma once
// Cell painting and editing of a DataGrid: centred check boxes that write on a click or Space,
// the "..." button of ellipsis columns (painted, so no widget per row; an editor of such a
// column carries a real button), and a drop-down list for a column with a pick list. The
// delegate knows the cell of every editor it created; the grid commits and closes them
// (DataGrid::endEdit).

#include "base/date_text.h"

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <utility>

class QKeyEvent;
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
// A per cent typed with more decimals than a per-cent column keeps.
inline const QString PercentDecimalsText = QStringLiteral("百分数最多保留两位小数（例如 5.25），请重新输入！");
using lanxu::NotADateText;

// How the clerk left an open cell editor with a key.
enum class EditEnd {
    Stay,      // the value is written, the cursor stays
    Enter,     // Enter: written, then the grid's Enter (the next cell)
    Next,      // Tab
    Previous,  // Shift+Tab
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);

    // The editor created last; null once it is gone.
    QWidget* lastEditor() const { return editor_; }
    // The cell whose typed text was refused by the last write, once; invalid when none was.
    QPersistentModelIndex takeRefused() const { return std::exchange(refused_, QPersistentModelIndex()); }
    // The cell an editor was created for; invalid for an editor this delegate did not create
    // (or whose row is gone).
    QPersistentModelIndex cellOf(const QWidget* editor) const { return cells_.value(editor); }

    // Printable keys that the window takes for itself (DataGrid::setWindowKeys): one typed in an
    // open editor is reported (windowKeyTyped), never put into the text.
    void setWindowKeys(QList<int> keys) { windowKeys_ = std::move(keys); }
    bool isWindowKey(int key) const { return windowKeys_.contains(key); }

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
    // Enter, Tab or Shift+Tab in an open editor, handled at once: nothing typed after the key
    // can reach that editor.
    void editEnded(QWidget* editor, lanxu::grid::EditEnd how);
    // One of the window keys typed in an open editor, handled at once.
    void windowKeyTyped(QWidget* editor, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static bool hasEllipsis(const QModelIndex& index);
    QWidget* createLineEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void track(QWidget* editor, const QModelIndex& index) const;
    QList<int> windowKeys_;
    mutable QPointer<QWidget> editor_;
    mutable QHash<const QWidget*, QPersistentModelIndex> cells_;
    mutable QPersistentModelIndex refused_;
};

}  // namespace lanxu::grid
