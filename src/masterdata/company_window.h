#pragma once
// "公司信息" (TBM_GSXX): the company record, a child window of one instance. Closing it refreshes
// the main window's picture and name. Ctrl+F12 opens the SQL console (ShowSqlConsole()).

#include "masterdata/company_record.h"
#include "ui/shell/child_window.h"

class QLineEdit;
class QPushButton;

namespace lanxu::masterdata {

class TBM_GSXX : public ChildWindow {
    Q_OBJECT
public:
    explicit TBM_GSXX(QWidget* owner);
    ~TBM_GSXX() override;

    // The open window, or nullptr (the pickers' hand-backs fill it).
    static TBM_GSXX* existing();

    QLineEdit *GSMC, *DH, *DZ, *MR_GHS, *GHSMC, *MR_KH, *KHMC, *Edit1, *Edit2, *XJF, *TZK;

    // " 保 存".
    bool BitBtn_saveClick();
    // Leaving the boxes with their checks.
    void MR_KHExit();
    void MR_GHSExit();
    void XJFExit();
    // The picture and folder icons.
    void pictureClick();
    void folderClick();
    // The "..." beside the default customer and supplier.
    void customerClick();
    void supplierClick();

    void placeInFrame() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void refreshMainWindow();
};

}  // namespace lanxu::masterdata
