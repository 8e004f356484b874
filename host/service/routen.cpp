// Route table of the local web service. Paths are relative to "/<token>/".
// Every path not listed here (also any other "api/ordner/...") is a 404.
#include "service/routen.h"

#include "filing/ablage_api.h"
#include "office/umwandlung.h"
#include "service/mail.h"
#include "service/seite.h"
#include "service/status.h"
#include "service/zubehoer.h"
#include "service/zustimmung.h"
#include "start/stapel.h"

namespace tarvelo {

const std::vector<Route>& routen() {
  using M = Methode;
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
      {"api/fehlerbericht",         M::post,     true,  false, fehlerberichtRoute},
      {"api/feedback",              M::post,     true,  false, feedbackRoute},
      {"api/zubehoer",              M::post,     true,  false, zubehoerRoute},
      {"api/pdf",                   M::post,     true,  false, pdfRoute},
      {"api/lesekopie",             M::post,     true,  false, lesekopieRoute},
      {"api/pdf/vorab",             M::post,     true,  false, vorabRoute},
      {"api/stapel",                M::post,     true,  false, stapelRoute},
      {"api/ordner",                M::beliebig, true,  false, ablageRoute},
      {"api/ausgang",               M::post,     true,  false, ablageRoute},
      {"api/eingang",               M::beliebig, true,  false, ablageRoute},
      {"api/eingang/datei",         M::beliebig, true,  false, ablageRoute},
      {"api/oeffnen",               M::post,     true,  false, ablageRoute},
      {"api/erledigt",              M::post,     true,  false, ablageRoute},
      {"api/ordner/setzen",         M::post,     true,  false, ablageRoute},
      {"api/ordner/waehlen",        M::post,     true,  false, ablageRoute},
      {"api/ordner/zuruecksetzen",  M::post,     true,  false, ablageRoute},
  };
  return TABELLE;
}

const Route* findeRoute(std::string_view pfad) {
  for (const Route& r : routen())
    if (r.pfad == pfad) return &r;
  return nullptr;
}

const std::vector<AnbindeFunktion>& anbindungen() {
  static const std::vector<AnbindeFunktion> LISTE = {
      // The office worker and the filing record attach here.
      officeAnbinden,
      ablageAnbinden,
  };
  return LISTE;
}

void bindeAn(Dienst& d) {
  for (AnbindeFunktion f : anbindungen()) f(d);
}

}  // namespace tarvelo
