#pragma once
// What the document windows share (the goods documents' GoodsDocumentWindow and the settlement
// documents' window): the tool bar and its operations, the header boxes with the party, the line
// grid, the two approval buttons, loading by the number box, Enter to the next box and the close
// question. The rules live in the HeaderDocument (services/header_document.h) handed in; the
// window that derives lays the controls out and adds its own.
//
// Controls carry their component names: SpeedButton1..6, Edit_id, DBDateTimeEditEh2, KHBM, khxz,
// KHMC, JBR, zdr, DBMemo1, DBGridEh1, BitBtn_sh, BitBtn_fsh.

#include "base/operator_ui.h"
#include "services/header_document.h"
#include "ui/shell/child_window.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lanxu {

namespace db {
class RecordSetModel;
}
namespace grid {
class DataGrid;
}
class NumberBox;
class PartyCodeBox;

class HeaderDocumentWindow : public ChildWindow {
    Q_OBJECT
public:
    ~HeaderDocumentWindow() override;

    // Puts a number into Edit_id, which loads it (the query windows open documents so); the
    // number on screen is loaded anew.
    void openNumber(const QString& number);

    // "新增" as the clerk asks for it (button, key): over changes not saved, asks first.
    void newClicked();
    // Before the document shown is replaced by a new one ('byNew') or another stored one (its
    // number typed or put into the number box by a list, or stepped to): over changes typed and
    // not yet saved, asks whether to drop them. True when the window may go on.
    bool mayReplaceDocument(bool byNew);
    // The operations of the tool bar and the bottom panel.
    virtual void SpeedButton2Click();      // 新增
    virtual bool SpeedButton1Click();      // 保存
    void SpeedButton3Click();              // 删除
    void SpeedButton4Click();              // 设计
    virtual void SpeedButton6Click() = 0;  // 打印
    virtual void BitBtn_shClick();         // 审核通过
    virtual void BitBtn_fshClick();        // 取消审核
    // Enables the controls from the stored approval flag.
    virtual void ShowSHState() = 0;

protected:
    // 'savedIcon': the icon of "保存成功！".
    HeaderDocumentWindow(QWidget* owner, const QString& name, const QString& caption, const QString& printCode,
                         std::unique_ptr<HeaderDocument> document, MsgIcon savedIcon);

    HeaderDocument& headerDocument() { return *document_; }
    const QString& printCode() const { return printCode_; }

    // The tool bar of the window, wired to the operations, added to 'main'.
    void addToolBar(QVBoxLayout* main);
    // The shared controls, created where the caller's Tab order wants them and laid out by it:
    // Edit_id, DBDateTimeEditEh2, KHBM, khxz, KHMC, JBR and zdr; the remark box DBMemo1; the
    // line grid DBGridEh1 with the document's lines; BitBtn_sh and BitBtn_fsh.
    void createHeaderBoxes();
    // The remark box DBMemo1, as long as the header's BZ holds.
    void createRemarkBox();
    void createGrid();
    void createApprovalButtons();
    // Wires the shared controls to the document and the operations.
    void wireControls();
    // Enter moves to the next box: installs the key filter on every control but the grid.
    void filterKeys();

    // KHBM was left with a non-empty text, edited or not, or a save, checkout or
    // approval found a code typed there and not yet looked up.
    virtual void partyCodeEntered(const QString& code);
    // Before a save, a checkout or an approval: a code typed into KHBM and not yet left is
    // looked up first. False when it named no party (the operation stops).
    bool takeTypedParty();
    // True while a look-up of the party code box runs because the clerk left it with Tab or
    // Enter (PartyCodeBox::leftByTab).
    bool partyLeftByTab() const;
    // Enter in KHBM looks the code up (by leaving the box); once it gave a party the focus goes
    // on to partyEnteredFocus(), past the picker "...". A code that gave no party keeps it in KHBM.
    void focusAfterPartyEntered();
    // The box typed after the party: the next box past "..." and the read-only name.
    virtual QWidget* partyEnteredFocus();
    // The party picker button "...".
    virtual void khxzClicked();
    // Shows the document's header: showHeaderBoxes(), then the kind's boxes.
    virtual void showHeader() = 0;
    // The shared header boxes from the document; the caller holds showing_.
    void showHeaderBoxes();
    // The box that takes the focus after "新增".
    virtual QWidget* newDocumentFocus();
    // The handled-by list filled again, without its edits reaching the document.
    void fillHandlers();
    // A header box was edited: the document takes the value, else the header is shown again.
    void headerEdited(const char* column, const QVariant& value);
    // Prints the document through its template: header and lines as data sets, 'save' before a
    // print, the document variables (DXJE) when 'variables'.
    void printDocument(std::function<bool()> save, bool variables);

    // Where the document stood before an operation of the window (a button, a key): after it the
    // focus goes where a clerk goes next (placeFocusAfter).
    struct Before {
        bool open = false;
        bool approved = false;
        QString number;
        QPointer<QWidget> focus;
    };
    Before before() const;
    // After an approval or a delete: "新增" (the next document); after a cancelled approval:
    // the box of newDocumentFocus(); otherwise where the operation left it, else where it was.
    // Never on a control that is disabled or hidden.
    void placeFocusAfter(const Before& before);
    // Runs an operation through guarded(), then placeFocusAfter().
    void runAction(const std::function<void()>& action);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    // Tab, Shift+Tab and a focused control being disabled move the focus among the controls of
    // this window only.
    bool focusNextPrevChild(bool next) override;

    QLineEdit* Edit_id = nullptr;
    QDateEdit* DBDateTimeEditEh2 = nullptr;
    QLineEdit* KHBM = nullptr;
    QPushButton* khxz = nullptr;
    QLineEdit* KHMC = nullptr;
    QComboBox* JBR = nullptr;
    QLineEdit* zdr = nullptr;
    QLineEdit* DBMemo1 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
    QPushButton* BitBtn_sh = nullptr;
    QPushButton* BitBtn_fsh = nullptr;
    db::RecordSetModel* model_ = nullptr;
    // Set while the window fills its boxes: their change signals reach no document.
    bool showing_ = false;

private:
    // A number typed into Edit_id (or the number on screen again, anew): over changes typed and
    // not saved, asks first.
    void openTypedNumber(const QString& number);
    NumberBox* numberBox_ = nullptr;
    // The rule of KHBM: looked up on leaving it (partyCodeEntered); a box the clerk emptied
    // empties the party code.
    PartyCodeBox* partyBox_ = nullptr;

    QString caption_;
    QString printCode_;
    std::unique_ptr<HeaderDocument> document_;
    MsgIcon savedIcon_;
};

}  // namespace lanxu
