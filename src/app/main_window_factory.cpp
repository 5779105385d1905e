#include "app/main_window_factory.h"

#include "app/window_commands.h"
#include "core/mainwindow/main_window.h"

namespace lanxu {

std::unique_ptr<QWidget> createMainWindow()
{
    registerWindowCommands(commands());
    auto window = std::make_unique<Tform1>();
    if (!window->loginAccepted())
        return nullptr;
    window->showMaximized();
    return window;
}

}  // namespace lanxu
