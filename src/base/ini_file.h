#pragma once
// A small initialisation file: "[section]" lines, then "key=value" lines.
//
// - Section and key names are compared without regard to case ("DL" and "dl" are one section).
// - Values are plain strings, stored and returned as they stand (blanks around them trimmed);
//   there is no quoting or escaping.
// - The file is parsed once per process and again only when it changed on the disk (another
//   program wrote it), so every reader sees the latest value without reading the whole file
//   each time; a write replaces the file atomically and is what the next read finds. A write keeps
//   the order of sections and keys, unknown keys, comments and blank lines, and the line breaks.
// - A write goes through a temporary file beside the file; the file is the owner's alone after
//   it (it holds sealed passwords), whatever mode it had; a file made read-only is not written.
// - Files are written as UTF-8, under a byte order mark when they hold more than ASCII. A line of
//   such a file that is not UTF-8 (the owner added it with a GBK tool) is read as a line of a file
//   without the mark is, and written back as its own bytes until the program changes it. In a
//   file without the mark (the owner's, GBK or UTF-8) each line is read as UTF-8 or GBK by itself,
//   as decodeText() reads text. A line that cannot be read (a damaged byte, a line of the
//   program's cut inside its last character) is written back as it was, and its key reads as
//   missing.
// - A missing file reads as empty; the first write creates it.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace lanxu {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // The value of the key, or nothing when the file, the section or the key is missing.
    // A key written "key=" is present with an empty value.
    std::optional<QString> value(QStringView section, QStringView key) const;

    QString readString(QStringView section, QStringView key, const QString& defaultValue) const;
    // A missing key or a value that is not a whole number gives the default.
    int readInteger(QStringView section, QStringView key, int defaultValue) const;

    // Throws std::invalid_argument for a name or value that cannot be stored on one line
    // (line breaks; '=' in a key, ']' in a section, empty names) and std::runtime_error when
    // the file cannot be written.
    void writeString(QStringView section, QStringView key, const QString& value);
    void writeInteger(QStringView section, QStringView key, int value);

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Writes every entry in one replacement of the file; throws as writeString, writing nothing.
    void writeStrings(const QList<Entry>& entries);

    // Removes the temporary files that writes of 'path' cut short (the program killed) left
    // beside it. Only while no other program writes the file (at start-up).
    static void removeLeftOverTemporaries(const QString& path);

private:
    QString path_;
};

}  // namespace lanxu
