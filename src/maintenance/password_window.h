#pragma once
// "修改密码": the logged-in operator changes his own password. Stays on top, hidden when closed.

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace lanxu::maintenance {

class Tggmm : public QWidget {
    Q_OBJECT
public:
    explicit Tggmm(QWidget* owner);

    void BitBtn1Click();  // "确 定"

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clearBoxes();

    QLineEdit* LabeledEdit_OLD = nullptr;
    QLineEdit* LabeledEdit_NEW = nullptr;
    QLineEdit* LabeledEdit_V = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace lanxu::maintenance
