#pragma once
// Keys of the income, expense and points adjustment windows, which see keys first: Enter moves
// to the next control (and is swallowed), Ctrl+Numpad0 clicks the main window's stock-detail
// button.

class QEvent;
class QObject;

namespace lanxu::cash {

enum class WindowKey {
    None,         // not one of these keys
    Used,         // Ctrl+Numpad0: the stock-detail button was clicked
    NextControl,  // Enter outside a button: the window moves the focus on
};

// 'watched' is the control that got the event.
WindowKey windowKey(QObject* watched, QEvent* event);

}  // namespace lanxu::cash
