/*
 * Reads and writes the single BM_GSXX row through CompanyInfo. It pairs nine text columns with
 * CompanyInfo members by index, looks up member and supplier names by code, and checks the points
 * rule and discount before anything is written. saveCompany inserts the row when the table is
 * empty and updates it otherwise, inside one transaction.
 */
#include "masterdata/company_record.h"

#include "base/decimal.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lanxu::masterdata {

namespace {

// The order here must match field() and the column lists of the insert and update statements,
// because index i pairs a column with a member.
const char* const TextColumns[] = {"GSMC", "DH", "DZ", "LOG", "BF", "MR_GHS", "MR_GHSMC", "MR_KH", "MR_KHMC"};

QString* field(CompanyInfo& info, int i)
{
    QString* fields[] = {&info.GSMC, &info.DH,     &info.DZ,    &info.LOG,    &info.BF,
                         &info.MR_GHS, &info.MR_GHSMC, &info.MR_KH, &info.MR_KHMC};
    // i must be from 0 to 8.
    return fields[i];
}

// Gives the first column of the first row, or nullopt when the query finds no row.
std::optional<QString> nameOf(db::Database& db, const QString& sql, const QString& code)
{
    QSqlQuery q = db.exec(sql, {code});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

}  // namespace

CompanyInfo readCompany(db::Database& db)
{
    CompanyInfo info;
    // Set before reading so that an empty table still shows "1.00".
    info.TZK = QStringLiteral("1.00");
    QSqlQuery q = db.exec(QStringLiteral("select * from BM_GSXX"));
    if (!q.next())
        return info;
    const QSqlRecord r = q.record();
    // A column missing from the record gives index -1, an invalid value, and so an empty string.
    for (int i = 0; i < int(std::size(TextColumns)); ++i)
        *field(info, i) = q.value(r.indexOf(QLatin1String(TextColumns[i]))).toString();
    const QVariant xjf = q.value(r.indexOf(QStringLiteral("XJF")));
    // A null XJF leaves the box empty.
    if (!xjf.isNull())
        info.XJF = Decimal::fromVariant(xjf, 4).normalized().toString();
    const QVariant tzk = q.value(r.indexOf(QStringLiteral("TZK")));
    // A null TZK shows as "1.00".
    info.TZK = (tzk.isNull() ? Decimal(1) : Decimal::fromVariant(tzk, 2)).toString(2);
    return info;
}

std::optional<QString> memberName(db::Database& db, const QString& code)
{
    return nameOf(db, QStringLiteral("select mc from bm_kh where bm=?"), code);
}

std::optional<QString> supplierName(db::Database& db, const QString& code)
{
    return nameOf(db, QStringLiteral("select mc from bm_ghs where bm=?"), code);
}

bool isPointsRule(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // For example " 25 " passes; "0", "10001" and "2.5" fail.
    return ok && n >= 1 && n <= 10000;
}

QString backupFolder(const QString& chosen)
{
    // An empty path stays empty. Otherwise "/" is appended unless the path already ends with "/"
    // or the native separator, so "D:/bak" becomes "D:/bak/".
    if (chosen.isEmpty() || chosen.endsWith(QLatin1Char('/')) || chosen.endsWith(QDir::separator()))
        return chosen;
    return chosen + QLatin1Char('/');
}

void saveCompany(db::Database& db, const CompanyInfo& info)
{
    // Both checks run before the transaction, so refused input writes nothing.
    if (!isPointsRule(info.XJF))
        throw CompanyRefused(PointsRuleText.toStdString());
    const std::optional<Decimal> tzk = Decimal::parse(info.TZK);
    // Only 0 < TZK <= 1 passes: "0.85" is accepted, while "0", "1.2" and text that does not parse
    // are refused.
    if (!tzk || tzk->sign() <= 0 || *tzk > Decimal(1))
        throw CompanyRefused(StoreDiscountText.toStdString());
    QVariantList values;
    // A copy is made because field() takes a non-const CompanyInfo.
    CompanyInfo copy = info;
    for (int i = 0; i < int(std::size(TextColumns)); ++i)
        values << *field(copy, i);
    // XJF goes in as an integer and TZK as a Decimal, after the nine texts, matching the
    // placeholder order.
    values << info.XJF.trimmed().toInt() << QVariant::fromValue(*tzk);

    db::Transaction t(db);
    // The row count chooses between insert and update. The update has no where clause and relies
    // on the table holding one row.
    if (db.scalar(QStringLiteral("select count(*) from BM_GSXX")).toInt() == 0)
        db.execute(QStringLiteral("insert into BM_GSXX (GSMC, DH, DZ, LOG, BF, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, XJF, TZK) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values);
    else
        db.execute(QStringLiteral("update BM_GSXX set GSMC=?, DH=?, DZ=?, LOG=?, BF=?, MR_GHS=?, MR_GHSMC=?, MR_KH=?, "
                                  "MR_KHMC=?, XJF=?, TZK=?"),
                   values);
    // Commit is reached only when the write did not throw.
    t.commit();
}

}  // namespace lanxu::masterdata
