#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/windows/environment_block.h"
#include "platform/windows/system_error.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/utf8_path.h"
#include "platform/windows_command_line.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

namespace {

struct DeleteAttributeList {
  void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
    ::DeleteProcThreadAttributeList(list);
    ::HeapFree(::GetProcessHeap(), 0, list);
  }
};
using AttributeList = std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>, DeleteAttributeList>;

// This process's standard handles that a child can inherit, each once.
std::vector<HANDLE> standard_handles() {
  std::vector<HANDLE> out;
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE h = ::GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
    if (std::find(out.begin(), out.end(), h) != out.end()) continue;
    // Only inheritable handles may be listed; making a standard handle
    // inheritable is harmless, as the list below limits what is passed on.
    if (!::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) continue;
    out.push_back(h);
  }
  return out;
}

Result<AttributeList> inherit_only(std::vector<HANDLE>& handles) {
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  AttributeList list(static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(::HeapAlloc(::GetProcessHeap(), 0, size)));
  if (!list) return fail(system_error_text(ERROR_NOT_ENOUGH_MEMORY));
  if (!::InitializeProcThreadAttributeList(list.get(), 1, 0, &size)) {
    ::HeapFree(::GetProcessHeap(), 0, list.release());
    return fail_last_error();
  }
  if (!::UpdateProcThreadAttribute(list.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size() * sizeof(HANDLE), nullptr, nullptr))
    return fail_last_error();
  return list;
}

// cmd.exe in the system folder.
Result<std::filesystem::path> command_interpreter() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0) return fail_last_error();
  if (length >= MAX_PATH) return fail(system_error_text(ERROR_INSUFFICIENT_BUFFER));
  return std::filesystem::path(std::wstring(folder, length)) / L"cmd.exe";
}

}  // namespace

Result<Process> start_process(const ProcessRequest& request) {
  if (auto refused = check_no_nul(request); !refused) return fail(refused.error());
  // Absolute before the change of directory, so a relative program path
  // means what it meant to the caller.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(request.program, ec);
  const std::filesystem::path& program = ec ? request.program : absolute;
  // A batch file runs in cmd.exe, named here so the system searches no path
  // for it either, with a line cmd cannot misread.
  std::filesystem::path application = program;
  std::wstring command_line;
  const std::string program_text = narrow(program.native());
  if (is_windows_batch_file(program_text)) {
    // cmd would start and only then find the script missing.
    if (::GetFileAttributesW(extended_path(program).c_str()) == INVALID_FILE_ATTRIBUTES) return fail_last_error();
    // The script's name reaches cmd as text: one that UTF-8 cannot hold (a
    // lone surrogate) would name another file there.
    if (widen(program_text) != program.native()) return fail(system_error_text(ERROR_INVALID_NAME));
    auto line = windows_batch_command_line(program_text, request.args);
    if (!line) return fail(line.error());
    auto cmd = command_interpreter();
    if (!cmd) return fail(cmd.error());
    application = *cmd;
    command_line = widen(*line);
  } else {
    command_line = widen(windows_command_line(program_text, request.args));
  }
  std::wstring environment;
  if (!request.env.empty()) environment = environment_block(current_environment(), request.env);

  // Only the standard handles reach the child: handles this process holds
  // (partial downloads, sockets) must not stay open as long as a game runs.
  std::vector<HANDLE> handles = standard_handles();
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  AttributeList attributes;
  if (!handles.empty()) {
    auto list = inherit_only(handles);
    if (!list) return fail(list.error());
    attributes = std::move(*list);
    startup.lpAttributeList = attributes.get();
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.StartupInfo.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.StartupInfo.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  }
  DWORD flags = EXTENDED_STARTUPINFO_PRESENT;
  if (!environment.empty()) flags |= CREATE_UNICODE_ENVIRONMENT;
  if (request.own_session) flags |= CREATE_NEW_PROCESS_GROUP;

  // A new process's program and working directory stay below the classic
  // limit whatever the machine allows: longer ones go by their short (8.3)
  // names. The program keeps the extended form, the only one in which Wine
  // finds it by such a name; a working directory with no short name short
  // enough is refused here (Wine would overrun a buffer).
  std::wstring program_name = application.native();
  if (program_name.size() >= kClassicPathMax)
    program_name = extended_path(short_path(application).value_or(application.native()), ExtendedWhen::Always);
  std::wstring workdir = request.workdir.native();
  if (workdir.size() >= kClassicPathMax) {
    workdir = short_path(request.workdir).value_or(workdir);
    if (workdir.size() >= kClassicPathMax)
      return fail(utf8_text(request.workdir) + ": " + system_error_text(ERROR_FILENAME_EXCED_RANGE));
  }

  PROCESS_INFORMATION started{};
  // The program is named on its own, so the system searches no path for it.
  if (!::CreateProcessW(program_name.c_str(), command_line.data(), nullptr, nullptr,
                        attributes ? TRUE : FALSE, flags, environment.empty() ? nullptr : environment.data(),
                        workdir.empty() ? nullptr : workdir.c_str(), &startup.StartupInfo, &started))
    return fail_last_error();
  ::CloseHandle(started.hThread);
  return Process(static_cast<int>(started.dwProcessId), std::shared_ptr<void>(started.hProcess, ::CloseHandle));
}

Result<std::optional<int>> wait_for_process(const Process& process, std::stop_token stop) {
  // Only a process this one started comes with a handle to wait on.
  if (process.handle() == nullptr) return fail(system_error_text(ERROR_INVALID_HANDLE));
  const UniqueWinHandle woken(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!woken.valid()) return fail_last_error();
  const std::stop_callback wake(stop, [event = woken.get()] { ::SetEvent(event); });
  // The process comes first: an exit that came before the stop still counts.
  const HANDLE waited[2] = {process.handle(), woken.get()};
  switch (::WaitForMultipleObjects(2, waited, FALSE, INFINITE)) {
    case WAIT_OBJECT_0: break;
    case WAIT_OBJECT_0 + 1: return std::nullopt;
    default: return fail_last_error();
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.handle(), &code)) return fail_last_error();
  return static_cast<int>(code);
}

Result<int> wait_for_process(const Process& process) {
  auto status = wait_for_process(process, std::stop_token{});
  if (!status) return fail(status.error());
  return **status;
}

}  // namespace ludorin::platform
