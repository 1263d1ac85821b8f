// A test program that writes what it received: its working directory, its
// arguments after its own name and its whole environment, as UTF-8 records
// "{length}:{bytes}\n", to the file named by LUDORIN_SHOW_ARGS_OUT. Exits
// with status 7, so a test sees the status come through as well. On Windows,
// LUDORIN_SHOW_ARGS_HOLD names an event it waits for before it exits.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

namespace {

std::string utf8(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  return out;
}

// Split by the system's own rule, the one the quoting is written for.
std::vector<std::string> arguments() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) out.push_back(utf8(argv[i]));
  ::LocalFree(argv);
  return out;
}

std::string working_directory() {
  wchar_t buffer[32768];
  ::GetCurrentDirectoryW(32768, buffer);
  return utf8(buffer);
}

std::vector<std::string> environment() {
  std::vector<std::string> out;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += std::wstring(e).size() + 1) out.push_back(utf8(e));
  ::FreeEnvironmentStringsW(block);
  return out;
}

std::filesystem::path output_path() {
  wchar_t buffer[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"LUDORIN_SHOW_ARGS_OUT", buffer, 32768);
  return std::wstring(buffer, n < 32768 ? n : 0);
}

}  // namespace

void hold() {
  wchar_t name[256];
  const DWORD n = ::GetEnvironmentVariableW(L"LUDORIN_SHOW_ARGS_HOLD", name, 256);
  if (n == 0 || n >= 256) return;
  if (const HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, name)) ::WaitForSingleObject(event, INFINITE);
}

int main() {
  hold();
  const std::vector<std::string> args = arguments();
#else
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace {

std::string working_directory() { return std::filesystem::current_path().string(); }

std::vector<std::string> environment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

std::filesystem::path output_path() {
  const char* path = std::getenv("LUDORIN_SHOW_ARGS_OUT");
  return path ? path : "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
#endif
  std::ofstream out(output_path(), std::ios::binary);
  const auto record = [&](const std::string& text) { out << text.size() << ':' << text << '\n'; };
  record(working_directory());
  record(std::to_string(args.size()));
  for (const auto& a : args) record(a);
  for (const auto& e : environment()) record(e);
  return out ? 7 : 1;
}
