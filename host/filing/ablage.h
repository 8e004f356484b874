#pragma once
// The INPUT and OUTPUT folders: the filing record, the stored choice
// "ordner.json", the search for the base folder, the readiness check every
// filing operation runs first, and the folder tests shared with the folder
// choice.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/plattform.h"

namespace tarvelo {

// pruefeOrdner's marker for a missing folder that may still be created.
inline constexpr const char* ORDNER_FEHLT = "Ordner gibt es noch nicht";
inline constexpr const char* KEINE_BASIS =
    "Die Ordner INPUT und OUTPUT konnten weder neben dem Programm noch unter Dokumente angelegt werden.";

// What the filing folders need from the rest of the host and the system;
// tests replace single entries.
struct AblageUmgebung {
  std::filesystem::path programmDatei;  // empty when unknown
  std::filesystem::path heimOrdner;     // empty when unknown
  std::filesystem::path ordnerDatei;    // "ordner.json" in the data folder
  std::function<bool()> ausZipGestartet;
  std::function<std::string(const char*)> umgebung;
  std::function<void(const std::string&)> protokoll;
  std::function<void(const std::string&)> zeigeOrdner;
  std::function<void(const std::string&)> oeffneStandard;
  std::function<plattform::DialogErgebnis(const std::string&)> ordnerDialog;

  // The real system, with "ordner.json" in `datenOrdner`.
  static AblageUmgebung system(const std::filesystem::path& datenOrdner);
};

struct PfadFehler {
  std::string pfad;
  std::string fehler;  // empty: success
};

// The filing record, one per process, guarded by `mu`.
class AblageOrdner {
 public:
  explicit AblageOrdner(AblageUmgebung umgebung);

  AblageUmgebung welt;

  std::mutex mu;  // guards every field below
  std::string basis;
  bool umgeleitet = false;
  std::string fehler;
  std::string input;
  std::string output;
  bool geladen = false;
  bool ausZip = false;
  std::string aufgeraeumt;  // the folders whose leftovers were removed

  // With `mu` held:
  void laden();
  std::string speichern();
  PfadFehler bereitGesperrt();  // base folder or the error
  std::string inGesperrt() const;
  std::string ausGesperrt() const;
  nlohmann::json infoGesperrt(const std::string& fehlerText) const;

  // Taking `mu` themselves:
  PfadFehler bereit();
  std::string in();
  std::string aus();
};

// Lexically cleaned path: no duplicate separators, "." and ".." resolved,
// no trailing separator.
std::string bereinige(const std::string& pfad);
// White space, then double quotes, then white space trimmed at both ends.
std::string trimmePfad(const std::string& pfad);
// Absolute, or a network path beginning with two backslashes.
bool vollerPfad(const std::string& pfad);
PfadFehler pruefeOrdner(const std::string& pfad, bool anlegen);
bool beschreibbar(const std::string& ordner);
// a is b or lies inside b; letter case ignored, whole components compared.
bool innerhalb(const std::string& a, const std::string& b);
// Lower case of ASCII and of the Latin-1 letters in UTF-8 (Ä → ä).
std::string kleinPfad(std::string_view s);

// A plain file name without any folder part that is safe on every system:
// valid UTF-8 without control or bidi control characters, no Windows device
// name, nothing Windows would cut off.
bool sichererName(std::string_view name);
// The name in its composed form (NFC), as it is compared and stored.
std::string nfc(std::string_view name);

}  // namespace tarvelo
