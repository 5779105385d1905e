#pragma once
// The print preview: the rendered pages on screen, printed from here on the printer the
// operator chooses, saved as a PDF file, or searched for a text.

#include "print/pages.h"

#include <QDialog>
#include <QString>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;

namespace lanxu::print {

// A printer set up for the report's pages: its page format, the whole sheet, the title as the
// document's name.
void setUpPrinter(QPrinter& printer, const RenderedReport& report, const QString& title);

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // The report must outlive the dialog.
    PrintPreview(const RenderedReport& report, const QString& title, QWidget* parent = nullptr);
    ~PrintPreview() override;

    // True once the pages were printed or saved as a PDF from here.
    bool delivered() const { return delivered_; }

    // "打印": the printer dialog, then the pages on the chosen printer; closes the preview.
    void printPages();
    // "保存": the pages as a PDF file the operator names; false when cancelled.
    bool savePdf();
    // "查找": the next text of the pages containing 'text' (without regard to case) after the
    // one found last, wrapping to the first page; shows its page and marks it. False, after
    // saying so, when no text contains it.
    bool findNext(const QString& text);

    // The page shown, from 0.
    int currentPage() const;
    // Where the last search stopped: the page and the index of the text among the page's items;
    // -1 when nothing is marked.
    int foundPage() const { return foundPage_; }
    int foundItem() const { return foundItem_; }

private:
    void paintPreview(QPrinter* printer);
    void showPageNumber();
    // No text marked any more.
    void clearMark();

    const RenderedReport& report_;
    QString title_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* view_ = nullptr;
    QLineEdit* FindText = nullptr;
    QLabel* PageLabel = nullptr;
    int foundPage_ = -1;
    int foundItem_ = -1;
    bool delivered_ = false;
};

}  // namespace lanxu::print
