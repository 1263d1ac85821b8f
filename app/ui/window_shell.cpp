#include "app/ui/window_shell.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "app/app.h"

namespace ludorin::ui {

namespace {

constexpr int kMinWidth = 760;
constexpr int kMinHeight = 460;

// ImGui 1.86 sees a press in one frame and its release in the next, and an
// action taken on the release shows only in the frame after: input is
// followed by two more frames.
constexpr int kFramesAfterInput = 2;

// What GLFW said about the call that failed just before; read instead of
// kept by an error callback, which could only keep it in a global.
Error glfw_error(const char* what) {
  const char* description = nullptr;
  const int code = glfwGetError(&description);
  if (code == GLFW_NO_ERROR) return Error(what);
  return Error(what, Error(std::string(description ? description : "unknown error") + " (GLFW error " +
                           std::to_string(code) + ")"));
}

// The OpenGL backend makes its device objects on first use, and with them
// a texture of the font atlas at four bytes a pixel. Made here over a
// throwaway atlas (ImGui's small default font), so the program's atlas goes
// to the GPU only once, at one byte a pixel (FontTexture).
void create_device_objects() {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas placeholder;
  ImFontAtlas* fonts = std::exchange(io.Fonts, &placeholder);
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts = fonts;
}

}  // namespace

Result<std::unique_ptr<WindowShell>> WindowShell::open() {
  if (!glfwInit()) return fail(glfw_error("Grafiksystem konnte nicht gestartet werden"));
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "Ludorin");
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "Ludorin");
  GLFWwindow* window = glfwCreateWindow(kFirstWidth, kFirstHeight, "Ludorin", nullptr, nullptr);
  if (window == nullptr) {
    Error error = glfw_error("Fenster konnte nicht geöffnet werden");
    glfwTerminate();
    return fail(std::move(error));
  }
  return std::unique_ptr<WindowShell>(new WindowShell(window));
}

WindowShell::WindowShell(GLFWwindow* window) : window_(window) {
  glfwSetWindowSizeLimits(window, kMinWidth, kMinHeight, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  glfwSetWindowUserPointer(window, this);
  shell_.emplace();
  watch_input(window);
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  create_device_objects();
  font_texture_.emplace(*ImGui::GetIO().Fonts);
  shell_->release_font_pixels();
}

WindowShell::~WindowShell() {
  font_texture_.reset();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  shell_.reset();
  glfwDestroyWindow(window_);
  glfwTerminate();
}

void WindowShell::count_input(GLFWwindow* window) {
  static_cast<WindowShell*>(glfwGetWindowUserPointer(window))->input_events_.fetch_add(1, std::memory_order_relaxed);
}

// Installed before ImGui's backend, which calls them from its own callbacks.
void WindowShell::watch_input(GLFWwindow* window) {
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { count_input(w); });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { count_input(w); });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { count_input(w); });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int, int, int, int) { count_input(w); });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int) { count_input(w); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { count_input(w); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { count_input(w); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { count_input(w); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { count_input(w); });
}

void WindowShell::request_frame() {
  frame_requested_.store(true);
  glfwPostEmptyEvent();
}

void WindowShell::run(App& app) {
  // Frames are drawn until input and state have settled, then the loop
  // sleeps until something happens.
  int frames_owed = 0;
  while (!glfwWindowShouldClose(window_)) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    shell_->frame(app);
    present();
    if (glfwWindowShouldClose(window_)) break;
    glfwPollEvents();
    if (input_events_.exchange(0) > 0) frames_owed = kFramesAfterInput;
    else if (frames_owed > 0) --frames_owed;
    if (frame_requested_.exchange(false)) frames_owed = std::max(frames_owed, 1);
    // A popup opened by a click shows only in the frame after it was laid
    // out: drawn now, not at the next mouse move.
    if (shell_->frame_left_work()) frames_owed = std::max(frames_owed, 1);
    // A close that the poll above took would otherwise wait for the next event.
    if (frames_owed == 0 && !glfwWindowShouldClose(window_)) wait_for_next_frame(app);
  }
}

void WindowShell::present() {
  int width = 0, height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window_);
}

// Sleeps until input, a frame request from any thread (an empty event) or
// the frame App asked for, whichever comes first. An idle window uses no CPU.
void WindowShell::wait_for_next_frame(App& app) {
  const auto deadline = app.take_wake_deadline();
  if (!deadline) {
    glfwWaitEvents();
    return;
  }
  const auto left = *deadline - std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(left).count();
  if (seconds > 0) glfwWaitEventsTimeout(seconds);
  else glfwPollEvents();
}

}  // namespace ludorin::ui
