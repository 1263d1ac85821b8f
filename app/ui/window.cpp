#include "app/ui/window.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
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

Status run_main_window() {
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
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  {
    // Built only now that the window and its GL context exist, and gone
    // before GLFW is: its background jobs request repaints through GLFW, and
    // its destructor stops and joins them.
    AppContext context;
    context.repaint = [] { glfwPostEmptyEvent(); };
    App app(std::move(context));

    while (!glfwWindowShouldClose(window)) {
      // ImGui settles a click or hover over two frames, so each wake-up draws
      // two before sleeping again.
      for (int i = 0; i < 2 && !glfwWindowShouldClose(window); ++i) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        app.begin_frame();
        draw_frame(app);
        render(window);
        if (i == 0) glfwPollEvents();
      }
      if (!glfwWindowShouldClose(window)) wait_for_next_frame(app);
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
