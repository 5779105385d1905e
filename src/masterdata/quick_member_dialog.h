#pragma once
// "添加会员" (TTJKH): created at start-up, shown by the sales window's "添加新客户" with
// CallerTag "TXSD"; after "确 定" the new member goes to the hand-back registered for the tag in
// callerTags("TTJKH") (the sales window's member box and look-up).

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lanxu {
class DateBox;
}

namespace lanxu::masterdata {

class TTJKH : public QDialog {
    Q_OBJECT
public:
    explicit TTJKH(QWidget* parent);

    QString CallerTag;

    // "确 定": adds the member; refusals and failures are shown and keep the dialog open.
    bool BitBtn_okClick();
    // "清 空": empties the edit boxes; the discount becomes "1".
    void BitBtn_clearClick();
    // Leaving Edit_BM.
    void Edit_BMExit();
    // "..." beside the introducer: the member picker with the tag "TTJKH".
    void khxzClick();
    // The birthday entered; null while the box is empty (as it starts; Delete empties it). Kept
    // for the next member, as the price level and the sex are; a text that is no date is not.
    QDate birthday() const;

    QLineEdit *Edit_BM, *Edit_MC, *Edit_ZK, *Edit_KH, *Edit_LJ, *Edit_DH, *Edit_QTDH, *Edit_ZJLX, *Edit_ZJ,
        *Edit_QQ, *Edit_BZ, *Edit_DZ, *KHBM, *KHMC, *JF;
    QComboBox *ComboBox_JG, *ComboBox_XB;
    DateBox* T_SR;
    QDateEdit* DateTimePicker3;
    QRadioButton *RadioButton_GL, *RadioButton_NL;
    QCheckBox* CheckBox1;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton *BitBtn_ok, *BitBtn_exit, *BitBtn_clear, *khxz;
};

}  // namespace lanxu::masterdata
