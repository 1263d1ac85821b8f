/*
 * Builds the German notice for settings or statistics that could not be read, naming the cause and
 * what happens to the old file.
 */
#include "app/startup_notices.h"

namespace ludorin {

std::string unreadable_config_text(const Error& problem) {
  return "Einstellungen konnten nicht gelesen werden (" + problem.text() +
         ") – es gelten die Standardwerte; die alte Datei bleibt als config.toml.broken erhalten, sobald "
         "gespeichert wird.";
}

std::string unreadable_state_text(const Error& problem) {
  return "Spielstatistik konnte nicht gelesen werden (" + problem.text() +
         ") – sie beginnt leer; die alte Datei bleibt als state.json.broken erhalten, sobald gespeichert wird.";
}

std::optional<std::string> startup_notice(const std::optional<Error>& config_problem,
                                          const std::optional<Error>& state_problem) {
  std::optional<std::string> text;
  if (config_problem) text = unreadable_config_text(*config_problem);
  if (state_problem) {
    const std::string state = unreadable_state_text(*state_problem);
    // With both problems the settings text comes first, then a space and the statistics text; with
    // neither, the result stays nullopt.
    text = text ? *text + " " + state : state;
  }
  return text;
}

}  // namespace ludorin
