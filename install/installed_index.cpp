#include "install/installed_index.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/atomic_file.h"
#include "core/json_reader.h"
#include "core/read_file.h"

namespace ludorin {

namespace fs = std::filesystem;

fs::path installed_index_path(const fs::path& version_folder) {
  return version_folder / ".ludorin" / "files.json";
}

Result<InstalledIndex> parse_installed_index(std::string_view text) {
  auto doc = json::Document::parse(text);
  if (!doc) return fail(doc.error());
  json::ObjectReader obj(*doc, doc->root(), "struct InstalledIndex");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::string> version, platform;
  std::optional<PlatformBuild> build;
  for (const json::Member& m : obj.members()) {
    Status s;
    if (m.key == "version") s = obj.take(m, version, json::read_string);
    else if (m.key == "platform") s = obj.take(m, platform, json::read_string);
    else if (m.key == "build") s = obj.take(m, build, read_platform_build);
    if (!s) return fail(s.error());
  }
  for (auto s : {obj.require(version, "version"), obj.require(platform, "platform"), obj.require(build, "build")})
    if (!s) return fail(s.error());
  return InstalledIndex{std::move(*version), std::move(*platform), std::move(*build)};
}

std::optional<InstalledIndex> read_installed_index(const fs::path& version_folder) {
  auto bytes = read_file(installed_index_path(version_folder));
  if (!bytes) return std::nullopt;
  auto index = parse_installed_index(*bytes);
  if (!index) return std::nullopt;
  return std::move(*index);
}

std::string render_installed_index(const InstalledIndex& index) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> w(out);
  auto string = [&](const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); };
  w.StartObject();
  w.Key("version");
  string(index.version);
  w.Key("platform");
  string(index.platform);
  w.Key("build");
  w.StartObject();
  w.Key("exe");
  string(index.build.exe);
  w.Key("args");
  w.StartArray();
  for (const auto& arg : index.build.args) string(arg);
  w.EndArray();
  w.Key("files");
  w.StartArray();
  for (const FileEntry& file : index.build.files) {
    w.StartObject();
    w.Key("path");
    string(file.path);
    w.Key("size");
    w.Uint64(file.size);
    w.Key("sha256");
    string(file.sha256);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.EndObject();
  return std::string(out.GetString(), out.GetSize());
}

Status write_installed_index(const fs::path& version_folder, const InstalledIndex& index) {
  return write_file_atomic(installed_index_path(version_folder), render_installed_index(index));
}

}  // namespace ludorin
