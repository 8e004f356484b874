#include "start/start.h"

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/plattform.h"
#include "service/http.h"
#include "service/routen.h"
#include "service/seite.h"
#include "service/zustimmung.h"
#include "start/datenordner.h"
#include "start/dienst.h"
#include "start/hauptschleife.h"
#include "start/protokoll.h"
#include "start/stapel.h"
#include "window/browser.h"
#include "window/fenster.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

std::string seitenAdresse(const std::string& token) {
  return std::string(URSPRUNG) + "/" + token + "/";
}

void trockenlauf(const fs::path& daten) {
  const fs::path browser = findeBrowser();
  std::string aufruf;
  for (const std::string& a : browserArgumente(seitenAdresse("<token>"), daten / "Profil")) {
    if (!aufruf.empty()) aufruf += ' ';
    aufruf += a;
  }
  std::printf("Daten:   %s\nBrowser: %s\nAufruf:  %s\n", daten.string().c_str(),
              browser.string().c_str(), aufruf.c_str());
  std::fflush(stdout);
}

// Port taken: join the running host when it is ours, else explain.
void zweiterStart(const fs::path& daten, const std::string& listenFehler) {
  if (pingtUnsereArt(PORT)) {
    const std::string token = leseSitzung(daten);
    if (!token.empty()) {
      BrowserStart b = starteBrowser(seitenAdresse(token), daten / "Profil");
      // The new window belongs to the running host; this process just ends.
      if (b.erledigt) return;
    }
  }
  meldung(
      "Das Werkzeug konnte nicht starten, weil die lokale Adresse 127.0.0.1:47019 schon von einem "
      "anderen Programm belegt ist.\n\n" +
      listenFehler);
}

}  // namespace

int starte(int argc, char** argv) {
  const bool trocken = argc > 1 && std::string(argv[1]) == "--trocken";
  const bool stapel = argc > 1 && std::string(argv[1]) == "--stapel";

  const fs::path daten = datenOrdner(plattform::programmPfad());
  if (std::string f = legeProfilAn(daten); !f.empty()) {
    meldung("Der Ordner\n" + daten.string() + "\nkonnte nicht angelegt werden:\n" + f);
    return 0;
  }
  protokollNach(daten / "protokoll.txt");
  raeumeDatenOrdner(daten);

  if (trocken) {
    trockenlauf(daten);
    return 0;
  }
  if (stapel) return stapelBetrieb(argc, argv, daten);

  HttpDienst http;
  if (std::string f = http.belegen(PORT); !f.empty()) {
    zweiterStart(daten, f);
    return 0;
  }
  // Conversion folders of a run that was killed still hold an invoice.
  plattform::raeumeAlteTempOrdner("kvx-");

  std::string token;
  try {
    token = zufall();
  } catch (const std::exception& e) {
    meldung(e.what());
    return 0;
  }
  auto dienst = std::make_unique<Dienst>(token, std::string(), daten,
                                         Bedingungen::aus(eingebetteterText("texte/LIZENZ.txt"),
                                                          eingebetteterText("texte/LIZENZ-EN.txt")));
  bindeAn(*dienst);
  gespeicherteLaden(*dienst);
  dienst->app = bereiteSeite(eingebetteterText("Tarvelo.html"), systemSprache());
  // The page's load time counts from here, whatever the steps above took.
  dienst->startGnade();

  const fs::path sitzung = daten / "sitzung.txt";
  if (std::string f = schreibeSitzung(daten, token); !f.empty()) {
    meldung("Die Sitzungsdatei konnte nicht geschrieben werden:\n" + f);
    return 0;
  }
  // Ctrl+C or a closed terminal takes the same ordered way out as api/ende;
  // in place before the first request can be answered.
  plattform::beiEndeAnfrage([d = dienst.get()] { d->beenden(); });
  dienst->anbindung.httpAusgelastet = [&http] { return http.ausgelastet(); };
  http.starte(*dienst);
  protokoll(std::string("Start Version ") + VERSION);

  if (dienst->zust.erteilt().ok)
    if (std::string f = dienst->ablageBereit(); !f.empty()) protokoll("Ablage: " + f);

  const std::string adresse = seitenAdresse(token);
  auto schliessen = [&http] { http.schliessen(); };
  if (plattform::umgebung("KARVO_EDGE").empty() && plattform::umgebung("KARVO_KEIN_BROWSER").empty()) {
    dienst->fenster = true;
    FensterErgebnis fe = eigenesFenster(adresse, daten / "WebView2", *dienst);
    if (fe.fehler.empty()) {
      aufraeumen(*dienst, schliessen, sitzung, fe.pid);
      dienst.release();
      return 0;
    }
    dienst->fenster = false;
    protokoll("Eigenes Fenster nicht möglich: " + fe.fehler + " – Edge-Fenster wird verwendet");
  }

  BrowserStart b = starteBrowser(adresse, daten / "Profil");
  if (!b.erledigt) {
    // Without a display the browser is not missing: say what is.
    const std::string grund = plattform::keinFensterGrund();
    if (!grund.empty())
      meldung(grund + "\n\nDas Werkzeug läuft; bitte die folgende Adresse in einem Browser öffnen.");
    else
      meldung(
          "Microsoft Edge oder Google Chrome wurde nicht gefunden.\n\nDas Werkzeug wird jetzt im "
          "Standardbrowser geöffnet. Für alle Funktionen (z. B. direktes Speichern in einen Ordner) "
          "bitte Edge oder Chrome verwenden.");
    oeffneStandard(adresse);
  }
  if (b.pid > 0) std::thread([pid = b.pid] { plattform::warteAufProzess(pid); }).detach();

  hauptschleife(*dienst);
  aufraeumen(*dienst, schliessen, sitzung, b.pid);
  // Background threads may still hold the service object until the process ends.
  dienst.release();
  return 0;
}

}  // namespace tarvelo
