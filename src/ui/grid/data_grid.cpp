/*
 * A table widget built from a QTableView over a GridModel proxy, with an optional second view laid
 * over the leftmost frozen columns, a footer row painted under it for sums or fixed text, and an
 * outer horizontal scrollbar mirrored both ways with the view's own. DataGrid keeps widths_ and
 * visible_ per column as the layout that outlives model resets: applyLayout puts them back on the
 * view, and syncFrozenColumns copies the first frozen_ columns to the overlay. Editing flows from
 * GridDelegate signals into endEdit, which commits, closes the editor and then moves the cursor
 * through enterKey, moveToNextCell or moveToPreviousCell. GridView checks each editor with holds
 * before acting on it and hands edits of frozen cells to its partner. Footer sums are cached in
 * sums_ until invalidateSums clears them.
 */
#include "ui/grid/data_grid.h"

#include "ui/child_signals.h"
#include "ui/focus_rules.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_header.h"
#include "ui/grid/grid_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lanxu::grid {

namespace {

// The widget that its window's keys go to. QWidget::hasFocus also asks for the window to be the
// active one, which it may not be again yet when a dialog has closed.
bool takesKeys(const QWidget* w)
{
    return w && w->window()->focusWidget() == w;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GridView

GridView::GridView(DataGrid* grid, bool frozenPart, QWidget* parent)
    : QTableView(parent), grid_(grid), frozenPart_(frozenPart)
{
}

// The main view's frozen columns lie under the overlay, which covers its leftmost frozenWidth()
// pixels. The overlay itself, a grid with no frozen columns and invalid indexes scroll as the
// table view does.
void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int frozen = grid_->frozenColumnCount();
    if (frozenPart_ || frozen == 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* h = horizontalScrollBar();
    if (index.column() < frozen) {
        // A frozen cell is always in sight: only scroll vertically.
        const int keep = h->value();
        QTableView::scrollTo(index, hint);
        h->setValue(keep);
        return;
    }
    // After the normal scroll, a cell left partly under the overlay is pulled right. For example,
    // with covered 120 and left 40, the value drops by 80, so the cell starts at x 120, just past
    // the overlay.
    QTableView::scrollTo(index, hint);
    const int left = visualRect(index).left();
    const int covered = grid_->frozenWidth();
    if (left < covered)
        h->setValue(h->value() + left - covered);
}

// A frozen cell of the main view is hidden under the overlay, so its editor is opened by the
// partner, which shows it on top. partner_ is set only once setFrozenColumnCount has built the
// overlay.
bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!frozenPart_ && partner_ && index.isValid() && index.column() < grid_->frozenColumnCount())
        return partner_->edit(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

// Checks that the editor is a shown child of this view's viewport and that the delegate's cell for
// it still holds this same widget. An editor of the other view, or one already closed, fails the
// check and is passed over.
bool GridView::holds(const QWidget* editor) const
{
    if (!editor || editor->parentWidget() != viewport() || editor->isHidden())
        return false;
    const QPersistentModelIndex cell = grid_->delegate_->cellOf(editor);
    return cell.isValid() && indexWidget(cell) == editor;
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    // Rows removed under an open editor take the editor with them but leave the view editing.
    if (state() == EditingState && !holds(grid_->delegate_->lastEditor()))
        setState(NoState);
    // Enter outside an editor goes to DataGrid::enterKey, which reports the cell and may move the
    // cursor.
    if (isEnterKey(e) && state() != EditingState) {
        grid_->enterKey();
        e->accept();
        return;
    }
    // A key that the window takes for itself opens no editor: it goes on to the window.
    if (grid_->isWindowKey(e->key()) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->ignore();
        return;
    }
    // Tab never wraps around to another row (the table view's own move does), nor leaves the grid.
    const bool backTab = e->key() == Qt::Key_Backtab ||
                         (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier));
    // Only Shift and the keypad modifier are allowed here, so Ctrl+Tab still reaches the table
    // view.
    if ((e->key() == Qt::Key_Tab || backTab) && state() != EditingState &&
        !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        if (backTab)
            grid_->moveToPreviousCell();
        else
            grid_->moveToNextCell();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

// In an editable grid, a typed key that opens no editor (on a read-only cell, for instance) does
// not jump to a row starting with that text.
void GridView::keyboardSearch(const QString& search)
{
    if (grid_->isReadOnly())
        QTableView::keyboardSearch(search);
}

// The open editor is closed without a commit before its row goes, so the view is not left in
// EditingState with no editor.
void GridView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QWidget* editor = grid_->delegate_->lastEditor();
    if (holds(editor)) {
        const int row = grid_->delegate_->cellOf(editor).row();
        if (row >= start && row <= end)
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex at = indexAt(e->position().toPoint());
    // The grid row is turned into a record row; a click on empty space reports -1. The signal is
    // sent before the base class opens any editor.
    emit grid_->rowDoubleClicked(at.isValid() ? grid_->gridModel()->recordRow(at.row()) : -1);
    QTableView::mouseDoubleClickEvent(e);
}

// Only an editor held by this view writes its value; a stale or foreign one writes nothing.
void GridView::commitData(QWidget* editor)
{
    if (holds(editor))
        QTableView::commitData(editor);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!holds(editor))
        return;
    // Where the cursor goes next is the grid's business (DataGrid::endEdit), not the hint's.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    // This is read before closing, because closing the editor moves the focus.
    const bool hadKeys = takesKeys(editor);
    QTableView::closeEditor(editor, hint);
    // Focus returns to the main view even when the editor was in the frozen part, since the
    // overlay never takes focus.
    if (hadKeys)
        (frozenPart_ && partner_ ? partner_ : this)->setFocus();
}

// ---------------------------------------------------------------------------------------------
// GridFooter

GridFooter::GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(false);
}

QSize GridFooter::sizeHint() const
{
    // One text line plus 8 pixels high; the width is only nominal because the layout stretches the
    // footer.
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor bg = palette().color(QPalette::Button);
    const QColor line = palette().color(QPalette::Mid);
    p.fillRect(rect(), bg);
    QTableView* v = grid_->view();
    // The horizontal distance from the footer's left edge to the view's viewport, so that footer
    // cells line up with the columns above.
    const int off = v->viewport()->mapTo(grid_, QPoint(0, 0)).x() - mapTo(grid_, QPoint(0, 0)).x();
    const int h = height();

    // Draws a cell's right border and then its text. Sums are right-aligned and fixed text is
    // left-aligned.
    auto cell = [&](int c, int x) {
        const QRect r(x, 0, v->columnWidth(c), h);
        p.setPen(line);
        p.drawLine(r.topRight(), r.bottomRight());
        const QString text = grid_->footerText(c);
        if (text.isEmpty())
            return;
        const GridColumn& gc = grid_->column(c);
        p.setPen(palette().color(QPalette::ButtonText));
        const Qt::Alignment align =
            (gc.footer == FooterKind::Sum ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p.drawText(r.adjusted(3, 0, -4, 0), int(align), text);
    };

    // Clipping to the viewport's width keeps columns scrolled out of view from painting past it.
    p.setClipRect(QRect(off, 0, v->viewport()->width(), h));
    p.setPen(line);
    p.drawLine(off, 0, off + v->viewport()->width(), 0);
    QHeaderView* hh = v->horizontalHeader();
    // sectionViewportPosition already includes the horizontal scroll, so scrolled columns move
    // with the view.
    for (int c = 0; c < grid_->columnCount(); ++c)
        if (!v->isColumnHidden(c))
            cell(c, off + hh->sectionViewportPosition(c));
    // The frozen area is then painted over from y 1, which keeps the top line, and its cells are
    // drawn at the overlay's fixed positions, matching the columns shown above.
    const int frozen = grid_->frozenColumnCount();
    if (frozen > 0 && grid_->frozenView_) {
        const int fw = grid_->frozenWidth();
        p.fillRect(QRect(off, 1, fw, h - 1), bg);
        QHeaderView* fh = grid_->frozenView_->horizontalHeader();
        for (int c = 0; c < frozen && c < grid_->columnCount(); ++c)
            if (grid_->isColumnVisible(c))
                cell(c, off + fh->sectionViewportPosition(c));
    }
}

// ---------------------------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent),
      model_(new GridModel(this)),
      delegate_(new GridDelegate(this)),
      view_(new GridView(this, false, this)),
      header_(new GridHeader(view_)),
      footer_(new GridFooter(this)),
      hbar_(new QScrollBar(Qt::Horizontal, this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    view_->setHorizontalHeader(header_);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Per-pixel scrolling lets GridView::scrollTo shift the view by the exact pixel width of the
    // overlay.
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view's own horizontal bar stays hidden; hbar_ shows the same range below the footer row.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No SelectedClicked: Qt opens that editor only after the double-click interval and drops
    // the keys typed meanwhile. A key typed on the current cell opens its editor at once.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    header_->setSectionsMovable(false);
    header_->setStretchLastSection(false);
    header_->setMinimumSectionSize(1);  // stored layouts may hold narrow widths
    // Watches viewport resizes to reposition the overlay and the footer (see eventFilter).
    view_->viewport()->installEventFilter(this);

    footer_->hide();
    hbar_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    layout->addWidget(hbar_);
    setFocusProxy(view_);

    QScrollBar* inner = view_->horizontalScrollBar();
    // hbar_ copies the range and steps of the hidden bar and is shown only when there is something
    // to scroll.
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        hbar_->setRange(min, max);
        hbar_->setPageStep(inner->pageStep());
        hbar_->setSingleStep(inner->singleStep());
        hbar_->setVisible(max > min);
    });
    // The two-way link does not loop, because a slider emits valueChanged only when its value
    // actually changes.
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));

    // Stores user resizes in widths_. A hidden column or a size of 0 is not stored, so hiding a
    // column keeps its width for when it is shown again. A frozen column's new width is copied to
    // the overlay.
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < 0 || size_t(logical) >= widths_.size())
            return;
        if (!view_->isColumnHidden(logical) && size > 0)
            widths_[size_t(logical)] = size;
        if (frozenView_ && logical < frozen_ && frozenView_->columnWidth(logical) != size && size > 0)
            frozenView_->setColumnWidth(logical, size);
        updateFrozenGeometry();
        footer_->update();
    });
    // A change of the header's height moves the overlay, whose header must match it.
    connect(header_, &QHeaderView::geometriesChanged, this, [this] { updateFrozenGeometry(); });

    connect(delegate_, &GridDelegate::editEnded, this, &DataGrid::endEdit);
    // The editor's value is committed first. A copy of the key is then sent to the view, whose
    // keyPressEvent ignores window keys, so the key goes on to the window.
    connect(delegate_, &GridDelegate::windowKeyTyped, this, [this](QWidget* editor, const QKeyEvent& key) {
        endEdit(editor, EditEnd::Stay);
        QKeyEvent again(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), ushort(key.count()));
        QCoreApplication::sendEvent(view_, &again);
    });
    connect(delegate_, &GridDelegate::ellipsisClicked, this, [this](const QModelIndex& index) {
        emit ellipsisClicked(model_->recordRow(index.row()), column(index.column()).field);
    });
    // Changes of row are reported as record rows. The overlay shares this selection model, so a
    // move in either view is reported once.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                emit currentRowChanged(current.isValid() ? model_->recordRow(current.row()) : -1);
            });
    connect(model_, &GridModel::sumsChanged, this, &DataGrid::invalidateSums);
    // After a reset the stored widths and visibility are applied again, and the cached sums are
    // dropped.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyLayout();
        invalidateSums();
    });
}

DataGrid::~DataGrid()
{
    // Removed first, so that deleting the view does not call back into eventFilter on a grid being
    // destroyed.
    view_->viewport()->removeEventFilter(this);
    disconnectChildren(this);
    // The views go first, while the model and the grid they call back into are whole.
    delete view_;  // the frozen part and the header are its children
    // The frozen view and the header were deleted along with view_, so every pointer to them is
    // cleared.
    view_ = nullptr;
    frozenView_ = nullptr;
    header_ = nullptr;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A resize of the viewport changes the overlay's height and the footer's alignment.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) {
        updateFrozenGeometry();
        footer_->update();
    }
    return QFrame::eventFilter(watched, event);
}

void DataGrid::setModel(db::RecordSetModel* model)
{
    model_->setSourceModel(model);
}

db::RecordSetModel* DataGrid::recordSetModel() const
{
    return model_->sourceModel();
}

db::RecordSet* DataGrid::recordSet() const
{
    return model_->recordSet();
}

QTableView* DataGrid::view() const
{
    return view_;
}

// The layout vectors are rebuilt from the column definitions before the model takes them, so they
// are already in place for any reset that setColumns causes.
void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    widths_.clear();
    visible_.clear();
    for (const GridColumn& c : columns) {
        widths_.push_back(c.width);
        visible_.push_back(c.visible);
    }
    model_->setColumns(std::move(columns));
}

// Makes one column for each record set field, with the source header as its title and GridColumn
// defaults for the rest. With no record set the grid gets no columns.
void DataGrid::showAllColumns()
{
    std::vector<GridColumn> cols;
    if (db::RecordSet* rs = recordSet()) {
        for (int c = 0; c < rs->columnCount(); ++c) {
            GridColumn gc;
            gc.field = rs->columnNames().at(c);
            gc.title = recordSetModel()->headerData(c, Qt::Horizontal).toString();
            cols.push_back(std::move(gc));
        }
    }
    setColumns(std::move(cols));
}

int DataGrid::columnCount() const
{
    return model_->columnCount();
}

const GridColumn& DataGrid::column(int c) const
{
    return model_->column(c);
}

int DataGrid::columnOfField(QStringView field) const
{
    return model_->columnOfField(field);
}

bool DataGrid::isDataColumn(int c) const
{
    // A calculated column has no source column, so sourceColumn returns a negative value for it.
    return model_->sourceColumn(c) >= 0;
}

int DataGrid::columnWidth(int c) const
{
    // Returns the stored width, which a hidden column keeps; an index out of range gives 0.
    return c >= 0 && size_t(c) < widths_.size() ? widths_[size_t(c)] : 0;
}

void DataGrid::setColumnWidth(int c, int width)
{
    // A width of 0 is accepted, but a negative width or an index out of range is ignored.
    if (c < 0 || size_t(c) >= widths_.size() || width < 0)
        return;
    // widths_ is set before the view is resized, so the sectionResized handler finds the same
    // value.
    widths_[size_t(c)] = width;
    view_->setColumnWidth(c, width);
    if (frozenView_ && c < frozen_)
        frozenView_->setColumnWidth(c, width);
    updateFrozenGeometry();
    footer_->update();
}

bool DataGrid::isColumnVisible(int c) const
{
    return c >= 0 && size_t(c) < visible_.size() && visible_[size_t(c)];
}

void DataGrid::setColumnVisible(int c, bool visible)
{
    if (c < 0 || size_t(c) >= visible_.size())
        return;
    visible_[size_t(c)] = visible;
    view_->setColumnHidden(c, !visible);
    // A shown column takes its stored width again, since its header section may still be sized 0.
    if (visible)
        view_->setColumnWidth(c, widths_[size_t(c)]);
    syncFrozenColumns();
    updateFrozenGeometry();
    footer_->update();
}

void DataGrid::setColumnVisible(QStringView field, bool visible)
{
    setColumnVisible(columnOfField(field), visible);
}

void DataGrid::setColumnReadOnly(QStringView field, bool readOnly)
{
    model_->updateColumn(columnOfField(field), [readOnly](GridColumn& c) { c.readOnly = readOnly; });
}

void DataGrid::setColumnBackground(QStringView field, const QColor& color)
{
    model_->updateColumn(columnOfField(field), [color](GridColumn& c) { c.background = color; });
}

void DataGrid::setColumnDecimals(QStringView field, int decimals)
{
    model_->updateColumn(columnOfField(field), [decimals](GridColumn& c) { c.decimals = decimals; });
    // The cached sums are dropped so that the next paint computes them again.
    invalidateSums();
}

void DataGrid::setReadOnly(bool readOnly)
{
    model_->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const
{
    return model_->isReadOnly();
}

void DataGrid::setFrozenColumnCount(int n)
{
    // A negative count is treated as 0; with 0, updateFrozenGeometry hides the overlay.
    frozen_ = std::max(0, n);
    // The overlay is built once, on the first positive count; later calls only resync its columns
    // and geometry.
    if (frozen_ > 0 && !frozenView_) {
        // As a child of view_ it sits over the viewport and is deleted together with view_.
        frozenView_ = new GridView(this, true, view_);
        frozenView_->setObjectName(QStringLiteral("frozen"));
        auto* fh = new GridHeader(frozenView_);
        fh->setSectionsMovable(false);
        fh->setStretchLastSection(false);
        fh->setMinimumSectionSize(1);
        frozenView_->setHorizontalHeader(fh);
        frozenView_->setModel(model_);
        // The views share one selection model, so the current cell is the same in both; the
        // overlay's own model is deleted.
        QItemSelectionModel* own = frozenView_->selectionModel();
        frozenView_->setSelectionModel(view_->selectionModel());
        delete own;
        frozenView_->setItemDelegate(delegate_);
        // The overlay never takes focus, so keys always go through the main view.
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->verticalHeader()->hide();
        frozenView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozenView_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
        frozenView_->setFrameShape(QFrame::NoFrame);
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setSelectionMode(view_->selectionMode());
        frozenView_->setSelectionBehavior(view_->selectionBehavior());
        frozenView_->setEditTriggers(view_->editTriggers());
        view_->viewport()->stackUnder(frozenView_);
        view_->setPartner(frozenView_);
        frozenView_->setPartner(view_);
        // Vertical scrolling is linked both ways, so rows stay level in the two views.
        connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(),
                &QScrollBar::setValue);
        // A resize in the overlay's header is passed to the main view, whose sectionResized
        // handler then stores it in widths_.
        connect(fh, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (logical < frozen_ && size > 0 && view_->columnWidth(logical) != size)
                view_->setColumnWidth(logical, size);
        });
        connect(model_, &QAbstractItemModel::modelReset, this, [this] { syncFrozenColumns(); });
    }
    syncFrozenColumns();
    updateFrozenGeometry();
    footer_->update();
}

void DataGrid::syncFrozenColumns()
{
    if (!frozenView_)
        return;
    // The overlay shows only visible columns below frozen_, at their stored widths, and hides the
    // rest.
    for (int c = 0; c < columnCount(); ++c) {
        const bool shown = c < frozen_ && isColumnVisible(c);
        frozenView_->setColumnHidden(c, !shown);
        if (c < frozen_)
            frozenView_->setColumnWidth(c, widths_[size_t(c)]);
    }
}

// Adds up the stored widths of the visible frozen columns. For example, with 2 frozen columns of
// 60 and 90 and the second hidden, the result is 60.
int DataGrid::frozenWidth() const
{
    int w = 0;
    for (int c = 0; c < frozen_ && c < columnCount(); ++c)
        if (isColumnVisible(c))
            w += widths_[size_t(c)];
    return w;
}

void DataGrid::updateFrozenGeometry()
{
    if (!frozenView_)
        return;
    const int fw = frozenWidth();
    if (frozen_ == 0 || fw == 0) {
        frozenView_->hide();
        return;
    }
    // The overlay is placed at the top of the frame, so its own header covers the frozen sections
    // of the main header. Its width is capped at the viewport's width.
    frozenView_->horizontalHeader()->setFixedHeight(header_->height());
    const QRect vp = view_->viewport()->geometry();
    frozenView_->setGeometry(vp.x(), view_->frameWidth(), std::min(fw, vp.width()),
                             vp.height() + header_->height());
    frozenView_->show();
    // The new overlay takes the main view's current vertical position.
    frozenView_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

void DataGrid::applyLayout()
{
    const int n = columnCount();
    // New columns get a width of 80 and are shown; entries beyond the column count are dropped.
    widths_.resize(size_t(n), 80);
    visible_.resize(size_t(n), true);
    for (int c = 0; c < n; ++c) {
        view_->setColumnHidden(c, !visible_[size_t(c)]);
        view_->setColumnWidth(c, widths_[size_t(c)]);
    }
    syncFrozenColumns();
    updateFrozenGeometry();
    // The footer is shown only when some column has a footer of Sum or Text.
    footer_->setVisible(hasFooter());
    footer_->update();
}

bool DataGrid::hasFooter() const
{
    for (const GridColumn& c : model_->columns())
        if (c.footer != FooterKind::None)
            return true;
    return false;
}

void DataGrid::invalidateSums()
{
    // Sums are filled in lazily by footerSum, one for each column.
    sums_.assign(size_t(columnCount()), std::nullopt);
    footer_->update();
}

Decimal DataGrid::footerSum(int c) const
{
    if (c < 0 || c >= columnCount())
        return {};
    // The cache is const-side state. It is resized here if the column count changed after the last
    // invalidateSums. An index out of range returns a default Decimal.
    if (sums_.size() != size_t(columnCount()))
        sums_.assign(size_t(columnCount()), std::nullopt);
    auto& slot = sums_[size_t(c)];
    if (!slot)
        slot = model_->columnSum(c);
    return *slot;
}

Decimal DataGrid::footerSum(QStringView field) const
{
    return footerSum(columnOfField(field));
}

QString DataGrid::formatSum(int c) const
{
    const GridColumn& gc = column(c);
    const Decimal s = footerSum(c);
    // footerDecimals wins when it is 0 or more; otherwise the column's decimals are used, and when
    // both are negative Decimal formats the value itself. For example, footerDecimals -1 and
    // decimals 2 give 2 places.
    const int places = gc.footerDecimals >= 0 ? gc.footerDecimals : gc.decimals;
    return places >= 0 ? s.toString(places) : s.toString();
}

QString DataGrid::footerText(int c) const
{
    if (c < 0 || c >= columnCount())
        return {};
    switch (column(c).footer) {
    case FooterKind::Text:
        return column(c).footerText;
    case FooterKind::Sum:
        // A column holding text, flags or a sum beyond Decimal's range shows an empty cell:
        // this runs in the footer's paint event, where nothing may throw.
        try {
            return formatSum(c);
        } catch (const std::exception&) {
            return {};
        }
    case FooterKind::None:
        break;
    }
    return {};
}

QString DataGrid::footerText(QStringView field) const
{
    return footerText(columnOfField(field));
}

void DataGrid::setFooterText(int c, const QString& text)
{
    if (c < 0 || c >= columnCount())
        return;
    // The column switches to a text footer, and the footer row is shown even if no column had a
    // footer before.
    model_->updateColumn(c, [&text](GridColumn& gc) {
        gc.footer = FooterKind::Text;
        gc.footerText = text;
    });
    footer_->setVisible(true);
    footer_->update();
}

void DataGrid::setFooterText(QStringView field, const QString& text)
{
    setFooterText(columnOfField(field), text);
}

int DataGrid::currentRow() const
{
    const QModelIndex i = view_->currentIndex();
    // Returns the record row mapped from the grid row, or -1 when there is no current cell.
    return i.isValid() ? model_->recordRow(i.row()) : -1;
}

int DataGrid::currentColumn() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.column() : -1;
}

QString DataGrid::currentField() const
{
    const int c = currentColumn();
    return c >= 0 ? column(c).field : QString();
}

void DataGrid::setCurrentCell(int recordRow, int c)
{
    // A record row with no grid row (r < 0) leaves the cursor where it is.
    const int r = model_->gridRow(recordRow);
    if (r < 0)
        return;
    // An invalid or hidden column falls back to the first visible one. For example, with columns 0
    // and 5 hidden and 1 shown, asking for 5 gives 1. With no visible column nothing changes.
    if (c < 0 || c >= columnCount() || !isColumnVisible(c)) {
        c = -1;
        for (int i = 0; i < columnCount() && c < 0; ++i)
            if (isColumnVisible(i))
                c = i;
        if (c < 0)
            return;
    }
    view_->setCurrentIndex(model_->index(r, c));
}

void DataGrid::setCurrentRow(int recordRow)
{
    // With no current cell the column is -1, so setCurrentCell picks the first visible column.
    setCurrentCell(recordRow, currentColumn());
}

void DataGrid::focusColumn(QStringView field)
{
    const int c = columnOfField(field);
    // With no current row the first grid row is used. Focus goes to the view even when the field
    // is unknown.
    int row = currentRow();
    if (row < 0 && model_->rowCount() > 0)
        row = model_->recordRow(0);
    if (row >= 0 && c >= 0)
        setCurrentCell(row, c);
    view_->setFocus();
}

void DataGrid::returnToRefusedCell(int recordRow, QStringView field)
{
    // Nothing happens when the record row has no grid row or the field has no column.
    const int r = model_->gridRow(recordRow);
    const int c = columnOfField(field);
    if (r < 0 || c < 0)
        return;
    backToRefusedCell(view_, model_->index(r, c));
    view_->setFocus();
}

void DataGrid::backToRefusedCell(GridView* v, const QModelIndex& cell)
{
    v->setCurrentIndex(cell);
    v->scrollTo(cell);
}

void DataGrid::enterKey()
{
    const QModelIndex cur = view_->currentIndex();
    // The signal is sent before any move, so its handlers see the cell where Enter was pressed.
    emit enterPressed(cur.isValid() ? model_->recordRow(cur.row()) : -1, cur.isValid() ? cur.column() : -1);
    if (enterMoves_)
        moveToNextCell();
}

void DataGrid::moveToNextCell()
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    // Finds the first visible column, which is where a new row starts and where the cursor goes
    // when there is no current cell.
    int first = -1;
    for (int c = 0; c < columnCount() && first < 0; ++c)
        if (isColumnVisible(c))
            first = c;
    if (first < 0)
        return;
    const QModelIndex cur = view_->currentIndex();
    if (!cur.isValid()) {
        view_->setCurrentIndex(model_->index(0, first));
        return;
    }
    for (int c = cur.column() + 1; c < columnCount(); ++c) {
        if (isColumnVisible(c)) {
            view_->setCurrentIndex(model_->index(cur.row(), c));
            return;
        }
    }
    // Past the last visible column, the cursor goes to the first visible column of the next row.
    if (cur.row() + 1 < rows) {
        view_->setCurrentIndex(model_->index(cur.row() + 1, first));
        return;
    }
    // On the last cell of the last row the cursor stays, and the record row is reported instead.
    emit enterAtLastCell(model_->recordRow(cur.row()));
}

void DataGrid::moveToPreviousCell()
{
    const QModelIndex cur = view_->currentIndex();
    if (!cur.isValid())
        return;
    for (int c = cur.column() - 1; c >= 0; --c) {
        if (isColumnVisible(c)) {
            view_->setCurrentIndex(model_->index(cur.row(), c));
            return;
        }
    }
    // Going back stops at the first cell; it never wraps before row 0.
    if (cur.row() == 0)
        return;
    for (int c = columnCount() - 1; c >= 0; --c) {
        if (isColumnVisible(c)) {
            view_->setCurrentIndex(model_->index(cur.row() - 1, c));
            return;
        }
    }
}

GridView* DataGrid::viewHolding(const QWidget* editor) const
{
    // The main view is asked first; the overlay only exists when frozen columns have been set.
    if (view_->holds(editor))
        return view_;
    if (frozenView_ && frozenView_->holds(editor))
        return frozenView_;
    return nullptr;
}

void DataGrid::endEdit(QWidget* editor, EditEnd how)
{
    if (GridView* v = viewHolding(editor)) {
        // Read before the commit and the close, because either may move the focus away.
        const bool hadFocus = takesKeys(editor);
        v->commitData(editor);
        // The value written may have closed the editor already (a message took the focus, or
        // the rows were read again): closeEditor passes over it then.
        v->closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Focus goes to the main view even for an editor in the frozen part, because the overlay
        // takes no focus.
        if (hadFocus)
            view_->setFocus();
        // A refused text keeps the cursor in its cell, so what is typed next replaces it there.
        if (const QPersistentModelIndex refused = delegate_->takeRefused(); refused.isValid()) {
            // The requested move is dropped, so the cursor stays on the refused cell.
            backToRefusedCell(v, refused);
            how = EditEnd::Stay;
        }
    } else if (how != EditEnd::Stay) {
        view_->setFocus();  // a key in an editor that is no longer open: the grid takes over
    }
    switch (how) {
    case EditEnd::Stay:
        break;
    case EditEnd::Enter:
        enterKey();
        break;
    case EditEnd::Next:
        moveToNextCell();
        break;
    case EditEnd::Previous:
        moveToPreviousCell();
        break;
    }
}

void DataGrid::commitEdit()
{
    // Commits whatever editor is open and leaves the cursor where it is; with no held editor,
    // EditEnd::Stay does nothing.
    endEdit(delegate_->lastEditor(), EditEnd::Stay);
}

void DataGrid::setWindowKeys(const QList<int>& keys)
{
    delegate_->setWindowKeys(keys);
}

bool DataGrid::isWindowKey(int key) const
{
    return delegate_->isWindowKey(key);
}

QList<GridColumnInfo> DataGrid::visibleColumns() const
{
    QList<GridColumnInfo> out;
    db::RecordSet* rs = recordSet();
    // Lists only the visible columns, each with its stored width and its lower and upper titles.
    for (int c = 0; c < columnCount(); ++c) {
        if (!isColumnVisible(c))
            continue;
        const GridColumn& gc = column(c);
        GridColumnInfo info;
        info.column = c;
        info.field = gc.field;
        info.title = gc.lowerTitle();
        info.upperTitle = gc.upperTitle();
        info.decimals = gc.decimals;
        info.width = columnWidth(c);
        info.checkBox = gc.checkBox;
        const int sc = model_->sourceColumn(c);
        // The type comes from the record set's column definition when there is one.
        const db::ColumnDef* def = rs && sc >= 0 ? rs->columnDef(sc) : nullptr;
        if (def) {
            info.type = def->type;
        } else if (rs && rs->rowCount() > 0 && (sc >= 0 || gc.compute)) {
            // Without a schema definition the type follows the first row's value.
            const QVariant v = gc.compute ? gc.compute(*rs, 0) : rs->value(0, sc);
            const int id = v.metaType().id();
            if (id == qMetaTypeId<Decimal>() || id == QMetaType::Double)
                info.type = db::ColumnType::Decimal;
            else if (id == QMetaType::Int || id == QMetaType::LongLong)
                info.type = db::ColumnType::Integer;
            else if (id == QMetaType::Bool)
                info.type = db::ColumnType::Boolean;
            else if (id == QMetaType::QDateTime || id == QMetaType::QDate)
                info.type = db::ColumnType::DateTime;
        }
        // A Boolean column is always shown as a check box, whatever the column's own setting.
        if (info.type == db::ColumnType::Boolean)
            info.checkBox = true;
        out << info;
    }
    return out;
}

QList<ExportField> DataGrid::exportFields() const
{
    QList<ExportField> out;
    for (const GridColumnInfo& c : visibleColumns()) {
        ExportFieldType type = ExportFieldType::Text;
        // Decimal maps to Float; Integer and SmallInt map to Integer; DateTime maps to Date;
        // Boolean maps to Other; Text keeps Text. The lower title becomes the export caption.
        switch (c.type) {
        case db::ColumnType::Decimal:
            type = ExportFieldType::Float;
            break;
        case db::ColumnType::Integer:
        case db::ColumnType::SmallInt:
            type = ExportFieldType::Integer;
            break;
        case db::ColumnType::DateTime:
            type = ExportFieldType::Date;
            break;
        case db::ColumnType::Boolean:
            type = ExportFieldType::Other;
            break;
        case db::ColumnType::Text:
            break;
        }
        out << ExportField(c.column, type, true, c.title);
    }
    return out;
}

}  // namespace lanxu::grid
