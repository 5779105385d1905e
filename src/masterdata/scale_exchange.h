#pragma once
// The label-scale exchange: the goods shown in the goods window go into the scale software's
// table t_base_merchandise, in a database named by [DZC] sjdz (an SQLite file). The scale's
// database belongs to the scale software, so it gets a plain connection of its own: no journal
// mode or other setting of ours is put on it.

#include "db/recordset_model.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lanxu::masterdata {

inline const QString EmptyBarcodeText = QStringLiteral("表格中有条形码为空的商品,请输入后重试！");

// The scale database file: [DZC] sjdz; its default "F" stands for "DHsyAscale/mscale.db" in the
// program folder.
QString scaleDatabaseFile();

// One row of t_base_merchandise.
struct ScaleRow {
    int plu = 0;        // mplu_no
    QString name;       // mname1, up to 60 characters
    QString code;       // mcode, up to 7 characters
    double price = 0;   // mprice, a floating-point column of the scale software
    std::optional<int> label;  // madv5; empty while no label prefix is set
};

// A goods row that the scale cannot take; what() is the reason.
class ScaleRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A goods row without a barcode.
class EmptyBarcode : public std::runtime_error {
public:
    EmptyBarcode() : std::runtime_error("empty barcode") {}
};

// The scale rows of the goods shown, by column name: mplu_no and mcode from TXM, mname1 from
// MC, mprice from LSJ, madv5 from 'label' ([CZ] BZ, typed as "条码标志" in "电子称设置"; an
// empty label leaves madv5 empty). Rows are read up to the first one without a code BM. Throws
// EmptyBarcode for a row without a barcode, ScaleRowError for a value the scale's columns cannot
// hold.
std::vector<ScaleRow> scaleRowsOf(const db::RecordSetModel& shown, const QString& label);

class ScaleDatabase {
public:
    // Opens the file; throws std::runtime_error when it cannot be opened.
    explicit ScaleDatabase(const QString& file);
    ~ScaleDatabase();
    ScaleDatabase(const ScaleDatabase&) = delete;
    ScaleDatabase& operator=(const ScaleDatabase&) = delete;

    QSqlDatabase handle() const;
    // "delete from t_base_merchandise". Throws std::runtime_error.
    void clear();
    // Appends the rows in one transaction: all or none. Throws std::runtime_error.
    void import(const std::vector<ScaleRow>& rows);

private:
    QString name_;
};

}  // namespace lanxu::masterdata
