#include "app/ui/window.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

#include "app/app.h"
#include "app/ui/frame.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

namespace {

constexpr int kInitialWidth = 1100;
constexpr int kInitialHeight = 680;
constexpr int kMinWidth = 760;
constexpr int kMinHeight = 460;

std::string g_glfw_error;

// Input that arrived since the loop last looked, and frames asked for by App
// or by background threads. Both are read after every frame, so a request
// made while a frame is drawn is never lost to the event poll that follows.
std::atomic<int> g_input_events{0};
std::atomic<bool> g_frame_requested{false};

// ImGui 1.86 sees a press in one frame and its release in the next, and an
// action taken on the release shows only in the frame after: input is
// followed by two more frames.
constexpr int kFramesAfterInput = 2;

void count_input() { g_input_events.fetch_add(1, std::memory_order_relaxed); }

// Installed before ImGui's backend, which calls them from its own callbacks.
void watch_input(GLFWwindow* window) {
  glfwSetCursorPosCallback(window, [](GLFWwindow*, double, double) { count_input(); });
  glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) { count_input(); });
  glfwSetScrollCallback(window, [](GLFWwindow*, double, double) { count_input(); });
  glfwSetKeyCallback(window, [](GLFWwindow*, int, int, int, int) { count_input(); });
  glfwSetCharCallback(window, [](GLFWwindow*, unsigned int) { count_input(); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow*, int) { count_input(); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { count_input(); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow*, int, int) { count_input(); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { count_input(); });
}

void remember_glfw_error(int code, const char* description) {
  g_glfw_error = std::string(description ? description : "unknown error") + " (GLFW error " +
                 std::to_string(code) + ")";
}

Error glfw_error(const char* what) {
  return g_glfw_error.empty() ? Error(what) : Error(what, Error(g_glfw_error));
}

// Sleeps until input, a repaint request from any thread (an empty event) or
// the frame App asked for, whichever comes first. An idle window uses no CPU.
void wait_for_next_frame(App& app) {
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

void render(GLFWwindow* window) {
  ImGui::Render();
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window);
}

}  // namespace

Status run_main_window(const std::filesystem::path& data_dir) {
  glfwSetErrorCallback(remember_glfw_error);
  if (!glfwInit()) return fail(glfw_error("Grafiksystem konnte nicht gestartet werden"));

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "Ludorin");
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "Ludorin");
  GLFWwindow* window = glfwCreateWindow(kInitialWidth, kInitialHeight, "Ludorin", nullptr, nullptr);
  if (window == nullptr) {
    Error error = glfw_error("Fenster konnte nicht geöffnet werden");
    glfwTerminate();
    return fail(std::move(error));
  }
  glfwSetWindowSizeLimits(window, kMinWidth, kMinHeight, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no UI memory file
  io.LogFilename = nullptr;
  load_fonts();
  watch_input(window);
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  {
    // Built only now that the window and its GL context exist, and gone
    // before GLFW is: its background jobs request repaints through GLFW, and
    // its destructor stops and joins them.
    AppContext context;
    context.data_dir = data_dir;
    context.repaint = [] {
      g_frame_requested.store(true);
      glfwPostEmptyEvent();
    };
    App app(std::move(context));

    // Frames are drawn until input and state have settled, then the loop
    // sleeps until something happens.
    int frames_owed = 0;
    while (!glfwWindowShouldClose(window)) {
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      filter_input(app);
      ImGui::NewFrame();
      app.begin_frame();
      draw_frame(app);
      render(window);
      if (glfwWindowShouldClose(window)) break;
      glfwPollEvents();
      if (g_input_events.exchange(0) > 0) frames_owed = kFramesAfterInput;
      else if (frames_owed > 0) --frames_owed;
      if (g_frame_requested.exchange(false)) frames_owed = std::max(frames_owed, 1);
      // A popup opened by a click shows only in the frame after it was laid
      // out: drawn now, not at the next mouse move.
      if (frame_left_work()) frames_owed = std::max(frames_owed, 1);
      if (frames_owed == 0) wait_for_next_frame(app);
    }
  }

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return {};
}

}  // namespace ludorin::ui
