#include "app/startup.h"

#include "app/long_lived_windows.h"
#include "app/single_instance.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "base/operator_ui.h"
#include "ui/qt_operator_ui.h"

#include "base/ini_file.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "ui/shell/program_icon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lanxu {

namespace {

int runStart(const MainWindowFactory& createMain, bool runLoop, const std::vector<LongLivedWindow>& longLived)
{
    QApplication::setApplicationName(login::applicationTitle());
    SingleInstanceLock instance(login::applicationTitle());
    if (!instance.acquire()) {
        ui().message(QStringLiteral("程序已运行！"), QStringLiteral("提示"));
        return 0;
    }
    // A write of the settings file cut short (the program killed) left its temporary file.
    IniFile::removeLeftOverTemporaries(settings::filePath());

    // The data module: the login state and, after the login, the one connection.
    AppContext dataModule;
    AppContext* previous = setApp(&dataModule);
    struct Restore {
        AppContext* previous;
        ~Restore() { setApp(previous); }
    } restore{previous};

    std::unique_ptr<QWidget> mainWindow = createMain();
    if (!mainWindow)
        return 0;
    createLongLivedWindows(mainWindow.get(), longLived);
    // Shown only now, as the message loop starts: its first show may open windows that use the
    // long-lived ones.
    mainWindow->show();
    if (!runLoop)
        return 0;
    return QApplication::exec();
}

}  // namespace

int startProgram(const MainWindowFactory& createMain, bool runLoop, const std::vector<LongLivedWindow>& longLived)
{
    // Whatever escapes the start-up or the message loop is shown, never a bare termination.
    try {
        return runStart(createMain, runLoop, longLived);
    } catch (const std::exception& e) {
        ui().showError(exceptionText(e));
    } catch (...) {
        ui().showError(QStringLiteral("程序遇到未知错误，即将退出。"));
    }
    return 1;
}

QTranslator* installChineseTexts()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(qt)) {
        delete qt;
        return nullptr;
    }
    return qt;
}

int runProgram(int argc, char** argv)
{
    QApplication application(argc, argv);
    installChineseTexts();
    QApplication::setWindowIcon(programIcon());
    installDeliveredFiles(DeliveredFiles, programFolder());
    installQtInterfaces();
    return startProgram();
}

}  // namespace lanxu
