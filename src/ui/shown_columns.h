#pragma once
// The model columns a header shows, in their visual order: what prints and exports of a grid.

#include <QHeaderView>
#include <vector>

namespace lanxu {

inline std::vector<int> shownColumns(const QHeaderView& header)
{
    std::vector<int> columns;
    const int n = header.model() ? header.model()->columnCount() : 0;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical >= 0 && logical < n && !header.isSectionHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

}  // namespace lanxu
