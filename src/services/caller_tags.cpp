/*
 * Keeps, per picker name, a registry of tag hand-backs and one show function, both in
 * function-local static maps whose entries are created on first lookup. PickedRow copies one row
 * of a record set with field lookup that ignores case.
 */
#include "services/caller_tags.h"

#include <map>
#include <utility>

namespace lanxu {

// A row out of range gives a PickedRow with no fields, so every lookup yields an invalid QVariant
// or empty text.
PickedRow PickedRow::of(const db::RecordSet& list, int row)
{
    PickedRow out;
    if (row < 0 || row >= list.rowCount())
        return out;
    out.fields_ = list.columnNames();
    for (int c = 0; c < list.columnCount(); ++c)
        out.values_ << list.value(row, c);
    return out;
}

int PickedRow::indexOf(QStringView field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (QStringView(fields_[i]).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PickedRow::value(QStringView field) const
{
    const int i = indexOf(field);
    return i < 0 ? QVariant() : values_[i];
}

QString PickedRow::text(QStringView field) const
{
    const QVariant v = value(field);
    // Null and invalid values both give empty text; a Decimal uses its own toString.
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

Decimal PickedRow::decimal(QStringView field) const
{
    return Decimal::fromVariant(value(field));
}

// Replaces a field matched without case, else appends it, so "mc" overwrites an existing "MC".
void PickedRow::set(const QString& field, const QVariant& value)
{
    const int i = indexOf(field);
    if (i >= 0) {
        values_[i] = value;
        return;
    }
    fields_ << field;
    values_ << value;
}

// An empty hand-back removes the tag.
void CallerTagRegistry::set(const QString& tag, HandBack handBack)
{
    if (handBack)
        handBacks_.insert(tag, std::move(handBack));
    else
        handBacks_.remove(tag);
}

bool CallerTagRegistry::handBack(const QString& tag, const PickedRow& row) const
{
    const auto it = handBacks_.constFind(tag);
    if (it == handBacks_.constEnd())
        return false;
    // A copy: the hand-back may register again while it runs.
    const HandBack run = it.value();
    run(row);
    return true;
}

namespace {

std::map<QString, CallerTagRegistry>& registries()
{
    static std::map<QString, CallerTagRegistry> all;
    return all;
}

std::map<QString, PickerShow>& shows()
{
    static std::map<QString, PickerShow> all;
    return all;
}

}  // namespace

// operator[] creates a missing registry. std::map keeps the returned reference valid while other
// pickers are added.
CallerTagRegistry& callerTags(const QString& picker)
{
    return registries()[picker];
}

// Returns the previous show so that a caller can restore it.
PickerShow setPickerShow(const QString& picker, PickerShow show)
{
    PickerShow& slot = shows()[picker];
    return std::exchange(slot, std::move(show));
}

bool showPicker(const QString& picker, const PickerCall& call)
{
    const auto it = shows().find(picker);
    if (it == shows().end() || !it->second)
        return false;
    // A copy, so the show may replace itself while it runs.
    const PickerShow show = it->second;
    return show(call);
}

}  // namespace lanxu
