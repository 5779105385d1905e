#include "base/ini_file.h"

#include "base/gbk_codec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

namespace lanxu {

namespace {

struct Content {
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

Content load(const QString& path)
{
    Content c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QByteArray bytes = f.readAll();
    const QString text = decodeTextFile(bytes);
    if (text.contains(QLatin1String("\r\n")))
        c.eol = QStringLiteral("\r\n");
    c.lines = text.split(QLatin1Char('\n'));
    for (QString& line : c.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!c.lines.isEmpty() && c.lines.last().isEmpty())
        c.lines.removeLast();  // the text ended with a line break
    return c;
}

// The section named by a "[name]" line, or nothing for other lines.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// Splits a "key=value" line; nothing for comments, sections and lines without '='.
std::optional<std::pair<QString, QString>> keyValue(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    QString key = t.left(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return std::make_pair(std::move(key), t.mid(eq + 1).trimmed());
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first "[section]" line, or -1.
qsizetype findSection(const QStringList& lines, QStringView section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

// End (exclusive) of the section whose header is at 'header'.
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && !sectionName(lines[i]))
        ++i;
    return i;
}

bool hasLineBreak(QStringView s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

void checkNames(QStringView section, QStringView key, const QString& value)
{
    if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']')))
        throw std::invalid_argument("invalid settings section name: " + section.toString().toStdString());
    const QStringView k = key.trimmed();
    if (k.isEmpty() || hasLineBreak(key) || key.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
        || k.startsWith(QLatin1Char(';')))
        throw std::invalid_argument("invalid settings key name: " + key.toString().toStdString());
    if (hasLineBreak(value))
        throw std::invalid_argument("a settings value cannot hold a line break: " + key.toString().toStdString());
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    const Content c = load(path_);
    const qsizetype header = findSection(c.lines, section);
    if (header < 0)
        return std::nullopt;
    const qsizetype end = sectionEnd(c.lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto kv = keyValue(c.lines[i]);
        if (kv && sameName(kv->first, key))
            return kv->second;
    }
    return std::nullopt;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const auto v = value(section, key);
    if (!v)
        return defaultValue;
    bool ok = false;
    const int n = v->toInt(&ok, 10);
    return ok ? n : defaultValue;
}

void IniFile::writeString(QStringView section, QStringView key, const QString& value)
{
    writeStrings({{section.toString(), key.toString(), value}});
}

void IniFile::writeStrings(const QList<Entry>& entries)
{
    for (const Entry& e : entries)
        checkNames(e.section, e.key, e.value);
    Content c = load(path_);
    for (const Entry& e : entries) {
        const QStringView section = e.section;
        const QString& value = e.value;
        const QString trimmedKey = QStringView(e.key).trimmed().toString();
        const qsizetype header = findSection(c.lines, section);
        if (header < 0) {
            c.lines.append(QLatin1Char('[') + section.trimmed().toString() + QLatin1Char(']'));
            c.lines.append(trimmedKey + QLatin1Char('=') + value);
        } else {
            const qsizetype end = sectionEnd(c.lines, header);
            bool replaced = false;
            for (qsizetype i = header + 1; i < end && !replaced; ++i) {
                const auto kv = keyValue(c.lines[i]);
                if (kv && sameName(kv->first, trimmedKey)) {
                    c.lines[i] = kv->first + QLatin1Char('=') + value;
                    replaced = true;
                }
            }
            if (!replaced) {
                // After the last non-blank line of the section, so a blank line before the next
                // section stays where it is.
                qsizetype at = end;
                while (at > header + 1 && c.lines[at - 1].trimmed().isEmpty())
                    --at;
                c.lines.insert(at, trimmedKey + QLatin1Char('=') + value);
            }
        }
    }

    QString text = c.lines.join(c.eol);
    text += c.eol;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        throw std::runtime_error(
            QStringLiteral("无法写入配置文件“%1”：%2").arg(path_, f.errorString()).toStdString());
    }
}

void IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    writeString(section, key, QString::number(value));
}

}  // namespace lanxu
