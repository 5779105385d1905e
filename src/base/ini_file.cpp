#include "base/ini_file.h"

#include "base/file_io.h"
#include "base/gbk_codec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lanxu {

namespace {

// One line of the text, without its line break.
struct Line {
    qsizetype start;
    qsizetype length;
    QByteArray kept;  // the bytes it is written back as, while the program has not changed it
};

// A name's hash and the line it stands on; sorted by hash, then line.
struct Hashed {
    quint64 hash;
    qsizetype line;
    bool operator<(const Hashed& o) const { return hash != o.hash ? hash < o.hash : line < o.line; }
};

// FNV-1a over the case-folded code points, so names that compare equal without regard to case
// hash alike.
quint64 hashFolded(quint64 h, QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            }
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 0x100000001b3ULL;
    }
    return h;
}

constexpr quint64 HashStart = 0xcbf29ce484222325ULL;

quint64 sectionHash(QStringView section)
{
    return hashFolded(HashStart, section);
}

quint64 keyHash(QStringView section, QStringView key)
{
    return hashFolded((hashFolded(HashStart, section) ^ 0x1F) * 0x100000001b3ULL, key);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section named by a "[name]" line, or nothing for other lines.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// Splits a "key=value" line; nothing for comments, sections and lines without '='.
std::optional<std::pair<QStringView, QStringView>> keyValue(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    const QStringView key = t.left(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return std::make_pair(key, t.mid(eq + 1).trimmed());
}

// A line that cannot be read (a damaged byte) keeps its bytes: each byte from 0x80 stands in the
// text as a lone low surrogate U+DC80 to U+DCFF, which no decoded text holds, and is written back
// as that byte. Its key reads as missing.
bool isRawByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && text[i - 1].isHighSurrogate());
}

bool holdsRawBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isRawByte(text, i))
            return true;
    return false;
}

QString rawLine(QByteArrayView bytes)
{
    QString line;
    line.reserve(bytes.size());
    for (const char b : bytes)
        line += static_cast<unsigned char>(b) < 0x80 ? QChar(b) : QChar(char16_t(0xDC00 + static_cast<unsigned char>(b)));
    return line;
}

QByteArray encodedText(QStringView text)
{
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isRawByte(text, i))
            continue;
        out += text.mid(from, i - from).toUtf8();
        out += char(text[i].unicode() - 0xDC00);
        from = i + 1;
    }
    return out + text.mid(from).toUtf8();
}

// The mark at the head of a file this program wrote: the whole file is UTF-8.
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");

// The line as UTF-8; nothing when it is not.
std::optional<QString> utf8Line(QByteArrayView line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// The line without its line break.
QByteArrayView lineContent(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// A line of UTF-8 cut inside its last character (the program's own line, damaged): all of it is
// UTF-8 but for a last character that lost its end.
bool cutUtf8Line(QByteArrayView line)
{
    const QByteArrayView content = lineContent(line);
    for (qsizetype i = content.size() - 1; i >= 0 && i >= content.size() - 3; --i) {
        const auto b = static_cast<unsigned char>(content[i]);
        if (b >= 0x80 && b < 0xC0)
            continue;  // a continuation byte
        const qsizetype needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return b >= 0xC0 && b < 0xF8 && content.size() - i < needed && utf8Line(content.first(i)).has_value();
    }
    return false;
}

// The text of the file and, by line, the bytes of the lines that are written back as they stand.
// A file with the mark is UTF-8, line by line; a line of it that is not (the owner added it with a
// GBK tool) is read as a line of a file without the mark is, and keeps its bytes until the program
// changes it; one cut inside its last character is the program's own, damaged. A file without
// the mark (the owner's, in GBK or UTF-8) has each line read by itself
// as decodeText() reads it, so that a damaged byte costs only its own line. A line that cannot be
// read at all keeps its bytes as raw bytes.
struct FileText {
    QString text;
    std::vector<QByteArray> kept;  // by line; empty: the line is written from its text
};

FileText fileText(QByteArrayView bytes)
{
    const bool marked = bytes.startsWith(Utf8Mark);
    if (marked)
        bytes = bytes.sliced(Utf8Mark.size());
    FileText out;
    out.text.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = bytes.sliced(start, end - start);
        QByteArray kept;
        if (std::optional<QString> utf8 = marked ? utf8Line(line) : std::nullopt) {
            out.text += *utf8;
        } else if (DecodedText decoded = decodeText(line);
                   decoded.badAt < 0 && !(marked && cutUtf8Line(line))) {
            out.text += decoded.text;
            if (marked)
                kept = lineContent(line).toByteArray();
        } else {
            out.text += rawLine(line);
        }
        out.kept.push_back(std::move(kept));
        start = end;
    }
    return out;
}

// The file as read once: its text, its lines and an index of its sections and keys.
class Document {
public:
    Document() = default;
    explicit Document(FileText file) : text_(std::move(file.text))
    {
        reindex();
        for (std::size_t i = 0; i < file.kept.size() && i < lines_.size(); ++i)
            lines_[i].kept = std::move(file.kept[i]);
    }

    std::optional<QString> value(QStringView section, QStringView key) const
    {
        const QStringView name = section.trimmed();
        const qsizetype header = firstSection(name);
        if (header < 0)
            return std::nullopt;
        const qsizetype found = findKey(header, sectionEnd(header), name, key.trimmed());
        if (found < 0 || holdsRawBytes(line(found)))
            return std::nullopt;
        return keyValue(line(found))->second.toString();
    }

    // Sets the key, keeping the order of sections and keys, comments, blank lines and line breaks.
    // The index follows each edit without reading the whole text again.
    void set(QStringView section, QStringView key, const QString& value)
    {
        const QStringView trimmedKey = key.trimmed();
        const QString name = section.trimmed().toString();
        const qsizetype header = firstSection(name);
        const QString entry = trimmedKey.toString() + QLatin1Char('=') + value;
        if (header < 0) {
            if (!text_.isEmpty() && !text_.endsWith(QLatin1Char('\n')))
                text_ += eol_;
            const qsizetype at = static_cast<qsizetype>(lines_.size());
            appendLine(QLatin1Char('[') + name + QLatin1Char(']'));
            appendLine(entry);
            headers_.push_back(at);
            insertSorted(sections_, {sectionHash(name), at});
            insertSorted(keys_, {keyHash(name, trimmedKey), at + 1});
            return;
        }
        const qsizetype end = sectionEnd(header);
        if (const qsizetype found = findKey(header, end, name, trimmedKey); found >= 0) {
            // A value written as it stands leaves its line alone (an owner's GBK line keeps its
            // bytes); the key keeps its spelling.
            if (!holdsRawBytes(line(found)) && keyValue(line(found))->second == value)
                return;
            replaceLine(found, keyValue(line(found))->first.toString() + QLatin1Char('=') + value);
            return;
        }
        // After the last non-blank line of the section, so a blank line before the next section
        // stays where it is.
        qsizetype at = end;
        while (at > header + 1 && line(at - 1).trimmed().isEmpty())
            --at;
        insertLine(at, entry);
        insertSorted(keys_, {keyHash(name, trimmedKey), at});
    }

    // The text as written: every line ends with a line break; a text beyond ASCII is UTF-8 under
    // the mark, so that it reads back as it was written, however short its lines. A line kept as
    // read is written as its own bytes.
    QByteArray bytes() const
    {
        const bool ascii = std::all_of(text_.cbegin(), text_.cend(), [](QChar c) { return c.unicode() < 0x80; });
        QByteArray out = ascii ? QByteArray() : Utf8Mark.toByteArray();
        const QStringView all(text_);
        qsizetype from = 0;
        for (const Line& l : lines_) {
            if (l.kept.isEmpty())
                continue;
            out += encodedText(all.mid(from, l.start - from));
            out += l.kept;
            from = l.start + l.length;
        }
        out += encodedText(all.mid(from));
        if (!text_.isEmpty() && !text_.endsWith(QLatin1Char('\n')))
            out += encodedText(eol_);
        return out;
    }

private:
    QStringView line(qsizetype i) const
    {
        return QStringView(text_).mid(lines_[i].start, lines_[i].length);
    }

    // The first "[section]" line of that name, or -1.
    qsizetype firstSection(QStringView section) const
    {
        const quint64 h = sectionHash(section);
        for (auto it = std::lower_bound(sections_.begin(), sections_.end(), Hashed{h, 0});
             it != sections_.end() && it->hash == h; ++it) {
            const auto name = sectionName(line(it->line));
            if (name && sameName(*name, section))
                return it->line;
        }
        return -1;
    }

    // The first line of the key between a section's header and its end, or -1.
    qsizetype findKey(qsizetype header, qsizetype end, QStringView section, QStringView key) const
    {
        const quint64 h = keyHash(section, key);
        for (auto it = std::lower_bound(keys_.begin(), keys_.end(), Hashed{h, header});
             it != keys_.end() && it->hash == h && it->line < end; ++it) {
            const auto kv = keyValue(line(it->line));
            if (kv && sameName(kv->first, key))
                return it->line;
        }
        return -1;
    }

    static void insertSorted(std::vector<Hashed>& list, Hashed entry)
    {
        list.insert(std::upper_bound(list.begin(), list.end(), entry), entry);
    }

    // Moves the lines from 'from' on by 'chars' characters and 'count' lines.
    void shift(qsizetype from, qsizetype chars, qsizetype count)
    {
        for (qsizetype i = from; i < static_cast<qsizetype>(lines_.size()); ++i)
            lines_[i].start += chars;
        if (count == 0)
            return;
        for (qsizetype& h : headers_)
            if (h >= from)
                h += count;
        for (std::vector<Hashed>* list : {&sections_, &keys_})
            for (Hashed& e : *list)
                if (e.line >= from)
                    e.line += count;
    }

    void replaceLine(qsizetype i, const QString& text)
    {
        Line& l = lines_[i];
        const qsizetype delta = text.size() - l.length;
        text_.replace(l.start, l.length, text);
        l.length = text.size();
        l.kept.clear();
        shift(i + 1, delta, 0);
    }

    // Inserts a line before line 'at' (at the end when 'at' is the line count).
    void insertLine(qsizetype at, const QString& text)
    {
        if (at == static_cast<qsizetype>(lines_.size())) {
            if (!text_.isEmpty() && !text_.endsWith(QLatin1Char('\n')))
                text_ += eol_;
            appendLine(text);
            return;
        }
        const qsizetype start = lines_[at].start;
        text_.insert(start, text + eol_);
        shift(at, text.size() + eol_.size(), 1);
        lines_.insert(lines_.begin() + at, Line{start, text.size(), {}});
    }

    // Appends a line to a text that ends with a line break (or is empty).
    void appendLine(const QString& text)
    {
        lines_.push_back({text_.size(), text.size(), {}});
        text_ += text + eol_;
    }

    // End (exclusive) of the section whose header is at 'header'.
    qsizetype sectionEnd(qsizetype header) const
    {
        const auto next = std::upper_bound(headers_.begin(), headers_.end(), header);
        return next == headers_.end() ? static_cast<qsizetype>(lines_.size()) : *next;
    }

    void reindex()
    {
        lines_.clear();
        headers_.clear();
        sections_.clear();
        keys_.clear();
        const QStringView all(text_);
        qsizetype start = 0;
        while (start < all.size()) {
            qsizetype end = all.indexOf(QLatin1Char('\n'), start);
            const qsizetype next = end < 0 ? all.size() : end + 1;
            if (end < 0)
                end = all.size();
            qsizetype length = end - start;
            if (length > 0 && all[start + length - 1] == QLatin1Char('\r')) {
                --length;
                // Lines added later end as the file's do.
                if (next > end)
                    eol_ = QStringLiteral("\r\n");
            }
            lines_.push_back({start, length, {}});
            start = next;
        }
        QStringView current;
        bool inSection = false;
        for (qsizetype i = 0; i < static_cast<qsizetype>(lines_.size()); ++i) {
            const QStringView l = line(i);
            if (const auto name = sectionName(l)) {
                headers_.push_back(i);
                sections_.push_back({sectionHash(*name), i});
                current = *name;
                inSection = true;
            } else if (inSection) {
                if (const auto kv = keyValue(l))
                    keys_.push_back({keyHash(current, kv->first), i});
            }
        }
        std::sort(sections_.begin(), sections_.end());
        std::sort(keys_.begin(), keys_.end());
    }

    QString text_;
    QString eol_ = QStringLiteral("\n");
    std::vector<Line> lines_;
    std::vector<qsizetype> headers_;
    std::vector<Hashed> sections_;
    std::vector<Hashed> keys_;
};

// What identifies one state of a file on the disk.
struct Stamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true,
            static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<qint64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            static_cast<quint64>(st.st_ino),
            static_cast<quint64>(st.st_dev)};
}

// A file changed this shortly before it was read may change again within the same tick of the
// file system's clock without a new stamp: it is read again until it is older.
constexpr qint64 SettleNs = 2'000'000'000;

struct Cached {
    Stamp stamp;
    std::shared_ptr<const Document> document;
    bool trusted = false;
};

QMutex& cacheLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, Cached>& cache()
{
    static QHash<QString, Cached> files;
    return files;
}

std::shared_ptr<const Document> readDocument(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::make_shared<const Document>();
    const QByteArray bytes = f.readAll();
    return std::make_shared<const Document>(fileText(bytes));
}

// The file as it is now: parsed once, parsed again only after it changed on the disk.
std::shared_ptr<const Document> current(const QString& path)
{
    const Stamp before = stampOf(path);
    {
        QMutexLocker locker(&cacheLock());
        const auto it = cache().constFind(path);
        if (it != cache().constEnd() && it->trusted && it->stamp == before)
            return it->document;
    }
    const qint64 readAt = QDateTime::currentMSecsSinceEpoch() * 1000000;
    auto document = before.exists ? readDocument(path) : std::make_shared<const Document>();
    const Stamp after = stampOf(path);
    const bool trusted = after == before && (!before.exists || before.modifiedNs + SettleNs < readAt);
    QMutexLocker locker(&cacheLock());
    cache().insert(path, {after, document, trusted});
    return document;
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

// A failed write in Chinese: why, by the system's error, and what to do; the system's own text
// ("Permission denied") on the second line.
QString writeFailureText(const QString& path, int error)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QString why;
    if (isNotWritableError(error))
        why = QStringLiteral("无法保存配置文件“%1”：文件或它所在的文件夹是只读的，当前用户不能写入。"
                             "请去掉文件的只读属性，或给当前用户文件夹“%2”的写入权限后再试。")
                  .arg(file, folder);
    else if (error == ENOSPC || error == EDQUOT)
        why = QStringLiteral("无法保存配置文件“%1”：磁盘空间已满。请释放磁盘空间后再试。").arg(file);
    else
        why = QStringLiteral("无法保存配置文件“%1”（磁盘空间已满，或文件及其所在文件夹不能写入）。"
                             "请释放磁盘空间并检查文件夹“%2”的写入权限后再试。")
                  .arg(file, folder);
    return why + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(error));
}

// Puts 'bytes' in place of the file in one step: a temporary file beside it, the owner's alone
// from its first byte (the file holds sealed passwords), on the disk before it takes the file's
// name (a link's target is written). The file stays the owner's alone: of an existing file's
// mode only the owner's bits are kept. A file that its owner made read-only is not replaced.
// Throws std::runtime_error.
void replaceFile(const QString& file, const QByteArray& bytes)
{
    const QFileInfo info(file);
    const QString path = info.isSymLink() ? info.symLinkTarget() : file;
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && ::access(target.constData(), W_OK) != 0)
        throw std::runtime_error(writeFailureText(path, errno).toStdString());
    QByteArray temporary;
    const int fd = createTemporaryBeside(path, temporary);
    if (fd < 0)
        throw std::runtime_error(writeFailureText(path, errno).toStdString());
    int error = 0;
    if (!writeAll(fd, bytes.constData(), std::size_t(bytes.size())) || ::fsync(fd) != 0 ||
        (exists && ::fchmod(fd, (existing.st_mode & S_IRWXU) | S_IRUSR | S_IWUSR) != 0))
        error = errno ? errno : EIO;
    ::close(fd);
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        throw std::runtime_error(writeFailureText(path, error).toStdString());
    }
}

}  // namespace

void IniFile::removeLeftOverTemporaries(const QString& path)
{
    removeTemporariesBeside(path);
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    return current(path_)->value(section, key);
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
    auto document = std::make_shared<Document>(*current(path_));
    for (const Entry& e : entries)
        document->set(e.section, e.key, e.value);

    replaceFile(path_, document->bytes());
    // What was just written is what the next read finds, without reading it again.
    QMutexLocker locker(&cacheLock());
    cache().insert(path_, {stampOf(path_), std::move(document), true});
}

void IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    writeString(section, key, QString::number(value));
}

}  // namespace lanxu
