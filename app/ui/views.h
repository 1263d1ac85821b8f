#pragma once
// The drawing functions of each view; the frame calls them in its panels.

namespace ludorin {
class LibraryModel;
class ServerModel;
class DownloadsModel;
class SettingsModel;
}

namespace ludorin::ui {

void draw_library_list(LibraryModel& library);  // side panel of the library tab
void draw_details(LibraryModel& library);       // central panel of the library tab
void draw_server_view(ServerModel& server);
void draw_downloads_view(DownloadsModel& downloads);
void draw_settings(SettingsModel& settings);     // the scrolling part of the settings tab
// "Speichern" and "Verwerfen", below the settings' scroll area.
void draw_settings_bar(SettingsModel& settings);
float settings_bar_height();

}  // namespace ludorin::ui
