#pragma once
// Goods documents written straight into their tables for the ledger and report tests, and
// approved through the posting service (or, for a kind without one, by the flag and a rebuild
// of the movement ledger, as the migration fills it). Operator "001" with the cancel right,
// member "M1", supplier "S1", warehouses "01" and "02".

#include "base/decimal.h"
#include "db/database.h"
#include "db/movement_ledger.h"
#include "db/schema.h"
#include "services/stock_posting.h"
#include "support/backend_fixture.h"

#include <QDate>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace lanxu::test {

struct DocLine {
    QString goods;
    const char* quantity = nullptr;  // SL (stocktaking: YKSL)
    const char* amount = nullptr;    // JE
    const char* margin = nullptr;    // ML
    const char* cost = nullptr;      // JJ
    QString remark = {};             // BZ (a withdrawal: the deposit's number)
    const char* price = nullptr;     // DJ
};

struct Doc {
    QString kind;  // "RKD", "THD", "XSD", "XTD", "PDD", "DBD"
    QString id;
    QDate date;
    std::vector<DocLine> lines;
    QString warehouse = QStringLiteral("01");
    QString target = {};   // DBD: DRCKBM
    int mode = 1;     // XSD: MS
    QString handler = {};  // JBR
};

inline void addLedgerParties(db::Database& db)
{
    db.execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '员工', 'QX-12,')"));
    db.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, TSJ, JB, ZK) "
                              "VALUES ('M1', '会员一', 0, 0, 0, 0, 0, 0, ?, '普通会员', 1)"),
               {false});
    db.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S1', '供货商一', 0, 0)"));
    db.execute(QStringLiteral("INSERT INTO BM_CK (BM, MC) VALUES ('02', '分店')"));
}

inline void insertRow(db::Database& db, const QString& table, const QStringList& columns, const QVariantList& values)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);
}

// A backend test whose database holds those parties.
class LedgerTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (!IsSkipped())
            addLedgerParties(db());
    }
};

// Writes the document unapproved.
inline void insertDocument(db::Database& db, const Doc& d)
{
    const QString header = d.kind + QStringLiteral("_ZB"), lines = d.kind + QStringLiteral("_MX");
    QStringList columns{QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("SH"), QStringLiteral("CKBM")};
    QVariantList values{d.id, d.date, QStringLiteral("F"), d.warehouse};
    auto add = [&](const char* column, const QVariant& v) {
        if (db::findColumn(header, QString::fromLatin1(column))) {
            columns << QLatin1String(column);
            values << v;
        }
    };
    const QVariant zero = Decimal().toVariant();
    add("KHBM", QStringLiteral("M1"));
    add("GHSBM", QStringLiteral("S1"));
    add("MS", d.mode);
    add("DRCKBM", d.target);
    add("JBR", d.handler);
    for (const char* c : {"ZJE", "QK", "HK", "JF", "SS_CZ"})
        add(c, zero);
    insertRow(db, header, columns, values);

    const bool stocktaking = d.kind == QLatin1String("PDD");
    int n = 0;
    for (const DocLine& l : d.lines) {
        auto v = [](const char* t) { return t ? Decimal::fromString(QString::fromLatin1(t)).toVariant() : QVariant(); };
        QStringList lc{QStringLiteral("ID"), QStringLiteral("DJXH"), QStringLiteral("SPBM"), QStringLiteral("SCPH"),
                       stocktaking ? QStringLiteral("YKSL") : QStringLiteral("SL"), QStringLiteral("JE"),
                       QStringLiteral("BZ")};
        QVariantList lv{d.id, ++n, l.goods, QStringLiteral(" "), v(l.quantity), v(l.amount),
                        l.remark.isEmpty() ? QVariant() : QVariant(l.remark)};
        if (db::findColumn(lines, u"SPMC")) {
            lc << QStringLiteral("SPMC");
            lv << QStringLiteral("品名") + l.goods;
        }
        for (const auto& [column, text] : {std::pair{"ML", l.margin}, std::pair{"JJ", l.cost}, std::pair{"DJ", l.price}})
            if (text && db::findColumn(lines, QString::fromLatin1(column))) {
                lc << QLatin1String(column);
                lv << v(text);
            }
        insertRow(db, lines, lc, lv);
    }
}

// Approves or cancels through the posting kind; a kind without one flips the flag and fills the
// ledger again from the documents.
inline void postDoc(db::Database& db, const Doc& d, PostingOperation op = PostingOperation::Approve)
{
    if (const PostingKind* kind = findPostingKind(d.kind)) {
        const PostingResult r = postDocument(db, QStringLiteral("001"), *kind, d.id, op, PostingSettings{});
        if (!r.posted())
            throw std::runtime_error(("posting " + d.id + ": " + r.reason).toStdString());
        return;
    }
    db.execute(QStringLiteral("UPDATE %1_ZB SET SH = ? WHERE ID = ?").arg(d.kind),
               {op == PostingOperation::Approve ? QStringLiteral("T") : QStringLiteral("F"), d.id});
    db::rebuildMovementLedger(db);
}

// Writes and approves each document in turn.
inline void addApproved(db::Database& db, const std::vector<Doc>& docs)
{
    for (const Doc& d : docs) {
        insertDocument(db, d);
        postDoc(db, d);
    }
}

}  // namespace lanxu::test
