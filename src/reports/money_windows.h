#pragma once
// The profit and cash window Tbblr ("利润、现金查询") and the cash day report Tbbrb ("现金日报表"):
// sums of the document headers over a day range.

#include "print/print_route.h"
#include "services/reports/profit_cash.h"
#include "ui/shell/child_window.h"

#include <QHash>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QToolButton;

namespace lanxu::reports {

// The date pickers, buttons and read-only boxes both windows share.
class MoneyWindow : public ChildWindow {
    Q_OBJECT
public:
    MoneyWindow(QWidget* owner, const QString& name, const QString& caption, const QString& dateLabel,
                db::Database& db);

    // A box by its name ("Edit19").
    QLineEdit* box(const QString& name) const { return boxes_.value(name); }

protected:
    // A read-only box with its label in a grid of label and box pairs.
    QLineEdit* addBox(QWidget* area, const QString& name, const QString& label, int row, int column);
    // The sums of the pickers' range that the window shows; false when reading failed (the
    // failure was shown).
    bool readSums(MoneySums& sums, MoneyFigures figures);
    bool eventFilter(QObject* watched, QEvent* event) override;

    db::Database& db_;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QHash<QString, QLineEdit*> boxes_;
    QHBoxLayout* bar_ = nullptr;
    QVBoxLayout* main_ = nullptr;
};

class Tbblr : public MoneyWindow {
    Q_OBJECT
public:
    Tbblr(QWidget* owner, db::Database& db);
    // "汇总[&H]".
    void SpeedButton1Click();

private:
    void detailToggled(bool on);

    QCheckBox* CheckBox1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    bool profitShown_;  // right "10"
};

class Tbbrb : public MoneyWindow {
    Q_OBJECT
public:
    Tbbrb(QWidget* owner, db::Database& db);
    // "汇总[&H]", "打印[&P]", "设计[&J]".
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    // The report variables of the cash day template ("RKJE", "TZJE", "kdrq1", ...).
    QVariant reportVariable(const QString& name) const;

private:
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    print::ReportPrint print_;
};

// The fixed template of the cash day report in PrintFormat/.
inline const QString CashDayTemplate = QStringLiteral("现金报表打印格式.frf");

}  // namespace lanxu::reports
