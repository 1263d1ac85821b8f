#pragma once
// The drawing functions of each view; the frame calls them in its panels.

namespace ludorin {
class App;
}

namespace ludorin::ui {

void draw_library_list(App& app);  // side panel of the library tab
void draw_details(App& app);       // central panel of the library tab
void draw_server_view(App& app);
void draw_downloads_view(App& app);
void draw_settings(App& app);     // the scrolling part of the settings tab
// "Speichern" and "Verwerfen", below the settings' scroll area.
void draw_settings_bar(App& app);
float settings_bar_height();

}  // namespace ludorin::ui
