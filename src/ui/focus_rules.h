#pragma once
// Where the keys of a window go: the rules that the document windows and the main window share.

class QKeyEvent;
class QWidget;

namespace lanxu {

// The control of 'area' (or 'area' itself) that its window's keys go to, also while that window
// has not been activated again after a dialog closed (QWidget::hasFocus asks for the active
// window as well); null when the keys go elsewhere.
QWidget* keyHolderIn(const QWidget* area);

// A control inside 'area' that Tab reaches: it takes the focus by Tab itself (not through another
// control), and is enabled and shown.
bool takesTabFocus(const QWidget* area, const QWidget* w);

// The control of 'area' that Tab (or Shift+Tab: 'forward' false) reaches from 'from' in the
// focus chain, under takesTabFocus; null when there is none.
QWidget* nextTabControl(const QWidget* area, QWidget* from, bool forward = true);

// Enter as the clerk presses it: the main Enter or the keypad's, with no other modifier.
bool isEnterKey(const QKeyEvent* key);

// Puts the focus into 'w' for the clerk to type over, as Tab does: a text box's text selected.
void focusToTypeOver(QWidget* w);

}  // namespace lanxu
