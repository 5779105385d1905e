#include "cash/window_keys.h"

#include "ui/shell/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace lanxu::cash {

WindowKey windowKey(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return WindowKey::None;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_0 && key->modifiers() == (Qt::ControlModifier | Qt::KeypadModifier)) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<Tform1*>(w)) {
                main->BitBtn4Click();
                break;
            }
        }
        return WindowKey::Used;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !(key->modifiers() & ~Qt::KeypadModifier) && !qobject_cast<QPushButton*>(watched))
        return WindowKey::NextControl;
    return WindowKey::None;
}

}  // namespace lanxu::cash
