// sign: writes MANIFEST.sig, the signature of the manifest's exact bytes.
#include <memory>

#include "core/atomic_file.h"
#include "core/read_file.h"
#include "platform/utf8_path.h"
#include "tool/command.h"
#include "tool/secret_key.h"

namespace ludorin::tool {

namespace {

struct SignOptions {
  std::string secret;
  std::string manifest;
};

// Both inputs are read before anything is written, so an unreadable key or manifest leaves an
// earlier signature file as it was.
Status sign_manifest(const SignOptions& o, CommandContext& ctx) {
  auto seed = read_secret_file(platform::path_from_utf8(o.secret));
  if (!seed) return fail(seed.error());
  auto manifest = read_file(platform::path_from_utf8(o.manifest));
  if (!manifest) return fail(o.manifest + " nicht lesbar", manifest.error());
  const std::string sig_path = o.manifest + ".sig";
  // The manifest is signed as read, without parsing, so even a changed line break in it calls for
  // a new signature. The file gets 128 hex digits and a line break.
  if (auto written = write_file_atomic(platform::path_from_utf8(sig_path), sign_hex(*seed, *manifest) + "\n"); !written)
    return fail(sig_path + " konnte nicht geschrieben werden", written.error());
  ctx.out << "Signatur geschrieben: " << sig_path << "\n";
  return {};
}

}  // namespace

void add_sign_command(CLI::App& app, CommandContext& ctx) {
  // CLI11 keeps references to these fields and fills them during parsing, after this function has
  // returned; the copy of the pointer in the callback keeps them alive.
  auto o = std::make_shared<SignOptions>();
  CLI::App* cmd = app.add_subcommand("sign", "Manifest signieren (schreibt MANIFEST.sig)");
  cmd->add_option("--secret", o->secret, "Datei mit dem geheimen Schlüssel")->required();
  cmd->add_option("manifest", o->manifest, "zu signierende Datei, z. B. latest.json")->required();
  cmd->callback([o, &ctx] {
    auto done = sign_manifest(*o, ctx);
    ctx.status = done ? 0 : report_error(ctx, done.error());
  });
}

}  // namespace ludorin::tool
