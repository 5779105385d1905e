/*
 * Regenerates JP from the pinyin initials of MC for the rows a model currently shows, in model
 * order, and moves a progress window along. Both public overloads go through run(). The code-table
 * overload first moves the cursor to the first shown row. After each row it moves the cursor to
 * the next shown row, or posts the last one, and it returns to the first row when the run
 * completes. BusyScope holds the wait cursor and disables the parent for the length of the run.
 */
#include "masterdata/pinyin_regeneration.h"

#include "base/operator_ui.h"
#include "services/pinyin.h"
#include "masterdata/code_table.h"
#include "masterdata/progress_window.h"

#include <QApplication>
#include <QPointer>
#include <vector>

namespace lanxu::masterdata {

namespace {

// Wait cursor and disabled controls for the length of a run.
class BusyScope {
public:
    // Because the widget is held through QPointer, one deleted during the run is skipped when
    // re-enabling.
    explicit BusyScope(QWidget* controls) : controls_(controls)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (controls_)
            controls_->setEnabled(false);
    }
    ~BusyScope()
    {
        if (controls_)
            controls_->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<QWidget> controls_;
};

bool run(db::RecordSetModel& shown, QWidget* parent, const std::function<bool()>& toFirst,
         const std::function<bool(int recordRow)>& leaveRow)
{
    db::RecordSet* list = shown.recordSet();
    if (!list || shown.rowCount() == 0)
        return false;
    // Declining, or accepting the preselected No, stops before anything is changed.
    if (ui().ask(RegeneratePinyinQuestion, QStringLiteral("提示"), MsgIcon::Question, Buttons::YesNo, Answer::No,
                 parent) != Answer::Yes)
        return false;
    if (toFirst && !toFirst())
        return false;

    // Source rows are captured before any value changes, so the order stays that of the rows shown
    // at the start.
    std::vector<int> rows;
    for (int r = 0; r < shown.rowCount(); ++r)
        rows.push_back(shown.sourceRow(r));

    BusyScope busy(parent);
    Tformspzx progress(parent ? parent->window() : nullptr);
    progress.setMinimum(1);
    progress.setMaximum(int(rows.size()));
    progress.show();

    bool complete = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        // A captured row that the record set no longer has is skipped rather than written.
        if (row < 0 || row >= list->rowCount())
            continue;
        // A write that guarded() reports as failed ends the run as incomplete.
        const bool ok = guarded(parent, [&] {
            list->setValue(row, u"JP", PinyinInitials(list->text(row, u"MC")));
        });
        // With 3 rows the bar runs from 1 to 3, and setPosition(3) closes the window itself; the
        // close below covers runs that stop early.
        progress.setPosition(int(i) + 1);
        if (!ok || (leaveRow && !leaveRow(row))) {
            complete = false;
            break;
        }
    }
    progress.close();
    return complete;
}

}  // namespace

bool RegeneratePinyinInitials(db::RecordSetModel& shown, QWidget* parent,
                              const std::function<bool(int recordRow)>& leaveRow)
{
    return run(shown, parent, {}, leaveRow);
}

bool RegeneratePinyinInitials(CodeTableController& table, QWidget* parent)
{
    db::RecordSetModel& shown = table.model();
    const auto toFirst = [&] { return table.setCurrentRow(shown.sourceRow(0)); };
    const bool complete = run(shown, parent, toFirst, [&](int row) {
        // Moving on leaves the row: an immediate list writes it.
        const int next = shown.modelRow(row) + 1;
        if (next < shown.rowCount())
            return table.setCurrentRow(shown.sourceRow(next));
        // The last shown row has no row to move on to, so it is posted explicitly.
        return table.postCurrentRow();
    });
    if (complete)
        table.setCurrentRow(shown.sourceRow(0));
    return complete;
}

}  // namespace lanxu::masterdata
