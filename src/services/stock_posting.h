#pragma once
// Approval and cancellation of documents: the stock rows, party balances and approval flag of a
// document move together in one transaction, or not at all.
//
// A posting
//   1. flips the approval flag with a guard (UPDATE ... SET SH='T' WHERE ID=? AND SH is not 'T';
//      exactly one row, else another workstation approved it first; cancellation the mirror),
//   2. reads the header and the lines from the database (never from a window),
//   3. asks the kind for each line's stock moves, creates the missing stock rows and locks every
//      row the document touches in key order (SELECT ... FOR UPDATE on PostgreSQL; SQLite holds
//      the write lock from BEGIN IMMEDIATE), so two postings never wait on each other in a circle,
//   4. moves the rows line by line through applyStockMove(), the one place every posted line
//      passes, recomputing the average cost, applying the negative-stock rule and writing the
//      move's row of the movement ledger (db/movement_ledger.h; a cancellation removes the
//      document's rows),
//   5. runs the kind's steps after the lines (party balances by relative updates, registers),
//   6. commits. Warnings are handed back to be shown after the commit.
//
// Kinds are rows of the table in posting_kinds.cpp. A kind names its tables and gives two
// functions: the stock moves of one line, and the steps after the lines. Moves are written as on
// approval; a cancellation applies them with the opposite sign.

#include "base/decimal.h"
#include "db/database.h"
#include "db/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lanxu {

enum class PostingOperation { Approve, Cancel };

// "审核通过" or "取消审核".
QString postingOperationName(PostingOperation op);

// What the rules read from the settings and the login state.
struct PostingSettings {
    bool negativeStockForbidden = false;  // [xsd] NOFKC "T"
    int priceDecimals = 2;                // PriceDecimals

    // From "Default.ini" and the login state of the running program.
    static PostingSettings current();
};

// What a stock row below zero does after a line when negative stock is forbidden.
enum class NegativeStock {
    Allow,   // nothing
    Warn,    // the text is shown after the commit; the posting goes on
    Refuse,  // the posting fails with the text and is rolled back
};

// Texts of the negative-stock rules.
inline const QString RefusedNegativeStockText = QStringLiteral("当前行数量不足，操作后库存将为负！");
inline const QString NegativeStockWarningText = QStringLiteral("当前行数量不足，销售库存为负！");

// How one line moves one stock row, written as on approval.
struct StockMove {
    QString warehouse;
    QString goods;
    QString batch;       // empty counts as " " (no batch)
    QVariant expiry;     // copied into YXQZ when set and the batch is not " "
    Decimal quantity;    // KCSL +=
    Decimal value;       // KCJE +=
    Decimal held;        // JCSL += (deposits)
    // On approval KCJE := this instead of += value (stocktaking sets the counted value);
    // a cancellation still takes 'value' off.
    std::optional<Decimal> valueOnApproval;
    // A line column that keeps, on approval, what this move actually changed KCJE by, so that a
    // cancellation can take exactly that off; empty: nothing kept.
    QString keepMovedValue;
    // CBJJ := KCJE / valuedQuantity(KCSL, JCSL), add-half-then-cut, while any unit carries value.
    int costPlaces = 2;
    NegativeStock negative = NegativeStock::Allow;
    QString negativeText;
};

class Posting;

// One kind of document that is posted.
struct PostingKind {
    QString headerTable;    // "RKD_ZB"
    QString lineTable;      // "RKD_MX"; empty: a document without lines
    QString lineOrder = QStringLiteral("DJXH");  // columns of the line order ("DJLX, DJ_ID")
    QString settledColumn;  // "HK": no cancellation while it is not 0; empty: no such rule
    bool cancelNeedsRight = true;  // other right "12"
    // Adds the stock moves of one line (Posting::line(row, ...)) with Posting::moveStock().
    std::function<void(Posting&, int line)> lineMoves;
    // Runs after the stock moves, inside the transaction: Posting::moveBalance(), registers.
    std::function<void(Posting&)> afterLines;
};

// The result of postDocument().
struct PostingResult {
    enum class Status { Posted, NoCancelRight, Failed };
    Status status = Status::Failed;
    PostingOperation operation = PostingOperation::Approve;
    QString reason;        // why it failed
    QStringList warnings;  // to show after the commit, in order

    bool posted() const { return status == Status::Posted; }
    // "审核通过失败！" + reason.
    QString failureText() const;
    // "审核通过成功！" / "取消审核成功！".
    QString successText() const;
};

inline const QString NoCancelRightText = QStringLiteral("您没有权限取消审核，请联系管理员！");

// The operator (by code) may cancel an approval of the kind: other right "12" where the kind asks.
bool mayCancel(db::Database& db, const QString& operatorCode, const PostingKind& kind);

// Approves or cancels the document 'id' of 'kind' for the operator (rights by operator code).
// Never throws for a failure of the posting itself: every failure rolls the whole posting back
// and comes back as Failed with its reason.
PostingResult postDocument(db::Database& db, const QString& operatorCode, const PostingKind& kind,
                           const QString& id, PostingOperation op, const PostingSettings& settings);

// A posting under way, handed to the kind's functions.
class Posting {
public:
    Posting(db::Database& db, const PostingKind& kind, const QString& id, PostingOperation op,
            const PostingSettings& settings);
    ~Posting();

    db::Database& db() { return db_; }
    const PostingSettings& settings() const { return settings_; }
    PostingOperation operation() const { return op_; }
    bool approving() const { return op_ == PostingOperation::Approve; }
    // +1 on approval, -1 on cancellation.
    int sign() const { return approving() ? 1 : -1; }
    QString documentId() const { return id_; }

    // The stored header and lines (lines in the kind's line order); empty numbers count as 0.
    QVariant header(QStringView column) const;
    QString headerText(QStringView column) const;
    Decimal headerDecimal(QStringView column) const;
    int lineCount() const;
    QVariant line(int row, QStringView column) const;
    QString lineText(int row, QStringView column) const;
    Decimal lineDecimal(int row, QStringView column) const;

    // Adds a stock move of the current line (only from PostingKind::lineMoves).
    void moveStock(StockMove move);
    // Moves a party's balances relative to their stored values: column += sign() * amount, empty
    // counting as 0, in one statement. The table and columns must be of the schema. Fails the
    // posting unless exactly one row moved (an unknown supplier or member), with 'missingText'
    // ("%1" the code) when given.
    void moveBalance(const QString& table, const QString& code,
                     const std::vector<std::pair<QString, Decimal>>& amounts, const QString& missingText = {});
    // Fails the posting with 'text' unless the row 'code' of 'table' holds at least 'amount' in
    // 'column' (empty counting as 0). The row stays locked until the posting ends, so two
    // workstations cannot both take the same amount.
    void requireAtLeast(const QString& table, const QString& code, const QString& column, const Decimal& amount,
                        const QString& text);
    // Fails the posting with the reason; everything is rolled back.
    [[noreturn]] void fail(const QString& reason);
    // A text shown after the commit.
    void warn(const QString& text);

    // Runs the posting; throws PostingFailed or DbError (postDocument catches both).
    QStringList run();

private:
    struct StockRow;
    struct PendingMove {
        StockMove move;
        int line = 0;
        StockRow* row = nullptr;
        int number = 0;  // 1, 2, ... in the document
        Decimal movedValue;  // what the move changed KCJE by (set by applyStockMove)
    };
    void flipApproval();
    void readDocument();
    void lockStockRows();
    void clearLedger();
    void applyStockMove(PendingMove& pending);
    void writeLedgerRow(const PendingMove& pending);
    void writeStockRows();
    void writeKeptValues();

    db::Database& db_;
    const PostingKind& kind_;
    QString id_;
    PostingOperation op_;
    PostingSettings settings_;
    db::RecordSet header_;
    db::RecordSet lines_;
    std::vector<PendingMove> moves_;
    std::vector<std::unique_ptr<StockRow>> rows_;
    int currentLine_ = -1;
    QStringList warnings_;
    QString ledgerInsert_;
    bool ledgerBindsQuantity_ = false;
};

// The units of a stock row that carry its value KCJE: those not held on deposit, KCSL - JCSL (a
// deposit takes its units' value out of KCJE but keeps them in KCSL). The average cost CBJJ is
// KCJE over them, and a value set from a unit price is that price times them.
Decimal valuedQuantity(const Decimal& quantity, const Decimal& held);
// The same over the columns of a KC_KCDTB row in SQL, each after 'alias' and a dot when given.
QString valuedQuantitySql(const QString& alias = {});

// The reason a posting stopped.
class PostingFailed : public std::runtime_error {
public:
    explicit PostingFailed(const QString& reason);
    QString reason() const { return reason_; }

private:
    QString reason_;
};

// The move of a goods line's stock row in the document's warehouse: warehouse, goods, batch and
// expiry filled in, the amounts left to the kind.
StockMove goodsLineMove(Posting& p, int line);
// Lines without goods were dropped by the save; one still stored moves nothing.
bool lineHasGoods(Posting& p, int line);

// The kinds of posted documents, by number kind ("RKD", "THD", ...); nullptr when unknown.
const PostingKind* findPostingKind(QStringView numberKind);

}  // namespace lanxu
