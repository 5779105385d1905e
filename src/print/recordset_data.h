#pragma once
// Record sets as print datasets: all rows of a RecordSet, or the rows a RecordSetModel shows
// (its filter applied) with the model's titles and display texts.

#include "db/recordset.h"
#include "db/recordset_model.h"
#include "print/dataset.h"

class QHeaderView;

namespace lanxu::print {

class RecordSetData : public DataSet {
public:
    explicit RecordSetData(const db::RecordSet& rs) : rs_(rs) {}
    int rowCount() const override { return rs_.rowCount(); }
    int fieldCount() const override { return rs_.columnCount(); }
    QString fieldName(int field) const override { return rs_.columnNames().value(field); }
    QVariant value(int row, int field) const override { return rs_.value(row, field); }

private:
    const db::RecordSet& rs_;
};

// With a column list only those columns take part, in its order (a grid passes the columns it
// shows, so a column hidden for lack of a right does not print). Field names are the record set's column names,
// values its stored values.
class RecordSetModelData : public ItemModelData {
public:
    explicit RecordSetModelData(const db::RecordSetModel& model, std::vector<int> columns = {})
        : ItemModelData(model, std::move(columns)), model_(model)
    {
    }
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    QString displayText(int row, int field) const override;

private:
    const db::RecordSetModel& model_;
};

}  // namespace lanxu::print
