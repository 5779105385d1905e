#pragma once
// The switches of section xsd that the settings window edits, read with the one default of each
// key and written in one replacement of "Default.ini".

#include "session/app_context.h"

#include <QString>

namespace lanxu::maintenance {

struct SystemSettings {
    bool yl = false, skdy = false, gdxp = false, zdkd = false, qk = true, tcqx = false, NOFKC = false,
         dyqx = false, KH_SK = false, DDH = false, CKKH = true;
    QString jsjf, tcqx1, tcqx2, tcqx3, tcqxFS, TXSW, GXXH, GXDK, HSFS;
};

// The values in effect: stored values, or each key's default.
SystemSettings readSystemSettings();
// Writes every key at once; then ShortDocNo and MembersByWarehouse of 'login' from the file.
// Throws std::runtime_error (file not written: nothing changed, login state untouched).
void saveSystemSettings(const SystemSettings& s, LoginState& login);

// The points for introducing a member: a whole number from 1 to 10000.
bool validIntroducerPoints(const QString& text);

}  // namespace lanxu::maintenance
