/*
 * Reads and writes Default.ini in the program folder through an IniFile made for each call,
 * addressing values by Key (section and name). Flags are stored as "T" or "F"; secrets go through
 * an opener and sealer the caller supplies. remember() runs a write and, when it fails, warns the
 * operator once per settings file per run.
 */
#include "base/settings.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"

#include <stdexcept>

namespace lanxu::settings {

namespace {
QStringView section(Key k) { return QStringView(k.section); }
QStringView name(Key k) { return QStringView(k.name); }

// The settings file whose failed unasked write was said in this run.
QString& failureSaidFor()
{
    // Compared with filePath(), so a failure in another program folder warns again.
    static QString file;
    return file;
}
}  // namespace

QString initialPassword()
{
    return read(program::InitialPassword, QStringLiteral("123"));
}

QString defaultServerHost()
{
    return read(program::ServerHost, QStringLiteral("127.0.0.1"));
}

QString filePath()
{
    return programPath(QStringLiteral("Default.ini"));
}

IniFile file()
{
    // Made on each call, so a folder changed by setProgramFolder is followed.
    return IniFile(filePath());
}

std::optional<QString> value(Key key)
{
    return file().value(section(key), name(key));
}

QString read(Key key, const QString& defaultValue)
{
    return file().readString(section(key), name(key), defaultValue);
}

QString read(Key key)
{
    // A key without a fallback reads as an empty string when missing.
    return read(key, key.fallback ? QString::fromUtf16(key.fallback) : QString());
}

int readInt(Key key, int defaultValue)
{
    return file().readInteger(section(key), name(key), defaultValue);
}

bool flag(Key key, bool defaultValue)
{
    // Only exactly "T" is true, so "t" or "1" read as false; the default is turned into its text
    // so that a missing key gives it back.
    return read(key, flagText(defaultValue)) == QLatin1String("T");
}

bool flag(Key key)
{
    // A missing key with no fallback reads empty and so gives false.
    return read(key) == QLatin1String("T");
}

void write(std::initializer_list<std::pair<Key, QString>> values)
{
    // All entries go to one writeStrings call, so they are written together or not at all.
    QList<IniFile::Entry> entries;
    for (const auto& [key, value] : values)
        entries.push_back({section(key).toString(), name(key).toString(), value});
    file().writeStrings(entries);
}

void write(Key key, const QString& value)
{
    file().writeString(section(key), name(key), value);
}

void write(Key key, int value)
{
    file().writeInteger(section(key), name(key), value);
}

void remember(const std::function<void()>& write, const QString& lost)
{
    try {
        // Only std::runtime_error is caught; std::invalid_argument from a bad name or value
        // reaches the caller.
        write();
    } catch (const std::runtime_error& e) {
        // Each write is tried, so a file mended meanwhile is written again.
        const QString file = filePath();
        // After one warning about this file, later failures stay silent: two failed saves in a run
        // show one box.
        if (failureSaidFor() == file)
            return;
        failureSaidFor() = file;
        // 'lost', when given, says what was not saved and comes above the exception's text.
        ui().message((lost.isEmpty() ? QString() : lost + QLatin1Char('\n')) + exceptionText(e),
                     QStringLiteral("注意"), MsgIcon::Warning);
    }
}

QString flagText(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

void writeFlag(Key key, bool value)
{
    write(key, flagText(value));
}

QString readSecret(Key key, const QString& defaultValue, const SecretOpener& open)
{
    const auto stored = value(key);
    if (!stored)
        return defaultValue;
    // An empty stored value gives an empty string rather than the default, matching writeSecret
    // storing an empty secret as empty.
    if (stored->isEmpty())
        return QString();
    // When the opener gives nothing (the value could not be opened), the default is returned.
    return open(*stored).value_or(defaultValue);
}

void writeSecret(Key key, const QString& plain, const SecretSealer& seal)
{
    // An empty secret is stored unsealed, so the sealer never sees an empty text.
    write(key, plain.isEmpty() ? QString() : seal(plain));
}

}  // namespace lanxu::settings
