// ludorin-watch: started by the window beside each program it starts; waits
// for that program and reports its play time in the data directory, so the
// time counts even when the window is closed or killed meanwhile.

#include <iostream>

#include "launch/play_watch.h"
#include "platform/command_line.h"
#include "platform/process_watch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = ludorin::platform::utf8_arguments(argc, argv);
  if (!args.empty()) args.erase(args.begin());
  auto watch = ludorin::parse_watcher_arguments(args);
  if (!watch) {
    std::cerr << watch.error().text() << std::endl;
    return 2;
  }
  auto self = ludorin::platform::own_identity();
  if (!self) {
    std::cerr << self.error().text() << std::endl;
    return 1;
  }
  watch->watcher = *self;
  auto watched = ludorin::watch_play(*watch);
  if (!watched) {
    std::cerr << watched.error().text() << std::endl;
    return 1;
  }
  return 0;
}
