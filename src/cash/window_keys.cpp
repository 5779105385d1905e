/*
 * Shared key handling for windows that filter their controls' keys. Ctrl with exactly Numpad0
 * calls BitBtn4Click on the first top-level main window, Enter clicks a focused push button or
 * otherwise calls nextControl, and any other event is left unhandled.
 */
#include "cash/window_keys.h"

#include "ui/focus_rules.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace lanxu::cash {

bool windowKey(QObject* watched, QEvent* event, const std::function<void()>& nextControl)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_0 && key->modifiers() == (Qt::ControlModifier | Qt::KeypadModifier)) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<Tform1*>(w)) {
                main->BitBtn4Click();
                break;
            }
        }
        // The key is consumed even when no main window is open.
        return true;
    }
    if (!isEnterKey(key))
        return false;
    if (auto* button = qobject_cast<QPushButton*>(watched))
        button->click();
    else
        nextControl();
    return true;
}

}  // namespace lanxu::cash
