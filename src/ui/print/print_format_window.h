#pragma once
// The print-format window "打印格式设置": the template file of a print code (GG_DJ), chosen
// with "..." and designed with "设计".

#include <QDialog>
#include <QString>

class QTableView;
class QToolButton;

namespace lanxu::db {
class Database;
class RecordSet;
class RecordSetModel;
}  // namespace lanxu::db

namespace lanxu::print {

class TGG_DJ : public QDialog {
    Q_OBJECT
public:
    explicit TGG_DJ(db::Database& db, QWidget* parent = nullptr);
    ~TGG_DJ() override;

    // The rows of one print code, compared without case; an empty code lists every row.
    // The rows are read when the window is shown and dropped when it closes.
    void setCode(const QString& code);

    bool hasUnsavedChanges() const { return unsaved_; }
    db::RecordSet& rows() { return *rs_; }

    // "..." of DZ in a row: the chosen file's name (without its folder) becomes DZ.
    void chooseFile(int row);
    // "设计": the designer on the current row's file.
    void design();
    // "保存": all pending changes in one transaction, "保存成功！" or "保存失败！" with the reason
    // (a text longer than its column is refused before anything is written, naming the field).
    bool SpeedButton4Click();

    // Closing with unsaved changes asks whether to save them first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Saves, or says "保存失败！" and why and keeps the changes.
    bool saveChanges();
    // Why a row cannot be saved (a name or file longer than its column), its cell made current.
    QString tooLong();
    void openRows();
    void applyColumns();

    QString code_;
    db::RecordSet* rs_ = nullptr;
    db::RecordSetModel* model_ = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    bool unsaved_ = false;
};

}  // namespace lanxu::print
