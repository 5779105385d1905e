#pragma once
// Helpers of the record sets' direct readers (SQLite's statement and libpq's rows) for the texts
// of a column.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace lanxu::db {

// The last text read from one column: a value stored as the same bytes as the previous one (a
// document's number on each of its lines) shares its string.
class RepeatedText {
public:
    // The text of 'stored', made by 'decode' when it differs from the last one.
    template <class Decode>
    QString of(std::string_view stored, Decode decode)
    {
        if (!read_ || stored != bytes_) {
            bytes_.assign(stored);
            text_ = decode();
            read_ = true;
        }
        return text_;
    }

private:
    std::string bytes_;
    QString text_;
    bool read_ = false;
};

// ASCII bytes widened into 'buffer' (at least 'size' characters, or it is not used); a null view
// for longer or other text.
inline QStringView asciiView(const char* bytes, qsizetype n, char16_t* buffer, qsizetype size)
{
    if (n > size)
        return {};
    for (qsizetype i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return {};
        buffer[i] = char16_t(bytes[i]);
    }
    return QStringView(buffer, n);
}

}  // namespace lanxu::db
