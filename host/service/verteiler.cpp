#include "service/verteiler.h"

#include <exception>

#include "service/routen.h"
#include "start/dienst.h"

namespace tarvelo {

namespace {

void schutzKoepfe(Antwort& a) {
  for (const auto& [k, v] : SCHUTZ_KOEPFE) a.kopf[k] = v;
}

// Whether `pfad` begins with "/" + token + "/", in a time that does not
// depend on where the first differing character is.
bool unterToken(const std::string& pfad, const std::string& token) {
  if (pfad.size() < token.size() + 2 || pfad[0] != '/') return false;
  unsigned char unterschied = 0;
  for (std::size_t i = 0; i < token.size(); ++i)
    unterschied |= static_cast<unsigned char>(pfad[i + 1] ^ token[i]);
  unterschied |= static_cast<unsigned char>(pfad[token.size() + 1] ^ '/');
  return unterschied == 0;
}

Antwort zuGross(const KoerperGrenze& g) {
  return g.fehler ? jsonFehler(g.status, g.fehler) : fehlerText(g.status, ZU_GROSS);
}

// The checks after the Host header, in order; nothing: go on to the route.
std::optional<Antwort> kopfPruefen(Dienst& d, const Anfrage& a, std::uint64_t laenge, const Route*& route) {
  // Bodies come with a length or not at all: a chunked or compressed body
  // could grow without bound before its size is known.
  if (a.kopf.count("Transfer-Encoding"))
    return fehlerText(411, "Anfragen mit Transfer-Encoding werden nicht angenommen.");
  if (a.kopf.count("Content-Encoding"))
    return fehlerText(415, "Komprimierte Anfragen werden nicht angenommen.");
  // No route answers in parts; many ranges would multiply an answer.
  if (a.kopf.count("Range")) return fehlerText(416, "Teilabrufe werden nicht unterstützt.");
  if (a.pfad == "/ping") {
    if (laenge > KLEIN.bytes) return fehlerText(413, ZU_GROSS);
    return std::nullopt;
  }
  if (!unterToken(a.pfad, d.token)) return fehlerText(404, "404 page not found");
  // An empty Origin is treated like a missing one; "null" (a page from disk) is foreign.
  const std::string ursprung = a.kopfWert("Origin");
  if (!ursprung.empty() && ursprung != URSPRUNG) return fehlerText(403, "nicht erlaubt");

  const std::string_view rest = std::string_view(a.pfad).substr(d.token.size() + 2);
  route = findeRoute(rest);
  if (!(route && route->frei) && !d.zust.erteilt().ok)
    return jsonFehler(403, "Bitte zuerst den Nutzungsbedingungen zustimmen.");
  if (!route) return fehlerText(404, "404 page not found");
  if (route->puls) d.lebt();
  if (route->methode == Methode::post && a.methode != "POST") return fehlerText(405, "nur POST");
  if (route->vorab)
    if (auto r = route->vorab(d, a)) return r;
  if (laenge > route->grenze.bytes) return zuGross(route->grenze);
  return std::nullopt;
}

}  // namespace

std::optional<Antwort> vorpruefe(Dienst& d, const Anfrage& kopf, std::uint64_t laenge) {
  // Only the exact loopback address: a name like "localhost" could be
  // re-bound by a foreign page (DNS rebinding).
  if (kopf.kopfWert("Host") != HOST_KOPF) return fehlerText(403, "nicht erlaubt");
  const Route* route = nullptr;
  auto r = kopfPruefen(d, kopf, laenge, route);
  if (r) schutzKoepfe(*r);
  return r;
}

Antwort bediene(Dienst& d, Anfrage a) {
  if (a.kopfWert("Host") != HOST_KOPF) return fehlerText(403, "nicht erlaubt");
  const Route* route = nullptr;
  auto r = kopfPruefen(d, a, a.body.size(), route);
  Antwort antwort;
  if (r) {
    antwort = std::move(*r);
  } else if (!route) {
    antwort = textAntwort(std::string("kvx ") + VERSION);  // the ping
  } else {
    a.route = a.pfad.substr(d.token.size() + 2);
    try {
      antwort = route->handler(d, a);
    } catch (const std::exception& e) {
      antwort = jsonFehler(500, std::string("Interner Fehler: ") + e.what());
    }
  }
  schutzKoepfe(antwort);
  return antwort;
}

}  // namespace tarvelo
