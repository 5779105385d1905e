/*
 * Makes leaving KHBM, or an operation's takeTyped(), the one way a typed code reaches the
 * document. The event filter sees the focus leaving for another control of the window and calls
 * leave(). leave() looks up a non-empty code, or calls emptied for a box the clerk changed to
 * empty. leftByTab_ is set only while that look-up runs.
 */
#include "ui/documents/party_code_box.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <utility>

namespace lanxu {

PartyCodeBox::PartyCodeBox(QLineEdit* box, Handlers handlers) : QObject(box), box_(box), h_(std::move(handlers))
{
    box_->installEventFilter(this);
}

bool PartyCodeBox::sameCode(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void PartyCodeBox::leave()
{
    if (h_.active && !h_.active())
        return;
    const QString code = box_->text().trimmed();
    // isModified reports an edit by the clerk (or takeTyped's setModified); clearing it here means
    // a later leave of the same empty box calls emptied no more.
    const bool emptied = box_->isModified();
    box_->setModified(false);
    if (!code.isEmpty())
        h_.lookUp(code);
    else if (emptied && h_.emptied && !h_.documentCode().isEmpty())
        h_.emptied();
}

bool PartyCodeBox::takeTyped()
{
    if (!box_->isEnabled() || (h_.active && !h_.active()))
        return true;
    const QString typed = box_->text().trimmed();
    // A typed code equal to the document's apart from case needs no look-up, so the operation goes
    // on.
    if (sameCode(typed, h_.documentCode().trimmed()))
        return true;
    if (typed.isEmpty())
        box_->setModified(true);  // emptied, whether by keys or otherwise
    leave();
    // After the look-up, an empty document code means no party came of a typed code; an emptied
    // box always lets the operation go on.
    return typed.isEmpty() || !h_.documentCode().isEmpty();
}

bool PartyCodeBox::eventFilter(QObject* watched, QEvent* event)
{
    // Left for another control of the window, not for another window.
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The old value comes back after leave(), so the flag holds only for this look-up.
            const bool before = std::exchange(leftByTab_, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
            leave();
            leftByTab_ = before;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lanxu
