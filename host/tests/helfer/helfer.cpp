/*
 * Gives the host tests their throwaway surroundings: temporary folders, environment values, small
 * files, terms texts and a service built on them. The folder and environment helpers undo their
 * work in their destructors, so nested scopes unwind in reverse order. Aufbau sets up the clock
 * first and hands the same object to the service, so a test can move the time the service sees.
 */
#include "helfer/helfer.h"

#include <fstream>
#include <random>
#include <sstream>

#include "service/seite.h"
#include "start/datenordner.h"

namespace tarvelo::test {

TempOrdner::TempOrdner() {
  std::random_device r;
  pfad_ = fs::temp_directory_path() / ("tarvelo-test-" + std::to_string(r()) + std::to_string(r()));
  fs::create_directories(pfad_);
}

TempOrdner::~TempOrdner() {
  // The error_code overload reports a failed removal through ec instead of throwing out of a
  // destructor.
  std::error_code ec;
  fs::remove_all(pfad_, ec);
}

Umgebung::Umgebung(const char* name, std::optional<std::string> wert) : name_(name) {
  // The old value is copied before the change, because setenv may invalidate the pointer getenv
  // returned.
  if (const char* a = std::getenv(name)) alt_ = a;
  if (wert) setenv(name, wert->c_str(), 1);
  else unsetenv(name);
}

Umgebung::~Umgebung() {
  if (alt_) setenv(name_.c_str(), alt_->c_str(), 1);
  else unsetenv(name_.c_str());
}

std::string lies(const fs::path& datei) {
  std::ifstream ein(datei, std::ios::binary);
  std::stringstream ss;
  ss << ein.rdbuf();
  return ss.str();
}

void schreibe(const fs::path& datei, const std::string& inhalt) {
  std::ofstream aus(datei, std::ios::binary | std::ios::trunc);
  aus << inhalt;
}

std::string deutscheBedingungen(const std::string& zusatz) {
  return "\xEF\xBB\xBFTarvelo \xE2\x80\x93 Nutzungsbedingungen\r\nVersion 2.0.1\r\n\r\n"
         "1. Die Nutzung ist kostenlos und erfolgt auf eigene Gefahr." + zusatz + "\r\n";
}

std::string englischeBedingungen() {
  return "\xEF\xBB\xBFTarvelo \xE2\x80\x93 Terms of use (translation)\r\nVersion 2.0.1\r\n\r\n"
         "1. Use is free of charge and at your own risk.\r\n";
}

Aufbau::Aufbau(const fs::path& daten, Zeitplan z) : uhr(std::make_shared<FalscheUhr>()) {
  dienst = std::make_unique<Dienst>(
      zufall(),
      bereiteSeite("<meta content=\"connect-src 'none'\"><script>/*SYS_SPRACHE*/''</script>", "de"),
      daten, Bedingungen::aus(deutscheBedingungen(), englischeBedingungen()), uhr, z);
}

}  // namespace tarvelo::test
