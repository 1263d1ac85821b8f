// Library failure texts are said in German at the display boundary, with the
// original words kept for a bug report.
#include <gtest/gtest.h>

#include "core/error_in_german.h"

namespace ludorin {
namespace {

// The part that names a failure is replaced by German wording with the original in parentheses,
// and the text before it stays. Some classes are a whole part, such as "host not found"; others
// are a prefix whose rest picks the wording: "io: " gives a broken transfer, a timeout or, for
// other texts, a general transfer error. Status 404 and 403 have wordings of their own, while 503
// is put into the general one as a number.
TEST(ErrorInGerman, KnownClassesAreWordedWithTheOriginalInParentheses) {
  // The colon in "https:" has no space after it, so it must not be taken for the end of a part.
  const std::string url = "https://example.org/latest.json";
  const struct {
    std::string in, out;
  } cases[] = {
      {url + ": host not found", url + ": Server nicht gefunden (host not found)"},
      {url + ": connection failed", url + ": Keine Verbindung zum Server (connection failed)"},
      {url + ": too many redirects", url + ": Zu viele Weiterleitungen (too many redirects)"},
      {url + ": redirect failed", url + ": Weiterleitung nicht möglich (redirect failed)"},
      {url + ": http status: 404", url + ": Datei auf dem Server nicht gefunden (http status: 404)"},
      {url + ": http status: 403", url + ": Zugriff vom Server verweigert (http status: 403)"},
      {url + ": http status: 503", url + ": Server meldet Fehler 503 (http status: 503)"},
      {url + ": io: transfer closed with 30238460 bytes remaining to read",
       url + ": Übertragung abgebrochen (io: transfer closed with 30238460 bytes remaining to read)"},
      {url + ": io: Operation timed out after 300 milliseconds",
       url + ": Zeitüberschreitung (io: Operation timed out after 300 milliseconds)"},
      {url + ": io: Failure when receiving data from the peer",
       url + ": Übertragungsfehler (io: Failure when receiving data from the peer)"},
      {url + ": protocol: Weird server reply", url + ": Ungültige Antwort vom Server (protocol: Weird server reply)"},
      {"bad uri: Port number was not a decimal number", "Ungültige Adresse (bad uri: Port number was not a decimal number)"},
      {url + ": SSL certificate problem: self-signed certificate",
       url + ": TLS-Zertifikat nicht vertrauenswürdig (SSL certificate problem: self-signed certificate)"},
      {url + ": OpenSSL SSL_connect: Connection reset by peer",
       url + ": TLS-Verbindung fehlgeschlagen (OpenSSL SSL_connect: Connection reset by peer)"},
      // A whole-part class followed by further parts keeps them.
      {"Demo: host not found: retry later", "Demo: Server nicht gefunden (host not found): retry later"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_in_german(c.in), c.out) << c.in;
}

// A class counts only where a part begins, and a whole-part class must also fill that part. "my
// io: thing" has "io: " in mid-part, and "connection failed badly" runs on past the class.
TEST(ErrorInGerman, OtherTextStaysAsItIs) {
  for (const std::string text :
       {"", "Signatur ungültig", "Demo: Datei fehlt: a/b.bin", "the host not found here", "my io: thing",
        "https://example.org/http status: x", "Ordner: connection failed badly"})
    EXPECT_EQ(error_in_german(text), text);
}

// The result still holds the original words, but "(" now stands before them, so they no longer
// begin a part and a second pass finds nothing to replace.
TEST(ErrorInGerman, WordingTwiceChangesNothingMore) {
  const std::string once = error_in_german("https://h/x: io: transfer closed with 5 bytes remaining to read");
  EXPECT_EQ(error_in_german(once), once);
  const std::string status = error_in_german("https://h/x: http status: 500");
  EXPECT_EQ(error_in_german(status), status);
}

}  // namespace
}  // namespace ludorin
