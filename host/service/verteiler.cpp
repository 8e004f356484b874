#include "service/verteiler.h"

#include <exception>

#include "service/routen.h"
#include "start/dienst.h"

namespace tarvelo {

namespace {

void schutzKoepfe(Antwort& a) {
  for (const auto& [k, v] : SCHUTZ_KOEPFE) a.kopf[k] = v;
}

Antwort pruefeUndLeite(Dienst& d, Anfrage& a) {
  if (a.pfad == "/ping") {
    Antwort p = textAntwort(std::string("kvx ") + VERSION);
    return p;
  }
  const std::string basis = "/" + d.token + "/";
  if (a.pfad.compare(0, basis.size(), basis) != 0) return fehlerText(404, "404 page not found");
  // An empty Origin is treated like a missing one; "null" (a page from disk) is foreign.
  const std::string ursprung = a.kopfWert("Origin");
  if (!ursprung.empty() && ursprung != URSPRUNG) return fehlerText(403, "nicht erlaubt");

  a.route = a.pfad.substr(basis.size());
  const Route* route = findeRoute(a.route);
  if (!(route && route->frei) && !d.zust.erteilt().ok)
    return jsonFehler(403, "Bitte zuerst den Nutzungsbedingungen zustimmen.");
  if (!route) return fehlerText(404, "404 page not found");
  if (route->puls) d.lebt();
  if (route->methode == Methode::post && a.methode != "POST") return fehlerText(405, "nur POST");
  try {
    return route->handler(d, a);
  } catch (const std::exception& e) {
    return jsonFehler(500, std::string("Interner Fehler: ") + e.what());
  }
}

}  // namespace

Antwort bediene(Dienst& d, Anfrage a) {
  // Only the exact loopback address: a name like "localhost" could be
  // re-bound by a foreign page (DNS rebinding).
  if (a.kopfWert("Host") != HOST_KOPF) return fehlerText(403, "nicht erlaubt");
  Antwort antwort = pruefeUndLeite(d, a);
  schutzKoepfe(antwort);
  return antwort;
}

}  // namespace tarvelo
