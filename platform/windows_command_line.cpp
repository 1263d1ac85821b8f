#include "platform/windows_command_line.h"

#include <algorithm>

namespace ludorin::platform {

namespace {

// cmd pairs a "%" with the next one to expand what lies between. "%cd:~,%"
// (the current folder cut to nothing) expands to nothing, so after it a
// "%" has no partner left and stays as written.
void append_percent_safe(std::string& out, char c) {
  out += c;
  if (c == '%') out += "%cd:~,%";
}

// Letters, digits and marks that mean nothing to cmd; every other ASCII
// character, and any control character, puts the argument in quotes.
bool needs_batch_quotes(std::string_view argument) {
  if (argument.empty() || argument.back() == '\\') return true;
  return std::any_of(argument.begin(), argument.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return false;
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return false;
    return std::string_view("#$*+-./:?@\\_").find(c) == std::string_view::npos;
  });
}

// Inside quotes a quote is doubled, which keeps cmd's idea of what is quoted
// in step with the script's; backslashes before a quote, and before the
// closing one, are doubled for the program the script may pass them on to.
void append_batch_argument(std::string& out, std::string_view argument) {
  const bool quote = needs_batch_quotes(argument);
  if (quote) out += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      out += c;
      continue;
    }
    if (c == '"') {
      out.append(backslashes, '\\');
      out += '"';
    }
    backslashes = 0;
    append_percent_safe(out, c);
  }
  if (quote) {
    out.append(backslashes, '\\');
    out += '"';
  }
}

}  // namespace

std::string quote_windows_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(argument);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // The closing quote follows: the backslashes before it are doubled.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  std::string line = "\"";
  line += program;
  line += '"';
  for (const auto& arg : args) {
    line += ' ';
    line += quote_windows_argument(arg);
  }
  return line;
}

bool is_windows_batch_file(std::string_view program) {
  const std::size_t end = program.find_last_not_of(". ");
  if (end == std::string_view::npos || end < 3) return false;
  // The system compares extensions without regard to case.
  std::string extension(program.substr(end - 3, 4));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".bat" || extension == ".cmd";
}

Result<std::string> windows_batch_command_line(std::string_view script, const std::vector<std::string>& args) {
  if (script.find('"') != std::string_view::npos || script.empty() || script.back() == '\\')
    return fail("the batch file's name cannot be passed to cmd.exe safely");
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i].find_first_of("\r\n") != std::string::npos)
      return fail("argument " + std::to_string(i + 1) + " holds a line break, which a batch file cannot receive");
  // cmd drops the first and the last quote of what follows /c.
  std::string line = "cmd.exe /e:ON /v:OFF /d /c \"\"";
  for (const char c : script) append_percent_safe(line, c);
  line += '"';
  for (const auto& arg : args) {
    line += ' ';
    append_batch_argument(line, arg);
  }
  line += '"';
  return line;
}

}  // namespace ludorin::platform
