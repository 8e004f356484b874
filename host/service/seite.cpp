/*
 * Turns the raw HTML page into the form that is served and answers the routes for the page, the
 * guides, the terms and the readme texts. The page and the terms come from the long-lived service
 * object, while the guides and readmes are copied out of the embedded table on each request.
 */
#include "service/seite.h"

#include "service/eingebettet.h"
#include "start/dienst.h"

namespace tarvelo {

namespace {
void ersetzeErstes(std::string& s, std::string_view alt, std::string_view neu) {
  auto p = s.find(alt);
  // Without a match the text stays as it is, and no error is reported.
  if (p != std::string::npos) s.replace(p, alt.size(), neu);
}
}  // namespace

std::string bereiteSeite(std::string_view roh, const std::string& sprache) {
  std::string s(roh);
  ersetzeErstes(s, "connect-src 'none'", "connect-src 'self'");
  ersetzeErstes(s, "/*SYS_SPRACHE*/''", "'" + sprache + "'");
  return s;
}

std::string eingebetteterText(std::string_view name) {
  const EingebetteteDatei* e = eingebettet(name);
  if (!e) return {};
  return std::string(reinterpret_cast<const char*>(e->daten), e->laenge);
}

Antwort seiteAusliefern(Dienst& d, const Anfrage&) { return htmlAntwort(d.app); }
Antwort anleitung(Dienst&, const Anfrage&) { return htmlAntwort(eingebetteterText("texte/Anleitung.html")); }
Antwort anleitungEn(Dienst&, const Anfrage&) { return htmlAntwort(eingebetteterText("texte/Anleitung-en.html")); }
Antwort lizenz(Dienst& d, const Anfrage&) { return textAntwort(d.bedingungen.roh); }
Antwort lizenzEn(Dienst& d, const Anfrage&) { return textAntwort(d.bedingungen.rohEn); }
Antwort liesmich(Dienst&, const Anfrage&) { return textAntwort(eingebetteterText("texte/LIESMICH.txt")); }
Antwort readme(Dienst&, const Anfrage&) { return textAntwort(eingebetteterText("texte/README.txt")); }

}  // namespace tarvelo
