/*
 * Installs one application-wide event filter that turns an unambiguous Shortcut event aimed at a
 * button into an immediate click, in place of Qt's delayed animated press.
 */
#include "ui/hot_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QShortcutEvent>

namespace lanxu {

namespace {

class ImmediateHotKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        // An ambiguous key (two buttons with one letter) keeps Qt's way: the focus moves on.
        if (!button || shortcut->isAmbiguous() || shortcut->key() != button->shortcut())
            return false;
        if (button->isEnabled() && button->isVisible())
            button->click();
        // The event is consumed even when the button is disabled or hidden, so Qt's own delayed
        // press never runs for it.
        return true;
    }
};

}  // namespace

void installImmediateHotKeys()
{
    // The static pointer makes repeated calls do nothing. The filter is parented to qApp, so it
    // lives as long as the application.
    static ImmediateHotKeys* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ImmediateHotKeys(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace lanxu
