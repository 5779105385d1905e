/*
 * Adds one goods item from a non-modal window that stays on top of its owner. The category combo
 * is filled on the first showing, and choosing a category shows its code and proposes the next
 * goods code. "添加并退出" checks the category, the code and both prices, inserts the bm_sp row, and
 * hands the code and the typed quantity to the hand-back given at creation. open reuses the dialog
 * an owner already has, so each owner shows at most one. pointsRule_ holds the chosen category's
 * points rule from the choice until a clear and is written with the row.
 */
#include "masterdata/quick_new_goods.h"

#include "ui/bound_box.h"

#include "base/operator_ui.h"
#include "masterdata/next_code.h"
#include "services/pinyin.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lanxu::masterdata {

std::vector<CategoryRow> categoriesWithRules(db::Database& db)
{
    std::vector<CategoryRow> out;
    QSqlQuery q = db.exec(QStringLiteral("select BM, MC, JFGZ from BM_SPLB order by BM"));
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

QString nextGoodsCode(db::Database& db, const QString& category)
{
    // max returns NULL for a category with no goods, and toString turns that into an empty string
    // before NextCode sees it.
    const QString greatest = db.scalar(QStringLiteral("select max(bm) from bm_sp where lb=?"), {category}).toString();
    return NextCode(greatest, category);
}

TNEWBM_SP::TNEWBM_SP(QWidget* owner, db::Database& db, QuickGoodsHandBack handBack)
    : QDialog(owner, Qt::Window | Qt::WindowStaysOnTopHint), db_(db), handBack_(std::move(handBack))
{
    setObjectName(QStringLiteral("TNEWBM_SP"));
    setWindowTitle(QStringLiteral("快速添加新商品窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // Every box gets the filter, so Enter and '+' act the same in all of them.
        e->installEventFilter(this);
        return e;
    };
    TJ_LB = new QComboBox(this);
    TJ_LB->setObjectName(QStringLiteral("TJ_LB"));
    TJ_LB->installEventFilter(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    // Edit1 only shows the chosen category's code and cannot take focus, so Enter skips it;
    // BitBtn1Click uses its text as the category.
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setFixedWidth(80);
    auto* category = new QHBoxLayout;
    category->addWidget(TJ_LB, 1);
    category->addWidget(Edit1);
    form->addRow(QStringLiteral("商品类别："), category);
    // Pairs each box with its object name and label; this order is the order of the form rows.
    const std::pair<QLineEdit**, std::pair<const char*, const char16_t*>> boxes[] = {
        {&TJ_BM, {"TJ_BM", u"商品编码："}}, {&TJ_MC, {"TJ_MC", u"商品名称："}},
        {&TJ_TXM, {"TJ_TXM", u"条形码："}},  {&TJ_XH, {"TJ_XH", u"型号："}},
        {&TJ_DW, {"TJ_DW", u"单位："}},      {&TJ_SCCJ, {"TJ_SCCJ", u"其他属性："}},
        {&TJ_BZ, {"TJ_BZ", u"备注："}},      {&TJ_JJ, {"TJ_JJ", u"进价："}},
        {&TJ_LSJ, {"TJ_LSJ", u"零售价："}},  {&TJ_SL, {"TJ_SL", u"数量："}},
    };
    for (const auto& [box, names] : boxes) {
        *box = edit(names.first);
        // TJ_BM is BM_SP.BM, TJ_MC is MC ...
        limitToColumn(*box, u"BM_SP", QString::fromLatin1(names.first).mid(3));
        form->addRow(QString::fromUtf16(names.second), *box);
    }

    BitBtn1 = new QPushButton(QStringLiteral("添加并退出"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("清空退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // activated fires only on a user's choice and not on setCurrentIndex, so emptying the combo in
    // loadCategories or clearBoxes does not run TJ_LBChange.
    connect(TJ_LB, &QComboBox::activated, this, &TNEWBM_SP::TJ_LBChange);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &TNEWBM_SP::BitBtn2Click);
}

TNEWBM_SP* TNEWBM_SP::open(QWidget* owner, db::Database& db, QuickGoodsHandBack handBack)
{
    // Only a direct child of the owner is reused, and the reused dialog keeps its first hand-back,
    // dropping the one passed here. Without an owner, a new dialog is made every time.
    auto* dialog = owner ? owner->findChild<TNEWBM_SP*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dialog)
        dialog = new TNEWBM_SP(owner, db, std::move(handBack));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void TNEWBM_SP::showEvent(QShowEvent* e)
{
    // Categories are loaded and the window is centred only on the first showing; later showings
    // keep the list and the position.
    if (!loaded_) {
        loaded_ = true;
        loadCategories();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centres a frame of at least the hinted size on the primary screen's available area.
            QRect frame(QPoint(0, 0), sizeHint().expandedTo(size()));
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(e);
}

void TNEWBM_SP::loadCategories()
{
    TJ_LB->clear();
    // On a failure, the categories added before it stay in the combo and the warning names the
    // error; the dialog remains usable.
    try {
        // The code travels with each name, so two categories of one name stay apart.
        for (const CategoryRow& c : categoriesWithRules(db_))
            TJ_LB->addItem(c.name, QVariantList{c.code, c.pointsRule});
    } catch (const std::exception& e) {
        ui().message(QStringLiteral("无法读取商品类别！") + exceptionText(e), QStringLiteral("提示"), MsgIcon::Warning,
                     this);
    }
    // No category starts out chosen, so Edit1 stays empty and BitBtn1Click asks for a choice.
    TJ_LB->setCurrentIndex(-1);
}

void TNEWBM_SP::TJ_LBChange(int index)
{
    if (index < 0)
        return;
    // The item data is the category's code and points rule as set in loadCategories; a missing
    // entry reads as an empty string.
    const QVariantList data = TJ_LB->itemData(index).toList();
    Edit1->setText(data.value(0).toString());
    pointsRule_ = data.value(1).toString();
    if (!TJ_BM->text().isEmpty())
        return;  // a typed code stays
    // The proposal uses the category code just put in Edit1; an empty proposal leaves the code box
    // empty.
    guarded(this, [this] { TJ_BM->setText(nextGoodsCode(db_, Edit1->text())); });
}

std::optional<Decimal> TNEWBM_SP::price(QLineEdit* box, const QString& label)
{
    const QString text = box->text().trimmed();
    // An empty box counts as price 0, so a goods item with no retail price typed is stored with 0.
    if (text.isEmpty())
        return Decimal(0);
    std::optional<Decimal> value;
    try {
        // An overflowing number is treated like a text that is no number.
        value = Decimal::parse(text);
    } catch (const std::overflow_error&) {
    }
    if (!value) {
        ui().message(label + QStringLiteral("必须是数字！"), QStringLiteral("提示"), MsgIcon::Warning, this);
        box->setFocus();
        box->selectAll();
    }
    return value;
}

bool TNEWBM_SP::BitBtn1Click()
{
    // Checked in this order: category, code, purchase price, retail price. The first failure stops
    // the add and focuses its box where one applies.
    if (Edit1->text().isEmpty()) {
        ui().message(QStringLiteral("请选择商品类别！"), QStringLiteral("提示"), MsgIcon::Information, this);
        return false;
    }
    const QString code = TJ_BM->text().trimmed();
    if (code.isEmpty()) {
        ui().message(QStringLiteral("请输入商品编码！"), QStringLiteral("提示"), MsgIcon::Information, this);
        TJ_BM->setFocus();
        return false;
    }
    const std::optional<Decimal> purchase = price(TJ_JJ, QStringLiteral("进价"));
    if (!purchase)
        return false;
    const std::optional<Decimal> retail = price(TJ_LSJ, QStringLiteral("零售价"));
    if (!retail)
        return false;
    auto taken = [this] {
        ui().message(CodeTakenText, QStringLiteral("提示"), MsgIcon::Information, this);
        TJ_BM->clear();
        TJ_BM->setFocus();
    };
    bool added = false;
    guarded(this, [&] {
        // The code is looked up first, so a taken code is reported without trying the insert.
        if (db_.scalar(QStringLiteral("select bm from bm_sp where bm=?"), {code}).isValid()) {
            taken();
            return;
        }
        try {
            // TDZ and TJF are written as true. LB gets the category code from Edit1, JP the pinyin
            // initials of the name, and JFGZ the chosen category's points rule.
            db_.execute(QStringLiteral("insert into bm_sp (BM, MC, JJ, LSJ, TXM, XH, DW, SCCJ, BZ, TDZ, TJF, LB, JP, JFGZ) "
                                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {code, TJ_MC->text(), QVariant::fromValue(*purchase), QVariant::fromValue(*retail),
                         TJ_TXM->text(), TJ_XH->text(), TJ_DW->text(), TJ_SCCJ->text(), TJ_BZ->text(), true, true,
                         Edit1->text(), PinyinInitials(TJ_MC->text()), pointsRule_});
        } catch (const db::DbError& e) {
            // Any other database error goes on to guarded; only a duplicate key is shown as a
            // taken code.
            if (!e.isDuplicateKey())
                throw;
            taken();  // added at another workstation meanwhile
            return;
        }
        added = true;
    });
    if (!added)
        return false;
    // The quantity and the hand-back are copied before BitBtn2Click, which empties TJ_SL and
    // closes the window. The quantity goes back as typed, unchecked.
    const QString quantity = TJ_SL->text();
    const QuickGoodsHandBack handBack = handBack_;
    BitBtn2Click();
    if (handBack)
        handBack(code, quantity);
    return true;
}

void TNEWBM_SP::clearBoxes()
{
    // Setting index -1 does not emit activated, so no code is proposed.
    TJ_LB->setCurrentIndex(-1);
    for (QLineEdit* box : {Edit1, TJ_BM, TJ_MC, TJ_TXM, TJ_XH, TJ_DW, TJ_SCCJ, TJ_BZ, TJ_JJ, TJ_LSJ, TJ_SL})
        box->clear();
    // Cleared along with the category, so the rule of an earlier choice cannot outlive it.
    pointsRule_.clear();
}

void TNEWBM_SP::BitBtn2Click()
{
    clearBoxes();
    close();
}

bool TNEWBM_SP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // '+' adds from any box. The key is consumed, so it can never be typed into a box.
        if (key == Qt::Key_Plus) {
            BitBtn1Click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lanxu::masterdata
