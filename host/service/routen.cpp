// Route table of the local web service. Paths are relative to "/<token>/".
// Every path not listed here (also any other "api/ordner/...") is a 404.
#include "service/routen.h"

#include <algorithm>

#include "filing/ablage_api.h"
#include "office/umwandlung.h"
#include "service/mail.h"
#include "service/seite.h"
#include "service/status.h"
#include "service/zubehoer.h"
#include "service/zustimmung.h"
#include "start/stapel.h"

namespace tarvelo {

namespace {

// 50 MiB, the most a single document or result may have as a raw request body.
constexpr std::uint64_t MB50 = 52428800;
// Each limit carries its own status and text, so the early refusal reads like the route's own
// answer. BERICHT and NACHRICHT match the size checks and messages in mail.cpp; keep them in step.
constexpr KoerperGrenze DOKUMENT{MB50, 400, "Die Datei ist leer oder größer als 50 MB."};
constexpr KoerperGrenze ERGEBNIS{MB50, 400, "Leere oder zu große Datei."};
constexpr KoerperGrenze BERICHT{83886080, 400, "Ungültiger Fehlerbericht."};
constexpr KoerperGrenze NACHRICHT{65536, 400, "Ungültige Nachricht."};
constexpr KoerperGrenze WAHL{8192, 400, "Ungültige Anfrage."};
constexpr KoerperGrenze ZUBEHOER{4096, 400, "Ungültige Anfrage."};

}  // namespace

// Built on the first call and never changed afterwards, so references and the pointers from
// findeRoute() stay valid until the program ends.
const std::vector<Route>& routen() {
  using M = Methode;
  // A row that names no limit gets KLEIN, 65536 bytes with a 413, so a new route that takes
  // documents must name its own. The consent routes have frei set because they must work before
  // the terms are accepted, while api/widerruf does not. ablageRoute stands behind nine paths and
  // has to tell them apart from the request itself.
  static const std::vector<Route> TABELLE = {
      // pfad                      methode      puls   frei   handler
      {"",                         M::beliebig, false, true,  seiteAusliefern},
      {"Tarvelo.html",             M::beliebig, false, true,  seiteAusliefern},
      {"Anleitung.html",           M::beliebig, false, true,  anleitung},
      {"Anleitung-en.html",        M::beliebig, false, true,  anleitungEn},
      {"LIZENZ.txt",               M::beliebig, false, true,  lizenz},
      {"LIZENZ-EN.txt",            M::beliebig, false, true,  lizenzEn},
      {"LIESMICH.txt",             M::beliebig, false, false, liesmich},
      {"README.txt",               M::beliebig, false, false, readme},
      {"api/status",               M::beliebig, true,  false, statusRoute},
      {"api/da",                   M::beliebig, true,  true,  daRoute},
      {"api/zu",                   M::beliebig, false, true,  zuRoute},
      {"api/min",                  M::beliebig, false, true,  minRoute},
      {"api/ende",                 M::post,     false, true,  endeRoute},
      {"api/bedingungen",          M::beliebig, true,  true,  bedingungenRoute},
      {"api/zustimmung",           M::post,     true,  true,  zustimmungRoute},
      {"api/ablehnen",             M::post,     true,  true,  ablehnenRoute},
      {"api/widerruf",             M::post,     true,  false, widerrufRoute},
      // Mail drafts, accessories, conversion, filing and folder choice:
      // (a larger body is refused before it is read; see KoerperGrenze)
      {"api/fehlerbericht",         M::post,     true,  false, fehlerberichtRoute, BERICHT},
      {"api/feedback",              M::post,     true,  false, feedbackRoute, NACHRICHT},
      {"api/zubehoer",              M::post,     true,  false, zubehoerRoute, ZUBEHOER},
      {"api/pdf",                   M::post,     true,  false, pdfRoute, DOKUMENT, pdfVorab},
      {"api/lesekopie",             M::post,     true,  false, lesekopieRoute, DOKUMENT, pdfVorab},
      {"api/pdf/vorab",             M::post,     true,  false, vorabRoute, DOKUMENT, typVorab},
      {"api/stapel",                M::post,     true,  false, stapelRoute},
      {"api/ordner",                M::beliebig, true,  false, ablageRoute},
      {"api/ausgang",               M::post,     true,  false, ablageRoute, ERGEBNIS},
      {"api/eingang",               M::beliebig, true,  false, ablageRoute},
      {"api/eingang/datei",         M::beliebig, true,  false, ablageRoute},
      {"api/oeffnen",               M::post,     true,  false, ablageRoute},
      {"api/erledigt",              M::post,     true,  false, ablageRoute},
      {"api/ordner/setzen",         M::post,     true,  false, ablageRoute, WAHL},
      {"api/ordner/waehlen",        M::post,     true,  false, ablageRoute, WAHL},
      {"api/ordner/zuruecksetzen",  M::post,     true,  false, ablageRoute, WAHL},
  };
  return TABELLE;
}

// HttpDienst sets its library-wide body cap from this value, at present BERICHT with 83886080
// bytes. Because it is computed from the table, a route with a larger limit raises the cap by
// itself; a fixed number would cut that route off.
std::uint64_t groessteGrenze() {
  std::uint64_t g = KLEIN.bytes;
  for (const Route& r : routen()) g = std::max(g, r.grenze.bytes);
  return g;
}

// Compares the whole path exactly, including case: "api/ordner/" with a trailing slash finds
// nothing. If a path were listed twice, the first row would win.
const Route* findeRoute(std::string_view pfad) {
  for (const Route& r : routen())
    if (r.pfad == pfad) return &r;
  return nullptr;
}

// A new subsystem needs one more entry here. The position matters, since bindeAn() goes through
// the list from top to bottom and the Office worker is attached before filing.
const std::vector<AnbindeFunktion>& anbindungen() {
  static const std::vector<AnbindeFunktion> LISTE = {
      // The office worker and the filing record attach here.
      officeAnbinden,
      ablageAnbinden,
  };
  return LISTE;
}

// Must run before requests that need these subsystems: until the Office worker is attached, for
// example, mail drafts fall back to mailto.
void bindeAn(Dienst& d) {
  for (AnbindeFunktion f : anbindungen()) f(d);
}

}  // namespace tarvelo
