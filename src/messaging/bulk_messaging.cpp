/*
 * Widget-free text rules for bulk messaging: what a message costs in characters and parts, which
 * telephones count as mobiles, and how the recipients text becomes a list. counterText builds on
 * messageParts, and maxSignatureLength on messageLength of an empty message.
 */
#include "messaging/bulk_messaging.h"

#include <QSet>

namespace lanxu::messaging {

int messageLength(const QString& message, const QString& signature)
{
    // The suffix always costs 8 characters, so an empty message with an empty signature counts 8.
    const QString counted = message + signature + QStringLiteral("【】退订请回复T");
    int n = 0;
    // toUcs4 makes a character outside the BMP count once rather than as two UTF-16 units.
    for (const char32_t c : counted.toUcs4()) {
        if (c >= 32)
            ++n;
    }
    return n;
}

int maxSignatureLength()
{
    // 300 - 8 - 1 = 291.
    return MaxCharacters - messageLength(QString(), QString()) - 1;
}

int messageParts(int length)
{
    // Rounds up: 140 gives 2, 141 gives 3, 0 gives 0.
    return length / CharactersPerPart + (length % CharactersPerPart != 0 ? 1 : 0);
}

QString counterText(int length)
{
    return QStringLiteral("您已输入了%1个字符。分为%2条发送（70字符/条）字数会加“公司名称”")
        .arg(length)
        .arg(messageParts(length));
}

bool isMarkedMobile(const QString& phone)
{
    return phone.startsWith(QLatin1Char('1')) && phone.size() > 10;
}

bool isGreetingMobile(const QString& phone)
{
    return phone.startsWith(QLatin1Char('1')) && phone.size() == 11;
}

QStringList recipientNumbers(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString number = line.trimmed();
        if (!number.isEmpty())
            out << number;
    }
    return out;
}

QStringList withoutDuplicates(const QStringList& lines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& line : lines) {
        if (!seen.contains(line)) {
            seen.insert(line);
            out << line;
        }
    }
    return out;
}

}  // namespace lanxu::messaging
