/*
 * Adds member handling to a goods document window: member lookup by code, the F1, F2 and F6 keys,
 * focus rules around the walk-in member's name box KHMC, price-column rights and the rows of the
 * goods chooser. Members are searched in app().db() with the login's warehouse settings; a search
 * that finds nothing clears the party and returns the cursor to KHBM.
 */
#include "documents/member_goods_window.h"

#include "base/operator_ui.h"
#include "documents/counter_drawer.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "session/rights.h"
#include "ui/grid/column_setup.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace lanxu::documents {

MemberGoodsWindow::MemberGoodsWindow(QWidget* owner, GoodsDocumentWindowConfig config)
    : GoodsDocumentWindow(owner, std::move(config))
{
}

bool MemberGoodsWindow::hasOtherRight(const char* right)
{
    // The right code goes in as Latin-1 text, such as "14", which applyLineRights uses for the
    // price columns.
    return rights().hasOtherRight(QString::fromLatin1(right), RightsSource::Login);
}

bool MemberGoodsWindow::memberEditable() const
{
    // The member can change only on an open document that is not approved.
    return document().isOpen() && !document().isApproved();
}

QList<sales::MemberRow> MemberGoodsWindow::searchMembers(const QString& code)
{
    const LoginState& login = app().login();
    // MemberSearchMode "F" and MembersByWarehouse "T" set the search's two flags, and the login's
    // default warehouse is passed as well.
    const QList<sales::MemberRow> members =
        sales::findMembers(app().db(), code, MemberSearchMode == QLatin1String("F"),
                           login.MembersByWarehouse == QLatin1String("T"), login.DefaultWarehouse);
    if (members.isEmpty()) {
        ui().message(QStringLiteral("您所输入的编码不存在！"), login::applicationTitle(), MsgIcon::None, this);
        setParty(QString(), QString());
        focusToTypeOver(KHBM);
    }
    return members;
}

bool MemberGoodsWindow::memberKey(int key)
{
    switch (key) {
    case Qt::Key_F1:
        guarded(this, [this] { newClicked(); });
        return true;
    case Qt::Key_F2:
        // F2 is consumed even while khxz is disabled.
        if (khxz->isEnabled())
            guarded(this, [this] { khxzClicked(); });
        return true;
    case Qt::Key_F6:
        guarded(this, [this] { openCounterDrawer(this); });
        return true;
    default:
        return false;
    }
}

void MemberGoodsWindow::lookUpLeftMember(const std::function<void()>& lookUp)
{
    // memberBoxLeft_ is set while lookUp runs and restored afterwards, even when lookUp throws, so
    // a nested call leaves the outer value in place.
    const bool before = std::exchange(memberBoxLeft_, true);
    try {
        lookUp();
    } catch (...) {
        memberBoxLeft_ = before;
        throw;
    }
    memberBoxLeft_ = before;
}

void MemberGoodsWindow::focusToWalkInName()
{
    // The name box is skipped only during a lookup that left the member box by some key other than
    // Tab.
    if (!memberBoxLeft_ || partyLeftByTab())
        focusToTypeOver(KHMC);
}

QWidget* MemberGoodsWindow::partyEnteredFocus()
{
    // For the walk-in member, focus goes to KHMC when it takes Tab focus; otherwise the base
    // window decides.
    if (document().header().text(0, document().spec().partyCode) == sales::WalkInMember && takesTabFocus(this, KHMC))
        return KHMC;
    return GoodsDocumentWindow::partyEnteredFocus();
}

void MemberGoodsWindow::applyLineRights()
{
    grid::HideCostColumns(DBGridEh1);
    // Without right "14" the four price columns become read-only with the palette's Light
    // background; with it they get an invalid QColor instead.
    const bool prices = hasOtherRight("14");
    for (const char16_t* c : {u"ZQDJ", u"ZK", u"DJ", u"JE"}) {
        DBGridEh1->setColumnReadOnly(QStringView(c), !prices);
        DBGridEh1->setColumnBackground(QStringView(c), prices ? QColor() : palette().color(QPalette::Light));
    }
}

QString MemberGoodsWindow::weighedGoodsName() const
{
    const int row = currentLine();
    // A current line out of range, such as -1 when no line is selected, gives an empty name.
    if (row < 0 || row >= document().lines().rowCount())
        return QString();
    return document().lines().text(row, u"SPMC");
}

QVariantMap MemberGoodsWindow::goodsChooserRow(const sales::GoodsHit& g)
{
    QVariantMap m;
    m.insert("BM", g.BM);
    m.insert("MC", g.MC);
    m.insert("XH", g.XH);
    m.insert("DW", g.DW);
    m.insert("TXM", g.TXM);
    m.insert("SCCJ", g.SCCJ);
    // Missing stock and prices go in as a null QVariant, not zero; the six prices map in order to
    // LSJ and SJ1 to SJ5.
    m.insert("KCSL", g.KCSL ? QVariant::fromValue(*g.KCSL) : QVariant());
    m.insert("CBJJ", QVariant::fromValue(g.CBJJ));
    const char* prices[] = {"LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"};
    for (int i = 0; i < 6; ++i)
        m.insert(QString::fromLatin1(prices[i]), g.prices[i] ? QVariant::fromValue(*g.prices[i]) : QVariant());
    m.insert("TDZ", g.TDZ ? QStringLiteral("是") : QStringLiteral("否"));
    m.insert("TJF", g.TJF ? QStringLiteral("是") : QStringLiteral("否"));
    m.insert("JFGZ", g.JFGZ);
    m.insert("SCPH", g.SCPH);
    m.insert("YXQZ", g.YXQZ);
    m.insert("JJ", QVariant::fromValue(g.JJ));
    return m;
}

}  // namespace lanxu::documents
