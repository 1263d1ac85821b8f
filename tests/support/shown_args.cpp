/*
 * Turns the file that show_args writes into a ShownArgs. Its text is a row of records, each a byte
 * count, a colon, the bytes and a newline, so a value may itself hold colons or newlines.
 * run_and_read_shown() names the output file in the environment, runs the program to its end and
 * parses the file after that.
 */
#include "support/shown_args.h"

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin::test {

std::filesystem::path show_args_program() { return std::filesystem::path(LUDORIN_SHOW_ARGS); }

std::optional<ShownArgs> read_shown_args(const std::filesystem::path& file) {
  const std::string text = read_text(file);
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos) return std::nullopt;
    const std::size_t length = std::strtoull(text.c_str() + at, nullptr, 10);
    // With "3:abc\n" at 0 the colon is at 1, the newline must be at 5 and the next record starts
    // at 6. One cut-off record rejects the whole file.
    if (colon + 1 + length >= text.size() || text[colon + 1 + length] != '\n') return std::nullopt;
    records.push_back(text.substr(colon + 1, length));
    at = colon + 2 + length;
  }
  if (records.size() < 2) return std::nullopt;
  // The second record says how many arguments follow; what is left after them is the environment.
  const std::size_t count = std::strtoull(records[1].c_str(), nullptr, 10);
  if (records.size() < 2 + count) return std::nullopt;
  ShownArgs shown;
  shown.workdir = records[0];
  shown.args.assign(records.begin() + 2, records.begin() + 2 + static_cast<std::ptrdiff_t>(count));
  shown.env.assign(records.begin() + 2 + static_cast<std::ptrdiff_t>(count), records.end());
  return shown;
}

std::optional<ShownArgs> run_and_read_shown(const platform::ProcessRequest& request, const std::filesystem::path& out) {
  ScopedEnv target(kShowArgsOut, out.string().c_str());
  auto process = platform::start_process(request);
  EXPECT_TRUE(process) << process.error().text();
  if (!process) return std::nullopt;
  auto status = platform::wait_for_process(*process);
  EXPECT_TRUE(status) << status.error().text();
  if (status) {
    EXPECT_EQ(*status, 7);
  }
  return read_shown_args(out);
}

}  // namespace ludorin::test
