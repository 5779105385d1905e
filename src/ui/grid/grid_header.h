#pragma once
// Column header with two-level titles: a title "upper|lower" shows lower in its own section and
// upper once across the adjacent visible sections that share the same upper text.

#include <QHeaderView>
#include <vector>

namespace lanxu::grid {

struct HeaderGroup {
    QString text;
    int firstSection = -1;  // logical indices of the first and last section spanned
    int lastSection = -1;
    int sectionCount = 0;
};

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    // The upper-level groups of the visible sections, left to right.
    std::vector<HeaderGroup> groups() const;
    // Rectangle of the upper level of a section's group in viewport coordinates; empty when
    // the section has a one-level title.
    QRect upperRect(int logicalIndex) const;
    bool hasTwoLevels() const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString upperText(int logicalIndex) const;
    void drawCell(QPainter* painter, const QRect& rect, const QString& text, int logicalIndex) const;
};

}  // namespace lanxu::grid
