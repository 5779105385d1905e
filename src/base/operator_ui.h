#pragma once
// Everything that talks to the operator or the outside world goes through this interface:
// message boxes, questions, file dialogs, the clock, started programs. The program installs
// QtOperatorUi; tests install a recording one that scripts the answers.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class QWidget;

namespace lanxu {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

class OperatorUi {
public:
    virtual ~OperatorUi() = default;

    // A message box with one OK button.
    virtual void message(const QString& text, const QString& caption, MsgIcon icon = MsgIcon::None,
                         QWidget* parent = nullptr) = 0;
    // A question; 'defaultAnswer' is the preselected button.
    virtual Answer ask(const QString& text, const QString& caption, MsgIcon icon, Buttons buttons,
                       Answer defaultAnswer = Answer::Yes, QWidget* parent = nullptr) = 0;
    // The default error box for an exception that reached an event handler.
    virtual void showError(const QString& text, QWidget* parent = nullptr) = 0;

    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter,
                                 QWidget* parent = nullptr) = 0;
    virtual QString saveFileName(const QString& caption, const QString& suggested, const QString& filter,
                                 QWidget* parent = nullptr) = 0;
    virtual QString existingDirectory(const QString& caption, const QString& dir,
                                      QWidget* parent = nullptr) = 0;

    // An input box with one line of text, starting with 'initial'; nothing when cancelled.
    // 'secret' shows "*" for each typed character.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt, bool secret = false,
                                             QWidget* parent = nullptr, const QString& initial = QString()) = 0;

    virtual QDate today() = 0;
    virtual QDateTime now() = 0;

    // Starts a program with an argument list and no shell; false when it could not start.
    virtual bool startProgram(const QString& program, const QStringList& args,
                              const QString& workingDir = {}) = 0;
    // Opens a document or folder with the desktop's opener; false when that failed.
    virtual bool openWithDesktop(const QString& path) = 0;
};

// The installed interface (the default one unless a test replaced it). Throws std::logic_error
// when neither exists.
OperatorUi& ui();
// Installs another interface; returns the previous one. Passing nullptr restores the default.
OperatorUi* setUi(OperatorUi* replacement);
// Sets the default interface (the Qt one, installed by the program at start).
void setDefaultUi(OperatorUi* defaultUi);

// The text of a caught exception, as the operator reads it.
QString exceptionText(const std::exception& e);

// Shows the text of a caught exception in the default error box.
void reportException(const std::exception& e, QWidget* parent = nullptr);

// Runs 'f' and reports any exception it throws in the default error box: the body of an event
// handler. Returns false when an exception was reported.
template <typename F>
bool guarded(QWidget* parent, F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        reportException(e, parent);
        return false;
    }
}

}  // namespace lanxu
