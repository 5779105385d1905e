#include "services/document_numbers.h"

#include "base/operator_ui.h"
#include "db/schema.h"
#include "session/app_context.h"

namespace lanxu {

namespace {

QString dayText(const Numbering& who)
{
    return who.today.toString(QStringLiteral("yyyyMMdd"));
}

// Digits of the sequence at the end of a number.
int sequenceDigits(const Numbering& who)
{
    return who.shortNumbers ? 4 : 5;
}

// Serialises the number claims of one kind on a PostgreSQL server (first key of the advisory lock).
constexpr int NumberClaimLockKey = 61104;

bool numberTaken(db::Database& db, const QString& table, const QString& number)
{
    if (table.isEmpty())
        return false;
    if (!db::findColumn(table, u"ID"))
        throw std::invalid_argument("numbering: unknown document table " + table.toStdString());
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ? LIMIT 1").arg(table), {number}).isValid();
}

}  // namespace

Numbering Numbering::current()
{
    const LoginState& login = app().login();
    return {login.OperatorCode, login.ShortDocNo == QLatin1String("T") && !login.isNetMode(), ui().today()};
}

QString NextDocumentNumber(db::Database& db, const Numbering& who, const QString& kind)
{
    const QString today = dayText(who);
    const QString& op = who.operatorCode;

    const QVariant last = db.scalar(
        QStringLiteral("SELECT DJSL FROM GG_XZ WHERE YGBM = ? AND DJLX = ? AND RQ = ?"), {op, kind, today});
    const int saved = last.isNull() ? 0 : last.toInt();

    QString sequence;
    if (saved != 0) {
        sequence = (QStringLiteral("00000") + QString::number(saved + 1)).right(5);
    } else {
        // A new day for this operator and kind: drop the earlier days' counter and start today's.
        // Today's row, when one exists, holds no saved sequence and is kept as it is, so a second
        // session of the same operator cannot wipe a counter that moved meanwhile.
        db.execute(QStringLiteral("DELETE FROM GG_XZ WHERE YGBM = ? AND DJLX = ? AND RQ <> ?"), {op, kind, today});
        db.execute(QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, 0) "
                                  "ON CONFLICT DO NOTHING"),
                   {op, kind, today});
        sequence = QStringLiteral("00001");
    }

    if (who.shortNumbers)
        return today + sequence.right(4);
    return today + op + sequence;
}

void SaveDocumentNumber(db::Database& db, const Numbering& who, const QString& kind, const QString& number)
{
    const int digits = sequenceDigits(who);
    if (number.size() < digits)
        return;
    const QString tail = number.right(digits);
    for (const QChar c : tail) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    }
    // Only forward: a slower workstation of the same operator saving an older number must not
    // move the counter back and hand out numbers already used.
    const int sequence = tail.toInt();
    db.execute(QStringLiteral("UPDATE GG_XZ SET DJSL = ? WHERE YGBM = ? AND DJLX = ? AND RQ = ? "
                              "AND COALESCE(DJSL, 0) < ?"),
               {sequence, who.operatorCode, kind, dayText(who), sequence});
}

QString ClaimDocumentNumber(db::Database& db, const Numbering& who, const QString& kind, const QString& number,
                            const QString& headerTable, const QString& lineTable)
{
    if (db.isPostgres())
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(?))").arg(NumberClaimLockKey), {kind});
    const auto taken = [&](const QString& n) {
        return numberTaken(db, headerTable, n) || numberTaken(db, lineTable, n);
    };
    if (!taken(number))
        return number;
    QString candidate = NextDocumentNumber(db, who, kind);
    const int digits = sequenceDigits(who);
    while (taken(candidate)) {
        // A number saved without moving the counter (typed, or of an older program): the next one.
        const int sequence = candidate.right(digits).toInt() + 1;
        if (QString::number(sequence).size() > digits)
            throw db::DbError(QStringLiteral("当天的单号已用完"));
        candidate = candidate.left(candidate.size() - digits) + QString::number(sequence).rightJustified(digits, u'0');
    }
    return candidate;
}

}  // namespace lanxu
