#pragma once
// "数据分析工具": runs the input memo on the main connection and adds the result to the output
// memo. Created at start-up, hidden on close, keeps its texts and file name until the program ends.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace lanxu::maintenance {

class TSQL_YJ : public QWidget {
    Q_OBJECT
public:
    explicit TSQL_YJ(QWidget* owner);

    QString fileName() const { return fileName_; }

    void BitBtn1Click();  // "打 开"
    void BitBtn2Click();  // "保 存"
    void BitBtn3Click();  // "执 行"
    void BitBtn4Click();  // "删 除"

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool previewKey(QKeyEvent* e);

    QString fileName_;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
};

}  // namespace lanxu::maintenance
