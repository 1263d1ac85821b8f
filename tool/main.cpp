#include <iostream>

#include "core/paths.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  return ludorin::tool::run(argc, argv, std::cout, std::cerr, {ludorin::data_dir()});
}
