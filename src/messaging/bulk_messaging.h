#pragma once
// Rules of the bulk messaging window that need no widgets: the character counter, the mobile
// numbers taken from members and the recipients list.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lanxu::messaging {

// Characters per message part.
inline constexpr int CharactersPerPart = 70;
// Above this the operator is told the message is too long.
inline constexpr int MaxCharacters = 300;

// The characters a message costs: the message, the signature and "【】退订请回复T", one for every
// character that is not a control character (a line break counts nothing).
int messageLength(const QString& message, const QString& signature);
// The longest signature that leaves room for a message of at least one character.
int maxSignatureLength();
// Parts of 70 characters, the last one possibly shorter.
int messageParts(int length);
// The counter's text: "您已输入了" n "个字符。分为" parts "条发送（70字符/条）字数会加“公司名称”".
QString counterText(int length);

// A member's telephone that goes to the recipients from the marks: begins with "1" and has more
// than 10 characters.
bool isMarkedMobile(const QString& phone);
// A member's telephone that the birthday greeting sends to: begins with "1", exactly 11 characters.
bool isGreetingMobile(const QString& phone);

// The recipients: the trimmed non-empty lines of the list, in order.
QStringList recipientNumbers(const QString& text);
// The lines with the later copies of equal lines left out.
QStringList withoutDuplicates(const QStringList& lines);

}  // namespace lanxu::messaging
