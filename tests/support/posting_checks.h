#pragma once
// What the posting tests read back: stored numbers as text, the numbers of a row, and the outcome
// of two connections posting one document at once.

#include "base/decimal.h"
#include "db/database.h"
#include "services/stock_posting.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lanxu::test {

// A stored number normalized at 'scale'; 'null' when NULL.
inline QString numberText(const QVariant& v, int scale = 6, const QString& null = QStringLiteral("null"))
{
    return v.isNull() ? null : Decimal::fromVariant(v, scale).normalized().toString();
}

// The numbers of the first row of a query, joined by spaces; "missing" without a row.
inline std::string numbersOfRow(db::Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(sql, params);
    if (!q.next())
        return "missing";
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i)
        out << numberText(q.value(i));
    return out.join(' ').toStdString();
}

// How two postings started at once ended: posted, refused as approved elsewhere, or other reasons.
struct PostingRace {
    int posted = 0;
    int refused = 0;
    QStringList other;
};

// Runs 'post' on two threads at once (each opens its own connection) and counts the outcomes.
inline PostingRace raceTwoPostings(const std::function<PostingResult()>& post)
{
    PostingRace race;
    std::mutex m;
    auto worker = [&] {
        const PostingResult r = post();
        std::lock_guard lock(m);
        if (r.posted())
            ++race.posted;
        else if (r.reason == QStringLiteral("该单据已被其他工作站审核！"))
            ++race.refused;
        else
            race.other << r.reason;
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    return race;
}

}  // namespace lanxu::test
