#pragma once
// What the document controllers share: one header row and its lines, loaded by number, the
// approval state, the unsaved-changes flag, the write in one transaction (an approved document
// writes only the date, the handled-by and the remark), the approval and its cancellation through
// the posting service, delete unless approved and the close question. A kind of document
// (GoodsDocument, the settlement documents) fills in what differs through the protected hooks.

#include "base/operator_ui.h"
#include "db/database.h"
#include "db/recordset.h"
#include "services/stock_posting.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanxu {

// What a document is checked for before it is written.
enum class DocumentCheck { Save, Approve, Print };

// The tables and texts of a kind of header document.
struct HeaderDocumentKind {
    QString numberKind;     // "RKD": numbering, and the posting kind of that name
    QString headerTable;    // "RKD_ZB"
    QString lineTable;      // "RKD_MX"
    QString partyCode;      // header column of the party code: "GHSBM"; empty: none
    QString partyName;      // "GHSMC"
    QString lineOrder;      // "DJXH": the order the lines are read in
    QString deleteRefusal;  // the plain message of a delete refused while approved
    MsgIcon closeIcon = MsgIcon::Information;  // of the close question
};

class HeaderDocument : public QObject {
    Q_OBJECT
public:
    ~HeaderDocument() override;

    const HeaderDocumentKind& kind() const { return kind_; }
    db::Database& database() { return db_; }
    db::RecordSet& header() { return header_; }
    db::RecordSet& lines() { return lines_; }
    const db::RecordSet& header() const { return header_; }
    const db::RecordSet& lines() const { return lines_; }

    // A document is on screen (after load or new).
    bool isOpen() const { return header_.isOpen() && header_.rowCount() == 1; }
    QString number() const { return number_; }
    bool isNew() const { return newDocument_; }
    bool hasUnsavedChanges() const { return unsaved_; }
    void setUnsavedChanges(bool on) { unsaved_ = on; }
    // Lines added, changed or removed, or header edits of a stored document, not yet written:
    // what starting another document would drop. (The unsaved flag is set by every load.)
    bool hasTypedChanges() const;
    // The stored approval flag as last read; an empty flag counts as "F".
    bool isApproved() const { return approved_; }

    // "新增": the next number of the operator, loaded as a new document with the kind's defaults,
    // then handled-by and prepared-by from the operator's employee row (by name). Returns the number.
    QString newDocument();
    // Loads a number (a bound parameter): its header and lines.
    virtual void load(const QString& number) = 0;
    // No document on screen.
    virtual void close();
    // Reads the stored approval flag again.
    bool refreshApproval();

    // Date, handled-by and remark always; the other header columns only while not approved.
    // False (nothing changed) when refused or no document is open.
    virtual bool setHeader(QStringView column, const QVariant& value);

    // The kind's checks before save, approval or print, with their messages.
    virtual bool check(DocumentCheck purpose) = 0;
    // Save: the checks, then write(). True when saved.
    bool save();
    // Writes header and lines in one transaction, after the kind's preparations. A new document
    // whose number another document took meanwhile is written under the next free number, and
    // the clerk told. Shows "保存失败！" and the reason on failure. True when written.
    bool write();
    // "审核通过" (Approve) or "取消审核" (Cancel): the cancel right, the checks, the write,
    // then the posting and the kind's messages of the outcome. A write that fails is told as
    // the operation's failure; a document that another workstation approved or cancelled first
    // is told once, by the posting's refusal, and shown as stored. True when posted.
    bool approve(PostingOperation op);
    // "删除": refused while approved; otherwise header and lines go in one transaction.
    virtual bool deleteDocument();
    // The close question; true when the window may close.
    bool confirmClose();

    // The header columns an approved document still writes: date, handled-by and remark.
    static bool columnOpenWhenApproved(QStringView column);

signals:
    // The document on screen changed (loaded, new, closed, approved, cancelled, deleted).
    void documentChanged();
    void approvalChanged(bool approved);

protected:
    HeaderDocument(db::Database& db, HeaderDocumentKind kind, QObject* parent);

    // Opens header and lines of 'number' with the computations held off.
    void openRows(const QString& number);
    // Ends a load: computations on, the header in editing (as the close question expects), the
    // approval read, documentChanged.
    void loaded();
    // write() for a save (no operation) or before an approval or a cancellation.
    bool writeBefore(std::optional<PostingOperation> op);
    // Deletes the lines whose 'column' is empty.
    void dropLinesWithout(QStringView column);
    // A message with the program's title as caption.
    static void plainMessage(const QString& text);

    // The number "新增" takes for the next number; default: the next number itself.
    virtual QString freeNumber(const QString& next) { return next; }
    // Header defaults of a new document before the handled-by.
    virtual void newDocumentDefaults() {}
    // Before a write, with the computations held off: lines dropped, columns filled.
    virtual void prepareWrite() = 0;
    // The amounts again, after prepareWrite().
    virtual void recompute() = 0;
    // In the write's transaction, after an approved document's open columns were written.
    virtual void openColumnsWritten() {}
    // Reads the stored document again after an approved document was written.
    virtual void rereadApproved() = 0;
    // The outcome of a posting: refused or failed, or posted.
    virtual void postingFailed(const PostingResult& result) = 0;
    virtual void posted(const PostingResult& result) = 0;

    db::Database& db_;
    const HeaderDocumentKind kind_;
    db::RecordSet header_;
    db::RecordSet lines_;
    QString number_;
    bool newDocument_ = false;
    bool unsaved_ = false;
    bool approved_ = false;
    bool computing_ = false;
};

}  // namespace lanxu
