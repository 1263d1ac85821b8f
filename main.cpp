// Ludorin: opens the main window and hands over to the app. The program
// takes no command-line arguments.

#include <iostream>

#include "app/ui/window.h"
#include "core/paths.h"

int main() {
  // Background work belongs to the app and has ended when the window loop
  // returns; a started program keeps running on its own.
  const auto result = ludorin::ui::run_main_window(ludorin::data_dir());
  if (!result) {
    std::cerr << "Error: " << result.error().text() << std::endl;
    return 1;
  }
  return 0;
}
