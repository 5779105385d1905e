/*
 * Turns edits of the number box into opens of the window. changed() opens any text that differs
 * from the number on screen. edited() covers an edit that left the text equal to that number.
 * reopen() serves Enter and setNumber. Each path first asks active(), so text the window puts
 * there while it fills its boxes opens nothing.
 */
#include "ui/documents/number_box.h"

#include "ui/focus_rules.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace lanxu {

NumberBox::NumberBox(QLineEdit* box, Handlers handlers) : QObject(box), box_(box), h_(std::move(handlers))
{
    connect(box_, &QLineEdit::textEdited, this, &NumberBox::edited);
    connect(box_, &QLineEdit::textChanged, this, &NumberBox::changed);
}

void NumberBox::changed(const QString& text)
{
    if (h_.active() && text != h_.number())
        h_.open(text);
}

// The two tests split on text == number, so a single edit reaches open through only one of them.
void NumberBox::edited(const QString& text)
{
    // An edit that left the text as it was emits no change of its own (textEdited comes first).
    if (h_.active() && !text.isEmpty() && text == h_.number() && h_.stored())
        h_.open(text);
}

void NumberBox::setNumber(const QString& number)
{
    if (box_->text() == number)
        reopen();
    else
        box_->setText(number);
}

void NumberBox::reopen()
{
    if (!h_.active())
        return;
    const QString text = box_->text();
    if (text != h_.number())
        h_.open(text);
    else if (!text.isEmpty() && h_.stored())
        h_.open(text);
}

void NumberBox::keyPressed(QObject* watched, QEvent* event)
{
    if (watched != box_ || event->type() != QEvent::KeyPress)
        return;
    if (isEnterKey(static_cast<QKeyEvent*>(event)))
        reopen();
}

}  // namespace lanxu
