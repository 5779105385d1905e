#pragma once
// The keys of "Default.ini" in the program folder, and the operations every reader uses.
//
// Every reader reads the file at the moment it needs a value and passes its own default, so
// the default stands at the call site:
//
//     const QString name = settings::read(settings::dl::user, QStringLiteral("sa"));
//     if (settings::flag(settings::xsd::NOFKC, false)) ...      // tests for "T"
//     settings::write(settings::dl::cs, settings::readInt(settings::dl::cs, 0) + 1);
//
// Section and key names are not case-sensitive; the constants use one spelling for each.

#include "base/ini_file.h"

#include <QString>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <utility>
#include <optional>

namespace lanxu::settings {

struct Key {
    const char16_t* section;
    const char16_t* name;
    // The value a missing key stands for, used by the settings window and by every reader that
    // calls read(key) or flag(key); nullptr when the key has none.
    const char16_t* fallback = nullptr;
};

// Login.
namespace dl {
inline constexpr Key user{u"dl", u"user"};    // last login name
inline constexpr Key mm{u"dl", u"mm"};        // remembered login password (sealed)
inline constexpr Key bcmm{u"dl", u"bcmm"};    // "T": remember the password
inline constexpr Key srtx{u"dl", u"srtx"};    // "T": open the birthday reminder at start
inline constexpr Key cs{u"dl", u"cs"};        // number of successful logins (integer)
inline constexpr Key RJMC{u"dl", u"RJMC"};    // edition selector
inline constexpr Key tem{u"dl", u"tem"};      // "TQ": partner edition title
}  // namespace dl

// Server connection of network mode.
namespace kc {
inline constexpr Key fwqm{u"kc", u"fwqm"};    // server host
inline constexpr Key SQL{u"kc", u"SQL"};      // server user name
inline constexpr Key mm{u"kc", u"mm"};        // server password (sealed)
inline constexpr Key db{u"kc", u"db"};        // database name
inline constexpr Key IP{u"kc", u"IP"};        // copy of the server host
}  // namespace kc

// Database location.
namespace dbdz {
inline constexpr Key SFDZ{u"dbdz", u"SFDZ"};    // "S" network mode, "T" the file of Tdbdz, else data/
inline constexpr Key Tdbdz{u"dbdz", u"Tdbdz"};  // database file used when SFDZ is "T"
}  // namespace dbdz

// Documents, printing and counter devices.
namespace xsd {
inline constexpr Key yl{u"xsd", u"yl", u"F"};              // "T": print without preview
inline constexpr Key skdy{u"xsd", u"skdy", u"F"};          // "T": print the sale after approval
inline constexpr Key gdxp{u"xsd", u"gdxp", u"F"};          // "T": the sale prints the text ticket
inline constexpr Key zdkd{u"xsd", u"zdkd", u"F"};          // "T": new sale after approval
inline constexpr Key qk{u"xsd", u"qk", u"T"};              // debt warning flag
inline constexpr Key tcqx{u"xsd", u"tcqx", u"F"};          // "T": open the drawer after approval
inline constexpr Key NOFKC{u"xsd", u"NOFKC", u"F"};        // "T": negative stock forbidden
inline constexpr Key dyqx{u"xsd", u"dyqx", u"F"};          // "T": unapproved sales cannot be printed
inline constexpr Key KH_SK{u"xsd", u"KH_SK", u"F"};        // "T": new sale focuses the customer code
inline constexpr Key DDH{u"xsd", u"DDH", u"F"};            // "T": short document numbers
inline constexpr Key CKKH{u"xsd", u"CKKH", u"T"};          // "T": members per warehouse
inline constexpr Key JSJF{u"xsd", u"JSJF", u"0"};          // points for the introducer of a member
inline constexpr Key TXSW{u"xsd", u"TXSW", u"2"};          // unit-price decimals "0".."3"
inline constexpr Key tcqx1{u"xsd", u"tcqx1", u""};        // drawer port
inline constexpr Key tcqx2{u"xsd", u"tcqx2", u""};        // drawer baud rate
inline constexpr Key tcqx3{u"xsd", u"tcqx3", u""};        // drawer command or external program
inline constexpr Key tcqxFS{u"xsd", u"tcqxFS", u"1"};      // drawer mode of the printer-driver port
inline constexpr Key GXXH{u"xsd", u"GXXH", u""};          // customer display model
inline constexpr Key GXDK{u"xsd", u"GXDK", u""};          // customer display port
inline constexpr Key HSFS{u"xsd", u"HSFS", u"加权平均"};          // cost method
inline constexpr Key dyld1{u"xsd", u"dyld1"};        // "T": extra copy of the sale
inline constexpr Key dyld2{u"xsd", u"dyld2"};
inline constexpr Key dyld1_DZ{u"xsd", u"dyld1_DZ"};  // template of the extra copy
inline constexpr Key dyld2_DZ{u"xsd", u"dyld2_DZ"};
inline constexpr Key srtxS{u"xsd", u"srtxS"};        // days listed by the birthday reminder
}  // namespace xsd

// Table import and export.
namespace dc {
inline constexpr Key tlj{u"dc", u"tlj"};  // folder; empty means the backups' folder
}  // namespace dc

// Scale label layout: "start,length" inside the 13-digit label, except BZ.
namespace CZ {
inline constexpr Key BZ{u"CZ", u"BZ"};  // label prefix
inline constexpr Key TM{u"CZ", u"TM"};  // goods code
inline constexpr Key SL{u"CZ", u"SL"};  // quantity
inline constexpr Key DJ{u"CZ", u"DJ"};  // unit price
inline constexpr Key JE{u"CZ", u"JE"};  // amount
}  // namespace CZ

// Label-scale software.
namespace DZC {
inline constexpr Key sjdz{u"DZC", u"sjdz"};  // its database file; "F" the built-in path
}  // namespace DZC

// Text messages.
namespace dxqf {
inline constexpr Key UserNameEdt{u"dxqf", u"UserNameEdt"};  // gateway account name
inline constexpr Key PwdMsk{u"dxqf", u"PwdMsk"};            // gateway password (sealed)
inline constexpr Key GSMM{u"dxqf", u"GSMM"};                // signature
inline constexpr Key ts{u"dxqf", u"ts"};                    // days of the birthday filter
inline constexpr Key T_SRTS{u"dxqf", u"T_SRTS"};            // days ahead for greetings
inline constexpr Key T_SRLR{u"dxqf", u"T_SRLR"};            // greeting text
inline constexpr Key T_ZD{u"dxqf", u"T_ZD"};                // "T": send greetings automatically
inline constexpr Key T_SRTSRQ{u"dxqf", u"T_SRTSRQ"};        // date of the last greeting run
inline constexpr Key Host{u"dxqf", u"Host"};                // gateway host, "name" or "name:port"
inline constexpr Key Id{u"dxqf", u"Id"};                    // gateway account number
}  // namespace dxqf

// Values built into the program, kept as settings so an installation can change them.
namespace program {
inline constexpr Key InitialPassword{u"program", u"InitialPassword"};  // default "123"
inline constexpr Key ServerHost{u"program", u"ServerHost"};            // default "127.0.0.1"
}  // namespace program

// The initial login password: the password of the built-in administrator in a new database and the
// default of [dl] mm and [kc] mm.
QString initialPassword();
// The default of [kc] fwqm.
QString defaultServerHost();

// "Default.ini" in the program folder.
QString filePath();
IniFile file();

// The stored value, or nothing when the key (or the file) is missing.
std::optional<QString> value(Key key);
QString read(Key key, const QString& defaultValue);
// The stored value, or the key's own fallback (empty when it has none).
QString read(Key key);
int readInt(Key key, int defaultValue);
// True when the value (or, when missing, the default) is "T".
bool flag(Key key, bool defaultValue);
// True when the value (or, when missing, the key's fallback) is "T".
bool flag(Key key);

// A write the owner asked for: one that fails throws std::runtime_error saying why, every time,
// and its caller says so.
void write(Key key, const QString& value);
void write(Key key, int value);
// Flags are written with writeFlag, never as a number.
template <typename T>
    requires std::same_as<T, bool>
void write(Key key, T value) = delete;
// Writes "T" or "F".
void writeFlag(Key key, bool value);
// A flag's stored text, "T" or "F" (for the batch write).
QString flagText(bool value);
// Writes several keys in one replacement of the file: all of them or, on a failure, none.
void write(std::initializer_list<std::pair<Key, QString>> values);

// Runs writes the owner did not ask for (what the login remembers, a window's last folder, the
// date of a run, a default written back). A settings file that cannot be written is said once a
// run: the first failure is shown after 'lost' (what was not kept), later ones leave the file as
// it is without a word. A failed write is never thrown on.
void remember(const std::function<void()>& write, const QString& lost = {});

// Secrets are stored sealed; the caller passes the routines that seal and open them.
// A missing key gives the default and an empty value the empty text; 'open' returns nothing
// when the stored text cannot be opened, and the default is returned then.
using SecretOpener = std::function<std::optional<QString>(const QString& stored)>;
using SecretSealer = std::function<QString(const QString& plain)>;
QString readSecret(Key key, const QString& defaultValue, const SecretOpener& open);
void writeSecret(Key key, const QString& plain, const SecretSealer& seal);

}  // namespace lanxu::settings
