/*
 * Defines the list and the picker of points goods over BM_JFSP, which share one column table and
 * one list query. pointsGoodsTableSpec feeds the editable TJFSP code table. TXZJFSP builds its
 * grid from the same Columns, reads the list each time it is shown and hands the chosen code to
 * its callback.
 */
#include "cash/points_goods.h"

#include "base/operator_ui.h"
#include "ui/grid/data_grid.h"

#include <QApplication>
#include <QScreen>

namespace lanxu::cash {

namespace {

// Both the list and the picker read the goods in code order.
const QString ListSql = QStringLiteral("select * from bm_jfsp  order by bm asc");

struct PointsGoodsColumn {
    const char* field;
    const char* title;
    int width;
};

// The order here is the column order in both windows.
const PointsGoodsColumn Columns[] = {
    {"BM", "商品编码", 90}, {"MC", "商品名称", 160}, {"XH", "型号", 80},       {"DW", "单位", 50},
    {"BZ", "备注", 120},    {"KCSL", "库存数量", 80}, {"JF", "所需积分", 80},
};

}  // namespace

codetable::CodeTableSpec pointsGoodsTableSpec()
{
    codetable::CodeTableSpec s;
    s.name = QStringLiteral("TJFSP");
    s.caption = QStringLiteral("积分兑换商品");
    s.table = QStringLiteral("BM_JFSP");
    s.sql = ListSql;
    s.posting = codetable::Posting::Immediate;
    for (const PointsGoodsColumn& c : Columns)
        s.columns.push_back({QLatin1String(c.field), QString::fromUtf8(c.title), c.width});
    s.navigator = codetable::NavigatorButtons::InsertDelete;
    s.unsaved = {true, true, true};
    s.placement = codetable::Placement::pictureAreaLess(6, 4);
    return s;
}

TJFSP::TJFSP(QWidget* owner, db::Database& db) : CodeTableWindow(owner, pointsGoodsTableSpec(), db) {}

// The base is built with no controller; list_ is created afterwards, with this window as its
// parent, and then attached.
TXZJFSP::TXZJFSP(QWidget* owner, std::function<void(const QString&)> chosen, db::Database& db)
    : PickerWindow(owner, QStringLiteral("TXZJFSP"), QStringLiteral("积分兑换商品选择"),
                   static_cast<PickerController*>(nullptr), PickerLayout{false, false, false}),
      list_(new PickerController(db, {}, this)),
      chosen_(std::move(chosen))
{
    attach(list_);
    std::vector<grid::GridColumn> columns;
    for (const PointsGoodsColumn& c : Columns)
        columns.push_back(pickerColumn(c.field, QString::fromUtf8(c.title), c.width));
    grid()->setColumns(std::move(columns));
    setModal(false);
    resize(800, 465);
}

void TXZJFSP::showEvent(QShowEvent* e)
{
    // The list is read on every show, so goods added through TJFSP appear the next time the picker
    // opens.
    readListOrClose([this] { list_->open(QStringLiteral("BM_JFSP"), ListSql); });
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    PickerWindow::showEvent(e);
}

// Nothing happens without a chosen row. The code is read before close and handed on after it, so
// the callback runs with the picker already closed.
void TXZJFSP::takeChoice()
{
    const auto row = list_->choice();
    if (!row)
        return;
    const QString code = row->text(u"BM");
    close();
    if (chosen_)
        chosen_(code);
}

}  // namespace lanxu::cash
