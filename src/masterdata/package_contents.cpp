/*
 * Builds the batch-edited contents list of BM_TX for one package and fills it from the goods list
 * BM_SP. load() opens the goods and reads the package names from BM_TXLB. choosePackage() turns a
 * chosen name into its code and reopens the contents on it; only after that do requirePackage()
 * and addGoods() let rows be added. The hook installed in the constructor gives every row added to
 * the contents the current package in LB.
 */
#include "masterdata/package_contents.h"

#include "base/operator_ui.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lanxu::masterdata {

CodeTableSpec packageContentsSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBM_TX");
    s.caption = QStringLiteral("套系明细");
    s.table = QStringLiteral("BM_TX");
    // The single placeholder is the package code, which choosePackage() passes when it reopens the
    // list with this SQL.
    s.sql = QStringLiteral("select * from bm_tx where lb=? order by xh, bm");
    s.posting = Posting::Batch;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 80},
        {QStringLiteral("MC"), QStringLiteral("名称"), 170},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 70},
        {QStringLiteral("LB"), QStringLiteral("类别"), 60},
    };
    s.navigator = NavigatorButtons::InsertDelete;
    s.placement = Placement::pictureAreaLess(4, 4);
    s.failureText = PackageSaveFailedText;
    return s;
}

PackageContents::PackageContents(db::Database& db, QObject* parent)
    : QObject(parent), db_(db), contents_(packageContentsSpec(), db), goods_(db), goodsModel_(&goods_)
{
    // The goods grid is only a source to pick rows from, so its model takes no edits.
    goodsModel_.setReadOnly(true);
    // Every row added to the contents belongs to the chosen package.
    contents_.onRowAdded = [this](int row) { contents_.list().setValue(row, u"LB", package_); };
}

void PackageContents::setDialogParent(QWidget* w)
{
    dialogParent_ = w;
    contents_.setDialogParent(w);
}

bool PackageContents::load()
{
    goods_.open(QStringLiteral("BM_SP"), QStringLiteral("select * from bm_sp"));
    names_.clear();
    try {
        QSqlQuery q = db_.exec(QStringLiteral("select * from bm_txlb"));
        // The column's position is looked up once, so the loop reads each name by index.
        const int mc = q.record().indexOf(QStringLiteral("mc"));
        while (q.next())
            names_ << q.value(mc).toString();
    } catch (const db::DbError&) {
        // Names read before the failure are dropped, so packageNames() is empty after a failed
        // load.
        names_.clear();
        ui().message(NoPackagesText, QStringLiteral("提示"), MsgIcon::Information, dialogParent_);
        return false;
    }
    return true;
}

void PackageContents::choosePackage(const QString& name)
{
    // package_ is set before the list is reopened, so rows added afterwards take the new code in
    // LB.
    package_ = db_.scalar(QStringLiteral("select bm from bm_txlb where mc=?"), {name}).toString();
    contents_.open(contents_.spec().sql, {package_});
}

bool PackageContents::requirePackage()
{
    // Only choosePackage() opens the contents list here, so an open list stands for a chosen
    // package.
    if (contents_.list().isOpen())
        return true;
    ui().message(ChoosePackageFirstText, QStringLiteral("提示"), MsgIcon::Warning, dialogParent_);
    return false;
}

int PackageContents::addGoods(int goodsRow)
{
    // An out-of-range goods row, such as -1, adds nothing and shows no message.
    if (goodsRow < 0 || goodsRow >= goods_.rowCount())
        return -1;
    if (!requirePackage())
        return -1;
    // A negative row means the append was refused; otherwise the row already has LB from the hook.
    const int row = contents_.appendRow();
    if (row < 0)
        return -1;
    db::RecordSet& list = contents_.list();
    list.setValue(row, u"BM", goods_.value(goodsRow, u"BM"));
    list.setValue(row, u"MC", goods_.value(goodsRow, u"MC"));
    // The unit price is taken from the goods' LSJ column, and the quantity starts at 1.
    list.setValue(row, u"DJ", goods_.value(goodsRow, u"LSJ"));
    list.setValue(row, u"SL", 1);
    return row;
}

}  // namespace lanxu::masterdata
