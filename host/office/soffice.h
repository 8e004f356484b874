#pragma once
// LibreOffice and OpenOffice conversion: finding the programs, the exact
// command line, the time limit with the process-tree end, and waiting until
// the produced file is complete.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

using SofficeListe = std::vector<std::pair<std::string, std::filesystem::path>>;

// The limits of one run; tests shorten them.
struct SofficeFristen {
  std::chrono::milliseconds lauf{150000};  // the run itself
  std::chrono::milliseconds pause{500};    // between two looks at the file
  int pruefungen = 60;                     // looks at the file at most
};

// file:// URL of a path, every byte outside [A-Za-z0-9/-_.~:] percent-encoded.
std::string dateiURL(const std::string& pfad);

// The Windows search (ProgramW6432, ProgramFiles, ProgramFiles(x86),
// LOCALAPPDATA\Programs, then the App Paths registry keys), written over
// three lookups so it runs anywhere: an environment variable, whether a path
// is an existing file, and the output of "reg.exe query <key> /ve"
// (nullopt when the run failed).
std::map<std::string, std::string> sofficeWindowsSuche(
    const std::function<std::string(const char*)>& umgebung,
    const std::function<bool(const std::string&)>& istDatei,
    const std::function<std::optional<std::string>(const std::string&)>& regAbfrage);

class Soffice {
 public:
  // The profile folders "Profil-LibreOffice"/"Profil-OpenOffice" live in
  // `datenOrdner`; `suche` finds the programs (once, on first need).
  explicit Soffice(std::filesystem::path datenOrdner,
                   std::function<SofficeListe()> suche = nullptr);

  // Engine key → program; searched on the first call only.
  const std::map<std::string, std::filesystem::path>& findeSoffice();

  struct Ergebnis {
    std::string datei;   // the produced file
    std::string fehler;  // empty on success
  };
  // Converts `ein` into its own folder; target "pdf", "docx", "xlsx", "odt" or "ods".
  Ergebnis umwandeln(const std::string& motor, const std::string& ein, const std::string& ziel);

  // Ends the running conversion with its children, if there is one.
  void abbrechen();

  SofficeFristen fristen;

 private:
  std::filesystem::path datenOrdner_;
  std::function<SofficeListe()> suche_;
  std::once_flag gesucht_;
  std::map<std::string, std::filesystem::path> programme_;
  std::mutex laufMu_;
  long laufPid_ = 0;
};

}  // namespace tarvelo
