/*
 * Maps the SystemSettings struct to the keys of section xsd. Reading takes each flag through
 * settings::flag and each text through settings::read. Saving passes all twenty keys to a single
 * settings::write call, then refreshes two fields of the login state from what was stored. Also
 * checks the introducer points text.
 */
#include "maintenance/system_settings.h"

#include "base/settings.h"

#include <QRegularExpression>

namespace lanxu::maintenance {

namespace x = settings::xsd;

SystemSettings readSystemSettings()
{
    SystemSettings s;
    s.yl = settings::flag(x::yl);
    s.skdy = settings::flag(x::skdy);
    s.gdxp = settings::flag(x::gdxp);
    s.zdkd = settings::flag(x::zdkd);
    s.qk = settings::flag(x::qk);
    s.tcqx = settings::flag(x::tcqx);
    s.NOFKC = settings::flag(x::NOFKC);
    s.dyqx = settings::flag(x::dyqx);
    s.KH_SK = settings::flag(x::KH_SK);
    s.DDH = settings::flag(x::DDH);
    s.CKKH = settings::flag(x::CKKH);
    s.jsjf = settings::read(x::JSJF);
    s.tcqx1 = settings::read(x::tcqx1);
    s.tcqx2 = settings::read(x::tcqx2);
    s.tcqx3 = settings::read(x::tcqx3);
    s.tcqxFS = settings::read(x::tcqxFS);
    s.TXSW = settings::read(x::TXSW);
    s.GXXH = settings::read(x::GXXH);
    s.GXDK = settings::read(x::GXDK);
    s.HSFS = settings::read(x::HSFS);
    return s;
}

void saveSystemSettings(const SystemSettings& s, LoginState& login)
{
    // flagText turns each bool into the stored text form that settings::flag reads back.
    const auto tf = settings::flagText;
    settings::write({
        {x::yl, tf(s.yl)},       {x::skdy, tf(s.skdy)},   {x::gdxp, tf(s.gdxp)},   {x::zdkd, tf(s.zdkd)},
        {x::qk, tf(s.qk)},       {x::tcqx, tf(s.tcqx)},   {x::NOFKC, tf(s.NOFKC)}, {x::dyqx, tf(s.dyqx)},
        {x::KH_SK, tf(s.KH_SK)}, {x::DDH, tf(s.DDH)},     {x::CKKH, tf(s.CKKH)},   {x::JSJF, s.jsjf},
        {x::tcqx1, s.tcqx1},     {x::tcqx2, s.tcqx2},     {x::tcqx3, s.tcqx3},     {x::tcqxFS, s.tcqxFS},
        {x::TXSW, s.TXSW},       {x::GXXH, s.GXXH},       {x::GXDK, s.GXDK},       {x::HSFS, s.HSFS},
    });
    // Read back after the write, so the login state gets the stored text; if the write throws,
    // these lines are not reached.
    login.ShortDocNo = settings::read(x::DDH);
    login.MembersByWarehouse = settings::read(x::CKKH);
}

bool validIntroducerPoints(const QString& text)
{
    // At most five digits before toInt, so the number cannot overflow. "00005" passes as 5; "0",
    // "10001", "+5" and " 5" fail.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const int n = text.toInt();
    return n >= 1 && n <= 10000;
}

}  // namespace lanxu::maintenance
