#include "install/previous_version.h"

#include <array>
#include <string>
#include <system_error>

#include "platform/path_kind.h"
#include "platform/rename_path.h"
#include "platform/utf8_path.h"
#include "server/release_id.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

struct Move {
  const fs::path* from;
  const fs::path* to;
};

std::string quoted(const fs::path& p) { return "\"" + platform::utf8_text(p) + "\""; }

// Where each version lies when `failed` moves went through and the last
// `undone` of them were taken back.
std::string whereabouts(const InstallFolders& f, std::size_t failed, std::size_t undone) {
  // Moves: current → swap, previous → current, swap → previous.
  const std::size_t done = failed - undone;
  const fs::path& current = done >= 1 ? f.swap : f.target;
  const fs::path& previous = done >= 2 ? f.target : f.old;
  return "Die bisher aktuelle Version liegt in " + quoted(current) + ", die vorherige in " + quoted(previous);
}

}  // namespace

bool has_previous_version(const fs::path& install_dir, std::string_view id) {
  if (!check_release_id(id)) return false;
  std::error_code ec;
  return fs::is_directory(install_folders(install_dir, id).old, ec);
}

Status exchange_previous_version(const fs::path& install_dir, std::string_view id) {
  return exchange_previous_version(install_dir, id, platform::rename_path);
}

Status exchange_previous_version(const fs::path& install_dir, std::string_view id, const RenameFolder& rename) {
  // The id becomes folder names next to other entries' folders.
  if (auto safe = check_release_id(id); !safe) return safe;
  if (!has_previous_version(install_dir, id)) return fail(std::string("Keine vorherige Version vorhanden"));
  const InstallFolders f = install_folders(install_dir, id);
  const std::array<Move, 3> moves{{{&f.target, &f.swap}, {&f.old, &f.target}, {&f.swap, &f.old}}};

  for (std::size_t i = 0; i < moves.size(); ++i) {
    std::error_code ec;
    rename(*moves[i].from, *moves[i].to, ec);
    if (!ec) continue;
    // Left half done, the entry would vanish from the library or its
    // current version would sit in "{id}.swap".
    const Error failure(os_error_text(ec));
    for (std::size_t undone = 0; undone < i; ++undone) {
      const Move& back = moves[i - 1 - undone];
      std::error_code undo_ec;
      rename(*back.to, *back.from, undo_ec);
      if (undo_ec)
        return fail(failure.text() + "; Zurückbenennen fehlgeschlagen: " + os_error_text(undo_ec) + ". " +
                    whereabouts(f, i, undone));
    }
    return fail(failure);
  }
  return {};
}

Status remove_installation(const fs::path& install_dir, std::string_view id) {
  // The system's own walk: it reaches paths of any length and never leaves
  // the folder it was given, links included.
  return remove_installation(install_dir, id, [](const fs::path& folder) { return platform::remove_tree(folder); });
}

Status remove_installation(const fs::path& install_dir, std::string_view id, const RemoveFolder& remove) {
  if (auto safe = check_release_id(id); !safe) return safe;
  const InstallFolders f = install_folders(install_dir, id);
  for (const fs::path* folder : {&f.target, &f.old, &f.retired}) {
    std::error_code ec;
    // symlink_status: a link in place of the folder is removed, not followed.
    if (!fs::exists(fs::symlink_status(*folder, ec))) continue;
    if (auto removed = remove(*folder); !removed) return removed;
  }
  return {};
}

}  // namespace ludorin
