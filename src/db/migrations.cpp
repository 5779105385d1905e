#include "db/migrations.h"

#include "base/decimal.h"
#include "base/passwords.h"
#include "db/movement_ledger.h"
#include "db/schema.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <utility>
#include <vector>

namespace lanxu::db {

namespace {

// Serialises concurrent migrations of one PostgreSQL database (several workstations starting).
constexpr int MigrationLockKey = 61102;
// Serialises the numbering of one package's rows (first key of the advisory lock; the second
// is the package).
constexpr int PackageNumberLockKey = 61105;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

void insertRow(Database& db, const QString& table, const QStringList& columns, const QVariantList& values)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);
}

// Tables offered by the table import and export, with their descriptions.
const std::vector<std::pair<const char*, const char*>>& exchangeTables()
{
    static const std::vector<std::pair<const char*, const char*>> list = {
        {"BM_SP", "商品资料"},
        {"BM_SPLB", "商品类别"},
        {"BM_KH", "会员资料"},
        {"BM_KHJB", "会员级别"},
        {"BM_GHS", "供货商资料"},
        {"BM_YG", "员工资料"},
        {"BM_CK", "仓库资料"},
        {"BM_GSXX", "公司信息"},
        {"BM_XM", "收支项目"},
        {"BM_TXLB", "套餐"},
        {"BM_TX", "套餐商品"},
        {"BM_JFSP", "积分商品"},
        {"KC_KCDTB", "库存"},
        {"XSD_ZB", "销售出库单"},
        {"XSD_MX", "销售出库单明细"},
        {"XTD_ZB", "销售退货单"},
        {"XTD_MX", "销售退货单明细"},
        {"RKD_ZB", "采购入库单"},
        {"RKD_MX", "采购入库单明细"},
        {"THD_ZB", "采购退货单"},
        {"THD_MX", "采购退货单明细"},
        {"JCD_ZB", "寄存登记"},
        {"PDD_ZB", "盘点单"},
        {"PDD_MX", "盘点单明细"},
        {"DBD_ZB", "调拨单"},
        {"DBD_MX", "调拨单明细"},
        {"SKD_ZB", "收款单"},
        {"SKD_MX", "收款单明细"},
        {"FKD_ZB", "付款单"},
        {"FKD_MX", "付款单明细"},
        {"SRD_ZB", "其他收入单"},
        {"ZCD_ZB", "费用支出单"},
        {"CZD_ZB", "会员充值单"},
        {"DJF_ZB", "积分兑换单"},
        {"DJF_MX", "积分兑换单明细"},
        {"JF_XG", "积分调整"},
    };
    return list;
}

}  // namespace

// One row per print code; the template files live in PrintFormat/.
const std::vector<DeliveredPrintFormat>& deliveredPrintFormats()
{
    static const std::vector<DeliveredPrintFormat> list = {
        {"xsd", "销售出库单打印格式", "销售出库单.frf"},
        {"xtd", "销售退货单打印格式", "销售退货单.frf"},
        {"rkd", "采购入库单打印格式", "采购入库单.frf"},
        {"thd", "采购退货单打印格式", "采购退货单.frf"},
        {"pdd", "盘点单打印格式", "盘点单.frf"},
        {"DBD", "调拨单打印格式", "调拨单.frf"},
        {"skd", "收款单打印格式", "收款单.frf"},
        {"fkd", "付款单打印格式", "付款单.frf"},
        {"SRD", "其他收入单打印格式", "其他收入单.frf"},
        {"ZCD", "费用支出单打印格式", "费用支出单.frf"},
        {"czd", "充值单打印格式", "充值单.frf"},
        {"djf", "积分兑换单打印格式", "积分兑换单.frf"},
        {"bb_xsd", "销售出库单查询打印格式", "销售出库单查询.frf"},
        {"bb_xtd", "销售退货单查询打印格式", "销售退货单查询.frf"},
        {"bb_rkd", "采购入库单查询打印格式", "采购入库单查询.frf"},
        {"bb_thd", "采购退货单查询打印格式", "采购退货单查询.frf"},
        {"bb_dbd", "调拨单查询打印格式", "调拨单查询.frf"},
        {"bb_pdd", "盘点单查询打印格式", "盘点单查询.frf"},
        {"bb_fkd", "付款单查询打印格式", "付款单查询.frf"},
        {"bb_skd", "收款单查询打印格式", "收款单查询.frf"},
        {"bb_srd", "其他收入单查询打印格式", "其他收入单查询.frf"},
        {"bb_zcd", "费用支出单查询打印格式", "费用支出单查询.frf"},
        {"bb_czd", "充值单查询打印格式", "充值单查询.frf"},
        {"bb_xsdmx", "销售出库明细查询打印格式", "销售出库明细查询.frf"},
        {"bb_xtdmx", "销售退货明细查询打印格式", "销售退货明细查询.frf"},
        {"bb_rkdmx", "采购入库明细查询打印格式", "采购入库明细查询.frf"},
        {"bb_thdmx", "采购退货明细查询打印格式", "采购退货明细查询.frf"},
        {"bb_dbdmx", "调拨明细查询打印格式", "调拨明细查询.frf"},
        {"bb_fkdmx", "付款明细查询打印格式", "付款明细查询.frf"},
        {"bb_skdmx", "收款明细查询打印格式", "收款明细查询.frf"},
        {"kc_kcdtb", "库存明细打印格式", "库存明细.frf"},
        {"bb_xsd_HZ", "销售业绩汇总表打印格式", "销售业绩汇总表.frf"},
        {"bb_jxchz", "进销存汇总表打印格式", "进销存汇总表.frf"},
        {"bb_lsz", "流水账打印格式", "流水账打印格式1.frf"},
        {"TXM", "条形码打印格式", "条形码.frf"},
        {"TXMBQ", "标签打印格式", "标签.frf"},
    };
    return list;
}

namespace {

// Rows of one INSERT of the pinyin table: few round trips to a server, and below the
// 999 parameters that older SQLite libraries allow.
constexpr int PinyinRowsPerInsert = 400;

QSqlQuery preparePinyinInsert(Database& db, int rows)
{
    QStringList tuples;
    for (int i = 0; i < rows; ++i)
        tuples << QStringLiteral("(?,?)");
    // A character already in the table keeps its row (an older database's, or one edited).
    const QString sql = QStringLiteral("INSERT INTO BM_JP (MC, JP) VALUES ") + tuples.join(QLatin1Char(','))
        + QStringLiteral(" ON CONFLICT (MC) DO NOTHING");
    QSqlQuery q(db.handle());
    if (!q.prepare(sql))
        throw db.errorOf(q.lastError(), sql);
    return q;
}

void runPinyinInsert(Database& db, QSqlQuery& q, const QStringList& rows, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        const qsizetype tab = rows[i].indexOf(QLatin1Char('\t'));
        q.addBindValue(rows[i].left(tab));
        q.addBindValue(rows[i].mid(tab + 1).trimmed());
    }
    if (!q.exec())
        throw db.errorOf(q.lastError(), q.lastQuery());
}

// The pinyin initials of every CJK character of GBK ("character TAB initial" lines), inserted in
// blocks through one prepared statement; rows already present are kept.
void loadPinyinTable(Database& db, const SeedOptions&)
{
    QFile file(QStringLiteral(":/seed/bm_jp.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("缺少拼音表资源 bm_jp.tsv"));
    QStringList rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.indexOf(QLatin1Char('\t')) > 0)
            rows << line;

    const qsizetype full = rows.size() / PinyinRowsPerInsert * PinyinRowsPerInsert;
    if (full > 0) {
        QSqlQuery block = preparePinyinInsert(db, PinyinRowsPerInsert);
        for (qsizetype from = 0; from < full; from += PinyinRowsPerInsert)
            runPinyinInsert(db, block, rows, from, PinyinRowsPerInsert);
    }
    if (rows.size() > full) {
        QSqlQuery rest = preparePinyinInsert(db, int(rows.size() - full));
        runPinyinInsert(db, rest, rows, full, rows.size() - full);
    }
}

void insertDeliveredRows(Database& db, const SeedOptions& seed)
{
    const QVariant zero = Decimal(0).toVariant();
    const QVariant one = Decimal(1).toVariant();

    // Built-in administrator: the menu rights never restrict it; it holds every other right.
    insertRow(db, "BM_YG", {"BM", "MC", "DLMC", "MM", "MRCK", "QXQT"},
              {"000", utf8("管理员"), "sa", security::hashPassword(seed.initialPassword), "01",
               "QX-10,11,12,13,14,15,16,17,18,19,20,21,"});

    // Walk-in customer; the totals start at 0 so that relative updates add to a number.
    insertRow(db, "BM_KH",
              {"BM", "MC", "JG", "ZK", "ZJF", "DXJF", "SYJF", "LJXF", "ZHYE", "ZHQK", "JSRJF", "TSJ", "QF", "CKBM"},
              {"999", utf8("散客"), utf8("原价"), one, zero, zero, zero, zero, zero, zero, zero, false, false, "01"});

    insertRow(db, "BM_GHS", {"BM", "MC", "LJJE", "ZHQK"}, {"001", utf8("默认供货商"), zero, zero});

    insertRow(db, "BM_CK", {"BM", "MC"}, {"01", utf8("总仓库")});

    insertRow(db, "BM_GSXX", {"GSMC", "MR_GHS", "MR_GHSMC", "MR_KH", "MR_KHMC", "XJF", "TZK", "BF", "LOG"},
              {utf8("岚序超市"), "001", utf8("默认供货商"), "999", utf8("散客"), one, one, "", ""});

    // Open-ended level (ZJF 0).
    insertRow(db, "BM_KHJB", {"BM", "MC", "ZK", "QJF", "ZJF"}, {"01", utf8("普通会员"), one, zero, zero});

    for (const auto& [table, description] : exchangeTables())
        insertRow(db, "GG_XTB", {"MC", "SM", "XZ"}, {table, utf8(description), "F"});

    for (const DeliveredPrintFormat& f : deliveredPrintFormats())
        insertRow(db, "GG_DJ", {"DM", "MC", "DZ"}, {f.code, utf8(f.name), utf8(f.file)});
    // The pinyin table follows in its own step.
}

// Version 1: every table and index, and the rows delivered with a new database.
void createSchema(Database& db, const SeedOptions& seed)
{
    if (db.isPostgres())
        db.execScript({QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")});
    for (const TableDef& table : tables())
        db.execScript(createStatements(table, db.dialect()));
    insertDeliveredRows(db, seed);
}

// Version 3: the index of approved documents by date on the headers the line reports read.
void indexApprovedByDate(Database& db, const SeedOptions&)
{
    for (const QString& table : approvedByDateTables())
        db.execScript({QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_SH_RQ_ID ON %1 (SH,RQ,ID)").arg(table)});
}

// A table of the schema and its indexes, where missing.
void createIfMissing(Database& db, const QString& table)
{
    QStringList statements = createStatements(*findTable(table), db.dialect());
    for (QString& s : statements) {
        s.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
        s.replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX IF NOT EXISTS "));
    }
    db.execScript(statements);
}

// Version 4: the movement ledger, filled from the approved documents. A new database has the
// table from version 1 already; the fill empties the ledger's queue (version 11) too.
void createMovementLedger(Database& db, const SeedOptions&)
{
    createIfMissing(db, MovementLedgerTable);
    createIfMissing(db, LedgerTotalsTable);
    createIfMissing(db, LedgerQueueTable);
    rebuildMovementLedger(db);
}

// An identifier quoted for SQLite, whatever it holds.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The leading name of a column definition and whether it was quoted.
std::pair<QString, bool> leadingName(const QString& definition)
{
    if (definition.isEmpty())
        return {};
    const QChar open = definition.front();
    const QChar close = open == u'[' ? QChar(u']') : open;
    if (open == u'"' || open == u'`' || open == u'[') {
        QString name;
        for (qsizetype i = 1; i < definition.size(); ++i) {
            if (definition[i] == close) {
                if (close != u']' && i + 1 < definition.size() && definition[i + 1] == close) {
                    name += close;
                    ++i;
                    continue;
                }
                break;
            }
            name += definition[i];
        }
        return {name, true};
    }
    qsizetype end = 0;
    while (end < definition.size() && !definition[end].isSpace() && definition[end] != u'(')
        ++end;
    return {definition.left(end), false};
}

// The column definitions of a stored CREATE TABLE text as they were written (type, collation,
// default, checks), by column name in lower case; table constraints are left out.
QHash<QString, QString> storedColumnDefinitions(const QString& sql)
{
    QHash<QString, QString> out;
    static const QStringList constraints = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                            QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                            QStringLiteral("FOREIGN")};
    int depth = 0;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        const QString definition = sql.mid(start, end - start).trimmed();
        const auto [name, quoted] = leadingName(definition);
        if (!name.isEmpty() && (quoted || !constraints.contains(name, Qt::CaseInsensitive)))
            out.insert(name.toLower(), definition);
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A doubled quote stays inside.
            for (++i; i < sql.size(); ++i)
                if (sql[i] == c && !(i + 1 < sql.size() && sql[i + 1] == c))
                    break;
                else if (sql[i] == c)
                    ++i;
        } else if (c == u'[') {
            i = sql.indexOf(u']', i);
        } else if (c == u'-' && sql.mid(i, 2) == u"--") {
            i = sql.indexOf(u'\n', i);
        } else if (c == u'/' && sql.mid(i, 2) == u"/*") {
            i = sql.indexOf(QStringLiteral("*/"), i);
            if (i >= 0)
                ++i;
        } else if (c == u'(') {
            if (++depth == 1)
                start = i + 1;
        } else if (c == u')') {
            if (depth-- == 1) {
                take(i);
                break;
            }
        } else if (c == u',' && depth == 1) {
            take(i);
            start = i + 1;
        }
        if (i < 0)
            break;
    }
    return out;
}

// Renames a table on SQLite. Views and other tables' triggers that name the new name are left
// as written (the legacy rename): they read the table by that name once it is there, whereas a
// rename that rewrites them stops at the table just dropped ("error in view ...").
void renameSqliteTable(Database& db, const QString& from, const QString& to)
{
    const bool legacy = db.scalar(QStringLiteral("PRAGMA legacy_alter_table")).toBool();
    if (!legacy)
        db.execScript({QStringLiteral("PRAGMA legacy_alter_table = ON")});
    try {
        db.execScript({QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)});
    } catch (...) {
        if (!legacy)
            db.execScript({QStringLiteral("PRAGMA legacy_alter_table = OFF")});
        throw;
    }
    if (!legacy)
        db.execScript({QStringLiteral("PRAGMA legacy_alter_table = OFF")});
}

// SQLite cannot change a table's key, a column's default or its declared type: the table is
// written anew from the description, the columns both have copied (through 'copied' when given:
// the expression that reads a column), and its indexes made again. What the program does not
// know is kept as the database held it: columns (with their values), indexes and triggers; the
// views over the table stay in place.
void rebuildSqliteTable(Database& db, const TableDef& table,
                        const std::function<QString(const QString& column)>& copied = {})
{
    const QHash<QString, QString> written = storedColumnDefinitions(
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table.name})
            .toString());
    QStringList present, values, unknown;
    auto q = db.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(table.name));
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (const ColumnDef* c = table.column(name)) {
            present << c->name;
            values << (copied ? copied(c->name) : c->name);
            continue;
        }
        unknown << written.value(name.toLower(), quotedName(name) + QLatin1Char(' ') + q.value(2).toString());
        // A generated column computes its own values.
        if (q.value(6).toInt() < 2) {
            present << quotedName(name);
            values << quotedName(name);
        }
    }
    q.finish();
    // The indexes the description does not make and the table's triggers (the ledger's queue
    // among them) go with the table: they are made again on the new one as they were written.
    const QStringList described = indexNames(table);
    QStringList kept;
    for (QSqlQuery t = db.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                                              "AND type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY rowid"),
                               {table.name});
         t.next();)
        if (t.value(0).toString() == u"trigger" || !described.contains(t.value(1).toString(), Qt::CaseInsensitive))
            kept << t.value(2).toString();
    const QString fresh = table.name + QStringLiteral("_NEW");
    QStringList indexes = createStatements(table, db.dialect());
    indexes.removeFirst();  // the table
    db.execScript({createTableStatement(table, db.dialect(), fresh, unknown),
                   QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                       .arg(fresh, present.join(QLatin1Char(',')), values.join(QLatin1Char(',')), table.name),
                   QStringLiteral("DROP TABLE %1").arg(table.name)});
    renameSqliteTable(db, fresh, table.name);
    db.execScript(indexes);
    db.execScript(kept);
}

// What stops PostgreSQL from changing a column's type: the views over it (with the views over
// those) and the triggers that name it. They are dropped, the type changed, and they are made
// again as they were: a view with its options, owner, grants, comment, triggers and rules, a
// materialized view with its indexes and whether it held data; a trigger enabled as it was.
void alterPostgresColumnType(Database& db, const QString& table, const QString& column, const QString& type)
{
    const QVariantList at = {table.toLower(), column.toLower()};
    const QString attnum =
        QStringLiteral("(SELECT attnum FROM pg_attribute WHERE attrelid = to_regclass(?) AND attname = ?)");
    QStringList drops, remakes;
    // Views, the deepest last; each made after the views it reads. Read whole before the
    // statements that describe each.
    std::vector<std::pair<QVariant, QString>> views;  // oid and name
    for (QSqlQuery v = db.exec(
             QStringLiteral(
                 "WITH RECURSIVE dep(oid, level) AS ("
                 " SELECT r.ev_class, 1 FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid"
                 " WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass"
                 " AND d.refobjid = to_regclass(?) AND d.refobjsubid = %1 AND r.ev_class <> d.refobjid"
                 " UNION"
                 " SELECT r.ev_class, dep.level + 1 FROM dep JOIN pg_depend d ON d.refobjid = dep.oid"
                 " AND d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass"
                 " JOIN pg_rewrite r ON r.oid = d.objid WHERE r.ev_class <> dep.oid)"
                 " SELECT c.oid, CASE c.relkind WHEN 'm' THEN 'MATERIALIZED VIEW' ELSE 'VIEW' END,"
                 " format('%I.%I', n.nspname, c.relname),"
                 " rtrim(pg_get_viewdef(c.oid), '; '||chr(10)),"
                 " COALESCE(' WITH (' || array_to_string(c.reloptions, ',') || ')', ''),"
                 " CASE WHEN c.relkind = 'm' AND NOT c.relispopulated THEN ' WITH NO DATA' ELSE '' END,"
                 " CASE WHEN c.relowner <> (SELECT oid FROM pg_roles WHERE rolname = current_user)"
                 " THEN quote_ident(pg_get_userbyid(c.relowner)) END,"
                 " CASE WHEN obj_description(c.oid, 'pg_class') IS NOT NULL THEN format('COMMENT ON %s %s IS %L',"
                 " CASE c.relkind WHEN 'm' THEN 'MATERIALIZED VIEW' ELSE 'VIEW' END,"
                 " format('%I.%I', n.nspname, c.relname), obj_description(c.oid, 'pg_class')) END"
                 " FROM (SELECT oid, MAX(level) AS level FROM dep GROUP BY oid) deps"
                 " JOIN pg_class c ON c.oid = deps.oid JOIN pg_namespace n ON n.oid = c.relnamespace"
                 " ORDER BY deps.level, c.oid")
                 .arg(attnum),
             {table.toLower(), at[0], at[1]});
         v.next();) {
        const QString kind = v.value(1).toString();
        const QString name = v.value(2).toString();
        drops.prepend(QStringLiteral("DROP %1 %2").arg(kind, name));
        remakes << QStringLiteral("CREATE %1 %2%3 AS %4%5").arg(kind, name, v.value(4).toString(), v.value(3).toString(),
                                                              v.value(5).toString());
        if (!v.value(6).isNull())
            remakes << QStringLiteral("ALTER %1 %2 OWNER TO %3").arg(kind, name, v.value(6).toString());
        if (!v.value(7).isNull())
            remakes << v.value(7).toString();
        views.emplace_back(v.value(0), name);
    }
    for (const auto& [oid, name] : views) {
        for (QSqlQuery o = db.exec(
                 QStringLiteral(
                     "SELECT format('GRANT %s ON %s TO %s%s', a.privilege_type, ?::text,"
                     " CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(a.grantee)) END,"
                     " CASE WHEN a.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END)"
                     " FROM pg_class c, aclexplode(c.relacl) a WHERE c.oid = ? AND a.grantee <> c.relowner"
                     " UNION ALL SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgrelid = ? AND NOT tgisinternal"
                     " UNION ALL SELECT rtrim(pg_get_ruledef(oid), ';') FROM pg_rewrite WHERE ev_class = ? AND rulename <> '_RETURN'"
                     " UNION ALL SELECT pg_get_indexdef(indexrelid) FROM pg_index WHERE indrelid = ?"),
                 {name, oid, oid, oid, oid});
             o.next();)
            remakes << o.value(0).toString();
    }
    // Triggers of the table that name the column (UPDATE OF, WHEN).
    QStringList triggers;
    for (QSqlQuery t = db.exec(
             QStringLiteral("SELECT format('DROP TRIGGER %I ON %s', t.tgname, t.tgrelid::regclass), pg_get_triggerdef(t.oid),"
                            " CASE WHEN t.tgenabled <> 'O' THEN format('ALTER TABLE %s %s TRIGGER %I', t.tgrelid::regclass,"
                            " CASE t.tgenabled WHEN 'D' THEN 'DISABLE' WHEN 'R' THEN 'ENABLE REPLICA' ELSE 'ENABLE ALWAYS' END,"
                            " t.tgname) END"
                            " FROM pg_trigger t WHERE t.oid IN (SELECT d.objid FROM pg_depend d"
                            " WHERE d.classid = 'pg_trigger'::regclass AND d.refclassid = 'pg_class'::regclass"
                            " AND d.refobjid = to_regclass(?) AND d.refobjsubid = %1) ORDER BY t.oid")
                 .arg(attnum),
             {table.toLower(), at[0], at[1]});
         t.next();) {
        drops << t.value(0).toString();
        triggers << t.value(1).toString();
        if (!t.value(2).isNull())
            triggers << t.value(2).toString();
    }
    db.execScript(drops);
    db.execScript({QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(table, column, type)});
    db.execScript(triggers);
    db.execScript(remakes);
}

// Version 5: the running totals of members and suppliers start at 0 (DEFAULT 0), and empty ones
// become 0.
void zeroTotals(Database& db, const SeedOptions&)
{
    for (const TableDef& table : tables()) {
        QStringList totals;
        for (const ColumnDef& c : table.columns)
            if (c.zeroDefault)
                totals << c.name;
        if (totals.isEmpty())
            continue;
        if (db.isPostgres()) {
            for (const QString& c : totals)
                db.execScript({QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT 0").arg(table.name, c)});
        } else {
            rebuildSqliteTable(db, table);
        }
        for (const QString& c : totals)
            db.execute(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL").arg(table.name, c));
    }
}

// Adds a column of the description to a database created before it (a new database has it).
void addColumnIfMissing(Database& db, const char* table, const char* column)
{
    const TableDef* t = findTable(QString::fromLatin1(table));
    if (!db.isPostgres() && db.handle().record(t->name).indexOf(QLatin1String(column)) >= 0)
        return;
    db.execScript({addColumnStatement(*t, QString::fromLatin1(column), db.dialect())});
}

// Version 6: the stocktaking line keeps the value its approval moved.
void addStocktakingMovedValue(Database& db, const SeedOptions&)
{
    addColumnIfMissing(db, "PDD_MX", "TZJE");
}

void dropIndexes(Database& db, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        db.execScript({QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(name))});
}

// Version 7: how each ledger row counts in the reports (YDLX), filled from its kind and sales
// mode; the ledger's indexes by kind and mode go (version 8 gives the new ones).
void addLedgerMoves(Database& db, const SeedOptions&)
{
    dropIndexes(db, {"IX_KC_JXCMX_SPBM_RQ_DJLX_CKBM_MS_KCSL_SL_JE_ML", "IX_KC_JXCMX_CKBM_SPBM_RQ_DJLX_MS_KCSL_SL_JE_ML"});
    addColumnIfMissing(db, "KC_JXCMX", "YDLX");
    fillLedgerMoves(db);
}

// Version 8: the ledger's day as a number (RQBM), transfers' moves by direction, and the
// ledger's indexes.
void addLedgerDays(Database& db, const SeedOptions&)
{
    dropIndexes(db, {"IX_KC_JXCMX_SPBM_RQ_YDLX_CKBM_KCSL_SL_JE_ML", "IX_KC_JXCMX_CKBM_SPBM_RQ_YDLX_KCSL_SL_JE_ML",
                     "IX_KC_JXCMX_RQ_YDLX_CKBM_SPBM_SL_JE_ML"});
    addColumnIfMissing(db, "KC_JXCMX", "RQBM");
    fillLedgerMoves(db);
    fillLedgerDays(db);
    QStringList indexes = createStatements(*findTable(MovementLedgerTable), db.dialect());
    indexes.removeFirst();  // the table
    for (QString& s : indexes)
        s.replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX IF NOT EXISTS "));
    db.execScript(indexes);
}

// Version 9: the ledger's totals by year (KC_JXCHZ); the ledger keeps one index, by day.
void addLedgerTotals(Database& db, const SeedOptions&)
{
    dropIndexes(db, {"IX_KC_JXCMX_YDLX_SPBM_RQBM_KCSL_SL_JE_ML", "IX_KC_JXCMX_CKBM_YDLX_SPBM_RQBM_KCSL_SL_JE_ML",
                     "IX_KC_JXCMX_RQBM_YDLX_CKBM_SPBM_SL_JE_ML"});
    createIfMissing(db, MovementLedgerTable);
    createIfMissing(db, LedgerTotalsTable);
    rebuildLedgerTotals(db);
}

// Version 10: the lines of receipts and payments are keyed by the settled document's kind as well
// as its number (ID, DJLX, DJ_ID), so a sale and a sales return of one number are settled on one
// receipt. A line without a kind keeps an empty one.
void keySettlementLinesByKind(Database& db, const SeedOptions&)
{
    for (const char* name : {"SKD_MX", "FKD_MX"}) {
        const TableDef& table = *findTable(QString::fromLatin1(name));
        if (!db.isPostgres()) {
            rebuildSqliteTable(db, table, [](const QString& column) {
                return column == u"DJLX" ? QStringLiteral("COALESCE(DJLX, '')") : column;
            });
            continue;
        }
        db.execute(QStringLiteral("UPDATE %1 SET DJLX = '' WHERE DJLX IS NULL").arg(table.name));
        const QVariant key = db.scalar(
            QStringLiteral("SELECT conname FROM pg_constraint WHERE conrelid = to_regclass(?) AND contype = 'p'"),
            {table.name.toLower()});
        QStringList script;
        if (key.isValid())
            script << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table.name, key.toString());
        script << QStringLiteral("ALTER TABLE %1 ALTER COLUMN DJLX SET NOT NULL").arg(table.name)
               << QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)")
                      .arg(table.name, table.primaryKey.join(QLatin1Char(',')));
        db.execScript(script);
    }
}

// Version 11: the database queues every goods document that changes past the postings (the
// point-of-sale program, the SQL console, the table import) for the ledger, and the ledger is
// filled anew for the documents written so far.
void queueLedgerDocuments(Database& db, const SeedOptions&)
{
    createIfMissing(db, LedgerQueueTable);
    db.execScript(ledgerQueueTriggers(db.dialect()));
    rebuildMovementLedger(db);
}

// Numbers a package's row written without one (BM_TX.XH) with the next number of its package.
// On PostgreSQL the rows of one package are numbered one transaction at a time (an advisory lock
// on the package), so two workstations adding to it at once never take the same number.
QStringList packageNumbering(Dialect dialect)
{
    if (dialect == Dialect::PostgreSQL)
        return {QStringLiteral("CREATE OR REPLACE FUNCTION BM_TX_XH() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF NEW.XH IS NULL THEN "
                               "PERFORM pg_advisory_xact_lock(%1, hashtext(lower(NEW.LB::text))); "
                               "NEW.XH := (SELECT COALESCE(MAX(XH), 0) + 1 FROM BM_TX WHERE LB = NEW.LB); "
                               "END IF; RETURN NEW; END $$")
                    .arg(PackageNumberLockKey),
                QStringLiteral("CREATE OR REPLACE TRIGGER BM_TX_XH BEFORE INSERT ON BM_TX FOR EACH ROW "
                               "EXECUTE FUNCTION BM_TX_XH()")};
    return {QStringLiteral("DROP TRIGGER IF EXISTS BM_TX_XH"),
            QStringLiteral("CREATE TRIGGER BM_TX_XH AFTER INSERT ON BM_TX FOR EACH ROW WHEN NEW.XH IS NULL BEGIN "
                           "UPDATE BM_TX SET XH = (SELECT COALESCE(MAX(XH), 0) + 1 FROM BM_TX WHERE LB = NEW.LB) "
                           "WHERE rowid = NEW.rowid; END")};
}

// Version 12: the goods of a package keep the order they were entered in (BM_TX.XH). The rows
// so far are numbered in their stored order; a row that comes without a number, by whatever
// statement, takes the next one.
void numberPackageContents(Database& db, const SeedOptions&)
{
    addColumnIfMissing(db, "BM_TX", "XH");
    db.execScript({db.isPostgres()
                       ? QStringLiteral("UPDATE BM_TX SET XH = n.r FROM (SELECT ctid AS c, row_number() OVER (ORDER BY ctid) AS r "
                                        "FROM BM_TX WHERE XH IS NULL) n WHERE BM_TX.ctid = n.c")
                       : QStringLiteral("UPDATE BM_TX SET XH = rowid WHERE XH IS NULL")});
    db.execScript(packageNumbering(db.dialect()));
}

// Version 13: the queue's triggers hold a queued document's entry while they change it (and a
// line waits for its header's approval), so a catch-up never loses a change made while it runs;
// the ledger is filled anew, mending what such a change lost before.
void holdQueuedDocuments(Database& db, const SeedOptions&)
{
    db.execScript(ledgerQueueTriggers(db.dialect()));
    rebuildMovementLedger(db);
}

// Version 14: a package's rows are numbered per package, one writer at a time; a package whose
// rows took the same number is numbered again in the order it shows (number, then goods code).
void numberEachPackageAlone(Database& db, const SeedOptions&)
{
    db.execScript({QStringLiteral("UPDATE BM_TX SET XH = n.r FROM (SELECT LB, BM, row_number() OVER "
                                  "(PARTITION BY LB ORDER BY XH, BM) AS r FROM BM_TX WHERE LB IN "
                                  "(SELECT LB FROM BM_TX GROUP BY LB, XH HAVING COUNT(*) > 1)) n "
                                  "WHERE BM_TX.LB = n.LB AND BM_TX.BM = n.BM")});
    db.execScript(packageNumbering(db.dialect()));
}

// Version 15: the commission rate on the amount (BM_SP.TJE) keeps four decimals, so a rate typed
// as a per cent with two decimals (5.25 %) is stored as it was typed.
void widenCommissionRate(Database& db, const SeedOptions&)
{
    const TableDef* goods = findTable(QStringLiteral("BM_SP"));
    if (db.isPostgres()) {
        alterPostgresColumnType(db, goods->name, QStringLiteral("TJE"),
                                QStringLiteral("NUMERIC(%1,%2)").arg(DecimalPrecision).arg(goods->column(QStringLiteral("TJE"))->scale));
        return;
    }
    rebuildSqliteTable(db, *goods);
}

// Version 16: a line of a goods document takes the key share of its header, not a share, so it
// no longer waits for a header being written; an approval locks its header for update, and a
// line written meanwhile queues its document.
void shareApprovalLocks(Database& db, const SeedOptions&)
{
    db.execScript(ledgerQueueTriggers(db.dialect()));
}

using Step = std::function<void(Database&, const SeedOptions&)>;

// Step n brings the database from version n - 1 to version n. Append only.
const std::vector<Step>& steps()
{
    static const std::vector<Step> list = {
        createSchema,
        // 2: pinyin initials for every CJK character of GBK, not only GB2312 level 2.
        loadPinyinTable,
        // 3: the index of approved documents by date.
        indexApprovedByDate,
        // 4: the movement ledger.
        createMovementLedger,
        // 5: members' and suppliers' totals start at 0.
        zeroTotals,
        // 6: PDD_MX.TZJE.
        addStocktakingMovedValue,
        // 7: KC_JXCMX.YDLX.
        addLedgerMoves,
        // 8: KC_JXCMX.RQBM.
        addLedgerDays,
        // 9: KC_JXCHZ.
        addLedgerTotals,
        // 10: SKD_MX and FKD_MX keyed by ID, DJLX, DJ_ID.
        keySettlementLinesByKind,
        // 11: KC_JXCDL and its triggers.
        queueLedgerDocuments,
        // 12: BM_TX.XH and its numbering.
        numberPackageContents,
        // 13: the queue's triggers hold the entries they touch; the ledger filled anew.
        holdQueuedDocuments,
        // 14: BM_TX.XH numbered per package, one writer at a time.
        numberEachPackageAlone,
        // 15: BM_SP.TJE with four decimals.
        widenCommissionRate,
        // 16: the queue's line triggers take the key share of the header; approvals lock it for update.
        shareApprovalLocks,
    };
    return list;
}

void setVersion(Database& db, int version)
{
    if (db.isPostgres()) {
        db.execScript({QStringLiteral("CREATE TABLE IF NOT EXISTS SCHEMA_VERSION (version INTEGER NOT NULL)")});
        db.execute(QStringLiteral("DELETE FROM SCHEMA_VERSION"));
        db.execute(QStringLiteral("INSERT INTO SCHEMA_VERSION (version) VALUES (?)"), {version});
    } else {
        // PRAGMA takes no parameters; the number comes from this file.
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
}

}  // namespace

int currentSchemaVersion(Database& db)
{
    if (db.isPostgres()) {
        if (!db.scalar(QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL")).toBool())
            return 0;
        return db.scalar(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM SCHEMA_VERSION")).toInt();
    }
    return db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

int latestSchemaVersion()
{
    return int(steps().size());
}

QString newerDatabaseText(int version)
{
    return QStringLiteral("数据库版本（%1）高于本程序支持的版本（%2），请先升级本程序！").arg(version).arg(latestSchemaVersion());
}

namespace {

// A table that a step rebuilds on SQLite is dropped and written anew: with foreign keys enforced,
// the drop would delete the rows of other tables that refer to it (or refuse). They are off while
// the steps run; the pragma takes effect only outside a transaction.
class SqliteForeignKeysOff {
public:
    explicit SqliteForeignKeysOff(Database& db) : db_(db)
    {
        on_ = !db.isPostgres() && !db.inTransaction() && db.scalar(QStringLiteral("PRAGMA foreign_keys")).toBool();
        if (on_)
            db.execScript({QStringLiteral("PRAGMA foreign_keys = OFF")});
    }
    ~SqliteForeignKeysOff()
    {
        if (!on_)
            return;
        try {
            db_.execScript({QStringLiteral("PRAGMA foreign_keys = ON")});
        } catch (...) {
        }
    }
    SqliteForeignKeysOff(const SqliteForeignKeysOff&) = delete;
    SqliteForeignKeysOff& operator=(const SqliteForeignKeysOff&) = delete;

private:
    Database& db_;
    bool on_ = false;
};

}  // namespace

void migrate(Database& db, const SeedOptions& seed)
{
    if (const int found = currentSchemaVersion(db); found > latestSchemaVersion())
        throw DbError(newerDatabaseText(found));
    const SqliteForeignKeysOff keys(db);
    for (int version = currentSchemaVersion(db) + 1; version <= latestSchemaVersion(); ++version) {
        Transaction tx(db);
        if (db.isPostgres())
            db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(MigrationLockKey));
        // Read again inside the transaction: another connection may have migrated meanwhile.
        const int found = currentSchemaVersion(db);
        if (found > latestSchemaVersion())
            throw DbError(newerDatabaseText(found));
        if (found >= version) {
            tx.commit();
            continue;
        }
        steps()[std::size_t(version - 1)](db, seed);
        setVersion(db, version);
        tx.commit();
    }
}

}  // namespace lanxu::db
