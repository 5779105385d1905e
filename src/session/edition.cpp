/*
 * Chooses the program titles and the money display format from values of the settings file, with
 * pure functions doing the choice and thin readers feeding them.
 */
#include "session/edition.h"

#include "base/settings.h"

namespace lanxu::login {

QString applicationTitle()
{
    return QStringLiteral("岚序超市管理系统");
}

QString versionText()
{
    return QStringLiteral("v23.1026");
}

QString editionTitleFor(const QString& RJMC, const QString& tem)
{
    // Each later test overwrites the title, so tem "TQ" wins over any RJMC, and an RJMC not listed
    // keeps this first title.
    QString title = QStringLiteral("岚序超市管理系统（链锁版）");
    if (RJMC == QStringLiteral("母"))
        title = QStringLiteral("岚序母婴店管理系统（连锁版）");
    if (RJMC == QStringLiteral("农"))
        title = QStringLiteral("岚序农资收费管理系统（连锁版）");
    if (RJMC == QStringLiteral("商"))
        title = QStringLiteral("岚序商贸通（连锁版）");
    if (tem == QLatin1String("TQ"))
        title = QStringLiteral("麓禾超市、进销存管理系统（专业版）");
    return title;
}

QString chooseEditionTitle()
{
    return editionTitleFor(settings::read(settings::dl::RJMC, QStringLiteral("2")),
                           settings::read(settings::dl::tem, QStringLiteral("2")));
}

QString loginDialogCaption(const QString& editionTitle)
{
    return editionTitle + QLatin1Char(' ') + versionText();
}

QString mainWindowCaption(const QString& editionTitle)
{
    return editionTitle + QStringLiteral("  ") + versionText();
}

PriceDisplay priceDisplayFor(const QString& TXSW, int TXSWNumber)
{
    PriceDisplay d;
    // A TXSW other than "1", "2" or "3" leaves MoneyFormat empty.
    if (TXSW == QLatin1String("2"))
        d.MoneyFormat = QStringLiteral("#0.00");
    else if (TXSW == QLatin1String("3"))
        d.MoneyFormat = QStringLiteral("#0.000");
    else if (TXSW == QLatin1String("1"))
        d.MoneyFormat = QStringLiteral("#0.0");
    // Decimals come from the number alone; TXSW "4" gives 4 decimals and no format.
    d.PriceDecimals = TXSWNumber;
    return d;
}

PriceDisplay readPriceDisplay()
{
    // The same key is read twice, as text and as a whole number with 2 as fallback.
    return priceDisplayFor(settings::read(settings::xsd::TXSW, QStringLiteral("2")),
                           settings::readInt(settings::xsd::TXSW, 2));
}

}  // namespace lanxu::login
