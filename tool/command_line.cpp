#include "tool/command_line.h"

#include "tool/list_command.h"

namespace ludorin::tool {

namespace {

// CLI11 words its help in English; these are the words it puts around ours.
std::shared_ptr<CLI::Formatter> german_formatter() {
  auto f = std::make_shared<CLI::Formatter>();
  f->label("Usage", "Aufruf");
  f->label("OPTIONS", "OPTIONEN");
  f->label("SUBCOMMAND", "BEFEHL");
  f->label("SUBCOMMANDS", "BEFEHLE");
  f->label("Positionals", "Argumente");
  f->label("REQUIRED", "(Pflicht)");
  f->label("TEXT", "TEXT");
  f->label("UINT", "ZAHL");
  f->label("INT", "ZAHL");
  f->label("Needs", "braucht");
  f->label("Excludes", "schließt aus");
  return f;
}

// CLI11 words its parse errors in English: the kind of mistake is said in
// German, CLI11's words (which name the option) follow in parentheses.
std::string parse_error_words(const CLI::Error& e) {
  const std::string detail = e.what();
  if (dynamic_cast<const CLI::RequiredError*>(&e)) return "Pflichtangabe fehlt (" + detail + ")";
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) return "Unerwartete Angaben (" + detail + ")";
  if (dynamic_cast<const CLI::ConversionError*>(&e) || dynamic_cast<const CLI::ValidationError*>(&e))
    return "Ungültiger Wert (" + detail + ")";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return "Falsche Anzahl von Werten (" + detail + ")";
  if (dynamic_cast<const CLI::ExcludesError*>(&e)) return "Optionen schließen einander aus (" + detail + ")";
  if (dynamic_cast<const CLI::RequiresError*>(&e)) return "Option braucht eine weitere (" + detail + ")";
  return "Ungültiger Aufruf (" + detail + ")";
}

}  // namespace

void define_command_line(CLI::App& app, CommandContext& ctx) {
  // Subcommands take the formatter, the help flag, the option group and the
  // footer from their parent when they are added, so these come first.
  app.formatter(german_formatter());
  app.option_defaults()->group("Optionen");
  app.set_help_flag("-h,--help", "Diese Hilfe zeigen und beenden");
  app.set_version_flag("--version", std::string("ludorin-tool ") + LUDORIN_VERSION,
                       "Versionsnummer zeigen und beenden");
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "Fehler: " + parse_error_words(e) + "\nAlle Befehle und Optionen zeigt --help.\n";
  });
  app.require_subcommand(0, 1);
  add_keygen_command(app, ctx);
  add_key_command(app, ctx);
  add_sign_command(app, ctx);
  add_publish_command(app, ctx);
  add_verify_command(app, ctx);
  add_install_command(app, ctx);
  add_verify_install_command(app, ctx);
  add_list_command(app, ctx);
  for (CLI::App* sub : app.get_subcommands({})) {
    sub->group("Befehle");
    // A subcommand makes its help flag before it takes the option group.
    sub->get_help_ptr()->group("Optionen");
  }
  app.footer("Hilfe zu einem Befehl: ludorin-tool BEFEHL --help. Ausführlich: man ludorin-tool und die "
             "Anleitung (anleitung.md).");
}

}  // namespace ludorin::tool
