/*
 * Fills a shop database with a reproducible history: master data, then day after day of sales,
 * purchase receipts and returns. Each document is inserted unapproved and then approved through
 * the posting service. One Random seeded from ShopSize drives the choices, and a second stream
 * from the same seed fixes the goods' popularity order. The Generator keeps its own count of stock
 * per warehouse and goods, so it can order goods in before sales that posting would refuse for
 * lack of stock. addUnapprovedSales instead reloads existing master data and leaves its sales
 * unapproved.
 */
#include "shop/shop_generator.h"

#include "base/decimal.h"
#include "services/document_numbers.h"
#include "services/pinyin.h"
#include "services/sales/sales_line.h"
#include "services/sales/sales_posting.h"
#include "services/stock_posting.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace lanxu::shop {

namespace {

// splitmix64: the same numbers on every platform and library.
class Random {
public:
    explicit Random(quint64 seed) : state_(seed) {}
    // The state advances by a fixed step on each call and the result is mixed from it, so the
    // sequence depends only on the seed.
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // [0, 1).
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    bool chance(double p) { return unit() < p; }
    // 0 <= result < n, the low ones far more often: a few goods and members make most sales.
    int skewed(int n) { return std::min(n - 1, int(double(n) * unit() * unit())); }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

private:
    quint64 state_;
};

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

const std::vector<QString> CategoryNames = {
    QStringLiteral("饮料"), QStringLiteral("零食"), QStringLiteral("粮油"), QStringLiteral("日化"),
    QStringLiteral("酒水"), QStringLiteral("乳品"), QStringLiteral("冷冻"), QStringLiteral("果蔬"),
    QStringLiteral("文具"), QStringLiteral("家居")};
const std::vector<QString> Brands = {
    QStringLiteral("金龙"), QStringLiteral("长城"), QStringLiteral("黄河"), QStringLiteral("东方"),
    QStringLiteral("华光"), QStringLiteral("新星"), QStringLiteral("天山"), QStringLiteral("绿源"),
    QStringLiteral("海洋"), QStringLiteral("红日"), QStringLiteral("白云"), QStringLiteral("春田")};
const std::vector<QString> Specs = {
    QStringLiteral("250ml"), QStringLiteral("500ml"), QStringLiteral("1L"), QStringLiteral("100g"),
    QStringLiteral("250g"), QStringLiteral("500g"), QStringLiteral("1kg"), QStringLiteral("5kg")};
const std::vector<QString> Units = {
    QStringLiteral("瓶"), QStringLiteral("包"), QStringLiteral("袋"), QStringLiteral("盒"),
    QStringLiteral("个"), QStringLiteral("支"), QStringLiteral("箱"), QStringLiteral("斤")};
const std::vector<QString> Surnames = {
    QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"), QStringLiteral("陈"),
    QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("赵"), QStringLiteral("吴"), QStringLiteral("周"),
    QStringLiteral("徐"), QStringLiteral("孙"), QStringLiteral("马"), QStringLiteral("朱"), QStringLiteral("胡"),
    QStringLiteral("郭"), QStringLiteral("何"), QStringLiteral("高"), QStringLiteral("林"), QStringLiteral("罗")};
const std::vector<QString> GivenNames = {
    QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("敏"), QStringLiteral("静"),
    QStringLiteral("丽"), QStringLiteral("强"), QStringLiteral("磊"), QStringLiteral("军"), QStringLiteral("洋"),
    QStringLiteral("勇"), QStringLiteral("艳"), QStringLiteral("杰"), QStringLiteral("涛"), QStringLiteral("明"),
    QStringLiteral("超"), QStringLiteral("秀英"), QStringLiteral("华"), QStringLiteral("平"), QStringLiteral("刚")};
const std::vector<QString> WarehouseNames = {QStringLiteral("总仓库"), QStringLiteral("东门店"),
                                             QStringLiteral("西门店"), QStringLiteral("南门店")};

// Member levels by points: code, name, discount, from, to (0: no bound).
struct Level {
    const char* code;
    QString name;
    const char* discount;
    int from, to;
};
const std::vector<Level> Levels = {{"01", QStringLiteral("普通会员"), "1", 0, 1000},
                                   {"02", QStringLiteral("银卡会员"), "0.95", 1000, 5000},
                                   {"03", QStringLiteral("金卡会员"), "0.9", 5000, 0}};

// An EAN-13 barcode: 12 digits and their check digit.
QString ean13(qint64 body)
{
    // Digits alternate weights 1 and 3. For body 690000000000 the sum is 6 + 27 = 33, so the check
    // digit is (10 - 3) % 10 = 7, giving 6900000000007.
    const QString digits = QStringLiteral("%1").arg(body, 12, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

// INSERT of several rows in one statement, in blocks below the parameter limits of both databases.
void insertRows(db::Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    // For 15 columns a block is 20000 / 15 = 1333 rows, or 19995 parameters. At least one row goes
    // in each block however many columns there are, and an empty row list runs no statement.
    const int perBlock = std::max(1, 20000 / int(columns.size()));
    const QString tuple = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                          QStringLiteral(")");
    for (int from = 0; from < rows.size(); from += perBlock) {
        const int n = std::min(perBlock, int(rows.size()) - from);
        QVariantList params;
        params.reserve(n * columns.size());
        for (int i = from; i < from + n; ++i)
            params += rows[i];
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                       .arg(table, columns.join(QLatin1Char(',')), QStringList(n, tuple).join(QLatin1Char(','))),
                   params);
    }
}

struct Goods {
    QString code, name, barcode, spec, unit, maker;
    Decimal cost, price, price1;
    bool discountable = true;
    bool earnsPoints = true;
    // The supplier index that makeDays orders this goods from.
    int supplier = 0;
};

struct Member {
    QString code, name;
    QString grade;  // JG
};

// A sale drawn but not yet written.
struct Sale {
    int warehouse = 0;
    int member = -1;  // -1: walk-in
    QDateTime when;
    std::vector<int> goods;
    QList<sales::SalesLine> lines;
    bool onCredit = false;
};

// A line to come back on a later day.
struct ReturnLine {
    int warehouse = 0;
    int member = -1;
    int goods = 0;
    sales::SalesLine line;
};

class Generator {
public:
    // rnd_ starts from the size's seed, so every draw follows from it.
    Generator(db::Database& db, const ShopSize& size) : db_(db), size_(size), rnd_(size.seed) {}

    void makeMasterData();
    void loadMasterData();
    void makeDays(const Progress& progress);
    QStringList unapprovedSales(int count, int lines);

    // Counts of what this Generator wrote, returned to the caller.
    GeneratedCounts counts;

private:
    void shufflePopularity();
    QString pinyin(const QString& text);
    // Warehouse 0 is "01"; supplierCode starts at "002" for supplier 0.
    QString warehouseCode(int w) const { return QStringLiteral("%1").arg(w + 1, 2, 10, QLatin1Char('0')); }
    QString warehouseName(int w) const
    {
        return w < int(WarehouseNames.size()) ? WarehouseNames[size_t(w)] : QStringLiteral("分店%1").arg(w + 1);
    }
    QString supplierCode(int s) const { return QStringLiteral("%1").arg(s + 2, 3, 10, QLatin1Char('0')); }
    QString supplierName(int s) const { return Brands[size_t(s) % Brands.size()] + QStringLiteral("商贸%1公司").arg(s + 1); }
    QString cashierName(int w) const { return QStringLiteral("收银员%1").arg(w + 1); }
    QString memberCode(int m) const { return m < 0 ? sales::WalkInMember : members_[size_t(m)].code; }
    QString memberName(int m) const { return m < 0 ? QStringLiteral("散客") : members_[size_t(m)].name; }

    Sale drawSale(const QDate& day, int lineCount, bool hotRowsOnly);
    Decimal memberDiscount(int member);
    QString number(int warehouse, const QDate& day, const char* kind);
    void post(const char* kind, int warehouse, const QString& id);
    QString writeSale(const Sale& s, const QDate& day);
    void writeReceipt(int warehouse, int supplier, const std::vector<std::pair<int, int>>& lines, const QDate& day);
    void writePurchaseReturn(int warehouse, int supplier, const std::vector<std::pair<int, int>>& lines,
                             const QDate& day);
    void writeSalesReturn(const ReturnLine& r, const QDate& day);

    db::Database& db_;
    ShopSize size_;
    Random rnd_;
    sales::LineRules rules_;
    std::vector<Goods> goods_;
    std::vector<Member> members_;
    std::vector<int> byPopularity_;       // goods index of each popularity rank
    std::vector<std::vector<int>> stock_;  // [warehouse][goods] quantity on hand
    // Sales-return lines waiting for the day they come back, keyed by that day.
    std::map<QDate, std::vector<ReturnLine>> returns_;
    QHash<QString, QString> pinyinCache_;
};

QString Generator::pinyin(const QString& text)
{
    // Each distinct piece PinyinInitials asks for is looked up in BM_JP once, then served from the
    // cache.
    return PinyinInitials(text, [this](const QString& c) {
        auto it = pinyinCache_.constFind(c);
        if (it == pinyinCache_.constEnd())
            it = pinyinCache_.insert(c, db_.scalar(QStringLiteral("SELECT JP FROM BM_JP WHERE MC = ?"), {c}).toString());
        return *it;
    });
}

void Generator::shufflePopularity()
{
    // A separate stream from the shop's seed keeps this order independent of how many numbers rnd_
    // has used. Generation and loadMasterData therefore rank the same goods alike.
    Random order(size_.seed ^ 0x5EEDull);
    byPopularity_.resize(goods_.size());
    for (size_t i = 0; i < byPopularity_.size(); ++i)
        byPopularity_[i] = int(i);
    // Fisher–Yates: each position from the end swaps with a position drawn at or below it.
    for (size_t i = byPopularity_.size(); i > 1; --i)
        std::swap(byPopularity_[i - 1], byPopularity_[size_t(order.below(int(i)))]);
}

void Generator::makeMasterData()
{
    // Refuses to fill a database that already has goods.
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SP")).toInt() > 0)
        throw std::runtime_error("the database already holds goods");
    // Lines are filled with 2 price decimals and the points unit from BM_GSXX.XJF at scale 4.
    rules_ = sales::LineRules::sale(2, Decimal::fromVariant(db_.scalar(QStringLiteral("SELECT XJF FROM BM_GSXX")), 4));
    db::Transaction tx(db_);

    QList<QVariantList> rows;
    // The loop starts at 1, so this step writes no BM_CK row for code "01", although that
    // warehouse does get a cashier below.
    for (int w = 1; w < size_.warehouses; ++w)
        rows.append({warehouseCode(w), warehouseName(w)});
    insertRows(db_, QStringLiteral("BM_CK"), {QStringLiteral("BM"), QStringLiteral("MC")}, rows);

    rows.clear();
    for (int w = 0; w < size_.warehouses; ++w)
        rows.append({cashierOf(w), cashierName(w), warehouseCode(w)});
    insertRows(db_, QStringLiteral("BM_YG"), {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("MRCK")}, rows);

    rows.clear();
    for (int s = 0; s < size_.suppliers; ++s)
        rows.append({supplierCode(s), supplierName(s), Surnames[size_t(s) % Surnames.size()] + QStringLiteral("经理"),
                     QStringLiteral("0571%1").arg(8000000 + s), dec(Decimal()), dec(Decimal())});
    insertRows(db_, QStringLiteral("BM_GHS"),
               {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LXR"), QStringLiteral("DH"),
                QStringLiteral("LJJE"), QStringLiteral("ZHQK")},
               rows);

    // Replaces whatever member levels the database held with Levels.
    db_.execute(QStringLiteral("DELETE FROM BM_KHJB"));
    rows.clear();
    for (const Level& l : Levels)
        rows.append({QString::fromLatin1(l.code), l.name, dec(Decimal::fromString(QString::fromLatin1(l.discount))),
                     dec(Decimal(l.from)), dec(Decimal(l.to))});
    insertRows(db_, QStringLiteral("BM_KHJB"),
               {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("ZK"), QStringLiteral("QJF"), QStringLiteral("ZJF")},
               rows);

    rows.clear();
    for (int c = 0; c < size_.categories; ++c)
        rows.append({QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')),
                     CategoryNames[size_t(c) % CategoryNames.size()] +
                         (c < int(CategoryNames.size()) ? QString() : QString::number(c / int(CategoryNames.size()) + 1))});
    insertRows(db_, QStringLiteral("BM_SPLB"), {QStringLiteral("BM"), QStringLiteral("MC")}, rows);

    // Goods: category code + a four-digit number within the category, as a new row gets it.
    rows.clear();
    for (int i = 0; i < size_.goods; ++i) {
        const int category = i % size_.categories;
        Goods g;
        // With 10 categories, goods 23 falls in category 3 as its third goods, giving code
        // "040003".
        g.code = QStringLiteral("%1%2").arg(category + 1, 2, 10, QLatin1Char('0')).arg(i / size_.categories + 1, 4, 10, QLatin1Char('0'));
        g.spec = rnd_.pick(Specs);
        g.name = rnd_.pick(Brands) + CategoryNames[size_t(category) % CategoryNames.size()] +
                 QString::number(i / size_.categories + 1) + QStringLiteral("号");
        g.barcode = ean13(690000000000ll + i);
        g.unit = rnd_.pick(Units);
        g.maker = rnd_.pick(Brands) + QStringLiteral("食品厂");
        // Costs from 0.50 to 80.00, most of them low; a margin of 15 to 45 percent.
        const double u = rnd_.unit();
        // Cubing the draw keeps most costs low: u = 0.5 gives 50 + 993 = 1043 hundredths, or
        // 10.43.
        g.cost = Decimal::fromUnits(50 + qint64(7950 * u * u * u), 2);
        // The markup runs from 1.15 to 1.45, plus 0.1 after rounding to one decimal. For example,
        // 10.43 × 1.20 = 12.516 rounds to 12.5, giving a price of 12.6.
        g.price = (g.cost * Decimal::fromUnits(115 + rnd_.below(31), 2)).rounded(1) + Decimal::fromUnits(1, 1);
        g.price1 = (g.price * Decimal::fromString(u"0.95")).rounded(2);
        g.discountable = rnd_.chance(0.9);
        g.earnsPoints = rnd_.chance(0.8);
        // Goods of one category share a supplier.
        g.supplier = category % size_.suppliers;
        // Opening stock QCKC is zero, matching the generator's stock counts, which start at zero.
        rows.append({g.code, g.name, g.barcode, g.spec, g.unit, g.maker, dec(g.price), dec(g.cost), dec(g.price1),
                     g.discountable, g.earnsPoints, dec(Decimal(5)), QStringLiteral("%1").arg(category + 1, 2, 10, QLatin1Char('0')),
                     pinyin(g.name), dec(Decimal())});
        goods_.push_back(std::move(g));
    }
    insertRows(db_, QStringLiteral("BM_SP"),
               {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("TXM"), QStringLiteral("XH"),
                QStringLiteral("DW"), QStringLiteral("SCCJ"), QStringLiteral("LSJ"), QStringLiteral("JJ"),
                QStringLiteral("SJ1"), QStringLiteral("TDZ"), QStringLiteral("TJF"), QStringLiteral("KCXX"),
                QStringLiteral("LB"), QStringLiteral("JP"), QStringLiteral("QCKC")},
               rows);

    // Members with zero totals, so relative updates add to numbers.
    rows.clear();
    const QVariant zero = dec(Decimal());
    for (int i = 0; i < size_.members; ++i) {
        Member m;
        m.code = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        m.name = rnd_.pick(Surnames) + rnd_.pick(GivenNames) + (rnd_.chance(0.5) ? rnd_.pick(GivenNames) : QString());
        // About one member in ten gets the grade whose level price comes from SJ1 in drawSale.
        m.grade = rnd_.chance(0.1) ? QStringLiteral("售价一") : QStringLiteral("原价");
        // Birthdays fall within 20000 days from 1950-01-01.
        const QDate birthday = QDate(1950, 1, 1).addDays(rnd_.below(20000));
        rows.append({m.code, m.name, QStringLiteral("88%1").arg(i + 1, 8, 10, QLatin1Char('0')),
                     rnd_.chance(0.5) ? QStringLiteral("男") : QStringLiteral("女"),
                     QStringLiteral("13%1").arg(qint64(rnd_.next() % 1000000000ull), 9, 10, QLatin1Char('0')),
                     birthday, Levels[0].name, m.grade, dec(Decimal(1)), zero, zero, zero, zero, zero, zero, zero, true,
                     false, warehouseCode(i % size_.warehouses), pinyin(m.name),
                     QDateTime(size_.firstDay.addDays(-rnd_.below(1000)), QTime(10, 0))});
        members_.push_back(std::move(m));
    }
    insertRows(db_, QStringLiteral("BM_KH"),
               {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("KH"), QStringLiteral("XB"),
                QStringLiteral("DH"), QStringLiteral("SR"), QStringLiteral("JB"), QStringLiteral("JG"),
                QStringLiteral("ZK"), QStringLiteral("ZJF"), QStringLiteral("DXJF"), QStringLiteral("SYJF"),
                QStringLiteral("LJXF"), QStringLiteral("ZHYE"), QStringLiteral("ZHQK"), QStringLiteral("JSRJF"),
                QStringLiteral("TSJ"), QStringLiteral("QF"), QStringLiteral("CKBM"), QStringLiteral("JP"),
                QStringLiteral("RQ")},
               rows);
    tx.commit();
    counts.goods = size_.goods;
    counts.members = size_.members;
    // Runs after goods_ is complete, since the shuffle covers every goods index.
    shufflePopularity();
}

void Generator::loadMasterData()
{
    rules_ = sales::LineRules::sale(2, Decimal::fromVariant(db_.scalar(QStringLiteral("SELECT XJF FROM BM_GSXX")), 4));
    QSqlQuery q = db_.exec(QStringLiteral("SELECT BM, MC, TXM, XH, DW, SCCJ, JJ, LSJ, SJ1, TDZ, TJF FROM BM_SP ORDER BY BM"));
    std::map<QString, Goods> byCode;  // the generator's order: by number within category, then category
    while (q.next()) {
        Goods g;
        g.code = q.value(0).toString();
        g.name = q.value(1).toString();
        g.barcode = q.value(2).toString();
        g.spec = q.value(3).toString();
        g.unit = q.value(4).toString();
        g.maker = q.value(5).toString();
        g.cost = Decimal::fromVariant(q.value(6), 2);
        g.price = Decimal::fromVariant(q.value(7), 2);
        g.price1 = Decimal::fromVariant(q.value(8), 2);
        g.discountable = q.value(9).toBool();
        g.earnsPoints = q.value(10).toBool();
        // The sort key puts the number before the category. With 10 categories, "010001" becomes
        // "000101" and "020001" becomes "000102", restoring generation order so byPopularity_
        // picks the same goods. Supplier is not read and stays 0.
        byCode.emplace(g.code.mid(2) + g.code.left(2), std::move(g));
    }
    for (auto& [key, g] : byCode)
        goods_.push_back(std::move(g));
    // The walk-in member is left out, so member indices cover real members only.
    QSqlQuery m = db_.exec(QStringLiteral("SELECT BM, MC, JG FROM BM_KH WHERE BM <> ? ORDER BY BM"), {sales::WalkInMember});
    while (m.next())
        members_.push_back({m.value(0).toString(), m.value(1).toString(), m.value(2).toString()});
    // The check comes after both reads, so a database without goods still runs the member query
    // before failing.
    if (goods_.empty())
        throw std::runtime_error("the database holds no goods");
    shufflePopularity();
}

Decimal Generator::memberDiscount(int member)
{
    if (member < 0)
        return Decimal(1);
    // The level, and so the discount, moves with the member's points.
    const QVariant zk = db_.scalar(QStringLiteral("SELECT ZK FROM BM_KH WHERE BM = ?"), {memberCode(member)});
    // A NULL ZK prices at the full price (discount 1).
    return zk.isNull() ? Decimal(1) : Decimal::fromVariant(zk, 4);
}

Sale Generator::drawSale(const QDate& day, int lineCount, bool hotRowsOnly)
{
    Sale s;
    // Half the sales go to warehouse 0 outright; the rest spread over all warehouses, 0 included.
    s.warehouse = rnd_.chance(0.5) ? 0 : rnd_.below(size_.warehouses);
    // hotRowsOnly narrows sales to the first 50 members and the 200 most popular goods,
    // concentrating them on few rows.
    const int memberPool = hotRowsOnly ? std::min<int>(int(members_.size()), 50) : int(members_.size());
    if (memberPool > 0 && rnd_.chance(0.6))
        s.member = rnd_.skewed(memberPool);
    // Only member sales can be on credit, about one in twenty.
    s.onCredit = s.member >= 0 && rnd_.chance(0.05);
    // Sales fall between 8:00 and 22:00.
    s.when = QDateTime(day, QTime(8, 0).addSecs(rnd_.below(14 * 3600)));
    const Member* m = s.member >= 0 ? &members_[size_t(s.member)] : nullptr;
    // A level of 1 prices lines at SJ1; any other level, or no member, uses LSJ.
    const int level = m ? sales::priceLevelOfGrade(m->grade).value_or(0) : 0;
    const Decimal discount = memberDiscount(s.member);
    const int goodsPool = hotRowsOnly ? std::min<int>(int(goods_.size()), 200) : int(goods_.size());
    for (int i = 0; i < lineCount; ++i) {
        const int g = byPopularity_[size_t(rnd_.skewed(goodsPool))];
        const Goods& goods = goods_[size_t(g)];
        sales::GoodsPricing pricing;
        pricing.levelPrice = level == 1 ? goods.price1 : goods.price;
        pricing.goodsCost = goods.cost;
        pricing.discountable = goods.discountable;
        pricing.earnsPoints = goods.earnsPoints;
        sales::SalesLine line = sales::filledLine(pricing, discount, sales::CostFromGoodsPrice, rules_);
        const int r = rnd_.below(10);
        // Quantities: 1 in 70% of lines, 2 in 20%, and 3 to 5 in the rest.
        const int quantity = r < 7 ? 1 : r < 9 ? 2 : 3 + rnd_.below(3);
        s.goods.push_back(g);
        s.lines.append(sales::withQuantity(std::move(line), Decimal(quantity), rules_));
    }
    return s;
}

QString Generator::number(int warehouse, const QDate& day, const char* kind)
{
    // The number is saved as soon as it is taken, so the next call for the same cashier and day
    // gets a new one.
    const Numbering who{cashierOf(warehouse), false, day};
    const QString k = QString::fromLatin1(kind);
    const QString id = NextDocumentNumber(db_, who, k);
    SaveDocumentNumber(db_, who, k, id);
    return id;
}

void Generator::post(const char* kind, int warehouse, const QString& id)
{
    PostingSettings settings;
    // Posting refuses to drive stock negative, which is why makeDays orders goods in before the
    // day's sales.
    settings.negativeStockForbidden = true;
    settings.priceDecimals = rules_.priceDecimals;
    const PostingResult r = postDocument(db_, cashierOf(warehouse), *findPostingKind(QString::fromLatin1(kind)), id,
                                         PostingOperation::Approve, settings);
    // A failed posting throws, leaving the day's transaction uncommitted.
    if (!r.posted())
        throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(kind), id, r.failureText()).toStdString());
}

const QStringList SaleLineColumns = {
    QStringLiteral("ID"), QStringLiteral("DJXH"), QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("TXM"),
    QStringLiteral("XH"), QStringLiteral("DW"), QStringLiteral("SCCJ"), QStringLiteral("SCPH"), QStringLiteral("ZQDJ"),
    QStringLiteral("SL"), QStringLiteral("ZK"), QStringLiteral("DJ"), QStringLiteral("JE"), QStringLiteral("JJ"),
    QStringLiteral("ML"), QStringLiteral("TDZ"), QStringLiteral("TJF"), QStringLiteral("TJFJE"), QStringLiteral("MXJF"),
    QStringLiteral("JFGZ"), QStringLiteral("BZ")};

QVariantList saleLineRow(const QString& id, int number, const Goods& g, const sales::SalesLine& l)
{
    // Lines carry batch " " and an empty BZ; TJFJE is NULL when the line has none.
    return {id, number, g.code, g.name, g.barcode, g.spec, g.unit, g.maker, QStringLiteral(" "), dec(l.ZQDJ), dec(l.SL),
            dec(l.ZK), dec(l.DJ), dec(l.JE), dec(l.JJ), dec(l.ML), l.TDZ, l.TJF,
            l.TJFJE ? dec(*l.TJFJE) : QVariant(), dec(l.MXJF), l.JFGZ, QString()};
}

QString Generator::writeSale(const Sale& s, const QDate& day)
{
    const QString id = number(s.warehouse, day, "XSD");
    const QString member = memberCode(s.member);
    const sales::DocumentTotals t = sales::documentTotals(s.lines, member);
    // A credit sale records nothing paid and the whole amount in QK.
    const Decimal cash = s.onCredit ? Decimal() : t.ZJE;
    const QVariant zero = dec(Decimal());
    // SH 'F' inserts the sale unapproved; makeDays approves it by posting, and unapprovedSales
    // leaves it as it is.
    db_.execute(QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SK, ZL, SS, SS_CZ, SS_SK, "
                               "SS_DJQ, QK, HK, ZML, JF, SH, CKBM, CKMC, SJ, JB, MS) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {id, s.when, member, memberName(s.member), cashierName(s.warehouse), cashierName(s.warehouse), dec(t.ZSL),
                 dec(t.ZJE), dec(cash), zero, dec(cash), zero, zero, zero, dec(s.onCredit ? t.ZJE : Decimal()), zero,
                 dec(t.ZML), dec(t.JF), QStringLiteral("F"), warehouseCode(s.warehouse), warehouseName(s.warehouse),
                 s.when.time().toString(QStringLiteral("HH:mm")), QString(), int(sales::SaleMode::Sale)});
    QList<QVariantList> rows;
    for (int i = 0; i < s.lines.size(); ++i)
        rows.append(saleLineRow(id, i + 1, goods_[size_t(s.goods[size_t(i)])], s.lines[i]));
    insertRows(db_, QStringLiteral("XSD_MX"), SaleLineColumns, rows);
    return id;
}

void Generator::writeSalesReturn(const ReturnLine& r, const QDate& day)
{
    const QString id = number(r.warehouse, day, "XTD");
    const QString member = memberCode(r.member);
    const sales::DocumentTotals t = sales::documentTotals({r.line}, member);
    // The refund SF is the whole amount, with nothing owed.
    db_.execute(QStringLiteral("INSERT INTO XTD_ZB (ID, RQ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SF, QK, HK, JF, SH, CKBM, "
                               "CKMC, ZML) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {id, QDateTime(day, QTime(15, 0)), member, memberName(r.member), cashierName(r.warehouse),
                 cashierName(r.warehouse), dec(t.ZSL), dec(t.ZJE), dec(t.ZJE), dec(Decimal()), dec(Decimal()), dec(t.JF),
                 QStringLiteral("F"), warehouseCode(r.warehouse), warehouseName(r.warehouse), dec(t.ZML)});
    insertRows(db_, QStringLiteral("XTD_MX"), SaleLineColumns, {saleLineRow(id, 1, goods_[size_t(r.goods)], r.line)});
    post("XTD", r.warehouse, id);
    // The count is updated only after posting succeeds, like every other stock change here.
    stock_[size_t(r.warehouse)][size_t(r.goods)] += int(r.line.SL.toLongLong());
    ++counts.salesReturns;
}

// Purchase lines (goods, quantity) at the goods' purchase price.
QList<QVariantList> purchaseRows(const QString& id, const std::vector<Goods>& goods,
                                 const std::vector<std::pair<int, int>>& lines, Decimal& total, Decimal& quantity)
{
    QList<QVariantList> rows;
    int n = 0;
    for (const auto& [g, q] : lines) {
        const Goods& item = goods[size_t(g)];
        // Each line's amount is rounded to 2 decimals before summing: a cost of 10.43 × 3 gives
        // 31.29.
        const Decimal amount = (item.cost * q).rounded(2);
        total += amount;
        quantity += q;
        rows.append({id, ++n, item.code, item.name, item.barcode, item.spec, item.unit, item.maker, QStringLiteral(" "),
                     dec(Decimal(q)), dec(item.cost), dec(amount)});
    }
    return rows;
}

const QStringList PurchaseLineColumns = {QStringLiteral("ID"),   QStringLiteral("DJXH"), QStringLiteral("SPBM"),
                                         QStringLiteral("SPMC"), QStringLiteral("TXM"),  QStringLiteral("XH"),
                                         QStringLiteral("DW"),   QStringLiteral("SCCJ"), QStringLiteral("SCPH"),
                                         QStringLiteral("SL"),   QStringLiteral("DJ"),   QStringLiteral("JE")};

void Generator::writeReceipt(int warehouse, int supplier, const std::vector<std::pair<int, int>>& lines, const QDate& day)
{
    const QString id = number(warehouse, day, "RKD");
    // Both totals start at a default Decimal and are accumulated by purchaseRows.
    Decimal total, quantity;
    const QList<QVariantList> rows = purchaseRows(id, goods_, lines, total, quantity);
    // Most receipts are paid at once; the others stay owed to the supplier.
    const bool owed = rnd_.chance(0.3);
    db_.execute(QStringLiteral("INSERT INTO RKD_ZB (ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SF, QK, HK, SH, CKBM, CKMC) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {id, QDateTime(day, QTime(7, 30)), supplierCode(supplier), supplierName(supplier), cashierName(warehouse),
                 cashierName(warehouse), dec(quantity), dec(total), dec(owed ? Decimal() : total),
                 dec(owed ? total : Decimal()), dec(Decimal()), QStringLiteral("F"), warehouseCode(warehouse),
                 warehouseName(warehouse)});
    insertRows(db_, QStringLiteral("RKD_MX"), PurchaseLineColumns, rows);
    post("RKD", warehouse, id);
    for (const auto& [g, q] : lines)
        stock_[size_t(warehouse)][size_t(g)] += q;
    ++counts.receipts;
}

void Generator::writePurchaseReturn(int warehouse, int supplier, const std::vector<std::pair<int, int>>& lines,
                                    const QDate& day)
{
    const QString id = number(warehouse, day, "THD");
    Decimal total, quantity;
    const QList<QVariantList> rows = purchaseRows(id, goods_, lines, total, quantity);
    // The supplier pays back the whole amount (SS), leaving nothing owed.
    db_.execute(QStringLiteral("INSERT INTO THD_ZB (ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SS, QK, HK, SH, CKBM, CKMC) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {id, QDateTime(day, QTime(17, 0)), supplierCode(supplier), supplierName(supplier), cashierName(warehouse),
                 cashierName(warehouse), dec(quantity), dec(total), dec(total), dec(Decimal()), dec(Decimal()),
                 QStringLiteral("F"), warehouseCode(warehouse), warehouseName(warehouse)});
    insertRows(db_, QStringLiteral("THD_MX"), PurchaseLineColumns, rows);
    post("THD", warehouse, id);
    for (const auto& [g, q] : lines)
        stock_[size_t(warehouse)][size_t(g)] -= q;
    ++counts.purchaseReturns;
}

void Generator::makeDays(const Progress& progress)
{
    // Every warehouse starts empty, like the opening stock written with the goods.
    stock_.assign(size_t(size_.warehouses), std::vector<int>(goods_.size(), 0));
    qint64 made = 0;
    for (int d = 0; d < size_.days; ++d) {
        const QDate day = size_.firstDay.addDays(d);
        // The targets are cumulative so that division remainders spread over the days: 1000 lines
        // over 3 days give 333, 666 and 1000.
        const qint64 target = size_.salesLines * (d + 1) / size_.days;

        std::vector<Sale> sales;
        while (made < target) {
            // Each sale gets 1 to 9 lines, capped at what the day still needs.
            const int lines = int(std::min<qint64>(1 + rnd_.below(9), target - made));
            sales.push_back(drawSale(day, lines, false));
            made += lines;
        }
        // Sorting by time makes posting follow the clock, so stock is consumed in the order sales
        // happen.
        std::sort(sales.begin(), sales.end(), [](const Sale& a, const Sale& b) { return a.when < b.when; });

        // What the day takes out of each warehouse: sales, then goods sent back to suppliers.
        std::map<std::pair<int, int>, int> need;
        // Demand per (warehouse, goods) for the whole day, so a single morning receipt covers it.
        for (const Sale& s : sales)
            for (size_t i = 0; i < s.goods.size(); ++i)
                need[{s.warehouse, s.goods[i]}] += int(s.lines[int(i)].SL.toLongLong());
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> sentBack;  // (warehouse, supplier)
        // On the first of a month, each warehouse gets three tries at sending goods back.
        if (day.day() == 1) {
            for (int w = 0; w < size_.warehouses; ++w)
                for (int k = 0; k < 3; ++k) {
                    const int g = rnd_.below(int(goods_.size()));
                    const int q = 1 + rnd_.below(3);
                    const int left = stock_[size_t(w)][size_t(g)] - need[{w, g}];
                    // A return is drawn only when at least 5 units stay after the day's sales and
                    // the return itself.
                    if (left < q + 5)
                        continue;
                    need[{w, g}] += q;
                    sentBack[{w, goods_[size_t(g)].supplier}].push_back({g, q});
                }
        }
        // The goods that would run short arrive in the morning, by supplier.
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> orders;
        for (const auto& [key, quantity] : need) {
            const auto [w, g] = key;
            const int have = stock_[size_t(w)][size_t(g)];
            if (have >= quantity)
                continue;
            // The order covers the shortfall plus 12 to 48 spare units: a need of 7 with 3 on hand
            // orders between 16 and 52.
            const int order = quantity - have + 12 * (1 + rnd_.below(4));
            orders[{w, goods_[size_t(g)].supplier}].push_back({g, order});
        }

        // One transaction per day; a throw from any posting leaves that day uncommitted.
        db::Transaction tx(db_);
        // Receipts come first, then the sales in time order, then the sales returns due today, and
        // last the purchase returns, whose quantities were already reserved in need.
        for (const auto& [key, lines] : orders)
            writeReceipt(key.first, key.second, lines, day);
        for (const Sale& s : sales) {
            const QString id = writeSale(s, day);
            post("XSD", s.warehouse, id);
            for (size_t i = 0; i < s.goods.size(); ++i)
                stock_[size_t(s.warehouse)][size_t(s.goods[i])] -= int(s.lines[int(i)].SL.toLongLong());
            ++counts.sales;
            counts.salesLines += s.lines.size();
            // About one sale in a hundred has a line brought back within a week.
            if (rnd_.chance(0.01)) {
                const int i = rnd_.below(int(s.lines.size()));
                returns_[day.addDays(1 + rnd_.below(7))].push_back({s.warehouse, s.member, s.goods[size_t(i)], s.lines[i]});
            }
        }
        if (auto it = returns_.find(day); it != returns_.end()) {
            for (const ReturnLine& r : it->second) {
                ReturnLine back = r;
                // The line is refilled under the sales-return rules, with the same price decimals,
                // points unit and quantity.
                back.line = sales::withQuantity(r.line, r.line.SL, sales::LineRules::salesReturn(rules_.priceDecimals,
                                                                                                   rules_.pointsUnit));
                writeSalesReturn(back, day);
            }
            returns_.erase(it);
        }
        for (const auto& [key, lines] : sentBack)
            writePurchaseReturn(key.first, key.second, lines, day);
        tx.commit();
        // Progress is reported after each committed day, as lines made against the total.
        if (progress)
            progress(made, size_.salesLines);
    }
}

QStringList Generator::unapprovedSales(int count, int lines)
{
    // The sales are dated the day after the last generated day.
    const QDate day = size_.firstDay.addDays(size_.days);
    QStringList ids;
    db::Transaction tx(db_);
    // These sales are written but not posted, so they stay unapproved.
    for (int i = 0; i < count; ++i)
        ids << writeSale(drawSale(day, lines, true), day);
    tx.commit();
    return ids;
}

}  // namespace

ShopSize ShopSize::scaled(double factor) const
{
    ShopSize s = *this;
    // Each count is scaled and rounded, but kept at least at its floor.
    auto times = [factor](qint64 n, qint64 least) { return std::max<qint64>(least, qint64(std::llround(double(n) * factor))); };
    // At least one goods per category, so each category code is used.
    s.goods = int(times(goods, categories));
    s.members = int(times(members, 1));
    s.suppliers = int(times(suppliers, 1));
    // At least one line per day, so each day's cumulative target grows by at least one.
    s.salesLines = times(salesLines, days);
    return s;
}

QString cashierOf(int warehouse)
{
    // Warehouse 0's cashier is "001".
    return QStringLiteral("%1").arg(warehouse + 1, 3, 10, QLatin1Char('0'));
}

GeneratedCounts generateShop(db::Database& db, const ShopSize& size, const Progress& progress)
{
    Generator g(db, size);
    // Master data must exist before makeDays draws goods and members.
    g.makeMasterData();
    g.makeDays(progress);
    return g.counts;
}

QStringList addUnapprovedSales(db::Database& db, const ShopSize& size, int count, int lines)
{
    Generator g(db, size);
    // Reloads goods and members instead of creating them, so the popularity order matches the one
    // used in generation.
    g.loadMasterData();
    return g.unapprovedSales(count, lines);
}

}  // namespace lanxu::shop
