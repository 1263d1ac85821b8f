#pragma once

namespace ludorin {
class App;
}

namespace ludorin::ui {

// The frame's geometry from the last frame: the bars' heights are known
// only after they were drawn once.
struct FrameLayout {
  float top_height = 40.0f;
  float notice_height = 0.0f;
  float side_width = 260.0f;
};

// Draws one whole frame of the main window from App: top bar, notice bar,
// side panel (library tab only) and central panel. Call between
// ImGui::NewFrame and ImGui::Render, after App::begin_frame.
void draw_frame(App& app, FrameLayout& layout);

// Before ImGui::NewFrame, after the backend has read the input: holds back
// what App says the widgets must not see (the rest of a double click).
void filter_input(App& app);

}  // namespace ludorin::ui
