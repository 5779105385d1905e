#pragma once
// "权限设置": the menu rights and other rights of one employee. The rules are in RightsEditor.

#include "maintenance/rights_editor.h"
#include "ui/shell/child_window.h"

#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lanxu::maintenance {

class MenuRightsList;

class TGGQX : public ChildWindow {
    Q_OBJECT
public:
    // Loads the operator's own rights.
    TGGQX(QWidget* owner, db::Database& db);
    ~TGGQX() override;

    void placeInFrame() override;

    // The code of the loaded employee, empty when none.
    QString loadedEmployee() const { return loaded_; }

    void SpeedButton2Click();  // "保存[&S]"
    void YG_1Change();
    void Button1Click();       // "全选"
    void Button2Click();       // "全否"

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void fillEmployees();
    void loadEmployee(const QString& code);
    MenuRightsList* chosenList() const;

    std::unique_ptr<RightsEditor> editor_;
    QString loaded_;

    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QComboBox* YG_1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QList<MenuRightsList*> lists_;  // CheckListBox1..4
    QList<QCheckBox*> boxes_;     // C5_1..C5_12
};

}  // namespace lanxu::maintenance
