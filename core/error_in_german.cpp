/*
 * Walks a failure text from left to right, one ": "-separated part at a time. At each position
 * word_part tries to recognise what starts there; a match gives the German words and the length of
 * the original text they stand for, and error_in_german writes the words followed by that original
 * stretch in parentheses. A part without a match is copied as it is, together with its separator.
 * Matches for the innermost causes cover everything up to the end, so they also finish the walk.
 */
#include "core/error_in_german.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace ludorin {

namespace {

constexpr std::string_view kSeparator = ": ";

bool contains_nocase(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           // The casts matter because std::tolower is undefined for negative values, which the
           // bytes of non-ASCII UTF-8 letters are wherever char is signed.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

bool starts_with_nocase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && contains_nocase(text.substr(0, word.size()), word);
}

// A whole part: the words and then the end of the text or the next part.
bool is_part(std::string_view rest, std::string_view words) {
  return rest.starts_with(words) && (rest.size() == words.size() || rest.substr(words.size()).starts_with(kSeparator));
}

std::string status_words(std::string_view code) {
  if (code == "404" || code == "410") return "Datei auf dem Server nicht gefunden";
  if (code == "401" || code == "403") return "Zugriff vom Server verweigert";
  return "Server meldet Fehler " + std::string(code);
}

std::string io_words(std::string_view detail) {
  // Signs of a cut connection are looked for before timeouts, so a detail that mentions both is
  // reported as "Übertragung abgebrochen".
  for (std::string_view cut : {"transfer closed", "partial file", "end of response", "recv failure", "connection reset",
                               "connection was reset", "connection died"})
    if (contains_nocase(detail, cut)) return "Übertragung abgebrochen";
  if (contains_nocase(detail, "timed out") || contains_nocase(detail, "timeout")) return "Zeitüberschreitung";
  return "Übertragungsfehler";
}

bool is_tls_text(std::string_view rest) {
  for (std::string_view start : {"ssl", "openssl", "schannel", "tls", "gnutls"})
    if (starts_with_nocase(rest, start)) return true;
  return false;
}

struct Worded {
  std::string words;
  std::size_t length;  // of the original text that the words stand for
};

// The German words for the part that starts `rest`, if its class is known.
std::optional<Worded> word_part(std::string_view rest) {
  constexpr std::string_view kStatus = "http status: ";
  if (rest.starts_with(kStatus)) {
    const auto digits = rest.substr(kStatus.size());
    const auto n = std::find_if(digits.begin(), digits.end(), [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); }) - digits.begin();
    // "http status: 404: x" gives n = 3 and a length of 13 + 3 = 16, which leaves the walk at the
    // second separator. Without a digit nothing is returned here and the text falls through to the
    // checks below.
    if (n > 0) return Worded{status_words(digits.substr(0, static_cast<std::size_t>(n))), kStatus.size() + static_cast<std::size_t>(n)};
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kWhole{{
      {"host not found", "Server nicht gefunden"},
      {"connection failed", "Keine Verbindung zum Server"},
      {"too many redirects", "Zu viele Weiterleitungen"},
      {"redirect failed", "Weiterleitung nicht möglich"},
  }};
  for (const auto& [english, german] : kWhole)
    if (is_part(rest, english)) return Worded{std::string(german), english.size()};
  // The causes below are the innermost part: their detail runs to the end.
  if (rest.starts_with("io: ")) return Worded{io_words(rest.substr(4)), rest.size()};
  if (rest.starts_with("protocol: ")) return Worded{"Ungültige Antwort vom Server", rest.size()};
  if (rest.starts_with("bad uri: ")) return Worded{"Ungültige Adresse", rest.size()};
  if (is_tls_text(rest)) {
    // Both spellings are tried, so a TLS text that is itself in German still gets the certificate
    // wording.
    const bool certificate = contains_nocase(rest, "certificate") || contains_nocase(rest, "zertifikat");
    return Worded{certificate ? "TLS-Zertifikat nicht vertrauenswürdig" : "TLS-Verbindung fehlgeschlagen", rest.size()};
  }
  return std::nullopt;
}

}  // namespace

std::string error_in_german(std::string_view text) {
  std::string out;
  std::size_t part = 0;
  // The bound includes text.size() because a text ending in a separator leaves `part` exactly
  // there; substr then yields an empty rest and the loop ends below.
  while (part <= text.size()) {
    const std::string_view rest = text.substr(part);
    if (const auto worded = word_part(rest)) {
      out += worded->words;
      out += " (";
      out += rest.substr(0, worded->length);
      out += ')';
      part += worded->length;
      if (part >= text.size()) break;
      continue;  // the next part follows the separator, copied below
    }
    const std::size_t next = text.find(kSeparator, part);
    if (next == std::string_view::npos) {
      out += rest;
      break;
    }
    out += text.substr(part, next + kSeparator.size() - part);
    part = next + kSeparator.size();
  }
  return out;
}

}  // namespace ludorin
