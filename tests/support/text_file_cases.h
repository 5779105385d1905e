#pragma once
// Texts as operators save them, for every reader of saved text files: GBK that is also valid
// UTF-8, real UTF-8 with European letters, and UTF-8 damaged inside a character; and, for the
// readers of whole files, files that start with the UTF-8 byte order mark.

#include "base/gbk_codec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace lanxu::test {

struct TextFileCase {
    const char* name;
    QByteArray bytes;
    std::optional<QString> text;  // what an exact reader gives; nothing: it refuses the bytes
    QString shown;                // what a reader that shows whatever it can gives
    QByteArray mark;              // what the file starts with, before everything else
};

inline QList<TextFileCase> textFileCases()
{
    const auto same = [](const char* name, const QByteArray& bytes, const QString& text) {
        return TextFileCase{name, bytes, text, text, {}};
    };
    // The bytes of "/导出目录" in UTF-8 without the last one: cut inside its last character.
    const QByteArray cut = QStringLiteral("/导出目录").toUtf8().chopped(1);
    QList<TextFileCase> cases = {
        same("GBK 魏强 (also valid UTF-8)", toGbk(u"魏强"), QStringLiteral("魏强")),
        same("GBK 石山 (also valid UTF-8)", toGbk(u"石山"), QStringLiteral("石山")),
        same("GBK 食品 (also valid UTF-8)", toGbk(u"食品"), QStringLiteral("食品")),
        same("GBK 山水 (also valid UTF-8)", toGbk(u"山水"), QStringLiteral("山水")),
        same("GBK 史平 (also valid UTF-8)", toGbk(u"史平"), QStringLiteral("史平")),
        same("GBK 卢平, 毛 and 牛 in a line", toGbk(u"卢平 毛 牛"), QStringLiteral("卢平 毛 牛")),
        same("GBK that is not UTF-8", toGbk(u"张三（老会员）"), QStringLiteral("张三（老会员）")),
        same("UTF-8 Chinese", QStringLiteral("/导出目录").toUtf8(), QStringLiteral("/导出目录")),
        same("UTF-8 Latin names", QStringLiteral("José Müller, Straße 5, Zoë, Łódź").toUtf8(),
             QStringLiteral("José Müller, Straße 5, Zoë, Łódź")),
        same("UTF-8 Greek and Cyrillic", QStringLiteral("Ελλάδα Москва").toUtf8(), QStringLiteral("Ελλάδα Москва")),
        same("UTF-8 signs beside digits", QStringLiteral("-18°C £5 ½ kg").toUtf8(), QStringLiteral("-18°C £5 ½ kg")),
        // A lone accented word beside a European word ("Caff猫 猫" in GBK).
        same("UTF-8 Italian", QStringLiteral("Caffè è buono").toUtf8(), QStringLiteral("Caffè è buono")),
        // Both readings cost the same ("蟺", "脿 la carte" hold a character outside GB2312).
        same("UTF-8 lone π", QStringLiteral("π").toUtf8(), QStringLiteral("π")),
        same("UTF-8 à la carte", QStringLiteral("à la carte").toUtf8(), QStringLiteral("à la carte")),
        // Shown as UTF-8 with the damage marked, never as GBK.
        {"UTF-8 cut inside its last character", cut, std::nullopt, QString::fromUtf8(cut), {}},
    };
    return cases;
}

// Files that start with the UTF-8 byte order mark: UTF-8 whatever their bytes would cost as GBK
// ("è" is "猫" in GBK); bytes after the mark that are not UTF-8 are refused, never read as GBK.
inline QList<TextFileCase> markedTextFileCases()
{
    const QByteArray mark = "\xEF\xBB\xBF";
    const auto same = [&](const char* name, const QString& text) {
        return TextFileCase{name, text.toUtf8(), text, text, mark};
    };
    const QByteArray cut = QStringLiteral("/导出目录").toUtf8().chopped(1);
    const QByteArray gbk = toGbk(u"张三（老会员）");
    return {
        same("marked UTF-8 è", QStringLiteral("è")),
        same("marked UTF-8 Chinese", QStringLiteral("魏强")),
        same("marked UTF-8 è beside Chinese", QStringLiteral("è 咖啡")),
        {"marked UTF-8 cut inside its last character", cut, std::nullopt, QString::fromUtf8(cut), mark},
        {"GBK after the mark", gbk, std::nullopt, QString::fromUtf8(gbk), mark},
    };
}

// Every case for a reader of whole files.
inline QList<TextFileCase> wholeTextFileCases()
{
    return textFileCases() + markedTextFileCases();
}

}  // namespace lanxu::test
