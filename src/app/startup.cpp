#include "app/startup.h"

#include "core/app_context.h"
#include "core/db/migrations.h"
#include "core/operator_ui.h"
#include "core/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

namespace lanxu {

int runProgram(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("岚序超市管理系统"));
    try {
        QDir(programFolder()).mkpath(QStringLiteral("data"));
        app().setDb(db::Database::openSqlite(programPath(QStringLiteral("data/data.db"))));
        db::migrate(app().db());
    } catch (const std::exception& e) {
        reportException(e);
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.resize(1024, 700);
    window.show();
    return application.exec();
}

}  // namespace lanxu
