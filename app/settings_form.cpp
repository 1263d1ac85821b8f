/*
 * Edits a draft of the settings from the text fields of the form; nothing is saved here. The add
 * methods trim what was typed, return false when it gives them nothing to work on, and clear the
 * field once the item is in the draft. The methods that report problems only read the draft, so
 * they can be asked again after every edit.
 */
#include "app/settings_form.h"

#include <algorithm>
#include <filesystem>

#include "core/hex.h"
#include "core/text.h"
#include "library/manifest.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace {

// Later items move down by one, so an index kept from before the call then names the next item. An
// index past the end changes nothing and returns false.
template <class T>
bool erase_at(std::vector<T>& items, std::size_t index) {
  if (index >= items.size()) return false;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool has_manual_id(const Config& config, const std::string& id) {
  return std::any_of(config.manual_entries.begin(), config.manual_entries.end(),
                     [&](const ManualEntry& m) { return m.id == id; });
}

}  // namespace

std::string full_path_needed_text(const std::string& what) {
  return what + " muss ein vollständiger Pfad sein, z. B. " + kExampleFolder + ".";
}

bool SettingsForm::add_library_dir() {
  const std::string_view dir = trim_unicode_space(new_library_dir);
  if (dir.empty()) return false;
  const std::filesystem::path path = platform::path_from_utf8(dir);
  // True is returned although no folder was added: the click had an effect, namely the problem
  // text. What was typed stays in the field to be corrected.
  if (!path.is_absolute()) {
    new_library_dir_problem = full_path_needed_text("Der Ordner");
    return true;
  }
  new_library_dir_problem.reset();
  draft.library_dirs.push_back(path);
  new_library_dir.clear();
  return true;
}

std::optional<std::string> SettingsForm::install_dir_problem() const {
  // Tested first because an empty path is not absolute either and would get the less fitting text.
  if (draft.install_dir.empty()) return kEmptyInstallDirText;
  if (!draft.install_dir.is_absolute()) return full_path_needed_text("Der Installationsordner");
  return std::nullopt;
}

std::optional<std::string> SettingsForm::library_dirs_problem() const {
  // Only the first folder that is not absolute is named; the next one shows once that is put
  // right.
  for (const auto& dir : draft.library_dirs)
    if (!dir.is_absolute())
      return full_path_needed_text("Der Bibliotheksordner „" + platform::utf8_text(dir) + "“");
  return std::nullopt;
}

bool SettingsForm::add_manual_entry() {
  const std::string path(trim_unicode_space(manual_path));
  if (path.empty()) return false;
  // Without a name the file's own serves, less its extension: "/games/chess.exe" gives "chess".
  std::string name(trim_unicode_space(manual_name));
  // stem() keeps a leading dot when it is the name's only one (".bashrc").
  if (name.empty()) name = platform::utf8_text(platform::path_from_utf8(path).stem());
  // Ids must be unique among the manual entries of the draft. The suffix is added again until the
  // id is free, so a third entry with the slug "chess" becomes "chess-2-2".
  std::string id = slugify(name);
  while (has_manual_id(draft, id)) id += "-2";
  draft.manual_entries.push_back(
      ManualEntry{std::move(id), std::move(name), platform::path_from_utf8(path), {}, manual_is_game});
  // Only the texts are cleared; `manual_is_game` keeps its value for the next entry.
  manual_name.clear();
  manual_path.clear();
  return true;
}

bool SettingsForm::add_server() {
  const std::string_view server = trim_unicode_space(new_server);
  if (server.empty()) return false;
  draft.servers.emplace_back(server);
  new_server.clear();
  return true;
}

std::optional<std::string> SettingsForm::key_candidate() const {
  const std::string_view key = trim_unicode_space(new_key);
  if (!is_sha256_text(key)) return std::nullopt;
  std::string lowered(key);
  // Only A to F change, so a key typed in capitals is stored in the same spelling as one in small
  // letters: 'B' is 1 past 'A' and becomes 'b'.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

bool SettingsForm::add_key() {
  // Stores exactly what key_candidate() returns, so a form that shows the candidate shows the text
  // that will be added.
  auto key = key_candidate();
  if (!key) return false;
  draft.trusted_keys.push_back(std::move(*key));
  new_key.clear();
  return true;
}

// The four removals return whether the index named an item, and so whether the draft changed.
bool SettingsForm::remove_library_dir(std::size_t index) { return erase_at(draft.library_dirs, index); }
bool SettingsForm::remove_server(std::size_t index) { return erase_at(draft.servers, index); }
bool SettingsForm::remove_key(std::size_t index) { return erase_at(draft.trusted_keys, index); }
bool SettingsForm::remove_manual_entry(std::size_t index) { return erase_at(draft.manual_entries, index); }

}  // namespace ludorin
