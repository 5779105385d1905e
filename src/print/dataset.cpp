/*
 * Implements the data sources that templates read. TableData answers from rows kept in memory.
 * ItemModelData maps field numbers through a column list, fixed at construction, onto a Qt item
 * model. ReportData keeps borrowed pointers to sets under case-insensitive names, beside a
 * callback for variables.
 */
#include "print/dataset.h"

#include "print/display_format.h"

#include <QAbstractItemModel>

namespace lanxu::print {

QString DataSet::displayText(int row, int field) const
{
    return plainText(value(row, field));
}

int DataSet::fieldIndex(QStringView name) const
{
    const int n = fieldCount();
    // A linear scan; when two field names differ only in case, the first one wins.
    for (int i = 0; i < n; ++i) {
        if (QStringView(fieldName(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TableData::TableData(QStringList fields, std::vector<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

void TableData::addRow(QVariantList values)
{
    rows_.push_back(std::move(values));
}

void TableData::setCaption(int field, const QString& caption)
{
    // Grows the list with empty captions, which fieldCaption treats as no caption; setting field 3
    // on an empty list adds four entries.
    while (captions_.size() <= field)
        captions_.append(QString());
    captions_[field] = caption;
}

QVariant TableData::value(int row, int field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // A field past the end of a short row yields an invalid QVariant through QList::value.
    return rows_[size_t(row)].value(field);
}

QString TableData::fieldCaption(int field) const
{
    const QString c = captions_.value(field);
    return c.isEmpty() ? fieldName(field) : c;
}

ItemModelData::ItemModelData(const QAbstractItemModel& model, std::vector<int> columns) : model_(model)
{
    // The column count is read only here, so columns the model gains later do not become fields.
    // Listed columns outside the model are dropped; duplicates are kept.
    const int n = model.columnCount();
    if (columns.empty()) {
        for (int c = 0; c < n; ++c)
            columns_.push_back(c);
    } else {
        for (int c : columns)
            if (c >= 0 && c < n)
                columns_.push_back(c);
    }
}

int ItemModelData::rowCount() const
{
    return model_.rowCount();
}

QString ItemModelData::fieldName(int field) const
{
    const int c = column(field);
    if (c < 0)
        return {};
    // A non-empty UserRole header takes precedence; the display text is the fallback.
    const QVariant name = model_.headerData(c, Qt::Horizontal, Qt::UserRole);
    if (name.isValid() && !name.toString().isEmpty())
        return name.toString();
    return model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString ItemModelData::fieldCaption(int field) const
{
    const int c = column(field);
    return c >= 0 ? model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

QVariant ItemModelData::value(int row, int field) const
{
    const int c = column(field);
    return c >= 0 ? model_.data(model_.index(row, c), Qt::EditRole) : QVariant();
}

QString ItemModelData::displayText(int row, int field) const
{
    const int c = column(field);
    if (c < 0)
        return {};
    const QModelIndex idx = model_.index(row, c);
    const QVariant check = model_.data(idx, Qt::CheckStateRole);
    // A check-box column without display text prints a tick when checked; unchecked and partly
    // checked cells give empty text.
    if (check.isValid() && !model_.data(idx, Qt::DisplayRole).isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    return model_.data(idx, Qt::DisplayRole).toString();
}

void ReportData::addDataSet(const QString& name, const DataSet& data)
{
    for (auto& [n, set] : sets_) {
        // Adding a name again replaces the pointer but keeps the first spelling and the first
        // position.
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            set = &data;
            return;
        }
    }
    sets_.emplace_back(name, &data);
}

const DataSet* ReportData::dataSet(QStringView name) const
{
    for (const auto& [n, set] : sets_) {
        if (QStringView(n).compare(name, Qt::CaseInsensitive) == 0)
            return set;
    }
    return nullptr;
}

QStringList ReportData::dataSetNames() const
{
    QStringList out;
    for (const auto& s : sets_)
        out << s.first;
    return out;
}

QVariant ReportData::variable(const QString& name) const
{
    // Without a callback, every variable is unknown.
    return variables_ ? variables_(name) : QVariant();
}

}  // namespace lanxu::print
