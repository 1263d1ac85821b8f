#include "app/ui/window.h"

#include <utility>

#include "app/app.h"
#include "app/ui/window_shell.h"

namespace ludorin::ui {

Status run_main_window(const std::filesystem::path& data_dir) {
  auto window = WindowShell::open();
  if (!window) return fail(std::move(window.error()));
  WindowShell& shell = **window;

  // Built only now that the window and its GL context exist, and gone
  // before them: its background jobs request frames through GLFW, and its
  // destructor stops and joins them.
  AppContext context;
  context.data_dir = data_dir;
  context.repaint = [&shell] { shell.request_frame(); };
  App app(std::move(context));
  shell.run(app);
  return {};
}

}  // namespace ludorin::ui
