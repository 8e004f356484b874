/*
 * Decides whether the terms of use count as accepted and keeps the proof on disk. At start a
 * stored record is compared with the current terms, user and computer, and a match switches the
 * consent on. Otherwise the page fetches the terms and sends their hash back with the ticked box;
 * the evidence line is written first, then the record for later starts, then the state in memory.
 * Refusing and withdrawing both log a line and end the program after a delay.
 */
#include "service/zustimmung.h"

#include <fstream>
#include <sstream>

#include "platform/plattform.h"
#include "start/dienst.h"
#include "start/protokoll.h"
#include "start/text.h"

namespace tarvelo {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr const char* UNVOLLSTAENDIG =
    "Die Zustimmung ist unvollständig oder bezieht sich nicht auf die aktuelle Fassung der "
    "Nutzungsbedingungen.";
constexpr std::size_t KOERPER_GRENZE = 4096;

bool gleichOhneGross(const std::string& a, const std::string& b) { return kleinUtf8(a) == kleinUtf8(b); }

// std::tm counts months from 0 and years from 1900, so tm_mon 2 and tm_year 126 print as 03 and
// 2026.
std::string tagText(Wandzeit t) {
  std::tm tm = plattform::lokaleZeit(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d, %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<Wandzeit> leseZeit(const std::string& s) {
  std::tm tm{};
  int j, mo, t, h, mi, se;
  char rest;
  // The final %c only catches trailing text: "2026-03-05 10:20:30" fills six fields and passes,
  // while an "x" behind it makes seven and is refused.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &j, &mo, &t, &h, &mi, &se, &rest) != 6)
    return std::nullopt;
  // A field such as "-1" fits into %2d, so the lower bounds are needed as well. The day is checked
  // against 31 whatever the month.
  if (mo < 1 || mo > 12 || t < 1 || t > 31 || h > 23 || mi > 59 || se > 59 || h < 0 || mi < 0 || se < 0)
    return std::nullopt;
  tm.tm_year = j - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = t;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  return plattform::ausLokalerZeit(tm);
}

std::string benutzerRechner() {
  return " | Benutzer " + benutzerName() + " | Rechner " + rechnerName();
}

fs::path datensatz(const Dienst& d) { return d.datenOrdner / "zustimmung.json"; }

std::string textFeld(const json& j, const char* k) {
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The caller passes the time in, so that the evidence line can carry the same moment as the stored
// record.
std::string zustimmungsProtokollZu(Dienst& d, const std::string& zeile, Wandzeit t) {
  const fs::path datei = d.datenOrdner / "zustimmungen.txt";
  std::error_code ec;
  std::string bytes;
  // Only a new file gets the byte order mark and the heading; they go out in the same append as
  // the first line.
  if (!fs::exists(datei, ec))
    bytes = "\xEF\xBB\xBFNachweis der Zustimmungen zu den Nutzungsbedingungen des Tarvelos (nur lokal "
            "gespeichert)\r\n";
  bytes += zeitText(t) + zeile + "\r\n";
  return plattform::haengeAn(datei, bytes,
                             fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
}

}  // namespace

std::string benutzerName() {
  std::string name = plattform::umgebung("USERNAME");
  if (name.empty()) name = plattform::umgebung("USER");
  // a service or a stripped environment sets neither: the account itself still has a name
  if (name.empty()) name = plattform::anmeldeName();
  const std::string domaene = plattform::umgebung("USERDOMAIN");
  // A domain equal to the computer name, ignoring case, says nothing extra and is left out. On
  // computer PC1, domain FIRMA and user anna give FIRMA\anna, while domain pc1 gives just anna.
  if (!domaene.empty() && !name.empty() && !gleichOhneGross(domaene, rechnerName()))
    return domaene + "\\" + name;
  return name;
}

std::string rechnerName() {
  std::string n = plattform::umgebung("COMPUTERNAME");
  return n.empty() ? plattform::rechnerName() : n;
}

std::string zustimmungsProtokoll(Dienst& d, const std::string& zeile) {
  return zustimmungsProtokollZu(d, zeile, d.uhr->wandzeit());
}

// Each early return leaves the consent state untouched, so a missing, broken or outdated record
// means the user is asked again.
void gespeicherteLaden(Dienst& d) {
  std::ifstream ein(datensatz(d), std::ios::binary);
  if (!ein) return;
  std::stringstream ss;
  ss << ein.rdbuf();
  json j = json::parse(ss.str(), nullptr, false);
  // Broken JSON yields a discarded value, which is not an object either, so this one check covers
  // both cases.
  if (!j.is_object()) return;
  const std::string sha = textFeld(j, "sha256");
  // The record binds the consent to the exact German text, the user and the computer; if one of
  // them differs, it no longer applies. Names are compared without regard to case.
  const bool gilt = sha == d.bedingungen.hash &&
                    gleichOhneGross(textFeld(j, "benutzer"), benutzerName()) &&
                    gleichOhneGross(textFeld(j, "rechner"), rechnerName());
  if (!gilt) {
    // Only changed terms are worth a log entry; a record of another user or computer is passed
    // over silently.
    if (!sha.empty() && sha != d.bedingungen.hash)
      protokoll("Nutzungsbedingungen geändert (Fassung " + d.bedingungen.fassung +
                ") – neue Zustimmung nötig");
    return;
  }
  const std::string zeit = textFeld(j, "zeit");
  const std::string fassung = textFeld(j, "fassung");
  auto t = leseZeit(zeit);
  // The consent is shown together with its time, so a record with an unreadable time is not taken
  // over.
  if (!t) return;
  d.zust.setze(true, *t, true);
  // The result is ignored here: unlike a new consent, a continued one does not depend on its log
  // line.
  zustimmungsProtokoll(d, " | Programmstart: Zustimmung vom " + zeit + " zur Fassung " + fassung +
                              " gilt weiter (SHA-256 " + d.bedingungen.hash + ") | Programm " +
                              VERSION + benutzerRechner());
  protokoll("Zustimmung vom " + zeit + " (Fassung " + fassung + ") gilt weiter");
}

Antwort bedingungenRoute(Dienst& d, const Anfrage&) {
  // One snapshot under the lock, so that the flag and the time below belong together.
  const auto stand = d.zust.erteilt();
  const Bedingungen& b = d.bedingungen;
  return jsonAntwort(200, {{"text", b.text},
                           {"fassung", b.fassung},
                           {"hash", b.hash},
                           {"textEn", b.textEn},
                           {"hashEn", b.hashEn},
                           {"benutzer", benutzerName()},
                           {"rechner", rechnerName()},
                           {"zugestimmt", stand.ok},
                           {"zeit", stand.ok ? tagText(stand.zeit) : std::string()},
                           {"version", VERSION},
                           {"ausZip", ausZipGestartet()}});
}

Antwort zustimmungRoute(Dienst& d, const Anfrage& a) {
  const Bedingungen& b = d.bedingungen;
  // Parsing stops at 4096 bytes; a longer object is cut off, no longer parses and is refused
  // below.
  json j = json::parse(a.body.substr(0, KOERPER_GRENZE), nullptr, false);
  if (!j.is_object()) return jsonFehler(400, UNVOLLSTAENDIG);
  auto haken = j.find("haken");
  const std::string sprache = textFeld(j, "sprache");
  const bool englisch = sprache == "en";
  // The hashes prove which text the page showed. The German one is required in either language,
  // the English one only when "sprache" is "en". The type is checked before get<bool>(), which
  // would throw on another type.
  if (haken == j.end() || !haken->is_boolean() || !haken->get<bool>() ||
      textFeld(j, "hash") != b.hash || (englisch && textFeld(j, "hashEn") != b.hashEn))
    return jsonFehler(400, UNVOLLSTAENDIG);

  // Taken once, so that evidence line, record, state and answer all name the same moment.
  const Wandzeit jetzt = d.uhr->wandzeit();
  const std::string benutzer = benutzerName();
  const std::string rechner = rechnerName();
  std::string zeile = " | Nutzungsbedingungen Fassung " + b.fassung +
                      " AKZEPTIERT (Haken gesetzt) | SHA-256 " + b.hash;
  if (englisch)
    zeile += " | angezeigt: englische Übersetzung (verbindlich ist die deutsche Fassung), SHA-256 "
             "Übersetzung " + b.hashEn;
  zeile += std::string(" | Programm ") + VERSION + " | Benutzer " + benutzer + " | Rechner " + rechner;
  // Without its evidence line the consent is not given.
  if (std::string f = zustimmungsProtokollZu(d, zeile, jetzt); !f.empty())
    return jsonFehler(500, "Die Zustimmung konnte nicht protokolliert werden: " + f);

  // The ordered type keeps the fields in the file in the order they are set here.
  ordered_json satz;
  satz["fassung"] = b.fassung;
  satz["sha256"] = b.hash;
  satz["zeit"] = zeitText(jetzt);
  satz["benutzer"] = benutzer;
  satz["rechner"] = rechner;
  if (!sprache.empty()) satz["sprache"] = sprache;
  // With the replace handler, invalid UTF-8, for instance in a user name, becomes a replacement
  // character; the default handler would throw.
  std::string f = plattform::schreibeDatei(
      datensatz(d), satz.dump(2, ' ', false, json::error_handler_t::replace) + "\n",
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // A failed save does not undo the consent: it holds for this run, only a later start cannot rely
  // on this record.
  if (!f.empty()) protokoll("Zustimmung konnte nicht für spätere Starts gespeichert werden: " + f);

  d.zust.setze(true, jetzt, false);
  protokoll("Nutzungsbedingungen Fassung " + b.fassung + " akzeptiert");
  // The filing folders are prepared only once consent is given; an error here is logged and the
  // consent still stands.
  if (std::string af = d.ablageBereit(); !af.empty()) protokoll("Ablage: " + af);

  return jsonAntwort(200, {{"zeit", tagText(jetzt)},
                           {"fassung", b.fassung},
                           {"benutzer", benutzer},
                           {"rechner", rechner},
                           {"hash", b.hash}});
}

Antwort ablehnenRoute(Dienst& d, const Anfrage&) {
  zustimmungsProtokoll(d, " | Nutzungsbedingungen Fassung " + d.bedingungen.fassung +
                              " ABGELEHNT – Programm beendet" + benutzerRechner());
  protokoll("Nutzungsbedingungen abgelehnt – Programm wird beendet");
  d.spaeterBeenden();
  return leereAntwort();
}

Antwort widerrufRoute(Dienst& d, const Anfrage&) {
  std::error_code ec;
  // With the record gone, the next start finds no consent to take over. A file that does not exist
  // is no error.
  fs::remove(datensatz(d), ec);
  zustimmungsProtokoll(d, " | Nutzungsbedingungen Fassung " + d.bedingungen.fassung +
                              " ZUSTIMMUNG ZURÜCKGENOMMEN – Programm beendet" + benutzerRechner());
  protokoll("Zustimmung zurückgenommen – Programm wird beendet");
  // The program runs on for the length of the delay, so the consent is cleared at once and the
  // gate closes for requests in between.
  d.zust.setze(false, Wandzeit{}, false);
  d.spaeterBeenden();
  return leereAntwort();
}

}  // namespace tarvelo
