/*
 * Finds the LibreOffice and OpenOffice programs and runs one as a child process to convert a
 * document. umwandeln looks the program up in the cached search, asks the vorrat for a result
 * first, and otherwise runs starte for this one document and watches for its output file. The
 * vorrat's shared call uses starte too, but passes a progress callback that changes how the time
 * limit is counted. Process id, registered folders and the ending flag are shared under laufMu_:
 * starte sets the id, its callers clear it, and abbrechen reads it to end a run from another
 * thread.
 */
#include "office/soffice.h"

#include <algorithm>
#include <thread>

#include "office/motor.h"
#include "platform/plattform.h"
#include "start/text.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

std::string trimme(const std::string& s, const char* zeichen = " \t\r\n\v\f") {
  auto a = s.find_first_not_of(zeichen);
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(zeichen);
  return s.substr(a, b - a + 1);
}

// At most n bytes, never splitting a UTF-8 character.
std::string kuerze(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  // s[ende] is the first byte cut off; while it is a continuation byte (10xxxxxx) the cut moves
  // left, so a character straddling the limit is dropped whole.
  std::size_t ende = n;
  while (ende > 0 && (static_cast<unsigned char>(s[ende]) & 0xC0) == 0x80) --ende;
  return s.substr(0, ende);
}

bool endetMit(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// The registry answer "    (Standard)    REG_SZ    "C:\...\soffice.exe"": the
// shortest text after REG_SZ and white space that ends in soffice.exe,
// letter case ignored.
std::optional<std::string> regPfad(const std::string& ausgabe) {
  // Offsets found in the lowercased copy are applied to the original text, so both must have the
  // same length.
  std::string k = kleinAscii(ausgabe);
  for (std::size_t pos = k.find("reg_sz"); pos != std::string::npos; pos = k.find("reg_sz", pos + 1)) {
    std::size_t a = pos + 6;
    std::size_t b = a;
    while (b < k.size() && std::isspace(static_cast<unsigned char>(k[b]))) ++b;
    if (b == a || b >= k.size()) continue;
    // (.+?soffice\.exe): at least one character before the name, no line end inside.
    std::size_t zeile = k.find_first_of("\r\n", b);
    std::size_t treffer = k.find("soffice.exe", b + 1);
    // 11 is the length of "soffice.exe". A match reaching past the line end belongs to another
    // line, so the search goes on with the next REG_SZ.
    if (treffer == std::string::npos || (zeile != std::string::npos && treffer + 11 > zeile)) continue;
    return ausgabe.substr(b, treffer + 11 - b);
  }
  return std::nullopt;
}

}  // namespace

std::string dateiURL(const std::string& pfad) {
  std::string p = pfad;
  for (auto& c : p)
    if (c == '\\') c = '/';
  if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
  static const char* HEX = "0123456789ABCDEF";
  std::string r = "file://";
  // Unsigned, because c >> 4 must give an index from 0 to 15; with a signed char, bytes from 0x80
  // up would index before HEX.
  for (unsigned char c : p) {
    if (std::isalnum(c) && c < 128) r.push_back(static_cast<char>(c));
    else if (std::string_view("/-_.~:").find(static_cast<char>(c)) != std::string_view::npos) r.push_back(static_cast<char>(c));
    else {
      r.push_back('%');
      r.push_back(HEX[c >> 4]);
      r.push_back(HEX[c & 15]);
    }
  }
  return r;
}

std::map<std::string, std::string> sofficeWindowsSuche(
    const std::function<std::string(const char*)>& umgebung,
    const std::function<bool(const std::string&)>& istDatei,
    const std::function<std::optional<std::string>(const std::string&)>& regAbfrage) {
  std::vector<std::string> basen;
  for (const char* v : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"})
    if (auto w = umgebung(v); !w.empty()) basen.push_back(w);
  if (auto l = umgebung("LOCALAPPDATA"); !l.empty()) basen.push_back(l + "\\Programs");

  std::map<std::string, std::string> r;
  // Keeps the first hit per engine, so the order of basen and of the candidates is the order of
  // preference.
  auto erstes = [&](const std::string& motor, const std::vector<std::string>& kandidaten) {
    if (r.count(motor)) return;
    for (const auto& k : kandidaten)
      if (istDatei(k)) {
        r[motor] = k;
        return;
      }
  };
  for (const auto& b : basen) {
    erstes("lo", {b + "\\LibreOffice\\program\\soffice.com", b + "\\LibreOffice\\program\\soffice.exe"});
    erstes("aoo", {b + "\\OpenOffice 4\\program\\soffice.exe", b + "\\OpenOffice.org 3\\program\\soffice.exe"});
  }
  // The registry is asked only while an engine is still missing, and it never replaces a program
  // found in the folders.
  if (!r.count("lo") || !r.count("aoo")) {
    for (const char* schluessel : {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\soffice.exe",
                                   "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\soffice.exe"}) {
      auto ausgabe = regAbfrage(schluessel);
      if (!ausgabe) continue;
      auto gefunden = regPfad(*ausgabe);
      if (!gefunden) continue;
      // regPfad stops right after soffice.exe, so a quoted entry still carries its opening quote
      // here, which would make the file check fail.
      std::string pfad = trimme(trimme(*gefunden), "\"");
      if (!istDatei(pfad)) continue;
      if (kleinAscii(pfad).find("openoffice") != std::string::npos) {
        if (!r.count("aoo")) r["aoo"] = pfad;
      } else if (!r.count("lo")) {
        r["lo"] = pfad;
        if (endetMit(kleinAscii(pfad), ".exe")) {
          // Swaps the last four characters, "soffice.exe" to "soffice.com", giving the same
          // preference for .com as the folder search.
          std::string com = pfad.substr(0, pfad.size() - 4) + ".com";
          if (istDatei(com)) r["lo"] = com;
        }
      }
    }
  }
  return r;
}

Soffice::Soffice(fs::path datenOrdner, std::function<SofficeListe()> suche)
    : datenOrdner_(std::move(datenOrdner)), suche_(std::move(suche)) {
  if (!suche_) suche_ = [] { return plattform::sofficeProgramme(); };
}

const std::map<std::string, fs::path>& Soffice::findeSoffice() {
  std::call_once(gesucht_, [this] {
    // emplace keeps the first program when the search lists an engine twice.
    for (auto& [motor, pfad] : suche_()) programme_.emplace(motor, pfad);
  });
  return programme_;
}

Soffice::Lauf Soffice::starte(const fs::path& programm, const std::string& motor, const std::string& ziel,
                              const std::vector<std::string>& eingaben, const fs::path& ordner,
                              const std::function<std::size_t()>& fortschritt) {
  // Each engine gets its own profile folder, passed below as UserInstallation, so the two never
  // share settings.
  fs::path profil = datenOrdner_ / (motor == "aoo" ? "Profil-OpenOffice" : "Profil-LibreOffice");
  plattform::legeOrdnerAn(profil, fs::perms::owner_all);

  std::string filter = ziel;
  // These two targets name the export filter explicitly after the extension; the others pass the
  // bare extension.
  if (ziel == "docx") filter = "docx:MS Word 2007 XML";
  else if (ziel == "xlsx") filter = "xlsx:Calc MS Excel 2007 XML";

  // OpenOffice takes its long options with one dash, LibreOffice with two.
  const std::string v = motor == "aoo" ? "-" : "--";
  std::vector<std::string> argumente{"-env:UserInstallation=" + dateiURL(profil.string())};
  for (const char* o : {"headless", "invisible", "nologo", "nodefault", "nolockcheck", "norestore",
                        "nofirststartwizard"})
    argumente.push_back(v + o);
  argumente.insert(argumente.end(), {v + "convert-to", filter, v + "outdir", ordner.string()});
  argumente.insert(argumente.end(), eingaben.begin(), eingaben.end());

  Lauf r;
  plattform::Prozess lauf;
  // starte of the process returns an error text, empty on success. gestartet stays false here,
  // which is how umwandeln tells a failed start from a failed run.
  if (auto f = lauf.starte(programm, argumente, ordner); !f.empty()) {
    r.fehler = f;
    return r;
  }
  r.gestartet = true;
  {
    std::lock_guard<std::mutex> sperre(laufMu_);
    laufPid_ = lauf.id();
  }
  auto beende = [&] {
    plattform::beendeProzessgruppe(lauf.id());
    lauf.warte(std::chrono::milliseconds(-1));
    // gemeinsam compares with this exact text to recognise a timeout, so both places must change
    // together.
    r.fehler = "Zeitüberschreitung";
  };
  if (!fortschritt) {
    if (!lauf.warte(fristen.lauf)) beende();
    else r.fehler = lauf.fehler();
  } else {
    // A shared call converts one document after the other: the limit holds for
    // each of them, counted from the last document that was finished.
    const auto schritt = std::min(fristen.lauf, std::chrono::milliseconds(50));
    auto seit = std::chrono::steady_clock::now();
    std::size_t fertig = 0;
    bool zuEnde = false;
    while (!(zuEnde = lauf.warte(schritt))) {
      std::size_t n = fortschritt();
      if (n > fertig) {
        fertig = n;
        // Each newly finished document restarts the clock: with a limit of 150 s and a document
        // done at 100 s, the next has until 250 s.
        seit = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - seit >= fristen.lauf) {
        break;
      }
    }
    if (zuEnde) {
      r.fehler = lauf.fehler();
    } else {
      beende();
      // The count of finished files serves as the index of the document it hung on: with 3 done,
      // index 3 is the fourth input.
      r.haengt = fertig;
    }
  }
  r.ausgabe = lauf.ausgabe();
  return r;
}

Soffice::Ergebnis Soffice::umwandeln(const std::string& motor, const std::string& ein,
                                     const std::string& ziel) {
  const std::string name = motorName(motor);
  const auto& programme = findeSoffice();
  auto it = programme.find(motor);
  if (it == programme.end()) return {{}, name + " ist auf diesem Rechner nicht installiert."};

  const fs::path einPfad(ein);
  const fs::path ordner = einPfad.parent_path();
  // The name soffice gives its output in the outdir: "brief.docx" with target "pdf" becomes
  // "brief.pdf" in the same folder.
  const fs::path erwartet = ordner / (einPfad.stem().string() + "." + ziel);
  // This may itself convert a whole announced group; without a result the document is converted
  // alone below.
  if (auto r = ausVorratFuer(motor, einPfad, ziel, erwartet)) return *r;

  Lauf lauf = starte(it->second, motor, ziel, {ein}, ordner, nullptr);
  if (!lauf.gestartet) return {{}, name + " ließ sich nicht starten: " + lauf.fehler};

  bool gesehen = false, hatVorher = false;
  std::uintmax_t vorher = 0;
  // The file counts as complete once two looks in a row show the same size above zero: 0, 4096,
  // 9000, 9000 ends at the fourth look. After a failed run without a file it gives up at the sixth
  // look, about 2.5 s with the default pause.
  for (int pruefung = 1; pruefung <= fristen.pruefungen; ++pruefung) {
    auto e = plattform::untersuche(erwartet, true);
    if (e.da && e.groesse > 0) {
      gesehen = true;
      if (hatVorher && e.groesse == vorher) break;
      vorher = e.groesse;
      hatVorher = true;
    } else if (!lauf.fehler.empty() && pruefung >= 6) {
      break;
    }
    if (pruefung < fristen.pruefungen) std::this_thread::sleep_for(fristen.pause);
  }
  {
    std::lock_guard<std::mutex> sperre(laufMu_);
    laufPid_ = 0;
  }

  // A file that was seen outweighs an error reported by the run.
  if (gesehen) return {erwartet.string(), {}};
  std::string ausgabe = kuerze(trimme(lauf.ausgabe), 300);
  if (!lauf.fehler.empty()) return {{}, name + " hat keine Datei erzeugt (" + lauf.fehler + ") " + ausgabe};
  return {{}, name + " hat keine Datei erzeugt. " + ausgabe};
}

void Soffice::abbrechen() {
  long pid;
  std::vector<fs::path> ordner;
  {
    std::lock_guard<std::mutex> sperre(laufMu_);
    pid = laufPid_;
    // Set in the same hold of the lock that takes the folder list, so no folder can be registered
    // in between and be left behind.
    endet_ = true;
    ordner.swap(ordner_);
  }
  // The process ends before its folders are removed, since it could still be writing into them.
  // The lock is already released, so slow deletions don't block other threads.
  if (pid > 0) plattform::beendeProzessgruppe(pid);
  vorratLeeren();
  for (const auto& o : ordner) {
    std::error_code ec;
    fs::remove_all(o, ec);
  }
}

bool Soffice::ordnerAnmelden(const fs::path& ordner) {
  std::lock_guard<std::mutex> sperre(laufMu_);
  if (endet_) return false;
  ordner_.push_back(ordner);
  return true;
}

void Soffice::ordnerAbmelden(const fs::path& ordner) {
  std::lock_guard<std::mutex> sperre(laufMu_);
  // A folder no longer in the list is no error; that happens after abbrechen has taken the list
  // over.
  ordner_.erase(std::remove(ordner_.begin(), ordner_.end(), ordner), ordner_.end());
}

}  // namespace tarvelo
