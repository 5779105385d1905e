/*
 * A small dialog with one progress bar whose text is shown; callers set the range, show it and
 * push positions, and reaching the maximum closes it.
 */
#include "masterdata/progress_window.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace lanxu::masterdata {

Tformspzx::Tformspzx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tformspzx"));
    setWindowTitle(QStringLiteral("工作进度"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(ProgressBar1);
    resize(360, 60);
}

void Tformspzx::setMinimum(int value)
{
    ProgressBar1->setMinimum(value);
}

void Tformspzx::setMaximum(int value)
{
    ProgressBar1->setMaximum(value);
}

void Tformspzx::setPosition(int value)
{
    ProgressBar1->setValue(value);
    // Reaching the maximum closes the dialog, so a caller that stops short must close it itself.
    if (value == ProgressBar1->maximum())
        close();
}

}  // namespace lanxu::masterdata
