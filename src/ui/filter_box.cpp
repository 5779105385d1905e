/*
 * Appends '过滤：' and a fixed-width box to the end of 'row' after a 12-pixel gap; both are children
 * of 'owner', and the box is returned for the caller to wire.
 */
#include "ui/filter_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace lanxu {

QLineEdit* addFilterBox(QHBoxLayout* row, QWidget* owner, int width)
{
    row->addSpacing(12);
    auto* label = new QLabel(QStringLiteral("过滤："), owner);
    label->setObjectName(QStringLiteral("Label_filter"));
    row->addWidget(label);
    auto* box = new QLineEdit(owner);
    box->setObjectName(QStringLiteral("Edit_filter"));
    box->setFixedWidth(width);
    label->setBuddy(box);
    row->addWidget(box);
    return box;
}

}  // namespace lanxu
