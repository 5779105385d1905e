/*
 * Sets up the points redemption document and its window. pointsRedemptionSpec describes the DJFD
 * document, computes each line's JF from SL and the goods' unit points, and refuses an approval
 * whose lines need more than the member's stored remaining points. TDXJFD adds the
 * available-points box TYE, looks up members by the typed code, fills lines from BM_JFSP and opens
 * the points goods picker. A static pointer holds the last window created, for existing().
 */
#include "cash/points_redemption.h"

#include "base/operator_ui.h"
#include "cash/points_goods.h"
#include "services/caller_tags.h"
#include "services/points_posting.h"
#include "services/sales/sales_lookup.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "ui/documents/document_columns.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace lanxu::cash {

namespace {

// Typing exactly this code sets findMembers' third argument.
const QString WalkInCustomer = QStringLiteral("999");

// QPointer turns null once the window is destroyed, so existing() then gives nullptr.
QPointer<TDXJFD>& instance()
{
    static QPointer<TDXJFD> window;
    return window;
}

// readOnly columns are filled by FillSP or lineAmount rather than typed; sum marks SL and JF for
// totals.
grid::GridColumn col(const char* field, const char* title, int width, bool readOnly = false, bool sum = false)
{
    return documentColumn(field, title, width, readOnly, -1, sum);
}

GoodsDocumentWindowConfig redemptionConfig()
{
    GoodsDocumentWindowConfig c;
    c.name = QStringLiteral("TDXJFD");
    c.caption = QStringLiteral("兑换积分单");
    c.printCode = QStringLiteral("djf");
    c.document = pointsRedemptionSpec();
    c.totalLabel = QStringLiteral("总积分：");
    c.partyLabel = QStringLiteral("客    户：");
    c.warehouse = false;
    c.preparedBy = false;
    c.goodsEntry = false;
    c.columns = {col("SPBM", "商品编码", 100),     col("SPMC", "商品名称", 180, true),
                 col("DW", "单位", 60, true),       col("SL", "数量", 70, false, true),
                 col("JF", "积分", 80, true, true), col("BZ", "备注", 160)};
    return c;
}

QString pointsText(const Decimal& d)
{
    return d.normalized().toString();
}

}  // namespace

Decimal unitPoints(db::Database& db, const QString& code)
{
    // Scale 4 matches the rounding of a line's JF in lineAmount.
    return Decimal::fromVariant(db.scalar(QStringLiteral("SELECT JF FROM BM_JFSP WHERE BM = ?"), {code}), 4);
}

GoodsDocumentSpec pointsRedemptionSpec()
{
    GoodsDocumentSpec s;
    s.numberKind = QStringLiteral("DJFD");
    s.headerTable = QStringLiteral("DJF_ZB");
    s.lineTable = QStringLiteral("DJF_MX");
    s.partyCode = QStringLiteral("KHBM");
    s.partyName = QStringLiteral("KH");
    s.defaultPartyCode = QStringLiteral("MR_KH");
    s.defaultPartyName = QStringLiteral("MR_KHMC");
    s.total = QStringLiteral("BCJF");
    s.totalAmount = QStringLiteral("JF");
    s.computeOwed = false;
    s.operatorWarehouseOnSave = true;
    s.approvalCaption = QStringLiteral("提示");
    // Runs for any line edit but acts only on SL, and reads the unit points from BM_JFSP each
    // time. Example: SL 3 with unit points 12.5 gives JF 37.5, rounded to four places.
    s.lineAmount = [](db::RecordSet& lines, int row, QStringView column, int) {
        if (column.compare(u"SL", Qt::CaseInsensitive) != 0)
            return;
        const Decimal unit = unitPoints(lines.database(), lines.text(row, u"SPBM"));
        lines.setValue(row, u"JF", QVariant::fromValue((lines.decimal(row, u"SL") * unit).rounded(4)));
    };
    // An approval (not a cancel) first: the points on screen may be stale, the stored remaining
    // points decide (and the posting checks them again with the member row locked).
    s.check = [](GoodsDocument& doc, DocumentCheck purpose) {
        // Only approving a document that is not yet approved is checked. Example: lines totalling
        // 800 JF against 500 stored remaining points show NotEnoughPointsText and stop the
        // approval. A cancel goes straight to checkPartyAndLines.
        if (purpose == DocumentCheck::Approve && !doc.isApproved() &&
            doc.lines().sum(u"JF") > storedRemainingPoints(doc.database(), doc.header().text(0, u"KHBM"))) {
            ui().message(NotEnoughPointsText, login::applicationTitle());
            return false;
        }
        return doc.checkPartyAndLines();
    };
    return s;
}

TDXJFD::TDXJFD(QWidget* owner) : GoodsDocumentWindow(owner, redemptionConfig())
{
    // Each new window replaces the stored pointer.
    instance() = this;
    TYE = new QLineEdit(this);
    TYE->setObjectName(QStringLiteral("TYE"));
    TYE->setReadOnly(true);
    // TYE only shows values and takes no focus.
    TYE->setFocusPolicy(Qt::NoFocus);
    headerLayout()->addWidget(new QLabel(QStringLiteral("可兑换积分："), this), 1, 2);
    headerLayout()->addWidget(TYE, 1, 3);
    // The available points belong to the member looked up for this number.
    connect(&document(), &GoodsDocument::documentChanged, this, [this] {
        // TYE is cleared when another number is loaded and kept when the same document only
        // changes.
        if (document().number() != shownNumber_)
            TYE->clear();
        shownNumber_ = document().number();
    });
}

TDXJFD::~TDXJFD() = default;

TXZJFSP* TDXJFD::picker() const
{
    return picker_;
}

TDXJFD* TDXJFD::existing()
{
    return instance();
}

void TDXJFD::setMember(const QString& code, const QString& name, const Decimal& remaining)
{
    // Refused on a closed or approved document, so a late hand-back from the picker cannot change
    // an approved party.
    if (!document().isOpen() || document().isApproved())
        return;
    setParty(code, name);
    TYE->setText(pointsText(remaining));
}

void TDXJFD::partyCodeEntered(const QString& code)
{
    if (!document().isOpen() || document().isApproved())
        return;
    const LoginState& login = app().login();
    // The search follows the login's setting that limits members by warehouse.
    const auto rows = sales::findMembers(app().db(), code, code == WalkInCustomer,
                                         login.MembersByWarehouse == QLatin1String("T"), login.DefaultWarehouse);
    // An unknown code empties the party and TYE and puts focus back on KHBM for retyping.
    if (rows.isEmpty()) {
        ui().message(QStringLiteral("您所输入的编码不存在！"), login::applicationTitle());
        setParty(QString(), QString());
        TYE->clear();
        focusToTypeOver(KHBM);
        return;
    }
    if (rows.size() > 1) {
        // The member held so far is not the one meant: nothing is saved for it unless chosen.
        setParty(QString(), QString());
        TYE->clear();
        // Several matches open the member picker with tag TDXD and the typed code; its choice
        // comes back through setMember.
        showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TDXD"), login.DefaultWarehouse, code, this});
        return;
    }
    // A single match is taken with its stored remaining points.
    setMember(rows.front().code, rows.front().name, storedRemainingPoints(app().db(), rows.front().code));
}

void TDXJFD::khxzClicked()
{
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TDXD"), app().login().DefaultWarehouse, QString(), this});
}

void TDXJFD::FillSP(const QString& text, bool append)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines())
        return;
    // When 'append' is set or there is no current line, a new line is added and made current in
    // the grid.
    int row = append ? -1 : currentLine();
    if (row < 0) {
        row = doc.appendLine();
        grid()->setCurrentRow(row);
    }
    QSqlQuery q = app().db().exec(QStringLiteral("SELECT BM, MC, DW, JF FROM BM_JFSP WHERE BM = ?"), {text});
    if (!q.next()) {
        ui().message(UnknownPointsGoodsText, QStringLiteral("提示"), MsgIcon::Information, this);
        // A code without points goods removes the line used, including one appended just now.
        doc.deleteLine(row);
        return;
    }
    // The points goods' name and unit are as long as the goods master's: cut to the line's columns.
    const QVariantMap texts = goodsLineTexts(
        doc.kind().lineTable,
        {{QStringLiteral("BM"), q.value(0)}, {QStringLiteral("MC"), q.value(1)}, {QStringLiteral("DW"), q.value(2)}});
    // Copies the cut code, name and unit into the line columns of the same meaning.
    for (const char16_t* column : {u"SPBM", u"SPMC", u"DW"})
        doc.setLine(row, QStringView(column), texts.value(QString::fromUtf16(column)));
    // JF starts as the unit points, matching SL 1.
    doc.setLine(row, u"JF", QVariant::fromValue(Decimal::fromVariant(q.value(3), 4)));
    doc.setLine(row, u"SL", QVariant::fromValue(Decimal(1)));
}

void TDXJFD::ShowSP()
{
    if (!document().canEditLines())
        return;
    if (!picker_) {
        // The picker is created once and kept; because the QPointer clears when the picker is
        // destroyed, a new one is made on the next call. Its choice fills the current line.
        picker_ = new TXZJFSP(this, [this](const QString& code) {
            guarded(this, [&] { FillSP(code, false); });
        });
    }
    picker_->show();
    picker_->raise();
    picker_->activateWindow();
}

}  // namespace lanxu::cash
