// The tables of the shop database, in the order master data, stock, documents, lists and
// system tables. Every statement of the program names its tables and columns from here.

#include "db/schema.h"

#include "base/passwords.h"

namespace lanxu::db {

namespace {

// Scales of the NUMERIC(18, s) columns whose width is not fixed by the table itself.
// A column with an explicit scale (TJE, TSL, JCSL, ZQYJ, the transfer columns, ...) keeps it.
//   Amount   4: money rounded to 2 decimals or to PriceDecimals (0..3).
//   Price    6: unit, retail, selling and purchase prices; discounted prices are kept unrounded.
//   Cost     6: average cost CBJJ, rounded to up to 3 decimals by the postings.
//   Qty      4: quantities have up to 3 decimals (scale labels).
//   Discount 4: multipliers such as 0.85.
//   Points   4: points of lines and members carry fractions.
constexpr int Amount = 4;
constexpr int Price = 6;
constexpr int Cost = 6;
constexpr int Qty = 4;
constexpr int Discount = 4;
constexpr int Points = 4;

// Long enough for a path (BM_GSXX) and for a full list of rights tokens (QX1..QX4, QXQT).
constexpr int PathLength = 255;
constexpr int RightsLength = 1000;
// BM_YG.MM holds a password hash (libsodium crypto_pwhash_str), longer than the 50 of the old layout.
constexpr int PasswordHashLength = 255;
static_assert(PasswordHashLength >= security::PasswordHashMaxLength);

ColumnDef text(const char* name, int length)
{
    return {QString::fromLatin1(name), ColumnType::Text, length, 0, false};
}
ColumnDef textNotNull(const char* name, int length)
{
    return {QString::fromLatin1(name), ColumnType::Text, length, 0, true};
}
ColumnDef decimal(const char* name, int scale)
{
    return {QString::fromLatin1(name), ColumnType::Decimal, 0, scale, false};
}
// A running total of a party: starts at 0, so relative postings never meet an empty value.
ColumnDef total(const char* name, int scale)
{
    ColumnDef c = decimal(name, scale);
    c.zeroDefault = true;
    return c;
}
ColumnDef integer(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::Integer, 0, 0, false};
}
ColumnDef integerNotNull(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::Integer, 0, 0, true};
}
ColumnDef smallintNotNull(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::SmallInt, 0, 0, true};
}
ColumnDef boolean(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::Boolean, 0, 0, false};
}
ColumnDef dateTime(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::DateTime, 0, 0, false};
}

QStringList key(std::initializer_list<const char*> columns)
{
    QStringList out;
    for (const char* c : columns)
        out << QString::fromLatin1(c);
    return out;
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;

    // Goods.
    t.push_back({"BM_SP",
                 {text("BM", 50), text("MC", 100), text("BZ", 200), decimal("LSJ", Price),
                  text("TXM", 50), text("XH", 50), text("DW", 100), text("JX", 50), text("SCCJ", 100),
                  boolean("TDZ"), boolean("TJF"), decimal("KCXX", Qty), decimal("JJ", Price),
                  decimal("SJ1", Price), decimal("SJ2", Price), decimal("SJ3", Price),
                  decimal("SJ4", Price), decimal("SJ5", Price), decimal("TJE", 4), decimal("TSL", 3),
                  text("JP", 50), text("LB", 50), text("PZWH", 50), text("JFGZ", 50),
                  decimal("QCKC", Qty), text("TP", 255)},
                 key({"BM"}),
                 {key({"TXM"}), key({"LB"})}});

    // Goods categories.
    t.push_back({"BM_SPLB", {text("BM", 50), text("MC", 50), text("JFGZ", 50)}, key({"BM"}), {}});

    // Members; "999" is the walk-in customer.
    t.push_back({"BM_KH",
                 {text("BM", 50), text("MC", 50), text("KH", 50), text("LJ", 50), text("XB", 50),
                  text("DH", 50), text("QTDH", 100), text("QQ", 50), dateTime("SR"), dateTime("SRBAK"),
                  text("DW", 100), text("DZ", 100), text("ZJLX", 50), text("ZJ", 50), text("JSR", 50),
                  text("JB", 50), text("JG", 50), decimal("ZK", Discount), total("ZJF", Points),
                  total("DXJF", Points), total("SYJF", Points), total("LJXF", Amount),
                  total("ZHYE", Amount), total("ZHQK", Amount), text("BZ", 50), text("JP", 50),
                  dateTime("RQ"), dateTime("ZJRQ"), boolean("TSJ"), total("JSRJF", Points),
                  text("CKBM", 50), boolean("QF"), text("JSRBM", 50)},
                 key({"BM"}),
                 {key({"KH"})}});

    // Member levels; ZJF 0 = no upper bound.
    t.push_back({"BM_KHJB",
                 {text("BM", 50), text("MC", 50), decimal("ZK", Discount), decimal("QJF", Points),
                  decimal("ZJF", Points)},
                 key({"BM"}),
                 {}});

    // Suppliers.
    t.push_back({"BM_GHS",
                 {text("BM", 50), text("MC", 50), text("LXR", 50), text("DH", 50), text("DZ", 50),
                  total("LJJE", Amount), total("ZHQK", Amount), text("BZ", 50)},
                 key({"BM"}),
                 {}});

    // Employees with login and rights; "000" is the built-in administrator.
    // MM holds a password hash, hence longer than the other text columns.
    t.push_back({"BM_YG",
                 {text("BM", 50), text("MC", 50), text("DLMC", 50), text("MM", PasswordHashLength),
                  text("ZW", 50), text("DH", 50), text("DZ", 50), dateTime("SR"), dateTime("SRBZ"),
                  text("BZ", 50), text("MRCK", 50), text("QX1", RightsLength), text("QX2", RightsLength),
                  text("QX3", RightsLength), text("QX4", RightsLength), text("QXQT", RightsLength)},
                 key({"BM"}),
                 {}});

    // Warehouses (branches).
    t.push_back({"BM_CK",
                 {text("BM", 50), text("MC", 50), text("DM", 50), text("DZ", 50), text("DH", 50)},
                 key({"BM"}),
                 {}});

    // Company record: exactly one row, no key.
    t.push_back({"BM_GSXX",
                 {text("GSMC", PathLength), text("DH", PathLength), text("DZ", PathLength),
                  text("LOG", PathLength), text("BF", PathLength), text("MR_GHS", PathLength),
                  text("MR_GHSMC", PathLength), text("MR_KH", PathLength), text("MR_KHMC", PathLength),
                  decimal("XJF", Amount), decimal("TZK", 2), text("SQLRQ", 50)},
                 {},
                 {}});

    // Other income and expense items; SZ true = expense.
    t.push_back({"BM_XM", {text("BM", 50), text("MC", 50), boolean("SZ")}, key({"BM"}), {}});

    // Packages and their contents; XH the order the goods were entered in (numbered by the
    // database when a row comes without one).
    t.push_back({"BM_TXLB", {text("BM", 50), text("MC", 50)}, key({"BM"}), {}});
    t.push_back({"BM_TX",
                 {text("BM", 50), text("MC", 50), decimal("SL", Qty), decimal("DJ", Price), text("LB", 50),
                  integer("XH")},
                 key({"LB", "BM"}),
                 {}});

    // Points goods.
    t.push_back({"BM_JFSP",
                 {text("BM", 50), text("MC", 100), text("XH", 50), text("DW", 100), text("BZ", 200),
                  decimal("KCSL", Qty), decimal("JF", Points)},
                 key({"BM"}),
                 {}});

    // Pinyin initials of the characters outside the level-1 code ranges.
    t.push_back({"BM_JP", {text("MC", 10), text("JP", 10)}, key({"MC"}), {}});

    // Stock rows: one per warehouse, goods and batch (" " when none).
    t.push_back({"KC_KCDTB",
                 {text("CKBM", 50), text("SPBM", 50), text("SCPH", 50), dateTime("YXQZ"),
                  decimal("KCSL", Qty), decimal("KCJE", Amount), decimal("CBJJ", Cost),
                  decimal("JCSL", 2)},
                 key({"CKBM", "SPBM", "SCPH"}),
                 {key({"SPBM"})}});

    // Movement ledger: one row per stock move of an approved document, written by the posting
    // service and removed by the cancellation; YDLX is how the row counts in the reports
    // (db::LedgerMove), RQBM its day as the number yyyymmdd. The index covers the reports'
    // reading of the days outside whole years.
    t.push_back({"KC_JXCMX",
                 {text("DJLX", 10), text("ID", 50), integer("XH"), integer("DJXH"), dateTime("RQ"),
                  text("CKBM", 50), text("SPBM", 50), text("SCPH", 50), integer("MS"),
                  decimal("KCSL", Qty), decimal("SL", Qty), decimal("JE", Amount), decimal("ML", Amount),
                  integer("YDLX"), integer("RQBM")},
                 key({"DJLX", "ID", "XH"}),
                 {key({"RQBM", "YDLX", "CKBM", "SPBM", "KCSL", "SL", "JE", "ML"})}});
    // The ledger summed by year ND (0: every year), warehouse CKBM ('': every warehouse), move
    // and goods, HS rows; kept with the ledger by db::addToLedgerTotals and its kin.
    t.push_back({"KC_JXCHZ",
                 {integer("ND"), text("CKBM", 50), integer("YDLX"), text("SPBM", 50), decimal("KCSL", Qty),
                  decimal("SL", Qty), decimal("JE", Amount), decimal("ML", Amount), integer("HS")},
                 key({"ND", "CKBM", "YDLX", "SPBM"}),
                 {}});
    // Goods documents whose ledger rows are to be taken anew from the documents: queued by the
    // database's triggers on the documents' tables, whoever wrote them; ZT marks the rows a
    // catch-up has taken (db::catchUpMovementLedger).
    t.push_back({"KC_JXCDL", {text("DJLX", 10), text("ID", 50), integer("ZT")}, key({"DJLX", "ID"}), {}});

    // Sales.
    t.push_back({"XSD_ZB",
                 {text("ID", 16), dateTime("RQ"), text("KHBM", 50), text("KHMC", 50), text("JBR", 50),
                  text("ZDR", 50), decimal("ZSL", Qty), decimal("ZJE", Amount), decimal("SK", Amount),
                  decimal("ZL", Amount), decimal("SS", Amount), decimal("SS_CZ", Amount),
                  decimal("SS_SK", Amount), decimal("SS_DJQ", Amount), decimal("QK", Amount),
                  decimal("HK", Amount), decimal("ZML", Amount), decimal("JF", Points), text("BZ", 50),
                  text("SH", 50), text("CKBM", 50), text("CKMC", 50), text("SJ", 50), text("TXMC", 50),
                  text("JB", 50), integer("MS")},
                 key({"ID"}),
                 {}});
    t.push_back({"XSD_MX",
                 {text("ID", 16), text("SPBM", 50), text("SPMC", 50), text("TXM", 50), text("XH", 50),
                  text("DW", 50), text("SCCJ", 50), text("SCPH", 50), dateTime("YXQZ"),
                  decimal("ZQYJ", 2), decimal("ZQDJ", Price), decimal("SL", Qty),
                  decimal("ZK", Discount), decimal("DJ", Price), decimal("JE", Amount),
                  decimal("JJ", Price), decimal("ML", Amount), text("BZ", 50), text("JX", 50),
                  boolean("TDZ"), boolean("TJF"), decimal("TJFJE", Amount), decimal("MXJF", Points),
                  text("JFGZ", 50), integer("DJXH")},
                 key({"ID", "DJXH"}),
                 {}});

    // Sales returns.
    t.push_back({"XTD_ZB",
                 {text("ID", 16), dateTime("RQ"), text("KHBM", 50), text("KHMC", 50), text("JBR", 50),
                  text("ZDR", 50), decimal("ZSL", Qty), decimal("ZJE", Amount), decimal("SF", Amount),
                  decimal("QK", Amount), decimal("HK", Amount), decimal("JF", Points), text("BZ", 50),
                  text("SH", 50), text("CKBM", 50), text("CKMC", 50), decimal("ZML", Amount),
                  text("SJ", 50), text("JB", 50)},
                 key({"ID"}),
                 {}});
    t.push_back({"XTD_MX",
                 {text("ID", 16), text("SPBM", 50), text("SPMC", 50), text("TXM", 50), text("XH", 50),
                  text("DW", 50), text("JX", 50), text("SCCJ", 50), text("SCPH", 50), dateTime("YXQZ"),
                  decimal("ZQDJ", Price), decimal("SL", Qty), decimal("ZK", Discount),
                  decimal("DJ", Price), decimal("JE", Amount), decimal("JJ", Price),
                  decimal("ML", Amount), text("BZ", 50), boolean("TDZ"), boolean("TJF"),
                  decimal("TJFJE", Amount), decimal("MXJF", Points), text("JFGZ", 50), integer("DJXH")},
                 key({"ID", "DJXH"}),
                 {}});

    // Purchase receipts.
    t.push_back({"RKD_ZB",
                 {text("ID", 16), dateTime("RQ"), text("GHSBM", 50), text("GHSMC", 50), text("JBR", 50),
                  text("ZDR", 50), decimal("ZSL", Qty), decimal("ZJE", Amount), decimal("SF", Amount),
                  decimal("QK", Amount), decimal("HK", Amount), text("BZ", 50), text("SH", 50),
                  text("CKBM", 50), text("CKMC", 50)},
                 key({"ID"}),
                 {}});
    t.push_back({"RKD_MX",
                 {text("ID", 16), text("SPBM", 50), text("SPMC", 50), text("TXM", 50), text("XH", 50),
                  text("DW", 50), text("JX", 50), text("SCCJ", 50), text("SCPH", 50), dateTime("YXQZ"),
                  decimal("SL", Qty), decimal("DJ", Price), decimal("JE", Amount), text("BZ", 50),
                  decimal("ZQDJ", 2), decimal("ZK", 2), integer("DJXH")},
                 key({"ID", "DJXH"}),
                 {}});

    // Purchase returns.
    t.push_back({"THD_ZB",
                 {text("ID", 16), dateTime("RQ"), text("GHSBM", 50), text("GHSMC", 50), text("JBR", 50),
                  text("ZDR", 50), decimal("ZSL", Qty), decimal("ZJE", Amount), decimal("SS", Amount),
                  decimal("QK", Amount), decimal("HK", Amount), text("BZ", 50), text("SH", 50),
                  text("CKBM", 50), text("CKMC", 50)},
                 key({"ID"}),
                 {}});
    t.push_back({"THD_MX",
                 {text("ID", 16), text("SPBM", 50), text("SPMC", 50), text("TXM", 50), text("XH", 50),
                  text("DW", 50), text("SCCJ", 50), dateTime("YXQZ"), decimal("SL", Qty),
                  decimal("DJ", Price), decimal("JE", Amount), text("BZ", 50), text("JX", 50),
                  text("SCPH", 50), integer("DJXH")},
                 key({"ID", "DJXH"}),
                 {}});

    // Deposit register: one row per deposit sale.
    t.push_back({"JCD_ZB",
                 {textNotNull("ID", 50), dateTime("RQ"), text("SPBM", 50), text("SPMC", 50),
                  decimal("JCSL", 2), decimal("TQSL", 2), decimal("SYSL", 2), text("BZ", 50),
                  text("KHBM", 50), text("KHMC", 50)},
                 key({"ID"}),
                 {}});

    // Stocktaking.
    t.push_back({"PDD_ZB",
                 {text("ID", 16), dateTime("RQ"), text("JBR", 50), text("ZDR", 50), decimal("ZSL", Qty),
                  decimal("ZJE", Amount), text("BZ", 50), text("SH", 50), text("CKBM", 50),
                  text("CKMC", 50)},
                 key({"ID"}),
                 {}});
    t.push_back({"PDD_MX",
                 {text("ID", 16), text("SPBM", 50), text("SPMC", 50), text("TXM", 50), text("XH", 50),
                  text("DW", 50), text("SCCJ", 50), text("JX", 50), text("SCPH", 50), dateTime("YXQZ"),
                  decimal("SL", Qty), decimal("XSL", Qty), decimal("YKSL", Qty), decimal("XJE", Cost),
                  decimal("YKJE", Amount), decimal("JE", Amount), text("BZ", 50), integer("DJXH"),
                  // What the approval changed the stock value by; the cancellation takes it off.
                  decimal("TZJE", Amount)},
                 key({"ID", "DJXH"}),
                 {}});

    // Transfers between warehouses.
    t.push_back({"DBD_ZB",
                 {textNotNull("ID", 50), dateTime("RQ"), text("CKBM", 50), text("CKMC", 50),
                  text("DRCKBM", 50), text("DRCKMC", 50), text("JBR", 50), text("ZDR", 50),
                  decimal("ZSL", 2), decimal("ZJE", 2), text("BZ", 250), text("SH", 10)},
                 key({"ID"}),
                 {}});
    t.push_back({"DBD_MX",
                 {textNotNull("ID", 50), textNotNull("SPBM", 50), text("SPMC", 50), text("TXM", 50),
                  text("XH", 50), text("DW", 50), text("SCCJ", 50), text("SCPH", 50), dateTime("YXQZ"),
                  decimal("SL", 2), decimal("DJ", 2), decimal("JE", 2), text("BZ", 250),
                  smallintNotNull("DJXH"), text("SCPH1", 50)},
                 key({"ID", "SPBM", "DJXH"}),
                 {}});

    // Receipts from members: one line per settled document, named by its kind DJLX and number
    // DJ_ID (a sale and a sales return may carry the same number).
    t.push_back({"SKD_ZB",
                 {text("ID", 16), dateTime("RQ"), text("KHBM", 50), text("KHMC", 50), text("JBR", 50),
                  text("ZDR", 50), decimal("SS", Amount), text("BZ", 50), text("SH", 50),
                  decimal("CS", Amount), text("CKBM", 50)},
                 key({"ID"}),
                 {}});
    t.push_back({"SKD_MX",
                 {text("ID", 16), text("DJLX", 50), text("DJ_ID", 50), dateTime("RQ"), text("JBR", 50),
                  text("ZDR", 50), decimal("ZSL", Qty), decimal("ZJE", Amount), decimal("SS", Amount),
                  decimal("QK", Amount), decimal("BCSK", Amount), text("BZ", 50)},
                 key({"ID", "DJLX", "DJ_ID"}),
                 {}});

    // Payments to suppliers: one line per settled document, by kind and number as the receipts'.
    t.push_back({"FKD_ZB",
                 {text("ID", 16), dateTime("RQ"), text("GHSBM", 50), text("GHSMC", 50), text("JBR", 50),
                  text("ZDR", 50), decimal("SS", Amount), text("BZ", 50), text("SH", 50),
                  text("CKBM", 50)},
                 key({"ID"}),
                 {}});
    t.push_back({"FKD_MX",
                 {text("ID", 16), text("DJLX", 50), text("DJ_ID", 50), dateTime("RQ"), text("JBR", 50),
                  text("ZDR", 50), decimal("ZSL", Qty), decimal("ZJE", Amount), decimal("SS", Amount),
                  decimal("QK", Amount), decimal("BCSK", Amount), text("BZ", 50)},
                 key({"ID", "DJLX", "DJ_ID"}),
                 {}});

    // Other income and expenses (single records).
    t.push_back({"SRD_ZB",
                 {text("ID", 50), text("XM", 50), dateTime("RQ"), decimal("JE", Amount), text("BZ", 200)},
                 key({"ID"}),
                 {}});
    t.push_back({"ZCD_ZB",
                 {text("ID", 50), text("XM", 50), dateTime("RQ"), decimal("JE", Amount), text("BZ", 200)},
                 key({"ID"}),
                 {}});

    // Member recharges (single records).
    t.push_back({"CZD_ZB",
                 {text("ID", 50), dateTime("RQ"), text("KH", 50), decimal("JE", Amount), text("BZ", 200),
                  text("SH", 1), text("KHBM", 50), decimal("ZS", Amount), decimal("ZJE", Amount),
                  decimal("ZSJF", 2), text("CKBM", 50)},
                 key({"ID"}),
                 {}});

    // Points redemptions.
    t.push_back({"DJF_ZB",
                 {text("ID", 50), dateTime("RQ"), text("KH", 50), decimal("BCJF", Points), text("BZ", 200),
                  text("SH", 1), text("JBR", 50), text("KHBM", 50), decimal("ZSL", Qty), text("CKBM", 50)},
                 key({"ID"}),
                 {}});
    t.push_back({"DJF_MX",
                 {text("ID", 50), text("SPBM", 50), text("SPMC", 50), text("DW", 50), decimal("SL", Qty),
                  decimal("JF", Points), text("BZ", 200), integer("DJXH")},
                 key({"ID", "DJXH"}),
                 {}});

    // Points adjustments: one row per adjustment.
    t.push_back({"JF_XG",
                 {textNotNull("ID", 20), dateTime("RQ"), text("KHBM", 50), text("KHMC", 50),
                  decimal("ZJF", Points), decimal("DXJF", Points), decimal("SYJF", Points),
                  decimal("X_ZJF", Points), decimal("X_DXJF", Points), decimal("X_SYJF", Points)},
                 key({"ID"}),
                 {}});

    // Barcode and shelf-label print lists, per operator (ID = operator code).
    t.push_back({"BM_TXM",
                 {text("ID", 50), integer("XH"), text("SPBM", 50), text("SPMC", 50), text("TXH", 50),
                  integer("SL"), decimal("LSJ", Price), decimal("SJ1", Price), text("TXM", 50)},
                 key({"ID", "XH"}),
                 {}});
    t.push_back({"BM_TXMBQ",
                 {textNotNull("ID", 50), integer("XH"), text("SPBM", 50), text("SPMC", 50), text("TXH", 50),
                  integer("SL"), decimal("LSJ", 2), decimal("SJ1", 2), text("TXM", 50)},
                 key({"ID", "XH"}),
                 {}});

    // Document number counters: one row per operator and document kind.
    t.push_back({"GG_XZ",
                 {textNotNull("YGBM", 10), textNotNull("DJLX", 10), textNotNull("RQ", 10), integer("DJSL")},
                 key({"YGBM", "DJLX"}),
                 {}});

    // Print formats: template file per print code.
    t.push_back({"GG_DJ", {text("DM", 10), text("MC", 50), text("DZ", 100)}, key({"DM"}), {}});

    // Grid layouts: one row per grid key and column.
    t.push_back({"GG_BD",
                 {textNotNull("BBName", 50), integerNotNull("XH"), text("T_Name", 50), integer("T_KD"),
                  text("T_XS", 10)},
                 key({"BBName", "XH"}),
                 {}});

    // Tables offered by the table import and export.
    t.push_back({"GG_XTB", {text("MC", 50), text("SM", 50), text("XZ", 1)}, key({"MC"}), {}});

    // Shift hand-overs of the point-of-sale program.
    t.push_back({"JBD_ZB",
                 {textNotNull("SJ", 50), text("JBR", 50), decimal("CSJE", 2), integer("KDSL"),
                  decimal("BBSK", 2), integer("TDSL"), decimal("BBTK", 2), decimal("QCJE", 2),
                  decimal("QXJE", 2), text("BZ", 50), text("JW", 50)},
                 key({"SJ"}),
                 {}});

    // Key columns never hold NULL; the reports read every line table by goods and every
    // document header by date.
    for (TableDef& table : t) {
        for (ColumnDef& c : table.columns)
            if (table.primaryKey.contains(c.name, Qt::CaseInsensitive))
                c.notNull = true;
        if (table.name.endsWith(QLatin1String("_MX")) && table.column(u"SPBM"))
            table.indexes.push_back(key({"SPBM"}));
        if (table.name.endsWith(QLatin1String("_ZB")) && table.column(u"RQ"))
            table.indexes.push_back(key({"RQ"}));
        if (approvedByDateTables().contains(table.name))
            table.indexes.push_back(key({"SH", "RQ", "ID"}));
    }
    return t;
}

}  // namespace

const QStringList& approvedByDateTables()
{
    static const QStringList names = {QStringLiteral("RKD_ZB"), QStringLiteral("THD_ZB"), QStringLiteral("XSD_ZB"),
                                      QStringLiteral("XTD_ZB"), QStringLiteral("DBD_ZB"), QStringLiteral("FKD_ZB"),
                                      QStringLiteral("SKD_ZB")};
    return names;
}

const std::vector<TableDef>& tables()
{
    static const std::vector<TableDef> all = buildTables();
    return all;
}

}  // namespace lanxu::db
