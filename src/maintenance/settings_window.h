#pragma once
// "系统设置": the counter and printing switches of section xsd of "Default.ini". The file is read
// when the window is created and written, all keys at once, by "保 存[&S]".

#include "ui/shell/child_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lanxu::maintenance {

class TBMSZ : public ChildWindow {
    Q_OBJECT
public:
    explicit TBMSZ(QWidget* owner);

    void placeInFrame() override;

    void SpeedButton2Click();  // "保 存[&S]"
    void BitBtn1Click();       // "测试钱箱"
    // Leaving the points box: a whole number from 1 to 10000, else "1" with a message.
    bool JFExit();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void load();

    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox_XP = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QComboBox* ComboBox_QXFS = nullptr;
    QComboBox* ComboBox_QXBTL = nullptr;
    QComboBox* ComboBox_QXKZF = nullptr;
    QLineEdit* QXFST = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QLineEdit* JF = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* HSFS = nullptr;
    QComboBox* ComboBox_GX_XH = nullptr;
    QComboBox* ComboBox_GX_DK = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
};

}  // namespace lanxu::maintenance
