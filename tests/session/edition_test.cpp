/*
 * Tests how the edition title is chosen from the [DL] section of the program's ini and how the
 * price display is read from TXSW in [xsd]. Each case writes its ini into a fresh temporary
 * program folder before reading.
 */
#include "session/edition.h"
#include "base/ini_file.h"
#include "base/settings.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace lanxu::login {
namespace {

void writeIni(const QByteArray& text)
{
    // Replaces the whole ini in the current temporary folder.
    QFile f(settings::filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(EditionTitle, LaterMatchWins)
{
    struct Case {
        QByteArray ini;
        QString title;
    } cases[] = {
        {"", QStringLiteral("岚序超市管理系统（链锁版）")},
        {"[DL]\nRJMC=母\n", QStringLiteral("岚序母婴店管理系统（连锁版）")},
        {"[dl]\nRJMC=农\n", QStringLiteral("岚序农资收费管理系统（连锁版）")},
        {"[Dl]\nRJMC=商\ntem=2\n", QStringLiteral("岚序商贸通（连锁版）")},
        {"[DL]\nRJMC=农\ntem=TQ\n", QStringLiteral("麓禾超市、进销存管理系统（专业版）")},
        {"[DL]\nRJMC=x\ntem=tq\n", QStringLiteral("岚序超市管理系统（链锁版）")},
    };
    // Section names match in any case. tem=TQ, in any case, decides the title over RJMC, while an
    // unknown RJMC falls back to the default title.
    for (const Case& c : cases) {
        test::TempProgramFolder folder;
        writeIni(c.ini);
        EXPECT_EQ(chooseEditionTitle(), c.title) << c.ini.constData();
    }
    EXPECT_EQ(loginDialogCaption(QStringLiteral("T")), QStringLiteral("T v23.1026"));
    EXPECT_EQ(mainWindowCaption(QStringLiteral("T")), QStringLiteral("T  v23.1026"));
}

TEST(PriceDisplay, FromTXSW)
{
    struct Case {
        QByteArray ini;
        QString format;
        int decimals;
    } cases[] = {
        {"", QStringLiteral("#0.00"), 2},
        {"[xsd]\nTXSW=3\n", QStringLiteral("#0.000"), 3},
        {"[xsd]\nTXSW=1\n", QStringLiteral("#0.0"), 1},
        {"[xsd]\nTXSW=0\n", QString(), 0},
        {"[XSD]\nTXSW=5\n", QString(), 5},
        {"[xsd]\nTXSW=abc\n", QString(), 2},
        {"[xsd]\nTXSW=\n", QString(), 2},
    };
    // TXSW 1 to 3 give "#0." followed by that many zeros. 0 and 5 give no format but keep their
    // decimals, and text that is empty or not a number gives no format with 2 decimals.
    for (const Case& c : cases) {
        test::TempProgramFolder folder;
        writeIni(c.ini);
        const PriceDisplay d = readPriceDisplay();
        EXPECT_EQ(d.MoneyFormat, c.format) << c.ini.constData();
        EXPECT_EQ(d.PriceDecimals, c.decimals) << c.ini.constData();
    }
}

}  // namespace
}  // namespace lanxu::login
