#pragma once
// The progress window of long list operations: caption "工作进度", one progress bar. Setting the
// position to the maximum closes the window.

#include <QDialog>

class QProgressBar;

namespace lanxu::masterdata {

class Tformspzx : public QDialog {
    Q_OBJECT
public:
    explicit Tformspzx(QWidget* parent = nullptr);

    void setMinimum(int value);
    void setMaximum(int value);
    // Moves the bar; at the maximum the window closes itself.
    void setPosition(int value);

    QProgressBar* progressBar() const { return ProgressBar1; }

private:
    QProgressBar* ProgressBar1;
};

}  // namespace lanxu::masterdata
