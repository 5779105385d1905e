#pragma once
// The login dialog: name and password, the remember ticks and the network panel.
// The login itself is LoginService; this class only holds and wires the controls.

#include "session/login_service.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lanxu::login {

class Tdl : public QDialog {
    Q_OBJECT
public:
    explicit Tdl(QWidget* parent = nullptr, AppContext& context = app());
    ~Tdl() override;

    LoginService& service() { return service_; }

    // Height of the dialog with the network panel shown.
    static constexpr int NetworkHeight = 330;

signals:
    // A login succeeded (starts the main window's navigator timer).
    void loggedIn();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BitBtn4Click();
    void BitBtn1Click();
    void CheckBox3Click();
    QLineEdit* addField(QWidget* parent, const char* name, const QString& label, int x, int y, int labelWidth);

    AppContext& ctx_;
    LoginService service_;
    QLabel* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QWidget* Panel1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
};

// Shows the login dialog modally. True when an operator logged in; false when the dialog was
// cancelled (the program ends). 'onLoggedIn' runs at the moment of a successful login.
bool runLogin(QWidget* parent, const std::function<void()>& onLoggedIn = {});

// Writes the desktop shortcut "<title>.desktop" to the program into 'desktopFolder' when that
// folder exists. Returns the file written, or an empty text. 'program' defaults to this program.
QString createDesktopShortcut(const QString& desktopFolder, const QString& title, const QString& program = {});

}  // namespace lanxu::login
