#pragma once
// Program titles, the version text and the display formats chosen from "Default.ini" at start.

#include <QString>

namespace lanxu::login {

// Title of the application before the edition is known; also the name of the single-instance lock.
QString applicationTitle();
// "v23.1026".
QString versionText();

// The edition title for the [DL] values RJMC and tem (a later match wins; "TQ" beats every RJMC).
QString editionTitleFor(const QString& RJMC, const QString& tem);
// The edition title from [DL] RJMC (default "2") and tem (default "2").
QString chooseEditionTitle();

// Caption of the login dialog: title, one blank, version.
QString loginDialogCaption(const QString& editionTitle);
// Caption of the main window: title, two blanks, version.
QString mainWindowCaption(const QString& editionTitle);

struct PriceDisplay {
    QString MoneyFormat;   // "#0.00", "#0.000", "#0.0" or empty
    int PriceDecimals = 2;
};
// From the text of [xsd] TXSW and the same value read as a whole number.
PriceDisplay priceDisplayFor(const QString& TXSW, int TXSWNumber);
// From [xsd] TXSW (default "2"; a value that is not a whole number gives 2 decimals).
PriceDisplay readPriceDisplay();

}  // namespace lanxu::login
