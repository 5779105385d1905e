/*
 * Builds the column descriptions of the document line grids. hiddenColumn and goodsColumns both
 * build theirs through documentColumn.
 */
#include "ui/documents/document_columns.h"

namespace lanxu {

grid::GridColumn documentColumn(const char* field, const char* title, int width, bool readOnly, int decimals,
                                bool sum)
{
    grid::GridColumn c;
    c.field = QString::fromLatin1(field);
    // Field names are Latin-1 literals, while titles are read as UTF-8 so that the Chinese
    // captions come through.
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.readOnly = readOnly;
    c.decimals = decimals;
    if (sum)
        c.footer = grid::FooterKind::Sum;
    return c;
}

grid::GridColumn hiddenColumn(const char* field, bool sum)
{
    // The field name doubles as the title. The column is read-only and 40 wide, and it still
    // carries a Sum footer when asked.
    grid::GridColumn c = documentColumn(field, field, 40, true, -1, sum);
    c.visible = false;
    return c;
}

std::vector<grid::GridColumn> goodsColumns()
{
    return {documentColumn("SPBM", "商品编码", 100),  documentColumn("SPMC", "商品名称", 150, true),
            documentColumn("TXM", "条形码", 110, true), documentColumn("XH", "型号", 70, true),
            documentColumn("DW", "单位", 50, true),     documentColumn("SCCJ", "其他属性", 80, true)};
}

}  // namespace lanxu
