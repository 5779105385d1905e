/*
 * Stands in for the operator interface while it lives: every call appends a Shown entry to shown,
 * and questions, file dialogs and input boxes take their answers from the front of scripted
 * queues. A question with no scripted answer throws, while a file dialog or input box with an
 * empty queue returns the cancelled result. The open, save and directory dialogs share the one
 * fileNames queue in call order.
 */
#include "support/recording_ui.h"

#include <stdexcept>

namespace lanxu::test {

RecordingUi::RecordingUi()
{
    // setUi hands back the interface it replaced, which the destructor puts back.
    previous_ = setUi(this);
}

RecordingUi::~RecordingUi()
{
    setUi(previous_);
}

QStringList RecordingUi::texts() const
{
    QStringList out;
    // Dialogs, programs and input boxes are left out.
    for (const auto& s : shown)
        if (s.kind == Shown::Message || s.kind == Shown::Question || s.kind == Shown::Error)
            out << s.text;
    return out;
}

void RecordingUi::message(const QString& text, const QString& caption, MsgIcon icon, QWidget*)
{
    shown.push_back({Shown::Message, text, caption, icon, Buttons::Ok, {}});
}

Answer RecordingUi::ask(const QString& text, const QString& caption, MsgIcon icon, Buttons buttons,
                        Answer, QWidget*)
{
    shown.push_back({Shown::Question, text, caption, icon, buttons, {}});
    // Throwing stops the test at the first question it did not script, instead of inventing an
    // answer.
    if (answers.empty())
        throw std::logic_error("unscripted question: " + text.toStdString());
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

void RecordingUi::showError(const QString& text, QWidget*)
{
    shown.push_back({Shown::Error, text, {}, MsgIcon::Error, Buttons::Ok, {}});
}

QString RecordingUi::openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget*)
{
    shown.push_back({Shown::OpenFile, caption, dir, MsgIcon::None, Buttons::Ok, {filter}});
    if (fileNames.empty())
        return {};
    QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

std::optional<QString> RecordingUi::inputText(const QString& caption, const QString& prompt, bool secret, QWidget*,
                                             const QString& initial)
{
    Shown s{Shown::Input, prompt, caption, MsgIcon::None, Buttons::Ok, {}, secret, initial};
    shown.push_back(s);
    if (inputs.empty())
        return std::nullopt;
    // A nullopt entry cancels just this box but is still used up, so the next box takes the entry
    // after it.
    const bool given = inputs.front().has_value();
    const QString text = inputs.front().value_or(QString());
    inputs.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

QString RecordingUi::saveFileName(const QString& caption, const QString& suggested, const QString& filter, QWidget*)
{
    shown.push_back({Shown::SaveFile, caption, suggested, MsgIcon::None, Buttons::Ok, {filter}});
    if (fileNames.empty())
        return {};
    QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

QString RecordingUi::existingDirectory(const QString& caption, const QString& dir, QWidget*)
{
    shown.push_back({Shown::Directory, caption, dir, MsgIcon::None, Buttons::Ok, {}});
    if (fileNames.empty())
        return {};
    QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

bool RecordingUi::startProgram(const QString& program, const QStringList& args, const QString& workingDir)
{
    // The program and desktop calls both report the one programStarts flag.
    shown.push_back({Shown::Program, program, workingDir, MsgIcon::None, Buttons::Ok, args});
    return programStarts;
}

bool RecordingUi::openWithDesktop(const QString& path)
{
    shown.push_back({Shown::Desktop, path, {}, MsgIcon::None, Buttons::Ok, {}});
    return programStarts;
}

}  // namespace lanxu::test
