#pragma once
// The designer of print templates: the template text on the left, a live preview of its first
// page on the right. Opens, creates and saves template files in PrintFormat/.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QToolButton;

namespace lanxu::print {

// A flat text button of the print windows' button bars.
QToolButton* barButton(QWidget* parent, const char* objectName, const QString& text);

// The file dialog "选择打印格式" on PrintFormat/: the chosen file's name without its folder;
// empty when cancelled.
QString choosePrintFormatFile(QWidget* parent);

class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    // 'fileName': a file name in PrintFormat/; empty or missing: a new template of that name.
    explicit TemplateDesigner(const QString& fileName, QWidget* parent = nullptr);

    QString fileName() const { return fileName_; }
    QString text() const;
    void setText(const QString& text);
    bool isModified() const { return modified_; }
    // The problem of the text as the preview found it; empty when it renders.
    QString problem() const { return problem_; }
    int previewPages() const { return pages_; }

    // "保存": writes the file (asks for a name when there is none); false when not written.
    bool save();
    // "打开": another template file.
    void openFile();
    // Renders the preview now (it also follows the typing after a short pause).
    void refreshPreview();

    // The text of a new template.
    static QString newTemplateText();

    // Closing with unsaved text asks whether to save it.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load(const QString& fileName);
    void updateTitle();

    QString fileName_;
    QPlainTextEdit* TemplateText = nullptr;
    QLabel* Preview = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* TemplateStatus = nullptr;
    QTimer* timer_ = nullptr;
    bool modified_ = false;
    QString problem_;
    int pages_ = 0;
};

}  // namespace lanxu::print
