/*
 * Small focus helpers built on the window's focusWidget and the focus chain, used for Enter, Tab
 * and focus placement.
 */
#include "ui/focus_rules.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace lanxu {

QWidget* keyHolderIn(const QWidget* area)
{
    QWidget* f = area->window()->focusWidget();
    return f && (f == area || area->isAncestorOf(f)) ? f : nullptr;
}

bool takesTabFocus(const QWidget* area, const QWidget* w)
{
    // isVisibleTo(area) instead of isVisible, so a control counts while its area is not yet shown.
    return w && area->isAncestorOf(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           w->isVisibleTo(area) && w->isEnabled();
}

QWidget* nextTabControl(const QWidget* area, QWidget* from, bool forward)
{
    for (QWidget* w = from;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // Coming back to 'from' means a full round of the chain found no other control; this ends
        // the loop.
        if (!w || w == from)
            return nullptr;
        if (takesTabFocus(area, w))
            return w;
    }
}

void focusToTypeOver(QWidget* w)
{
    w->setFocus(Qt::OtherFocusReason);
    if (auto* box = qobject_cast<QLineEdit*>(w); box && !box->isReadOnly())
        box->selectAll();
}

bool isEnterKey(const QKeyEvent* key)
{
    // Any modifier but the keypad flag disqualifies: Shift+Enter is not Enter here, keypad Enter
    // is.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier);
}

}  // namespace lanxu
