/*
 * Answers the filing requests: lists and reads incoming files, stores results, moves finished
 * originals out of the way and shows a folder. Apart from the folder information and the folder
 * choice, a request first passes the readiness check, which hands on copies of both paths taken
 * under one lock. The handlers work on these copies or take the lock again briefly, and do their
 * own file access after releasing it. File names from a request are checked before they become
 * part of a path, and storing and moving refuse a name that is already taken.
 */
#include "filing/ablage_api.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "start/dienst.h"
#include "start/text.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms DATEI_RECHTE = static_cast<fs::perms>(0644);

// From the last dot on, lowercased, unless a separator follows the dot.
std::string endung(const std::string& name) {
  // "Plan.v2.PDF" gives ".pdf". A name without a dot gives empty text, which is in neither list of
  // extensions below.
  auto punkt = name.rfind('.');
  if (punkt == std::string::npos) return {};
  if (name.find_first_of("/\\", punkt) != std::string::npos) return {};
  return kleinAscii(name.substr(punkt));
}

// Cuts at the last dot only: "R.12.docx" gives "R.12", to which eingangRoute adds the result
// extensions.
std::string stamm(const std::string& name) {
  auto punkt = name.rfind('.');
  return punkt == std::string::npos ? name : name.substr(0, punkt);
}

// The text after its first n characters (UTF-8 code points, not bytes), and
// whether it has more than n of them: a lock file of Word stands for a name
// whose first one or two characters it replaced, also when one is an umlaut.
bool ohneZeichen(const std::string& s, std::size_t n, std::string& rest) {
  // Example with n = 1 and "ärger.docx": the first letter is the bytes C3 A4, so pos steps to 1,
  // then past the continuation byte to 2, and rest is "rger.docx". When the result is false, rest
  // keeps its old value.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (pos >= s.size()) return false;
    ++pos;
    while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
  }
  if (pos >= s.size()) return false;
  rest = s.substr(pos);
  return true;
}

// An entry of the folder that is the same name in another Unicode form
// (composed or not): stored beside it, it would look like the same file.
bool gleichesDa(const fs::path& ordner, const std::string& name) {
  if (existiert((ordner / name).string())) return true;
  // Composing changes nothing in a plain ASCII name, so reading the whole folder is spared.
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return false;
  std::error_code ec;
  // Only the entries are converted here, so name must arrive composed, as both callers pass it. An
  // entry spelled with "u" and a separate U+0308 then equals a name with the single character "ü".
  for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
    if (nfc(it->path().filename().string()) == name) return true;
  return false;
}

// Expects the form endung delivers: lower case, with the dot.
bool istEingabeEndung(const std::string& e) {
  static const std::set<std::string> ENDUNGEN = {".docx", ".xlsx", ".xlsm", ".pdf", ".doc",
                                                 ".xls",  ".odt",  ".ods",  ".rtf"};
  return ENDUNGEN.count(e) > 0;
}

// ".docx" has to be in this list because ausgangRoute applies it to files for INPUT as well.
bool istErgebnisEndung(const std::string& e) {
  return e == ".pdf" || e == ".xml" || e == ".html" || e == ".csv" || e == ".json" || e == ".docx";
}

// Answers 200 even when the folders are not ready: the error travels in the field "fehler", so the
// page can still show the paths. An error from this check goes before one stored earlier. Check
// and information share one hold of the lock and so describe the same state.
Antwort ordnerRoute(AblageOrdner& ab) {
  std::lock_guard<std::mutex> sperre(ab.mu);
  auto b = ab.bereitGesperrt();
  return jsonAntwort(200, ab.infoGesperrt(b.fehler.empty() ? ab.fehler : b.fehler));
}

Antwort eingangRoute(const std::string& ein, const std::string& aus) {
  // All names are collected first, because a lock file may come before or after its document in
  // the folder's order.
  std::vector<std::string> namen;
  {
    std::error_code ec;
    fs::directory_iterator it(ein, ec);
    if (ec) return jsonFehler(500, ec.message());
    for (fs::directory_iterator ende; it != ende; it.increment(ec)) {
      if (ec) return jsonFehler(500, ec.message());
      namen.push_back(it->path().filename().string());
    }
  }
  // Holds what follows the "~$" of each lock file, in lower case: "~$Plan.xlsx" gives "plan.xlsx".
  std::set<std::string> sperrNamen;
  for (const auto& n : namen)
    if (n.rfind("~$", 0) == 0) sperrNamen.insert(kleinPfad(n.substr(2)));

  // The lowercased name is kept beside the finished JSON value, so sorting ignores letter case
  // while the page gets the name as it is on disk.
  struct Datei {
    std::string schluessel;
    nlohmann::json wert;
  };
  std::vector<Datei> dateien;
  nlohmann::json andere = nlohmann::json::array();
  for (const auto& n : namen) {
    if (n.rfind("~$", 0) == 0 || n.rfind(".", 0) == 0 || n == "desktop.ini" || n == "Thumbs.db") continue;
    // Links are not followed, so a link is not a regular file and goes to the other names.
    auto e = plattform::untersuche(fs::path(ein) / n, false);
    bool eingabe = e.da && e.regulaer && istEingabeEndung(endung(n)) && sichererName(n);
    if (!eingabe) {
      // A file with an input extension that is no longer found, perhaps moved since the names were
      // read, appears in neither list.
      if (e.da || !istEingabeEndung(endung(n))) andere.push_back(n);
      continue;
    }
    const std::string k = kleinPfad(n);
    std::string rest;
    // Three tries: the whole name, then without its first two characters, then without its first.
    // For "rechnung.docx" and the lock file "~$chnung.docx", the set holds "chnung.docx" and the
    // second try matches.
    bool offen = sperrNamen.count(k) > 0 || (ohneZeichen(k, 2, rest) && sperrNamen.count(rest) > 0) ||
                 (ohneZeichen(k, 1, rest) && sperrNamen.count(rest) > 0);
    // Names that are already taken where this file's results or its original would go. For
    // "R1.docx" these can be "R1.pdf" and "R1.xml" in OUTPUT and "R1.docx" in Originale; a PDF is
    // compared with Originale only.
    nlohmann::json belegt = nlohmann::json::array();
    if (endung(n) != ".pdf") {
      for (const char* erg : {".pdf", ".xml"}) {
        std::string kandidat = stamm(n) + erg;
        if (existiert((fs::path(aus) / kandidat).string())) belegt.push_back(kandidat);
      }
    }
    if (existiert((fs::path(aus) / "Originale" / n).string())) belegt.push_back("Originale\\" + n);
    dateien.push_back({k,
                       {{"name", n},
                        {"groesse", e.groesse},
                        {"geaendert", e.geaendertMs},
                        {"offen", offen},
                        {"belegt", belegt}}});
  }
  // On a system that tells case apart, "a.pdf" and "A.pdf" have equal keys; the stable sort leaves
  // them in the order read.
  std::stable_sort(dateien.begin(), dateien.end(),
                   [](const Datei& a, const Datei& b) { return a.schluessel < b.schluessel; });
  nlohmann::json liste = nlohmann::json::array();
  for (auto& d : dateien) liste.push_back(std::move(d.wert));
  return jsonAntwort(200, {{"dateien", liste}, {"andere", andere}});
}

Antwort eingangDateiRoute(const std::string& ein, const std::string& name) {
  if (!sichererName(name)) return jsonFehler(400, "Ungültiger Dateiname.");
  // Only what the INPUT listing offers: a folder chosen as INPUT may hold
  // much else of the user's that the page has no business reading.
  if (!istEingabeEndung(endung(name)))
    return jsonFehler(400, "Aus dem INPUT-Ordner werden nur Rechnungsdateien gelesen (.docx, .xlsx, .xlsm, "
                           ".pdf, .doc, .xls, .odt, .ods, .rtf).");
  // The checks above rule out separators, so the joined path stays directly in the folder. A
  // missing and an oversized file are tested before the general error, so each keeps its own
  // status.
  auto l = plattform::liesRegulaer(fs::path(ein) / name, MAX_DATEI);
  if (l.fehlt) return jsonFehler(404, "„" + name + "“ liegt nicht mehr im INPUT-Ordner.");
  if (l.zuGross) return jsonFehler(400, "Die Datei ist größer als 50 MB.");
  if (!l.fehler.empty()) return jsonFehler(500, "Lesen nicht möglich: " + l.fehler);
  Antwort r;
  r.kopf["Content-Type"] = "application/octet-stream";
  r.body = std::move(l.bytes);
  return r;
}

Antwort ausgangRoute(AblageOrdner& ab, const Anfrage& a) {
  // Stored and compared in the composed form: "ä" typed one way or the
  // other is one name.
  const std::string name = nfc(a.parameterWert("name"));
  const std::string ziel = a.parameterWert("ziel");
  const std::string e = endung(name);
  fs::path ordner;
  std::string label;
  {
    // The lock covers only the choice of the folder. The body can be up to MAX_DATEI bytes, and
    // other requests should not wait while it is written.
    std::lock_guard<std::mutex> sperre(ab.mu);
    const fs::path aus = ab.ausGesperrt();
    if (ziel == "bericht") {
      ordner = aus / "Prüfberichte";
      label = "OUTPUT";
    } else if (ziel == "eingang") {
      if (e != ".docx") return jsonFehler(400, "In INPUT werden nur Word-Rechnungen abgelegt.");
      ordner = ab.inGesperrt();
      label = "INPUT";
    } else if (ziel == "vorlagen") {
      if (e != ".xlsx" && e != ".ods" && e != ".kvv")
        return jsonFehler(400, "In OUTPUT\\Vorlagen werden nur .xlsx-, .ods- und .kvv-Dateien abgelegt.");
      ordner = aus / "Vorlagen";
      label = "OUTPUT\\Vorlagen";
    } else {
      // An empty or unknown target also ends here, in OUTPUT itself.
      ordner = aus;
      label = "OUTPUT";
    }
  }
  // corrected copies and exported template files live in OUTPUT\Vorlagen only
  bool endungOk = istErgebnisEndung(e) || (ziel == "vorlagen" && (e == ".xlsx" || e == ".ods" || e == ".kvv"));
  if (!sichererName(name) || !endungOk) return jsonFehler(400, "Ungültiger Dateiname: " + name);
  if (a.body.empty() || a.body.size() > MAX_DATEI) return jsonFehler(400, "Leere oder zu große Datei.");

  fs::path datei = ordner / name;
  // This look also finds the name in another Unicode form, which creating the file would not
  // notice. A file that appears between here and the write is reported by schreibeNeu as gibtEs
  // and gets the same answer.
  if (gleichesDa(ordner, name))
    return jsonFehler(409, "„" + name + "“ gibt es im " + label + "-Ordner schon. Es wird nichts überschrieben.");
  // Prüfberichte and Vorlagen are used only as real folders, never as links.
  const bool unter = ziel == "bericht" || ziel == "vorlagen";
  auto r = plattform::schreibeNeu(datei, a.body, DATEI_RECHTE, unter);
  // A file that could not be created and one that could not be filled get different messages. The
  // latter leaves the switch for the last return.
  switch (r.schritt) {
    case plattform::NeuSchritt::ok:
      return jsonAntwort(200, {{"pfad", datei.string()}});
    case plattform::NeuSchritt::gibtEs:
      return jsonFehler(409, "„" + name + "“ gibt es im " + label + "-Ordner schon. Es wird nichts überschrieben.");
    case plattform::NeuSchritt::anlegen:
      return jsonFehler(500, "Schreiben nicht möglich: " + r.fehler);
    case plattform::NeuSchritt::schreiben:
      break;
  }
  return jsonFehler(500, "Schreiben fehlgeschlagen: " + r.fehler);
}

Antwort erledigtRoute(const std::string& ein, const std::string& aus, const std::string& name) {
  if (!sichererName(name)) return jsonFehler(400, "Ungültiger Dateiname.");
  // The source keeps the name as sent, since a file system that compares bytes would not find a
  // decomposed name under its composed form. Only the target is composed.
  fs::path von = fs::path(ein) / name;
  const fs::path originale = fs::path(aus) / "Originale";
  fs::path nach = originale / nfc(name);
  if (gleichesDa(originale, nfc(name)))
    return jsonFehler(409, "„" + name + "“ liegt schon in OUTPUT\\Originale. Das Original bleibt in INPUT.");
  if (auto f = verschiebe(von.string(), nach.string()); !f.empty())
    return jsonFehler(500,
                      "Das Original konnte nicht verschoben werden (ist es noch in Word oder Excel geöffnet?). "
                      "Es bleibt in INPUT. " + f);
  return jsonAntwort(200, {{"pfad", nach.string()}});
}

Antwort oeffnenRoute(AblageOrdner& ab, const std::string& schluessel) {
  fs::path ordner;
  {
    std::lock_guard<std::mutex> sperre(ab.mu);
    fs::path aus = ab.ausGesperrt();
    // The page sends a key and never a path, so only these five folders can be shown.
    if (schluessel == "input") ordner = ab.inGesperrt();
    else if (schluessel == "output") ordner = aus;
    else if (schluessel == "berichte") ordner = aus / "Prüfberichte";
    else if (schluessel == "originale") ordner = aus / "Originale";
    else if (schluessel == "vorlagen") ordner = aus / "Vorlagen";
  }
  // Still empty only for an unknown key, since both path getters return at least a folder name.
  if (ordner.empty()) return fehlerText(400, "unbekannter Ordner");
  if (ab.welt.zeigeOrdner) ab.welt.zeigeOrdner(ordner.string());
  return leereAntwort();
}

// Guards the routes that store, move or open something; the two that only read accept any method.
bool nurPost(const Anfrage& a) { return a.methode == "POST"; }

}  // namespace

// A link whose target is gone counts as existing too, so its name is not taken for free.
bool existiert(const std::string& pfad) { return plattform::untersuche(pfad, false).da; }

std::string verschiebe(const std::string& von, const std::string& nach) {
  // Only a regular file moves: a link would bring its target along, a pipe
  // would block the copy.
  auto e = plattform::untersuche(von, false);
  if (!e.da) return e.fehler;
  if (!e.regulaer) return "keine gewöhnliche Datei";
  // The reason of a failed rename is dropped: often the target is on another drive, where only a
  // copy helps. If the copy fails too, its error is the one reported.
  if (plattform::umbenenneOhneErsetzen(von, nach, true).empty()) return {};
  if (auto f = plattform::kopiereNeu(von, nach, DATEI_RECHTE, true); !f.empty()) return f;
  // Deleting comes last, so the file is never missing from both places.
  if (auto f = plattform::loesche(von); !f.empty()) {
    // The original stays only in INPUT.
    plattform::loesche(nach);
    return f;
  }
  return {};
}

Antwort ablageAPI(AblageOrdner& ab, const Anfrage& a) {
  const std::string& route = a.route;
  // These two branches must stay ahead of the readiness check. When a chosen drive is disconnected
  // the check fails, and the user needs exactly these routes to see the error and choose another
  // folder.
  if (route.rfind("api/ordner/", 0) == 0) return ordnerWahlAPI(ab, a);
  if (route == "api/ordner") return ordnerRoute(ab);

  // Readiness and both folders in one hold of the lock: a choice changed
  // meanwhile is seen wholly or not at all.
  std::string ein, aus;
  {
    std::lock_guard<std::mutex> sperre(ab.mu);
    auto b = ab.bereitGesperrt();
    if (!b.fehler.empty()) return jsonFehler(500, b.fehler);
    ein = ab.inGesperrt();
    aus = ab.ausGesperrt();
  }
  if (route == "api/eingang") return eingangRoute(ein, aus);
  if (route == "api/eingang/datei") return eingangDateiRoute(ein, a.parameterWert("name"));
  if (route == "api/ausgang") {
    if (!nurPost(a)) return fehlerText(405, "nur POST");
    return ausgangRoute(ab, a);
  }
  if (route == "api/erledigt") {
    if (!nurPost(a)) return fehlerText(405, "nur POST");
    return erledigtRoute(ein, aus, a.parameterWert("name"));
  }
  if (route == "api/oeffnen") {
    if (!nurPost(a)) return fehlerText(405, "nur POST");
    return oeffnenRoute(ab, a.parameterWert("ordner"));
  }
  // Unknown routes get here only after the readiness check, so with unusable folders they answer
  // 500 instead.
  return fehlerText(404, "404 page not found");
}

Antwort ablageRoute(Dienst& d, const Anfrage& a) {
  // Without a filing record the answer is the same text as after a failed search for the base
  // folder.
  if (!d.ablage) return jsonFehler(500, KEINE_BASIS);
  return ablageAPI(*d.ablage, a);
}

void ablageAnbinden(Dienst& d) {
  // An existing record is kept, so one with its own environment can be set beforehand and a second
  // call does not discard the state.
  if (!d.ablage) d.ablage = std::make_shared<AblageOrdner>(AblageUmgebung::system(d.datenOrdner));
  // The hook holds the record weakly, so a copy of the hook does not keep it alive. During a call,
  // lock() keeps the record in existence until bereit returns; once it is gone, the hook reports
  // KEINE_BASIS. Since bereit locks mu, the hook must not be called with mu held.
  std::weak_ptr<AblageOrdner> ab = d.ablage;
  d.anbindung.ablageBereit = [ab] {
    auto a = ab.lock();
    return a ? a->bereit().fehler : std::string(KEINE_BASIS);
  };
}

}  // namespace tarvelo
