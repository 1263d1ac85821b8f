/*
 * Builds two roff pages as strings. Both start with header() and end with write_see_also(). In
 * between, the tool's page walks the CLI11 app and its subcommands through write_option(), while
 * the program's page is fixed text. Text taken from the app goes through roff(); the literals here
 * are roff source already, with their own escapes and requests, and must not go through it, or
 * their backslashes would be printed.
 */
#include "tool/man_page.h"

#include <cctype>
#include <sstream>

namespace ludorin::tool {

namespace {

constexpr const char* kGuide = "/usr/share/doc/ludorin/anleitung.md";

// Text set literally: a backslash is roff's escape, and a line that starts
// with a dot or an apostrophe would be read as a request.
std::string roff(std::string_view text) {
  std::string out;
  // Starts true because the function can't see what the caller wrote before. In the middle of a
  // line the extra \& has no width and does no harm.
  bool line_start = true;
  for (const char c : text) {
    // For example, ".ssh" becomes "\&.ssh", which prints the dot instead of looking for a request
    // named "ssh".
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
    line_start = c == '\n';
  }
  return out;
}

std::string header(std::string_view name) {
  std::string upper;
  // toupper is undefined for negative values, and a plain char above 127 can be negative, hence
  // the cast.
  for (const char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The first line is a roff comment. The date argument of .TH is left empty, so the text depends
  // only on the name and the version.
  return ".\\\" Erzeugt beim Bauen; nicht von Hand ändern.\n.TH " + upper + " 1 \"\" \"" + std::string(name) + " " +
         LUDORIN_VERSION + "\" \"Ludorin\"\n";
}

// One option as a tagged paragraph: its names, its value, its text.
void write_option(std::ostream& out, const CLI::Option& opt) {
  out << ".TP\n";
  // .TP takes the next output line as the tag and the text after it as the indented body, so
  // names, value and remarks must stay on one line until the newline before the description.
  if (opt.get_positional()) {
    out << "\\fI" << roff(opt.get_name()) << "\\fR";
  } else {
    out << "\\fB" << roff(opt.get_name(false, true)) << "\\fR";
    if (opt.get_expected_max() != 0)  // flags expect nothing
      out << " \\fI" << roff(opt.get_type_name()) << "\\fR";
  }
  // Options bound to a vector, such as --build of publish, expect more than one value and get this
  // remark; a plain string option expects one and does not.
  if (opt.get_expected_max() > 1) out << " (mehrfach)";
  if (opt.get_required()) out << " (Pflicht)";
  out << "\n" << roff(opt.get_description()) << "\n";
}

void write_options(std::ostream& out, const CLI::App& app) {
  for (const CLI::Option* opt : app.get_options()) write_option(out, *opt);
}

void write_see_also(std::ostream& out, std::string_view other) {
  out << ".SH \"SIEHE AUCH\"\n" << roff(other) << "\n.PP\nDie Anleitung zu Ludorin: \\fI" << roff(kGuide)
      << "\\fR\n";
}

}  // namespace

std::string render_tool_man_page(const CLI::App& app) {
  std::ostringstream out;
  out << header("ludorin-tool");
  // "name \- text" on one line is the form that whatis and apropos index.
  out << ".SH BEZEICHNUNG\nludorin\\-tool \\- " << roff(app.get_description()) << "\n";
  out << ".SH \"ÜBERSICHT\"\n.B ludorin\\-tool\n.I BEFEHL\n.RI [ OPTIONEN ]\n.br\n.B ludorin\\-tool\n"
         ".RB [ \\-\\-help | \\-\\-version ]\n";
  out << ".SH BESCHREIBUNG\n"
         "ludorin\\-tool begleitet Ludorin auf der Kommandozeile: es erzeugt Schlüssel, signiert und "
         "veröffentlicht Versionen auf einem Update\\-Server, prüft und installiert sie und listet die "
         "Bibliothek so auf, wie Ludorin sie mit den gespeicherten Einstellungen einliest.\n";
  out << ".SH OPTIONEN\n";
  write_options(out, app);
  out << ".SH BEFEHLE\n";
  // The empty filter asks CLI11 for every defined subcommand; called without an argument, it would
  // return those found while parsing, and nothing has to be parsed to render the page.
  for (const CLI::App* sub : app.get_subcommands({})) {
    out << ".SS \"" << roff(sub->get_name()) << "\"\n" << roff(sub->get_description()) << "\n";
    write_options(out, *sub);
  }
  out << ".SH \"RÜCKGABEWERT\"\n0 bei Erfolg, 1 bei einem Fehler; die Meldung steht dann auf der "
         "Standardfehlerausgabe. \\fBlist \\-\\-problems\\fR gibt 1 zurück, sobald es etwas zu melden gibt.\n";
  write_see_also(out, "ludorin(1)");
  return out.str();
}

std::string render_program_man_page() {
  std::ostringstream out;
  out << header("ludorin");
  out << ".SH BEZEICHNUNG\nludorin \\- Spiele und Programme finden, installieren, aktualisieren und starten\n";
  out << ".SH \"ÜBERSICHT\"\n.B ludorin\n";
  // Requests such as .PP work only at the start of a line, so each one in these literals needs the
  // \n before it.
  out << ".SH BESCHREIBUNG\n"
         "Ludorin ist ein Starter für eine Person mit deutscher Oberfläche. Seine Bibliothek kommt aus "
         "Projektordnern mit einer \\fIludorin.toml\\fR (gefunden in den Bibliotheksordnern der "
         "Einstellungen), aus von Hand hinzugefügten Programmen und aus Versionen, die Ludorin selbst von "
         "Update\\-Servern installiert hat. Es startet die Einträge, zählt die Spielzeit und lädt Updates, "
         "die mit einem vertrauenswürdigen Schlüssel signiert sind.\n.PP\n"
         "Das Programm nimmt keine Argumente. Alles Weitere steht in den Einstellungen des Fensters.\n.PP\n"
         "Eine fehlerhafte \\fIludorin.toml\\fR übergeht das Fenster still; warum ein Eintrag fehlt, zeigt "
         "\\fBludorin\\-tool list \\-\\-problems\\fR.\n";
  out << ".SH \"RÜCKGABEWERT\"\n0, wenn das Fenster geschlossen wird; 1, wenn sich kein Fenster öffnen "
         "lässt (die Ursache steht dann auf der Standardfehlerausgabe).\n";
  out << ".SH DATEIEN\nLudorin hält seine Dateien in \\fI$XDG_DATA_HOME/ludorin\\fR, ohne diese Variable in "
         "\\fI~/.local/share/ludorin\\fR:\n"
         ".TP\n.I config.toml\nalle Einstellungen\n"
         ".TP\n.I state.json\nSpielzeiten und Download\\-Verlauf\n"
         ".TP\n.I games/\nder voreingestellte Installationsordner\n"
         ".TP\n.I downloads/\nder Objektspeicher der Downloads\n";
  write_see_also(out, "ludorin-tool(1)");
  return out.str();
}

}  // namespace ludorin::tool
