#pragma once
// Records every message, question and dialog, and answers from a script.

#include "base/operator_ui.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace lanxu::test {

struct Shown {
    enum Kind { Message, Question, Error, OpenFile, SaveFile, Directory, Program, Desktop, Input } kind;
    QString text;      // message text, dialog caption, program
    QString caption;   // box caption, dialog dir/suggested name
    MsgIcon icon = MsgIcon::None;
    Buttons buttons = Buttons::Ok;
    QStringList args;  // program arguments, file filter
    bool secret = false;  // input box with hidden text
    QString initial{};    // text an input box starts with
};

class RecordingUi : public OperatorUi {
public:
    RecordingUi();   // installs itself
    ~RecordingUi() override;  // restores the previous interface

    // Script: answers for questions and file dialogs, taken in order.
    std::deque<Answer> answers;
    std::deque<QString> fileNames;
    // Answers of input boxes; nothing (or none left) cancels.
    std::deque<std::optional<QString>> inputs;
    QDate fixedToday = QDate(2024, 3, 15);
    QDateTime fixedNow = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
    bool programStarts = true;

    std::vector<Shown> shown;

    // Texts of the shown message boxes, questions and errors, in order.
    QStringList texts() const;
    const Shown* last() const { return shown.empty() ? nullptr : &shown.back(); }
    void clear() { shown.clear(); }

    void message(const QString& text, const QString& caption, MsgIcon icon, QWidget* parent) override;
    Answer ask(const QString& text, const QString& caption, MsgIcon icon, Buttons buttons,
               Answer defaultAnswer, QWidget* parent) override;
    void showError(const QString& text, QWidget* parent) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent) override;
    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter,
                         QWidget* parent) override;
    QString existingDirectory(const QString& caption, const QString& dir, QWidget* parent) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, bool secret,
                                     QWidget* parent, const QString& initial) override;
    QDate today() override { return fixedToday; }
    QDateTime now() override { return fixedNow; }
    bool startProgram(const QString& program, const QStringList& args, const QString& workingDir) override;
    bool openWithDesktop(const QString& path) override;

private:
    OperatorUi* previous_ = nullptr;
};

}  // namespace lanxu::test
