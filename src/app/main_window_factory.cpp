#include "app/main_window_factory.h"

#include "app/window_commands.h"
#include "devices/counter_devices.h"
#include "ui/shell/main_window.h"

#include <QPointer>

namespace lanxu {

std::unique_ptr<QWidget> createMainWindow()
{
    registerWindowCommands(commands());
    auto window = std::make_unique<Tform1>();
    if (!window->loginAccepted())
        return nullptr;
    // The counter devices say in the status bar why a drawer command was not sent.
    devices::counterDevices().setStatusSink([w = QPointer<Tform1>(window.get())](const QString& text) {
        if (w)
            w->setPanelText(0, text);
    });
    // The window is maximised; the start-up shows it once the long-lived windows exist.
    return window;
}

}  // namespace lanxu
