/*
 * Builds the common report window from a ReportWindowSpec and runs it through ReportQuery. The
 * constructor first removes the columns the operator's rights withhold from the spec, its sum list
 * and the query, then creates the query and the model over its rows, builds the bars and grid and
 * fills the warehouse box. A run collects conditions from the warehouse, approval and debt boxes
 * plus a subclass's extraConditions, unless the subclass supplies its own computedStatement, and
 * then writes the count and sums into the grid footer. Export and print fetch every row first;
 * Enter in a bar control moves focus onward instead of acting.
 */
#include "ui/report/report_window.h"

#include "base/operator_ui.h"
#include "db/recordset_model.h"
#include "export/excel_export.h"
#include "print/recordset_data.h"
#include "print/table_print.h"
#include "session/app_context.h"
#include "session/cost_figures.h"
#include "session/rights.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/print/template_designer.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"
#include "ui/date_edit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::reports {

namespace {

// These texts are both the items shown in the boxes and the values conditions() compares against,
// so changing one changes both; All is also the warehouse box's key for every warehouse.
const QString All = QStringLiteral("全部");
const QString NotApproved = QStringLiteral("未审核");
const QString Approved = QStringLiteral("已审核");
const QString InDebt = QStringLiteral("欠款单据");
const QString NotInDebt = QStringLiteral("未欠款单据");


}  // namespace

QDateEdit* datePicker(QWidget* parent, const char* name)
{
    // Today comes from the operator interface's clock.
    auto* d = new DateEdit(ui().today(), parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    return d;
}

QComboBox* categoryBox(QWidget* parent, const char* name, db::Database& db)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The "%" entry is added before the query, so it is present whatever the query returns; it is
    // chosen by its data afterwards, wherever sorting by code puts it.
    std::vector<std::pair<QString, QString>> categories{{QStringLiteral("%"), All}};
    guarded(parent, [&] {
        QSqlQuery q = db.exec(QStringLiteral("SELECT BM, MC FROM BM_SPLB ORDER BY BM"));
        while (q.next())
            categories.emplace_back(q.value(0).toString(), q.value(1).toString());
    });
    std::sort(categories.begin(), categories.end());
    for (const auto& [bm, mc] : categories)
        box->addItem(mc, bm);
    box->setCurrentIndex(box->findData(QStringLiteral("%")));
    return box;
}

QString approvalText(const QVariant& sh)
{
    // Only exactly "T" counts as approved; null, empty, "F" or a lowercase "t" show as not
    // approved.
    return sh.toString() == QLatin1String("T") ? Approved : NotApproved;
}

void openDocumentWindow(const QString& item, const QString& numberBox, const QString& number)
{
    // The item is clicked first so that its window may exist afterwards; a missing command, one
    // without a window class, or no main form ends here after the click.
    clickMenuItem(item);
    const Command* command = commands().find(item);
    if (!command || command->windowClass.isEmpty() || !form1())
        return;
    auto* window = form1()->findChild<QWidget*>(command->windowClass);
    if (!window)
        return;
    if (auto* box = window->findChild<QLineEdit*>(numberBox))
        box->setText(number);
}

ReportWindow::ReportWindow(QWidget* owner, ReportWindowSpec spec, db::Database& db)
    : ChildWindow(owner, spec.name, spec.caption), spec_(std::move(spec)), db_(db)
{
    // Columns the operator may not see leave the result, and so the grid, export and print.
    // Cost figures by right "10", except the stock amounts, which are right "11"'s.
    QStringList fields = spec_.exportOrder;
    // The candidates are the export fields plus every grid field; the amount columns are taken out
    // so hiddenCostFields never judges them, as right "11" decides them below.
    for (const grid::GridColumn& c : spec_.columns)
        fields << c.field;
    for (const QString& a : spec_.amountColumns)
        fields.removeAll(a);
    // Example: with amount column A and no right "11" in columnRights, A joins withheld even
    // though hiddenCostFields never saw it.
    QStringList withheld = hiddenCostFields(fields, spec_.columnRights);
    if (!spec_.amountColumns.isEmpty() && !rights().hasOtherRight(QStringLiteral("11"), spec_.columnRights))
        withheld += spec_.amountColumns;
    // Grid columns are matched against withheld case-insensitively.
    std::erase_if(spec_.columns,
                  [&withheld](const grid::GridColumn& c) { return withheld.contains(c.field, Qt::CaseInsensitive); });
    for (const QString& c : withheld) {
        spec_.exportOrder.removeAll(c);
        spec_.source.sumColumns.removeAll(c);
    }
    // The query is built from the source after its sum list was pruned, then drops the withheld
    // columns itself; the model wraps the query's rows, so it must come after the query.
    query_ = std::make_unique<ReportQuery>(db, spec_.source);
    query_->removeColumns(withheld);
    model_ = std::make_unique<db::RecordSetModel>(&query_->rows());
    print_.code = spec_.printCode;
    print_.caption = spec_.caption;
    // build needs model_ for the grid, and fillWarehouses needs the box build creates, hence this
    // order.
    build();
    fillWarehouses();
    PlaceChildForm(this, QStringLiteral("F"), QString());
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::build()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);

    auto* buttons = new QHBoxLayout;
    const QStringList& names = spec_.buttonNames;
    // Names are taken by position from buttonNames; value() gives an empty name when the list is
    // shorter.
    SpeedButton1 = print::barButton(this, qPrintable(names.value(0)), QStringLiteral("汇总[&H]"));
    SpeedButton4 = print::barButton(this, qPrintable(names.value(1)), QStringLiteral("导出[&O]"));
    SpeedButton5 = print::barButton(this, qPrintable(names.value(2)), QStringLiteral("设计[&J]"));
    SpeedButton3 = print::barButton(this, qPrintable(names.value(3)), QStringLiteral("打印[&P]"));
    SpeedButton2 = print::barButton(this, qPrintable(names.value(4)), QStringLiteral("退出[&E]"));
    for (QToolButton* b : {SpeedButton1, SpeedButton4, SpeedButton5, SpeedButton3, SpeedButton2})
        buttons->addWidget(b);
    buttons->addStretch();
    main->addLayout(buttons);
    // run shows its own failures, so only the other handlers are wrapped in guarded here.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { run(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton4Click(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton5Click(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton3Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { close(); });

    conditionBar_ = new QHBoxLayout;
    // Without dates the pickers stay null and run passes null dates.
    if (spec_.dated) {
        conditionBar_->addWidget(new QLabel(spec_.dateLabel, this));
        DateTimePicker1 = datePicker(this, "DateTimePicker1");
        conditionBar_->addWidget(DateTimePicker1);
        conditionBar_->addWidget(new QLabel(QStringLiteral("至"), this));
        DateTimePicker2 = datePicker(this, "DateTimePicker2");
        conditionBar_->addWidget(DateTimePicker2);
    }
    if (spec_.approval != ApprovalRule::None) {
        conditionBar_->addWidget(new QLabel(QStringLiteral("审核状态："), this));
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        // The boxes are editable, so a typed text matching no item adds no condition, the same as
        // All.
        ComboBox1->setEditable(true);
        ComboBox1->addItems({All, NotApproved, Approved});
        conditionBar_->addWidget(ComboBox1);
    }
    if (spec_.debtBox) {
        conditionBar_->addWidget(new QLabel(QStringLiteral("收款状态："), this));
        ComboBox2 = new QComboBox(this);
        ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
        ComboBox2->setEditable(true);
        ComboBox2->addItems({All, InDebt, NotInDebt});
        conditionBar_->addWidget(ComboBox2);
    }
    conditionBar_->addStretch();
    main->addLayout(conditionBar_);

    auto* filterBar = filterBar_ = new QHBoxLayout;
    if (spec_.filterBox) {
        filterBar->addWidget(new QLabel(QStringLiteral("过滤："), this));
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setMaximumWidth(240);
        filterBar->addWidget(Edit1);
        connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) { filterChanged(t); });
    }
    if (spec_.warehouseBox != WarehouseBox::None) {
        filterBar->addWidget(new QLabel(spec_.warehouseLabel, this));
        DBLookupComboboxEh_CK = new QComboBox(this);
        DBLookupComboboxEh_CK->setObjectName(spec_.warehouseBoxName);
        filterBar->addWidget(DBLookupComboboxEh_CK);
        EDIT_CKMC = new QLineEdit(this);
        EDIT_CKMC->setObjectName(QStringLiteral("EDIT_CKMC"));
        EDIT_CKMC->setReadOnly(true);
        EDIT_CKMC->setMaximumWidth(160);
        filterBar->addWidget(EDIT_CKMC);
        // The read-only field shows the chosen item's name kept under Qt::UserRole + 1; an index
        // of -1 clears it.
        connect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this, [this](int i) {
            EDIT_CKMC->setText(i >= 0 ? DBLookupComboboxEh_CK->itemData(i, Qt::UserRole + 1).toString() : QString());
        });
    }
    filterBar->addStretch();
    main->addLayout(filterBar);

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_.get());
    std::vector<grid::GridColumn> columns = spec_.columns;
    // The first column's footer takes the count and each summed column its sum, both written by
    // showFooters.
    if (!columns.empty()) {
        columns.front().footer = grid::FooterKind::Text;
        for (grid::GridColumn& c : columns)
            if (spec_.source.sumColumns.contains(c.field, Qt::CaseInsensitive))
                c.footer = grid::FooterKind::Text;
    }
    DBGridEh1->setColumns(std::move(columns));
    DBGridEh1->setReadOnly(true);
    // The grid pulls further rows from the query on demand; a failing fetch goes through guarded.
    DBGridEh1->gridModel()->setFetcher([this] { return query_->canFetchMore(); },
                                       [this] { guarded(this, [this] { query_->fetchMore(); }); });
    connect(DBGridEh1, &grid::DataGrid::rowDoubleClicked, this, [this](int row) { rowDoubleClicked(row); });
    body_ = new QHBoxLayout;
    body_->addWidget(DBGridEh1, 1);
    main->addLayout(body_, 1);

    // Both dates start at today, so the first run covers one day.
    if (spec_.dated) {
        const QDate today = ui().today();
        DateTimePicker1->setDate(today);
        DateTimePicker2->setDate(today);
    }
}

void ReportWindow::fillWarehouses()
{
    if (!DBLookupComboboxEh_CK)
        return;
    // Each item shows "code  name", keeps the code as its data and the name under Qt::UserRole +
    // 1.
    const bool withAll = spec_.warehouseBox == WarehouseBox::WithAll;
    QComboBox* box = DBLookupComboboxEh_CK;
    guarded(this, [&] {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT BM, MC FROM BM_CK ORDER BY BM"));
        while (q.next()) {
            const QString bm = q.value(0).toString();
            const QString mc = q.value(1).toString();
            box->addItem(bm + QStringLiteral("  ") + mc, bm);
            box->setItemData(box->count() - 1, mc, Qt::UserRole + 1);
        }
    });
    // The all entry is appended after the codes, so it is the last item.
    if (withAll) {
        box->addItem(All + QStringLiteral("  ") + All, All);
        box->setItemData(box->count() - 1, All, Qt::UserRole + 1);
    }
    // Example: a default "01" found in the list is chosen; a default "Z" absent from it is added
    // as an item with key "Z" and an empty name, and chosen.
    const QString home = app().login().DefaultWarehouse;
    int i = box->findData(home);
    if (i < 0) {
        // A default warehouse that is not in the list (or none): the box holds it as its key.
        box->addItem(home, home);
        box->setItemData(box->count() - 1, QString(), Qt::UserRole + 1);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
    // Set directly: the index handler fired when the first item was added, before its name was
    // stored, and setCurrentIndex emits nothing when i is still 0.
    EDIT_CKMC->setText(box->itemData(i, Qt::UserRole + 1).toString());
    // Without right "16" the box is disabled and the operator stays on the chosen warehouse.
    box->setEnabled(rights().hasOtherRight(QStringLiteral("16"), RightsSource::Login));
}

QString ReportWindow::warehouseKey() const
{
    // Without a warehouse box the key is All, as if every warehouse were chosen.
    return DBLookupComboboxEh_CK ? DBLookupComboboxEh_CK->currentData().toString() : All;
}

std::vector<Condition> ReportWindow::conditions() const
{
    std::vector<Condition> out;
    if (DBLookupComboboxEh_CK) {
        const QString key = warehouseKey();
        // ShownUnused, and WithAll with All chosen, add nothing. Example: MemberOnly with key "01"
        // adds "COALESCE(CKBM,'') = ?" bound to "01".
        const bool applies = spec_.warehouseBox == WarehouseBox::MemberOnly ||
                             (spec_.warehouseBox == WarehouseBox::WithAll && key != All);
        if (applies)
            out.push_back({QStringLiteral("COALESCE(%1,'') = ?").arg(spec_.warehouseColumn), {key}});
    }
    // Example: headerPrefix "z." gives z.SH here and COALESCE(z.QK,0) below.
    const QString sh = spec_.headerPrefix + QStringLiteral("SH");
    if (ComboBox1) {
        const QString t = ComboBox1->currentText();
        // NotTrue matches every value but 'T'; False matches only 'F' or null.
        if (t == NotApproved)
            out.push_back({(spec_.approval == ApprovalRule::NotTrue ? QStringLiteral("COALESCE(%1,'F') <> 'T'")
                                                                      : QStringLiteral("COALESCE(%1,'F') = 'F'"))
                               .arg(sh),
                           {}});
        else if (t == Approved)
            out.push_back({QStringLiteral("%1 = 'T'").arg(sh), {}});
    }
    if (ComboBox2) {
        const QString qk = QStringLiteral("COALESCE(%1QK,0)").arg(spec_.headerPrefix);
        const bool nonZero = spec_.debtRule == DebtRule::NonZero;
        const QString t = ComboBox2->currentText();
        if (t == InDebt)
            out.push_back({qk + (nonZero ? QStringLiteral(" <> 0") : QStringLiteral(" > 0")), {}});
        else if (t == NotInDebt)
            out.push_back({qk + (nonZero ? QStringLiteral(" = 0") : QStringLiteral(" <= 0")), {}});
    }
    // The subclass's conditions come last; extraConditions returns a fresh vector, so its elements
    // are moved out.
    for (Condition& c : extraConditions())
        out.push_back(std::move(c));
    return out;
}

void ReportWindow::SpeedButton1Click()
{
    run();
}

bool ReportWindow::run()
{
    // Undated windows pass null dates.
    const QDate from = DateTimePicker1 ? DateTimePicker1->date() : QDate();
    const QDate to = DateTimePicker2 ? DateTimePicker2->date() : QDate();
    std::optional<Statement> st;
    // A failing computedStatement ends the run before anything is queried, so the grid keeps its
    // rows.
    if (!guarded(this, [&] { st = computedStatement(from, to); }))
        return false;
    // A computed statement replaces the source's rows, and the box conditions are not applied to
    // it.
    if (st)
        return runComputed(*st);
    return guarded(this, [&] {
        query_->run(from, to, conditions());
        showFooters();
    });
}

bool ReportWindow::runComputed(const Statement& st)
{
    return guarded(this, [&] {
        query_->runStatement(st);
        // The first row is the current one, for the buttons that act on it.
        if (query_->rows().rowCount() > 0)
            DBGridEh1->setCurrentRow(0);
        showFooters();
    });
}

void ReportWindow::showFooters()
{
    // Without columns nothing is written, since column 0 below would not exist.
    if (DBGridEh1->columnCount() == 0)
        return;
    for (const QString& field : spec_.source.sumColumns) {
        const int c = DBGridEh1->columnOfField(field);
        if (c < 0)
            continue;
        const int decimals = DBGridEh1->column(c).decimals;
        const Decimal sum = query_->sum(field);
        // A negative decimals value leaves the sum in its own formatting.
        DBGridEh1->setFooterText(c, decimals >= 0 ? sum.toString(decimals) : sum.toString());
    }
    // Column 0 always takes the count, replacing a sum written there above. Example: runCount 12
    // gives "合计:(12条)".
    DBGridEh1->setFooterText(0, QStringLiteral("合计:(%1条)").arg(query_->runCount()));
}

void ReportWindow::filterChanged(const QString& text)
{
    guarded(this, [&] {
        // beforeFilter runs first so a subclass can adjust before the text applies; footers are
        // refreshed only once a run has happened.
        beforeFilter();
        query_->setFilter(text);
        if (query_->hasRun())
            showFooters();
    });
}

void ReportWindow::SpeedButton4Click()
{
    // Every row is fetched first so the export covers the whole result, not only the rows the grid
    // has pulled.
    query_->fetchAll();
    QList<ExportField> fields;
    if (spec_.exportOrder.isEmpty()) {
        fields = DBGridEh1->exportFields();
    } else {
        // Also the fields the grid does not show.
        for (const QString& f : spec_.exportOrder) {
            const int c = DBGridEh1->columnOfField(f);
            // A field without a grid column is left out of the export.
            if (c < 0)
                continue;
            const int rc = query_->rows().columnIndex(f);
            const db::ColumnDef* def = rc >= 0 ? query_->rows().columnDef(rc) : nullptr;
            ExportFieldType type = ExportFieldType::Text;
            // The type is chosen in order: a computed column or a Decimal gives Float, DateTime
            // gives Date, Integer or SmallInt gives Integer, anything else Text.
            if (DBGridEh1->column(c).isComputed() || (def && def->type == db::ColumnType::Decimal))
                type = ExportFieldType::Float;
            else if (def && def->type == db::ColumnType::DateTime)
                type = ExportFieldType::Date;
            else if (def && (def->type == db::ColumnType::Integer || def->type == db::ColumnType::SmallInt))
                type = ExportFieldType::Integer;
            fields << ExportField(c, type, true, DBGridEh1->column(c).lowerTitle());
        }
    }
    ExportToExcel(*DBGridEh1->gridModel(), fields, spec_.caption, QStringLiteral("黑体"), 18, this);
}

void ReportWindow::SpeedButton3Click()
{
    // Every row is fetched so the print covers the whole result.
    query_->fetchAll();
    std::vector<int> columns;
    // Only visible grid columns that exist in the record set are printed, in the grid's order.
    for (const grid::GridColumnInfo& c : DBGridEh1->visibleColumns()) {
        const int rc = query_->rows().columnIndex(c.field);
        if (rc >= 0)
            columns.push_back(rc);
    }
    const print::RecordSetModelData rows(*model_, columns);
    preparePrint(print_);
    if (spec_.plainPrint) {
        // Orientation is passed as 1 for landscape, 0 otherwise.
        print::PrintTable(spec_.caption, print_.header, print_.footer, rows, 9, spec_.landscape ? 1 : 0, 0, 0, this);
        return;
    }
    // rows lives only in this call, so the job points at it just for printReport and is reset to
    // null right after.
    print_.table = &rows;
    print_.parent = this;
    print_.landscape = spec_.landscape;
    print::printReport(db_, print_);
    print_.table = nullptr;
}

void ReportWindow::SpeedButton5Click()
{
    // Without a print code the design button does nothing.
    if (!spec_.printCode.isEmpty())
        print::designPrintFormat(spec_.printCode, this);
}

void ReportWindow::rowDoubleClicked(int recordRow)
{
    if (spec_.openItem.isEmpty())
        return;
    // The number is the record's ID text; a negative row gives an empty number.
    const QString id = recordRow >= 0 ? query_->rows().text(recordRow, u"ID") : QString();
    openDocumentWindow(spec_.openItem, spec_.numberBox, id);
}

void ReportWindow::showEvent(QShowEvent* event)
{
    ChildWindow::showEvent(event);
    // Run after the base show so controls a subclass added in its constructor are covered;
    // watchEnter acts only once.
    watchEnter();
}

void ReportWindow::watchEnter()
{
    if (entersWatched_)
        return;
    entersWatched_ = true;
    // Only controls existing at the first show are watched; ones created later get no filter.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
            qobject_cast<QToolButton*>(w))
            w->installEventFilter(this);
    }
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter move focus to the next control and are consumed, so the watched control
        // never receives them; all other events go to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

}  // namespace lanxu::reports
