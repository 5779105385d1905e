// Saved text read as UTF-8 or GBK: the readers' table is run through each reader in its own
// test; here every GB2312 character whose GBK bytes are also valid UTF-8.

#include "base/gbk_codec.h"
#include "support/text_file_cases.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace lanxu;

namespace {

// Each such character in a table file's field, alone and as the first of a name, reads as the
// GBK it was saved in.
TEST(GbkCodecTest, EveryCharacterWhoseGbkIsAlsoUtf8ReadsAsGbk)
{
    QStringList wrong;
    int found = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            const QByteArray gbk(pair, 2);
            const QString c = fromGbk(gbk);
            if (c.size() != 1 || c[0] == QChar(0xFFFD) || QString::fromUtf8(gbk).contains(QChar(0xFFFD)))
                continue;  // not a character, or not valid UTF-8 (read as GBK anyway)
            ++found;
            for (const QString& text : {"\"" + c + "\"\n", "\"001\",\"" + c + QStringLiteral("平\"\n")})
                if (decodeTextFileExact(toGbk(text)) != text)
                    wrong << text.trimmed();
        }
    }
    EXPECT_EQ(found, 930);
    EXPECT_EQ(wrong.join(u' ').toStdString(), "");
}

// The decoder itself over the readers' table: the exact reading, and the one that shows what it can.
TEST(GbkCodecTest, WholeFilesReadAsTheirTableSays)
{
    for (const test::TextFileCase& c : test::wholeTextFileCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray file = c.mark + c.bytes;
        qsizetype badAt = -1;
        EXPECT_EQ(decodeTextFileExact(file, &badAt), c.text);
        if (!c.text) {
            EXPECT_GE(badAt, c.mark.size());
        }
        EXPECT_EQ(decodeTextFile(file), c.shown);
    }
}

}  // namespace
