#pragma once
// The member picker Txzkh ("客户选择") and the supplier picker Txzghs ("供货商选择"): created at
// start-up, shown modally by their callers, which set CallerTag (and, for members, Warehouse)
// first and may put a search text into the filter box. A double click, "+" or Enter hands the
// row under the cursor back through the hand-back registered for the tag in callerTags("Txzkh")
// or callerTags("Txzghs") and closes; a tag without one writes nothing and closes. The list is
// read again at every showing, on the connection of that moment.

#include "services/picker.h"
#include "ui/picker_window.h"

namespace lanxu::masterdata {

class PartyPicker : public PickerWindow {
    Q_OBJECT
public:
    QString CallerTag;

    // The list while the picker is shown, else nullptr.
    PickerController* list() const { return list_; }

    // "保存[&S]": writes what is pending in one transaction and shows "保存成功！"; a failure is
    // rolled back silently (the grid is read-only, so nothing is pending).
    void BitBtn_saveClick();

protected:
    PartyPicker(QWidget* parent, const QString& name, const QString& caption, QStringList filterColumns);
    // Opens the list of this showing. Throws DbError.
    virtual void openList(PickerController& list) = 0;

    void takeChoice() override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QStringList filterColumns_;
    PickerController* list_ = nullptr;
};

// Member picker. With MembersByWarehouse "T" it offers the members of Warehouse and the walk-in
// customer "999", otherwise every member.
class Txzkh : public PartyPicker {
    Q_OBJECT
public:
    explicit Txzkh(QWidget* parent);
    QString Warehouse;

protected:
    void openList(PickerController& list) override;
};

// Supplier picker.
class Txzghs : public PartyPicker {
    Q_OBJECT
public:
    explicit Txzghs(QWidget* parent);

protected:
    void openList(PickerController& list) override;
};

}  // namespace lanxu::masterdata
