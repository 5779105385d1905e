#pragma once
// The two tool windows that change the database as a whole: the upgrade Tup ("账套升级") and the
// initialisation TCSH ("帐套初始化"). Both stay on top of the main window and hide when closed;
// the rules live in database_upgrade.h and data_initialisation.h.

#include "maintenance/data_initialisation.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lanxu::maintenance {

class Tup : public QWidget {
    Q_OBJECT
public:
    static constexpr int ShortHeight = 135;
    static constexpr int FullHeight = 360;

    explicit Tup(QWidget* owner);

    void BitBtn3Click();  // "开 始"
    // Ctrl+F12: shows the panel with the steps and the marks of the last run.
    void showPanel();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* BitBtn3 = nullptr;
    QPushButton* Button1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
};

class TCSH : public QWidget {
    Q_OBJECT
public:
    explicit TCSH(QWidget* owner);

    void BitBtn3Click();  // the documents
    void BitBtn4Click();  // everything

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void run(InitialisationKind kind, QListWidget* marks);

    QLabel* Label1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QListWidget* CheckListBox2 = nullptr;
};

}  // namespace lanxu::maintenance
