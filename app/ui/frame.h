#pragma once

namespace ludorin {
class App;
}

namespace ludorin::ui {

// Draws one whole frame of the main window from App: top bar, notice bar,
// side panel (library tab only) and central panel. Call between
// ImGui::NewFrame and ImGui::Render, after App::begin_frame.
void draw_frame(App& app);

}  // namespace ludorin::ui
