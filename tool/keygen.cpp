// keygen: a new signing key; the secret goes to a file, the public key to
// the terminal (it is what users enter as a trusted key). key: the public
// key of a secret key file again, for a publisher who lost it.
#include <sodium.h>

#include <memory>

#include "platform/utf8_path.h"
#include "server/ed25519.h"
#include "tool/command.h"
#include "tool/secret_key.h"

namespace ludorin::tool {

void add_keygen_command(CLI::App& app, CommandContext& ctx) {
  auto secret = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand("keygen", "Neues Schlüsselpaar erzeugen; gibt den öffentlichen Schlüssel aus");
  cmd->add_option("--secret", *secret, "Datei für den geheimen Schlüssel (wird neu angelegt, nie überschrieben)")
      ->required();
  cmd->callback([secret, &ctx] {
    ensure_sodium();
    Seed seed{};
    randombytes_buf(seed.data(), seed.size());
    auto created = create_secret_file(platform::path_from_utf8(*secret), seed);
    const std::string public_hex = public_key_hex(seed);
    sodium_memzero(seed.data(), seed.size());
    if (!created) {
      ctx.status = report_error(ctx, created.error());
      return;
    }
    ctx.out << public_hex << "\n";
    ctx.status = 0;
  });
}

void add_key_command(CLI::App& app, CommandContext& ctx) {
  auto secret = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand("key", "Öffentlichen Schlüssel zu einem geheimen Schlüssel ausgeben");
  cmd->add_option("--secret", *secret, "Datei mit dem geheimen Schlüssel")->required();
  cmd->callback([secret, &ctx] {
    ensure_sodium();
    auto seed = read_secret_file(platform::path_from_utf8(*secret));
    if (!seed) {
      ctx.status = report_error(ctx, seed.error());
      return;
    }
    const std::string public_hex = public_key_hex(*seed);
    sodium_memzero(seed->data(), seed->size());
    ctx.out << public_hex << "\n";
    ctx.status = 0;
  });
}

}  // namespace ludorin::tool
