#pragma once
// Table model over a RecordSet: display formats, check-box columns, read-only columns,
// an in-memory row filter and footer sums over the rows shown.

#include "db/recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>
#include <vector>

namespace lanxu::db {

struct ColumnFormat {
    QString title;         // header text; empty: the column name
    int decimals = -1;     // Decimal columns: fixed decimals shown; -1: as stored
    bool readOnly = false;
    bool checkBox = false;       // bool columns, or text columns holding trueText/falseText
    QString trueText;            // for text check boxes: "T"
    QString falseText;           // for text check boxes: "F"
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
};

class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordSetModel(RecordSet* rs, QObject* parent = nullptr);

    RecordSet* recordSet() const { return rs_; }

    void setFormat(QStringView column, const ColumnFormat& f);
    ColumnFormat format(int column) const;
    // The format set for a column name, also before the record set is open.
    ColumnFormat format(QStringView column) const;
    void setReadOnly(bool ro) { readOnly_ = ro; }
    bool isReadOnly() const { return readOnly_; }
    // Asked before an edit through the model (the operator's typing) is stored; false refuses it
    // and the cell keeps its value. Values set on the record set directly are not asked.
    void setEditCheck(std::function<bool(int sourceRow, int column, const QVariant& value)> check)
    {
        editCheck_ = std::move(check);
    }
    // Called by an edit check that refuses the value with a reason told to the operator (rather
    // than taking it some other way): the cell's editor keeps the cursor there for another try.
    void refuseEdit() { refused_ = true; }
    // Whether the last edit through the model was refused that way.
    bool editRefused() const { return refused_; }

    // Keeps only the rows for which the predicate holds; an empty function shows all rows.
    void setRowFilter(std::function<bool(const RecordSet&, int row)> keep);
    // Keeps rows where any of the columns contains the text, compared without case;
    // an empty text shows all rows. '%' and '_' are ordinary characters.
    void setContainsFilter(const QStringList& columns, const QString& text);
    bool isFiltered() const { return bool(filter_); }

    // Record-set row of a model row, and back (-1 when filtered out).
    int sourceRow(int modelRow) const;
    int modelRow(int sourceRow) const;

    // Sum of a column over the rows shown.
    Decimal columnSum(int column) const;

    // Text shown for a value of a column (also used by printing and export).
    QString displayText(int sourceRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Text typed into a number or date cell: the value to store, or why it is refused (a number
    // the column cannot hold is out of range; an empty text empties the cell). Other columns
    // take the text as it stands.
    enum class Typed { Ok, NotANumber, OutOfRange, NotADate };
    Typed typedValue(int column, const QString& text, QVariant* value) const;
    // Typed text goes through typedValue(); a refused text leaves the cell as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void sumsChanged();

private:
    void rebuild();
    bool keeps(int sourceRow) const;

    QPointer<RecordSet> rs_;
    QHash<QString, ColumnFormat> formats_;
    bool readOnly_ = false;
    std::function<bool(const RecordSet&, int)> filter_;
    std::function<bool(int, int, const QVariant&)> editCheck_;
    bool refused_ = false;
    std::vector<int> rows_;  // shown record-set rows when filtered
};

}  // namespace lanxu::db
