#pragma once
// "积分修改" (TJFXG): opened from the member window for TBM_KH::SelectedMember, a stay-on-top
// window that takes its number 1 ms after it is created, shows the member's points before the
// change and takes the new ones. Everything but the widgets is in PointsAdjustment.

#include "cash/points_adjustment.h"

#include <QWidget>
#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lanxu::cash {

class TJFXG : public QWidget {
    Q_OBJECT
public:
    // 'member': the member's code; 'changed' runs after a confirmed change (the member window
    // reads its list again).
    TJFXG(QWidget* owner, const QString& member, std::function<void()> changed);
    ~TJFXG() override;

    PointsAdjustment& adjustment() { return adjustment_; }

    void SpeedButton1Click();  // takes the number (hidden)
    bool BitBtn2Click();       // 确 定
    void BitBtn1Click();       // 清空积分

    QLineEdit* Edit_ID = nullptr;
    QDateEdit* RQ = nullptr;
    QLineEdit* KHBM = nullptr;
    QLineEdit* KHMC = nullptr;
    QLineEdit* ZJF = nullptr;
    QLineEdit* DXJF = nullptr;
    QLineEdit* SYJF = nullptr;
    QLineEdit* X_ZJF = nullptr;
    QLineEdit* X_DXJF = nullptr;
    QLineEdit* X_SYJF = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    PointsBoxes boxes() const;
    void showBoxes(const PointsBoxes& b);
    // A new-value box was left.
    void left(QLineEdit* box);

    PointsAdjustment adjustment_;
    std::function<void()> changed_;
};

}  // namespace lanxu::cash
