#include "base/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace lanxu {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QString env = qEnvironmentVariable("LANXU_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString programPath(const QString& relative)
{
    return QDir(programFolder()).filePath(relative);
}

void setProgramFolder(const QString& folder)
{
    overrideFolder() = folder;
}

}  // namespace lanxu
