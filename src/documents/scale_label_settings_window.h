#pragma once
// "电子秤设置" TBMDZC: edits the scale-label layout, section [CZ] of Default.ini.

#include "ui/shell/child_window.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lanxu::documents {

class TBMDZC : public ChildWindow {
    Q_OBJECT
public:
    explicit TBMDZC(QWidget* owner);

    // "保 存": writes the five edits; a position that is not "start,length" is refused.
    bool Button2Click();
    // "退出".
    void Button1Click();

    QLineEdit* CZ_BZ = nullptr;
    QLineEdit* CZ_TM = nullptr;
    QLineEdit* CZ_SL = nullptr;
    QLineEdit* CZ_DJ = nullptr;
    QLineEdit* CZ_JE = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace lanxu::documents
