#pragma once

namespace ludorin {
class App;
}

namespace ludorin::ui {

// Draws one whole frame of the main window from App: top bar, notice bar,
// side panel (library tab only) and central panel. Call between
// ImGui::NewFrame and ImGui::Render, after App::begin_frame.
void draw_frame(App& app);

// Before ImGui::NewFrame, after the backend has read the input: holds back
// what App says the widgets must not see (the rest of a double click).
void filter_input(App& app);

// After a frame: a popup or window that appeared in it is laid out hidden
// first, so one more frame is needed before it shows.
bool frame_left_work();

}  // namespace ludorin::ui
