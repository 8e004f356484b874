#include "start/protokoll.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

#include "platform/plattform.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {
// Set once during start-up, read by every thread afterwards.
std::mutex ortMu;
fs::path ort;

fs::path protokollOrt() {
  std::lock_guard<std::mutex> l(ortMu);
  return ort;
}
}  // namespace

void protokollNach(const fs::path& datei) {
  std::lock_guard<std::mutex> l(ortMu);
  ort = datei;
}

std::string zeitText(std::chrono::system_clock::time_point t) {
  std::tm tm = plattform::lokaleZeit(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

void protokoll(const std::string& text) {
  const fs::path datei = protokollOrt();
  if (datei.empty()) return;
  std::error_code ec;
  // Strictly larger than the limit: a file of exactly 256 KiB stays.
  auto groesse = fs::file_size(datei, ec);
  if (!ec && groesse > PROTOKOLL_GRENZE) {
    fs::path alt = datei;
    alt += ".alt";
    fs::rename(datei, alt, ec);
  }
  // One write per line keeps lines of parallel callers apart.
  plattform::haengeAn(datei, zeitText(std::chrono::system_clock::now()) + "  " + text + "\r\n",
                      fs::perms::owner_read | fs::perms::owner_write);
}

void meldung(const std::string& text) { plattform::meldung(text); }

std::string systemSprache() {
  const std::string s = plattform::umgebung("KARVO_SPRACHE");
  if (s == "de" || s == "en") return s;
  return plattform::systemSprache();
}

void oeffneStandard(const std::string& adresse) { plattform::oeffneStandard(adresse); }

namespace {
// Resolved, cleaned and in the platform's comparison form.
std::string ordnerForm(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(p, ec);
  if (ec) r = p;
  r = r.lexically_normal();
  std::string s = r.string();
  while (s.size() > 1 && s.back() == plattform::TRENNER) s.pop_back();
  return plattform::vergleichsForm(s);
}
}  // namespace

bool ausZipGestartet() { return ausZipGestartet(plattform::programmPfad()); }

bool ausZipGestartet(const fs::path& programm) {
  if (!plattform::umgebung("KARVO_ZIPTEST").empty()) return true;
  if (!plattform::umgebung("KARVO_ABLAGE").empty()) return false;
  if (programm.empty()) return false;
  std::error_code ec;
  fs::path echt = fs::canonical(programm, ec);
  if (ec) echt = programm;
  const std::string ordner = ordnerForm(echt.parent_path());
  const char tr = plattform::TRENNER;

  std::vector<std::string> kandidaten = {plattform::tempOrdner().string(),
                                         plattform::umgebung("TEMP"), plattform::umgebung("TMP")};
  const std::string lad = plattform::umgebung("LOCALAPPDATA");
  kandidaten.push_back(lad.empty() ? std::string("Temp") : (fs::path(lad) / "Temp").string());
  for (const std::string& k : kandidaten) {
    if (k.empty() || k == "Temp") continue;
    const std::string t = ordnerForm(k);
    if (ordner == t) return true;
    if (ordner.size() > t.size() && ordner.compare(0, t.size(), t) == 0 && ordner[t.size()] == tr)
      return true;
  }
  // A folder of an archive opened in the file manager: "...\rechnung.zip\...".
  return (ordner + tr).find(std::string(".zip") + tr) != std::string::npos;
}

}  // namespace tarvelo
