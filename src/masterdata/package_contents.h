#pragma once
// The package contents window's rules (TBM_TX): the packages to choose from, the goods list,
// and the contents of the chosen package, edited in batch.

#include "masterdata/code_table.h"

#include <QStringList>
#include <memory>

namespace lanxu::masterdata {

inline const QString NoPackagesText = QStringLiteral("请先在“基础资料-套系名称”中输入至少一个套系");
inline const QString PackageSaveFailedText = QStringLiteral("提交超时，请退出重新操作");
inline const QString ChoosePackageFirstText = QStringLiteral("请先选择套系！");

// The description of the contents list (without its package condition).
CodeTableSpec packageContentsSpec();

class PackageContents : public QObject {
    Q_OBJECT
public:
    explicit PackageContents(db::Database& db, QObject* parent = nullptr);

    // Opens the goods list and reads the package names. When the packages cannot be read,
    // "请先在“基础资料-套系名称”中输入至少一个套系" is shown and false returned. Throws when the
    // goods cannot be read.
    bool load();
    QStringList packageNames() const { return names_; }

    // Choosing a package by name: its code becomes the current package and the contents list is
    // (re)opened on it. Throws DbError.
    void choosePackage(const QString& name);
    QString currentPackage() const { return package_; }

    // True when a package is chosen; otherwise the operator is told to choose one first.
    bool requirePackage();

    // Double click on a goods row: appends a contents row (BM, MC, DJ = LSJ, SL = 1; LB = the
    // current package, as every row added to the contents). Before a package is chosen nothing is added and the operator is told.
    // The new contents row, or -1.
    int addGoods(int goodsRow);

    CodeTableController& contents() { return contents_; }
    db::RecordSet& goods() { return goods_; }
    db::RecordSetModel& goodsModel() { return goodsModel_; }
    void setDialogParent(QWidget* w);

private:
    db::Database& db_;
    CodeTableController contents_;
    db::RecordSet goods_;
    db::RecordSetModel goodsModel_;
    QStringList names_;
    QString package_;
    QPointer<QWidget> dialogParent_;
};

}  // namespace lanxu::masterdata
