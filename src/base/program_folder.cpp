/*
 * Resolves the program folder and paths inside it, in this order: a folder set by
 * setProgramFolder, the LANXU_HOME environment variable, the executable's folder, and finally the
 * working directory. installDeliveredFiles copies shipped files into a target tree and never
 * touches those already present.
 */
#include "base/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace lanxu {

namespace {
// Empty means no override; setProgramFolder writes it and programFolder reads it.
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
    // applicationDirPath needs a QCoreApplication, so before one exists the working directory is
    // used.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString programPath(const QString& relative)
{
    return QDir(programFolder()).filePath(relative);
}

QString backupFolder()
{
    return programPath(BackupFolderName);
}

void setProgramFolder(const QString& folder)
{
    overrideFolder() = folder;
}

QStringList installDeliveredFiles(const QString& source, const QString& target)
{
    QStringList copied;
    const QDir from(source);
    // Hidden files and subfolders are included; each file's path relative to 'source' is rebuilt
    // under 'target'.
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = from.relativeFilePath(file);
        const QString to = QDir(target).filePath(relative);
        // An existing target, a folder that cannot be made or a failed copy each skip the file
        // without error; only files actually copied are listed.
        if (QFileInfo::exists(to) || !QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(file, to))
            continue;
        // Copies of resources are read-only; the shop edits its templates.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        copied << relative;
    }
    // Sorting makes the returned list independent of the order the iterator visits files.
    copied.sort();
    return copied;
}

}  // namespace lanxu
