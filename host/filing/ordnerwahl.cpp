// Folder choice: check or set a folder by path, pick one in the dialog, or
// go back to the default. A rejected change leaves everything as it was.
#include "filing/ablage_api.h"

#include <thread>

namespace tarvelo {

namespace {

constexpr std::size_t MAX_WAHL = 8192;
const char* UEBERLAPPUNG =
    "INPUT und OUTPUT müssen zwei getrennte Ordner sein und dürfen nicht ineinander liegen.";

bool ueberlappen(const std::string& a, const std::string& b) { return innerhalb(a, b) || innerhalb(b, a); }

// Saves the new path (empty: the default) for `art`, all under the lock.
Antwort speichereWahl(AblageOrdner& ab, const std::string& art, const std::string& neu) {
  const char* label = art == "input" ? "INPUT" : "OUTPUT";
  std::lock_guard<std::mutex> sperre(ab.mu);
  // The stored choice of the other folder must be known before the file is
  // written again, or a reset as the first request would erase it.
  ab.laden();
  const std::string altIn = ab.input, altAus = ab.output;
  (art == "input" ? ab.input : ab.output) = neu;
  auto zurueck = [&] {
    ab.input = altIn;
    ab.output = altAus;
  };
  if (!ab.basis.empty() || (!ab.input.empty() && !ab.output.empty())) {
    if (ueberlappen(ab.inGesperrt(), ab.ausGesperrt())) {
      zurueck();
      return jsonFehler(400, UEBERLAPPUNG);
    }
  }
  if (auto f = ab.speichern(); !f.empty()) {
    zurueck();
    return jsonFehler(500, "Die Ordnerwahl konnte nicht gespeichert werden: " + f);
  }
  if (ab.welt.protokoll)
    ab.welt.protokoll(std::string("Ordnerwahl ") + label + ": " + (neu.empty() ? "zurück auf Standard" : neu));
  auto b = ab.bereitGesperrt();
  if (!b.fehler.empty()) return jsonFehler(500, b.fehler);
  return jsonAntwort(200, ab.infoGesperrt(ab.fehler));
}

Antwort setzen(AblageOrdner& ab, const std::string& art, const nlohmann::json& j) {
  auto text = [&](const char* k) {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
  };
  auto flag = [&](const char* k) {
    auto it = j.find(k);
    return it != j.end() && it->is_boolean() && it->get<bool>();
  };
  const std::string pfad = text("pfad");
  std::string p = trimmePfad(pfad);
  if (vollerPfad(p)) {
    std::string andere;
    {
      std::lock_guard<std::mutex> sperre(ab.mu);
      ab.laden();
      andere = art == "input" ? ab.ausGesperrt() : ab.inGesperrt();
    }
    if (ueberlappen(bereinige(p), andere)) return jsonFehler(400, UEBERLAPPUNG);
  }
  auto g = pruefeOrdner(pfad, flag("anlegen"));
  if (g.fehler == ORDNER_FEHLT) return jsonAntwort(200, {{"fehlt", true}, {"pfad", g.pfad}});
  if (!g.fehler.empty()) return jsonFehler(400, g.fehler);
  if (flag("pruefen")) return jsonAntwort(200, {{"ok", true}, {"pfad", g.pfad}});
  return speichereWahl(ab, art, g.pfad);
}

Antwort waehlen(AblageOrdner& ab, const std::string& art) {
  const std::string label = art == "input" ? "INPUT" : "OUTPUT";
  plattform::DialogErgebnis d;
  if (ab.welt.ordnerDialog) d = ab.welt.ordnerDialog("Ordner für " + label + " wählen (auch Netzlaufwerk)");
  else d.fehler = "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen.";
  if (!d.fehler.empty()) return jsonFehler(500, d.fehler);
  if (d.pfad.empty()) return jsonAntwort(200, {{"abgebrochen", true}});
  auto g = pruefeOrdner(d.pfad, false);
  if (!g.fehler.empty() && g.fehler != ORDNER_FEHLT) return jsonFehler(400, g.fehler);
  return jsonAntwort(200, {{"gewaehlt", g.pfad}});
}

}  // namespace

Antwort ordnerWahlAPI(AblageOrdner& ab, const Anfrage& a) {
  const std::string& route = a.route;
  bool bekannt = route == "api/ordner/setzen" || route == "api/ordner/waehlen" ||
                 route == "api/ordner/zuruecksetzen";
  if (!bekannt) return fehlerText(404, "404 page not found");
  if (a.methode != "POST") return fehlerText(405, "nur POST");
  nlohmann::json j;
  if (a.body.size() <= MAX_WAHL) j = nlohmann::json::parse(a.body, nullptr, false);
  if (a.body.size() > MAX_WAHL || j.is_discarded() || !j.is_object()) return jsonFehler(400, "Ungültige Anfrage.");
  auto art = j.find("art");
  if (art == j.end() || !art->is_string() || (*art != "input" && *art != "output"))
    return jsonFehler(400, "Ungültige Anfrage.");
  const std::string welche = art->get<std::string>();
  if (route == "api/ordner/setzen") return setzen(ab, welche, j);
  if (route == "api/ordner/waehlen") return waehlen(ab, welche);
  return speichereWahl(ab, welche, "");
}

namespace {

plattform::DialogErgebnis shellDialog(ComFabrik& com, long fenster, const std::string& titel) {
  auto [shell, fehlerErzeugen] = com.erzeuge("Shell.Application");
  if (!shell) return {{}, "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen."};
  std::vector<Variant> argumente;
  argumente.push_back(vInt(static_cast<int32_t>(fenster)));
  argumente.push_back(vStr(titel));
  argumente.push_back(vInt(0x51));  // file-system folders only, edit box, new dialog style
  auto r = invoke(shell, DISPATCH_METHOD, "BrowseForFolder", std::move(argumente), {});
  if (!r.fehler.empty()) {
    release(shell);
    return {{}, r.fehler};
  }
  Dispatch* ordner = disp(r.wert);
  if (!ordner) {  // cancelled
    clear(r.wert);
    release(shell);
    return {};
  }
  plattform::DialogErgebnis e;
  auto selbst = get(ordner, "Self");
  if (!selbst.fehler.empty()) {
    e.fehler = selbst.fehler;
  } else {
    auto pfad = getWert(selbst.wert, "Path");
    if (!pfad.fehler.empty()) e.fehler = pfad.fehler;
    else e.pfad = str(pfad.wert);
    clear(pfad.wert);
    release(selbst.wert);
  }
  release(ordner);  // held by r.wert
  release(shell);
  return e;
}

}  // namespace

plattform::DialogErgebnis ordnerDialogShell(ComFabrik& com, long fenster, const std::string& titel) {
  // A thread of its own with its own single-threaded apartment: the dialog
  // neither waits for nor blocks the Office worker. The request waits as
  // long as the user keeps the dialog open.
  plattform::DialogErgebnis e;
  std::thread faden([&] {
    com.comStart();
    e = shellDialog(com, fenster, titel);
  });
  faden.join();
  return e;
}

}  // namespace tarvelo
