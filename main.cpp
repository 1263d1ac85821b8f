// Ludorin: opens the main window and hands over to the app. The program
// takes no command-line arguments.

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/ui/window.h"
#include "core/paths.h"

int main() {
  const auto result = ludorin::ui::run_main_window(ludorin::data_dir());
  int status = 0;
  if (!result) {
    std::cerr << "Error: " << result.error().text() << std::endl;
    status = 1;
  }
  // No shutdown step: background threads (scans, started programs' waiting
  // threads, downloads) end with the process, and downloads resume from
  // their partial files next time. Leaving without static destructors keeps
  // those threads from touching torn-down globals.
  std::fflush(nullptr);
  std::_Exit(status);
}
