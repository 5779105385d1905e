#pragma once
// The filter box of the list windows: "过滤：" and the box Edit_filter, appended to a button row.

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace lanxu {

QLineEdit* addFilterBox(QHBoxLayout* row, QWidget* owner, int width = 160);

}  // namespace lanxu
