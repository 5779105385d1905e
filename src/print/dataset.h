#pragma once
// Named tables of values that print templates read: rows x fields, a field found by its name
// without regard to case. Adapters wrap the program's record sets and Qt item models.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

class QAbstractItemModel;

namespace lanxu::print {

class DataSet {
public:
    virtual ~DataSet() = default;

    virtual int rowCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // Heading of a field in a table print; the field name unless the source has a title.
    virtual QString fieldCaption(int field) const { return fieldName(field); }
    // The text a grid shows for a value; by default the value without a display format.
    virtual QString displayText(int row, int field) const;

    // Case-insensitive; -1 when the set has no such field.
    int fieldIndex(QStringView name) const;
};

// Rows held in memory: print sets built in code, company record, tests.
class TableData : public DataSet {
public:
    TableData() = default;
    explicit TableData(QStringList fields, std::vector<QVariantList> rows = {});

    void addRow(QVariantList values);
    void setCaption(int field, const QString& caption);
    void clear() { rows_.clear(); }

    int rowCount() const override { return int(rows_.size()); }
    int fieldCount() const override { return int(fields_.size()); }
    QString fieldName(int field) const override { return fields_.value(field); }
    QVariant value(int row, int field) const override;
    QString fieldCaption(int field) const override;

private:
    QStringList fields_;
    QStringList captions_;
    std::vector<QVariantList> rows_;
};

// A Qt item model. Field names come from the horizontal header's Qt::UserRole when the model
// gives one, else from its display text; values are the edit role, display text the display
// role. With a header view only the columns it shows take part, in their visual order.
class ItemModelData : public DataSet {
public:
    // 'columns' are the model columns that take part, in order; empty means all of them.
    explicit ItemModelData(const QAbstractItemModel& model, std::vector<int> columns = {});

    int rowCount() const override;
    int fieldCount() const override { return int(columns_.size()); }
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    QString fieldCaption(int field) const override;
    QString displayText(int row, int field) const override;

protected:
    // The model column of a field; -1 outside the fields.
    int column(int field) const { return field >= 0 && field < fieldCount() ? columns_[size_t(field)] : -1; }

private:
    const QAbstractItemModel& model_;
    std::vector<int> columns_;
};

// The data a template is rendered with: datasets by name (without case) and variables asked by
// name through a callback that returns an invalid QVariant for a name it does not know.
class ReportData {
public:
    using VariableFn = std::function<QVariant(const QString& name)>;

    // The dataset must outlive the rendering.
    void addDataSet(const QString& name, const DataSet& data);
    const DataSet* dataSet(QStringView name) const;
    QStringList dataSetNames() const;

    void setVariables(VariableFn fn) { variables_ = std::move(fn); }
    QVariant variable(const QString& name) const;

private:
    std::vector<std::pair<QString, const DataSet*>> sets_;
    VariableFn variables_;
};

}  // namespace lanxu::print
