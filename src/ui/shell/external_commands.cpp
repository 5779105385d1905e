/*
 * Launches outside programs and opens files from the program folder. Every operation resolves its
 * target with programPath or programFolder and converts it to native separators. Failures go
 * through refuse, which shows the text with the shared caption and returns false, so each function
 * can end with return refuse(...).
 */
#include "ui/shell/external_commands.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"

#include <QDir>
#include <QFileInfo>

namespace lanxu {

namespace {
const QString Caption = QStringLiteral("提示");

// Always returns false so callers can return its result directly.
bool refuse(const QString& text, QWidget* parent)
{
    ui().message(text, Caption, MsgIcon::Warning, parent);
    return false;
}
}  // namespace

bool findProgramInFolder(const QString& name, QWidget* parent)
{
    const QString path = QDir::toNativeSeparators(programPath(name));
    // Short-circuit: refuse runs, and false results, only when the file is missing.
    return QFileInfo(path).isFile() || refuse(QStringLiteral("找不到程序：%1").arg(path), parent);
}

bool startProgramInFolder(const QString& name, QWidget* parent)
{
    if (!findProgramInFolder(name, parent))
        return false;
    const QString path = QDir::toNativeSeparators(programPath(name));
    // Runs with an empty argument list and the program folder as working folder.
    if (!ui().startProgram(path, {}, programFolder()))
        return refuse(QStringLiteral("程序无法启动：%1").arg(path), parent);
    return true;
}

bool startPointOfSale(QWidget* parent)
{
    return startProgramInFolder(PointOfSaleProgram, parent);
}

bool startUpdater(QWidget* parent)
{
    return startProgramInFolder(UpdaterProgram, parent);
}

bool openManual(QWidget* parent)
{
    const QString path = QDir::toNativeSeparators(programPath(ManualDocument));
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("找不到操作手册：%1").arg(path), parent);
    if (!ui().openWithDesktop(path))
        return refuse(QStringLiteral("无法打开操作手册：%1").arg(path), parent);
    return true;
}

bool openProgramFolder(QWidget* parent)
{
    const QString folder = QDir::toNativeSeparators(programFolder());
    if (!ui().openWithDesktop(folder))
        return refuse(QStringLiteral("无法打开安装目录：%1").arg(folder), parent);
    return true;
}

bool startScreenSaver(QWidget* parent)
{
    // Uses the name xdg-screensaver with the argument activate, with no folder check beforehand.
    if (!ui().startProgram(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")}))
        return refuse(QStringLiteral("无法启动屏幕保护程序。"), parent);
    return true;
}

}  // namespace lanxu
