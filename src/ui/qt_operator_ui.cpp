#include "ui/qt_operator_ui.h"

#include "base/operator_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace lanxu {

namespace {

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

class QtOperatorUi final : public OperatorUi {
public:
    void message(const QString& text, const QString& caption, MsgIcon icon, QWidget* parent) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    Answer ask(const QString& text, const QString& caption, MsgIcon icon, Buttons buttons,
               Answer defaultAnswer, QWidget* parent) override
    {
        QMessageBox::StandardButtons set;
        switch (buttons) {
        case Buttons::Ok: set = QMessageBox::Ok; break;
        case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
        case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
        }
        QMessageBox box(toQt(icon), caption, text, set, parent);
        box.setDefaultButton(toQt(defaultAnswer));
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        default: return Answer::Cancel;
        }
    }

    void showError(const QString& text, QWidget* parent) override
    {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.exec();
    }

    QString openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }

    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter,
                         QWidget* parent) override
    {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    }

    QString existingDirectory(const QString& caption, const QString& dir, QWidget* parent) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }

    std::optional<QString> inputText(const QString& caption, const QString& prompt, bool secret,
                                     QWidget* parent, const QString& initial) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, caption, prompt,
                                                   secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    QDate today() override { return QDate::currentDate(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }

    bool startProgram(const QString& program, const QStringList& args, const QString& workingDir) override
    {
        return QProcess::startDetached(program, args, workingDir);
    }

    bool openWithDesktop(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

}  // namespace

void installQtOperatorUi()
{
    static QtOperatorUi instance;
    setDefaultUi(&instance);
}

}  // namespace lanxu
