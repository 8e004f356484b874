/*
 * Finds and prepares the folders for incoming and finished files, and keeps a user's own choice of
 * either one across runs. The readiness check loads the stored choice once, searches for a
 * writable base folder until it has one, tests chosen folders, has the subfolders created and
 * clears leftovers. The path getters only combine what it has settled. One mutex guards this
 * state: the methods ending in Gesperrt, and the loading and saving, expect it held, while bereit,
 * in and aus lock it themselves and would block a caller already holding it.
 */
#include "filing/ablage.h"

#include <fstream>
#include <sstream>

#include "start/protokoll.h"
#include "start/text.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms ORDNER_RECHTE = static_cast<fs::perms>(0755);
constexpr fs::perms DATEI_RECHTE = static_cast<fs::perms>(0644);

// Each byte gives two digits, its high four bits first, so 0x3f becomes "3f" and n bytes give 2n
// characters. The loop variable is unsigned because a negative char would index in front of the
// table.
std::string zufallsHex(std::size_t n) {
  std::string bytes(n, '\0');
  plattform::zufallsBytes(reinterpret_cast<unsigned char*>(bytes.data()), n);
  static const char* HEX = "0123456789abcdef";
  std::string r;
  for (unsigned char c : bytes) {
    r.push_back(HEX[c >> 4]);
    r.push_back(HEX[c & 15]);
  }
  return r;
}

std::string gewaehltUnerreichbar(const char* label, const std::string& pfad) {
  return std::string("Der gewählte ") + label + "-Ordner „" + pfad +
         "“ ist nicht erreichbar. Ist das Netzlaufwerk verbunden? Unter Einstellungen kannst du einen "
         "anderen Ordner wählen oder auf den Standard zurücksetzen.";
}

}  // namespace

// The paths are determined now, while the hooks put off their calls until they are used. No hook
// captures a local, so the record may be copied and outlive this call.
AblageUmgebung AblageUmgebung::system(const fs::path& datenOrdner) {
  AblageUmgebung u;
  u.programmDatei = plattform::programmPfad();
  u.heimOrdner = plattform::heimOrdner();
  u.ordnerDatei = datenOrdner / "ordner.json";
  u.ausZipGestartet = [] { return tarvelo::ausZipGestartet(); };
  u.umgebung = [](const char* n) { return plattform::umgebung(n); };
  u.protokoll = [](const std::string& t) { tarvelo::protokoll(t); };
  u.zeigeOrdner = [](const std::string& o) { plattform::zeigeOrdner(o); };
  u.oeffneStandard = [](const std::string& a) { tarvelo::oeffneStandard(a); };
  u.ordnerDialog = [](const std::string& t) { return plattform::ordnerDialog(t); };
  return u;
}

AblageOrdner::AblageOrdner(AblageUmgebung umgebung) : welt(std::move(umgebung)) {}

void AblageOrdner::laden() {
  if (geladen) return;
  // Set before reading, so a missing or broken file counts as loaded too, and a later call cannot
  // replace a choice made since then with the stored one.
  geladen = true;
  ausZip = welt.ausZipGestartet ? welt.ausZipGestartet() : false;
  std::ifstream ein(welt.ordnerDatei, std::ios::binary);
  if (!ein) return;
  std::stringstream puffer;
  puffer << ein.rdbuf();
  // With exceptions switched off, broken JSON comes back as a discarded value. Both choices then
  // stay empty, which means the standard folders.
  auto j = nlohmann::json::parse(puffer.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  auto text = [&](const char* k) {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
  };
  input = text("input");
  output = text("output");
}

// Returns empty text on success, else the path concerned and the reason. Only choices that are set
// get written: with both reset the file holds an empty object, which laden reads back as no
// choice.
std::string AblageOrdner::speichern() {
  nlohmann::json wahl = nlohmann::json::object();
  if (!input.empty()) wahl["input"] = input;
  if (!output.empty()) wahl["output"] = output;
  // Written beside it and then put in its place, so a failed write (a full
  // disk) leaves the previous choice intact instead of a cut file.
  fs::path neu = welt.ordnerDatei;
  neu += ".neu";
  // A leftover from an interrupted save would make schreibeNeu report gibtEs and block every later
  // save.
  plattform::loesche(neu);
  auto r = plattform::schreibeNeu(neu, wahl.dump(2), DATEI_RECHTE);
  if (r.schritt != plattform::NeuSchritt::ok) return neu.string() + ": " + r.fehler;
  std::error_code ec;
  fs::rename(neu, welt.ordnerDatei, ec);
  if (ec) {
    plattform::loesche(neu);
    return welt.ordnerDatei.string() + ": " + ec.message();
  }
  return {};
}

// Before bereitGesperrt has found a base folder, the standard path is just the relative "INPUT".
std::string AblageOrdner::inGesperrt() const {
  return !input.empty() ? input : (fs::path(basis) / "INPUT").string();
}

std::string AblageOrdner::ausGesperrt() const {
  return !output.empty() ? output : (fs::path(basis) / "OUTPUT").string();
}

// The search runs only while basis is empty, but chosen folders and subfolders are tested on each
// call, since a network drive can vanish between two requests.
PfadFehler AblageOrdner::bereitGesperrt() {
  laden();
  if (basis.empty()) {
    std::vector<fs::path> kandidaten;
    // A value set here replaces the whole candidate list: if that folder is not writable, the
    // search fails without trying another.
    std::string vorgabe = welt.umgebung ? welt.umgebung("KARVO_ABLAGE") : std::string{};
    if (!vorgabe.empty()) {
      kandidaten.push_back(vorgabe);
    } else {
      if (!welt.programmDatei.empty() && !ausZip) {
        std::error_code ec;
        // Follows links, so a program started through one looks beside the real file.
        fs::path echt = fs::canonical(welt.programmDatei, ec);
        kandidaten.push_back((ec ? welt.programmDatei : echt).parent_path());
      }
      if (!welt.heimOrdner.empty()) kandidaten.push_back(welt.heimOrdner / "Documents" / "Tarvelo");
    }
    for (std::size_t i = 0; i < kandidaten.size(); ++i) {
      const fs::path& k = kandidaten[i];
      // Only a folder without a choice of its own must be writable here. With both chosen, the
      // first candidate becomes the base untested.
      bool inOk = !input.empty() || beschreibbar((k / "INPUT").string());
      if (!inOk) continue;
      bool ausOk = !output.empty() || beschreibbar((k / "OUTPUT").string());
      if (!ausOk) continue;
      basis = k.string();
      // Example: if the program's folder is not writable, the home folder follows at i = 1 and
      // counts as redirected. Started from an archive, the program's folder is left out, the home
      // folder is at i = 0, and ausZip supplies the true.
      umgeleitet = i == 0 ? ausZip : true;
      // An earlier failed search no longer applies; the page would show it.
      fehler.clear();
      if (welt.protokoll)
        welt.protokoll("Ablage: " + basis +
                       (umgeleitet ? " (umgeleitet, neben dem Programm nicht beschreibbar)" : ""));
      break;
    }
    // basis stays empty, so the next call searches again.
    if (basis.empty()) {
      fehler = KEINE_BASIS;
      return {{}, fehler};
    }
  }
  // Tested before the folders below are created, so a disconnected drive gives a message and not a
  // new folder at its path.
  for (auto [wahl, label] : {std::pair{&input, "INPUT"}, std::pair{&output, "OUTPUT"}}) {
    if (wahl->empty()) continue;
    auto e = plattform::untersuche(*wahl, true);
    if (!e.da || !e.ordner) return {{}, gewaehltUnerreichbar(label, *wahl)};
  }
  const fs::path aus = ausGesperrt();
  const fs::path ordner[] = {inGesperrt(), aus, aus / "Originale", aus / "Prüfberichte", aus / "Vorlagen"};
  for (const fs::path& o : ordner) {
    if (auto f = plattform::legeOrdnerAn(o, ORDNER_RECHTE); !f.empty()) return {{}, f};
  }
  // Files a killed earlier run was still writing, once per choice of folders.
  const std::string diese = inGesperrt() + '\n' + aus.string();
  // Only the last pair is remembered: switching from A to B and back to A clears A again.
  if (aufgeraeumt != diese) {
    for (const fs::path& o : ordner) plattform::raeumeAbgebrocheneAuf(o);
    aufgeraeumt = diese;
  }
  return {basis, {}};
}

PfadFehler AblageOrdner::bereit() {
  std::lock_guard<std::mutex> sperre(mu);
  return bereitGesperrt();
}

std::string AblageOrdner::in() {
  std::lock_guard<std::mutex> sperre(mu);
  return inGesperrt();
}

std::string AblageOrdner::aus() {
  std::lock_guard<std::mutex> sperre(mu);
  return ausGesperrt();
}

// The error is a parameter because readiness can fail without setting the field, as with an
// unreachable chosen folder. The two std entries show where a reset would lead.
nlohmann::json AblageOrdner::infoGesperrt(const std::string& fehlerText) const {
  return {{"basis", basis},
          {"input", inGesperrt()},
          {"output", ausGesperrt()},
          {"umgeleitet", umgeleitet},
          {"ausZip", ausZip},
          {"eigenInput", !input.empty()},
          {"eigenOutput", !output.empty()},
          {"fehler", fehlerText},
          {"stdInput", (fs::path(basis) / "INPUT").string()},
          {"stdOutput", (fs::path(basis) / "OUTPUT").string()}};
}

std::string bereinige(const std::string& pfad) {
  if (pfad.empty()) return pfad;
  // A network path keeps its two leading backslashes.
  if (pfad.rfind("\\\\", 0) == 0) {
    std::string rest = fs::path(pfad.substr(2)).lexically_normal().string();
    while (rest.size() > 1 && (rest.back() == '/' || rest.back() == '\\')) rest.pop_back();
    return "\\\\" + rest;
  }
  // Normalising keeps a trailing separator, so "/a/b/" still needs the loop to become "/a/b". A
  // bare root such as "D:\" has no relative part and keeps its separator, without which it would
  // mean the drive's current folder.
  std::string r = fs::path(pfad).lexically_normal().string();
  while (r.size() > 1 && r.back() == plattform::TRENNER && fs::path(r).has_relative_path()) r.pop_back();
  return r;
}

std::string trimmePfad(const std::string& pfad) {
  auto trimme = [](std::string s, const char* z) {
    auto a = s.find_first_not_of(z);
    if (a == std::string::npos) return std::string{};
    auto b = s.find_last_not_of(z);
    return s.substr(a, b - a + 1);
  };
  const char* weiss = " \t\r\n\v\f";
  // The third pass is needed because blanks inside the quotes reach the ends only once the quotes
  // are gone.
  return trimme(trimme(trimme(pfad, weiss), "\""), weiss);
}

bool vollerPfad(const std::string& pfad) {
  return fs::path(pfad).is_absolute() || pfad.rfind("\\\\", 0) == 0;
}

// Has the folder created if it is missing, so call it only where that is wanted: pruefeOrdner
// returns earlier when anlegen is false.
bool beschreibbar(const std::string& ordner) {
  if (!plattform::legeOrdnerAn(ordner, ORDNER_RECHTE).empty()) return false;
  fs::path probe = fs::path(ordner) / (".schreibtest-" + zufallsHex(8));
  auto r = plattform::schreibeNeu(probe, {}, DATEI_RECHTE);
  // In both cases the probe is not ours to delete. After a failed write it may exist, so it is
  // removed before the result is judged.
  if (r.schritt == plattform::NeuSchritt::anlegen || r.schritt == plattform::NeuSchritt::gibtEs) return false;
  plattform::loesche(probe);
  return r.schritt == plattform::NeuSchritt::ok;
}

// Three outcomes: a path without error is usable, a path with ORDNER_FEHLT can be passed again
// with anlegen set, and an empty path comes with a message for the user.
PfadFehler pruefeOrdner(const std::string& roh, bool anlegen) {
  std::string p = trimmePfad(roh);
  if (p.empty()) return {{}, "Bitte einen Ordner angeben."};
  if (!vollerPfad(p))
    return {{}, "Bitte einen vollständigen Pfad angeben, z. B. D:\\Rechnungen\\INPUT oder "
                "\\\\server\\freigabe\\INPUT."};
  p = bereinige(p);
  // A Windows network path names nothing on a system with "/" paths; taking
  // it as a missing folder would create it below the working folder.
  if (p.rfind("\\\\", 0) == 0 && plattform::TRENNER == '/')
    return {{}, "„" + p + "“ ist nicht erreichbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden?"};
  auto e = plattform::untersuche(p, true);
  if (!e.da) {
    // Only a path known to be missing may lead to a new folder, not one that could not be
    // examined.
    if (!e.fehlt) return {{}, "„" + p + "“ ist nicht erreichbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden?"};
    if (!anlegen) return {p, ORDNER_FEHLT};
  } else if (!e.ordner) {
    return {{}, "„" + p + "“ ist eine Datei, kein Ordner."};
  }
  if (!beschreibbar(p))
    return {{}, "„" + p + "“ ist nicht erreichbar oder nicht beschreibbar. Bei Netzlaufwerken: Ist das "
                "Laufwerk verbunden und hast du Schreibrechte?"};
  return {p, {}};
}

std::string kleinPfad(std::string_view s) { return kleinUtf8(s); }

bool innerhalb(const std::string& a, const std::string& b) {
  std::string x = kleinPfad(bereinige(a)), y = kleinPfad(bereinige(b));
  if (x == y) return true;
  if (y.empty()) return false;
  // A root keeps its separator, so the test below would look one character too far: "d:\" has
  // length 3, and x[3] of "d:\data" is already "d".
  if (y.back() == plattform::TRENNER) return x.rfind(y, 0) == 0;
  // "d:\data2" begins with "d:\data", but its character at index 7 is "2" and no separator, so it
  // lies outside.
  return x.size() > y.size() && x.rfind(y, 0) == 0 && x[y.size()] == plattform::TRENNER;
}

}  // namespace tarvelo
