// "tarvelo --stapel [INPUT] [OUTPUT]": START's run without a window. The host
// serves the page to a headless Chromium or Edge of its own; the page does
// every step and reports each invoice through "api/stapel", which this run
// prints: one line per invoice on stdout, the progress on stderr, a summary.
#include "start/stapel.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "filing/ablage.h"
#include "platform/plattform.h"
#include "service/http.h"
#include "service/routen.h"
#include "service/seite.h"
#include "service/zustimmung.h"
#include "start/datenordner.h"
#include "start/dienst.h"
#include "start/hauptschleife.h"
#include "start/protokoll.h"
#include "window/browser.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

// The one headless run of this process, as far as the route sees it.
struct StapelLauf {
  std::mutex mu;
  std::condition_variable cv;
  bool begonnen = false;
  bool fertig = false;
  int code = 2;
  std::chrono::steady_clock::time_point zuletzt = std::chrono::steady_clock::now();
};
std::atomic<StapelLauf*> LAUF{nullptr};

void zeile(std::FILE* wohin, const std::string& text) {
  static std::mutex mu;
  std::lock_guard<std::mutex> sperre(mu);
  std::fputs(text.c_str(), wohin);
  std::fputc('\n', wohin);
  std::fflush(wohin);
}

void fehler(const std::string& text) {
  zeile(stderr, "tarvelo --stapel: " + text);
  protokoll("Stapel: " + text);
}

// A folder named on the command line: absolute, and it must exist.
std::string ordnerAus(const char* arg, std::string& pfad) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(arg), ec);
  if (ec) return std::string("Der Ordner „") + arg + "“ ist ungültig.";
  pfad = bereinige(p.string());
  if (!fs::is_directory(pfad, ec)) return "Den Ordner „" + pfad + "“ gibt es nicht.";
  return {};
}

}  // namespace

std::vector<std::string> kopflosArgumente(const std::string& adresse, const fs::path& profil) {
  return {"--headless=new",
          "--user-data-dir=" + profil.string(),
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-sync",
          "--disable-gpu",
          "--disable-background-networking",
          "--disable-component-update",
          // The run must not slow down because no one looks at the page.
          "--disable-background-timer-throttling",
          "--disable-renderer-backgrounding",
          adresse + "?stapel=1"};
}

Antwort stapelRoute(Dienst&, const Anfrage& a) {
  StapelLauf* l = LAUF.load();
  if (!l) return fehlerText(404, "404 page not found");
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("art") || !j["art"].is_string())
    return jsonFehler(400, "Ungültige Meldung.");
  const std::string art = j["art"].get<std::string>();
  const std::string text = j.contains("text") && j["text"].is_string() ? j["text"].get<std::string>() : "";
  std::lock_guard<std::mutex> sperre(l->mu);
  l->zuletzt = std::chrono::steady_clock::now();
  if (art == "beginn") {
    if (l->begonnen) return jsonFehler(409, "Der Lauf hat schon begonnen.");
    l->begonnen = true;
  } else if (art == "zeile") {
    zeile(stdout, text);
  } else if (art == "fortschritt") {
    zeile(stderr, text);
  } else if (art == "ende") {
    zeile(stdout, text);
    l->code = j.contains("code") && j["code"].is_number_integer() ? j["code"].get<int>() : 1;
    l->fertig = true;
    l->cv.notify_all();
  } else {
    return jsonFehler(400, "Ungültige Meldung.");
  }
  return jsonAntwort(200, {{"ok", true}});
}

int stapelBetrieb(int argc, char** argv, const fs::path& daten) {
  std::string input, output;
  if (argc > 4) {
    fehler("Aufruf: tarvelo --stapel [INPUT] [OUTPUT]");
    return 2;
  }
  if (argc > 2)
    if (auto f = ordnerAus(argv[2], input); !f.empty()) return fehler(f), 2;
  if (argc > 3)
    if (auto f = ordnerAus(argv[3], output); !f.empty()) return fehler(f), 2;

  HttpDienst http;
  if (std::string f = http.belegen(PORT); !f.empty()) {
    fehler(pingtUnsereArt(PORT) ? "Tarvelo läuft schon. Bitte dort START drücken oder das Programm zuerst beenden."
                                : "Die lokale Adresse 127.0.0.1:47019 ist von einem anderen Programm belegt: " + f);
    return 2;
  }
  // Conversion folders of a run that was killed still hold an invoice.
  plattform::raeumeAlteTempOrdner("kvx-");
  std::string token;
  try {
    token = zufall();
  } catch (const std::exception& e) {
    fehler(e.what());
    return 2;
  }
  auto dienst = std::make_unique<Dienst>(token, std::string(), daten,
                                         Bedingungen::aus(eingebetteterText("texte/LIZENZ.txt"),
                                                          eingebetteterText("texte/LIZENZ-EN.txt")));
  bindeAn(*dienst);
  gespeicherteLaden(*dienst);
  if (!dienst->zust.erteilt().ok) {
    fehler("Den Nutzungsbedingungen wurde noch nicht zugestimmt. Bitte Tarvelo einmal mit Fenster starten und zustimmen.");
    return 2;
  }
  if (dienst->ablage) {
    // Folders named here hold for this run only; the stored choice stays.
    std::lock_guard<std::mutex> sperre(dienst->ablage->mu);
    dienst->ablage->laden();
    if (!input.empty()) dienst->ablage->input = input;
    if (!output.empty()) dienst->ablage->output = output;
  }
  if (std::string f = dienst->ablageBereit(); !f.empty()) {
    fehler(f);
    return 2;
  }
  fs::path browser;
  for (const fs::path& p : plattform::browserKandidatenOhneAnzeige()) {
    std::error_code ec;
    if (fs::exists(p, ec) && !fs::is_directory(p, ec)) {
      browser = p;
      break;
    }
  }
  if (browser.empty()) {
    fehler("Kein Chromium, Chrome oder Edge gefunden; ohne Browser kann der Stapel nicht laufen.");
    return 2;
  }

  dienst->app = bereiteSeite(eingebetteterText("Tarvelo.html"), systemSprache());
  dienst->startGnade();
  const fs::path sitzung = daten / "sitzung.txt";
  if (std::string f = schreibeSitzung(daten, token); !f.empty()) {
    fehler("Die Sitzungsdatei konnte nicht geschrieben werden: " + f);
    return 2;
  }
  StapelLauf lauf;
  LAUF.store(&lauf);
  plattform::beiEndeAnfrage([d = dienst.get(), l = &lauf] {
    d->beenden();
    l->cv.notify_all();
  });
  http.starte(*dienst);
  protokoll(std::string("Start Version ") + VERSION + " (Stapel ohne Fenster)");

  std::string f;
  auto argumente = kopflosArgumente(std::string(URSPRUNG) + "/" + token + "/", daten / "Profil");
  for (auto& z : plattform::browserZusatz(browser)) argumente.insert(argumente.end() - 1, z);
  long pid = plattform::starteVersteckt(browser, argumente, f);
  int code = 2;
  if (pid <= 0) {
    fehler(browser.string() + " ließ sich nicht starten: " + f);
  } else {
    std::atomic<bool> browserWeg{false};
    std::thread([pid, &browserWeg, &lauf] {
      plattform::warteAufProzess(pid);
      browserWeg = true;
      lauf.cv.notify_all();
    }).detach();
    // The page must report within three minutes (a busy machine may take a
    // while for the browser's start and the first check), and again at least
    // every five minutes (one invoice's conversion is bounded well below that).
    std::unique_lock<std::mutex> sperre(lauf.mu);
    for (;;) {
      if (lauf.fertig) {
        code = lauf.code;
        break;
      }
      if (dienst->ende.gefeuert()) {
        fehler("Abgebrochen.");
        break;
      }
      if (browserWeg) {
        fehler("Der Browser hat sich vor dem Ende des Laufs beendet.");
        break;
      }
      const auto still = std::chrono::steady_clock::now() - lauf.zuletzt;
      if ((!lauf.begonnen && still > std::chrono::minutes(3)) || still > std::chrono::minutes(5)) {
        fehler("Die Seite meldet sich nicht mehr.");
        break;
      }
      lauf.cv.wait_for(sperre, std::chrono::milliseconds(200));
    }
  }
  aufraeumen(*dienst, [&http] { http.schliessen(); }, sitzung, pid);
  LAUF.store(nullptr);
  dienst.release();
  return code;
}

}  // namespace tarvelo
