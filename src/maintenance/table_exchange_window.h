#pragma once
// "数据导入导出": the folder, what to do and the file kind, and the list of GG_XTB. Stays on top,
// has a tab in the main window while shown, hides when closed and writes the folder then.

#include "maintenance/table_exchange.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace lanxu::maintenance {

class TGGDC : public QWidget {
    Q_OBJECT
public:
    explicit TGGDC(QWidget* owner);

    void SpeedButton1Click();  // "开始"
    void Image1Click();        // the folder chooser

    ExchangeAction action() const;
    ExchangeKind kind() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void loadList();

    QLineEdit* LabeledEdit1 = nullptr;
    QToolButton* Image1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    QButtonGroup* actions_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
};

}  // namespace lanxu::maintenance
