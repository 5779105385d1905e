/*
 * Paints a horizontal header in which sections with an UpperTitleRole text are split in two
 * halves: the lower half is a normal section, and the upper half is one cell spanning adjacent
 * visible sections that share that text. groups walks the visual order to build the spans,
 * upperRect finds the span holding a section, and paintSection draws the whole span clipped to the
 * section's own upper half, so each section paints its own piece. sizeHint doubles the height when
 * any section has an upper text.
 */
#include "ui/grid/grid_header.h"

#include "ui/grid/grid_model.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace lanxu::grid {

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // A group's upper text spans sections left of the one that changed.
    connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
}

QString GridHeader::upperText(int logicalIndex) const
{
    if (!model())
        return {};
    return model()->headerData(logicalIndex, Qt::Horizontal, GridModel::UpperTitleRole).toString();
}

bool GridHeader::hasTwoLevels() const
{
    // Hidden sections count too, and this runs on every paintSection call.
    for (int i = 0; i < count(); ++i)
        if (!upperText(i).isEmpty())
            return true;
    return false;
}

std::vector<HeaderGroup> GridHeader::groups() const
{
    std::vector<HeaderGroup> out;
    bool open = false;  // the last visible section belongs to out.back()
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        // A hidden section is skipped without closing the group, so sections separated only by
        // hidden ones join; a section with no upper text closes it. Upper texts A, A, "", A give
        // groups of 2 and 1.
        if (isSectionHidden(logical))
            continue;
        const QString text = upperText(logical);
        if (text.isEmpty()) {
            open = false;
            continue;
        }
        if (open && out.back().text == text) {
            out.back().lastSection = logical;
            ++out.back().sectionCount;
            continue;
        }
        out.push_back(HeaderGroup{text, logical, logical, 1});
        open = true;
    }
    return out;
}

QRect GridHeader::upperRect(int logicalIndex) const
{
    if (upperText(logicalIndex).isEmpty() || isSectionHidden(logicalIndex))
        return {};
    const int v = visualIndex(logicalIndex);
    for (const HeaderGroup& g : groups()) {
        // Groups hold logical indices, so the section is placed by comparing visual positions.
        if (v < visualIndex(g.firstSection) || v > visualIndex(g.lastSection))
            continue;
        const int x = sectionViewportPosition(g.firstSection);
        const int right = sectionViewportPosition(g.lastSection) + sectionSize(g.lastSection);
        return QRect(x, 0, right - x, height() / 2);
    }
    return {};
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (hasTwoLevels())
        s.setHeight(s.height() * 2);
    return s;
}

void GridHeader::drawCell(QPainter* painter, const QRect& rect, const QString& text, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    // Drawn as a middle section without a sort indicator, whatever the section's place.
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!hasTwoLevels()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QString upper = upperText(logicalIndex);
    // In a two-level header, a section without an upper text fills the full height.
    if (upper.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int half = rect.height() / 2;
    QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logicalIndex);
    QRect group = upperRect(logicalIndex);
    group.moveTop(rect.top());
    group.setHeight(half);
    painter->save();
    // The clip keeps each section to its own upper half, so painting one section does not overdraw
    // its neighbours, while all of them together show one continuous group cell.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half), Qt::IntersectClip);
    drawCell(painter, group, upper, logicalIndex);
    painter->restore();
}

}  // namespace lanxu::grid
