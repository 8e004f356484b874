#pragma once
// LibreOffice and OpenOffice conversion: finding the programs, the exact
// command line, the time limit with the process-tree end, and waiting until
// the produced file is complete.
#include <chrono>
#include <condition_variable>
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

  // Ends the running conversion with its children, if there is one, forgets
  // every announced or converted document and removes the working folders
  // still registered; later folders are refused (the host is ending).
  void abbrechen();

  // The temporary folders of conversions: registered while in use, so that an
  // ending host leaves none behind. False once the host is ending.
  bool ordnerAnmelden(const std::filesystem::path& ordner);
  void ordnerAbmelden(const std::filesystem::path& ordner);

  // Announces a document that will be asked for soon (its bytes and type):
  // when the first announced document of an engine and target is asked for,
  // all announced ones of that kind are converted in one soffice call, and
  // each later request of the same bytes takes its result without a run.
  // False when the vorrat is full (the document then converts alone).
  // `weitere`: more announcements follow at once; the group waits for them
  // (at most a second).
  bool vormerken(const std::string& motor, const std::string& typ, std::string bytes,
                 const std::string& ziel, bool weitere = false);
  // On the thread that `gruppeAnstossen` started: waits until the last of a row
  // of announcements has arrived, at most `hoechstens`.
  void warteAufLetzte(std::chrono::milliseconds hoechstens);

  // Called once something was announced and no group is being converted: the
  // owner runs `gruppenAbarbeiten` on its worker soon (tests leave it empty and
  // let the first request convert the group).
  std::function<void()> gruppeAnstossen;
  // Converts the announced documents group after group until none is left;
  // each result is available as soon as its document is done.
  void gruppenAbarbeiten();
  // The asked-for group run will not come (the worker did not take it).
  void anstossVorbei();
  // For a request of announced bytes: waits (at most `frist`) while its group
  // converts and gives the PDF's bytes or the error; nothing when the document
  // is not announced (any more) and must convert on its own.
  std::optional<Ergebnis> warteAufVorrat(const std::string& motor, const std::string& typ,
                                         const std::string& ziel, const std::string& bytes,
                                         const std::filesystem::path& zielDatei,
                                         std::chrono::milliseconds frist);

  // Documents converted in one call at most, and how many announced or
  // converted documents (and bytes) are kept waiting.
  struct Vorratsgrenzen {
    std::size_t proLauf = 12;
    std::size_t dokumente = 48;
    std::size_t bytes = std::size_t{192} << 20;
    std::chrono::milliseconds alter{600000};  // a converted document unclaimed so long is dropped
  } grenzen;

  SofficeFristen fristen;

 private:
  std::filesystem::path datenOrdner_;
  std::function<SofficeListe()> suche_;
  std::once_flag gesucht_;
  std::map<std::string, std::filesystem::path> programme_;
  std::mutex laufMu_;
  long laufPid_ = 0;
  std::vector<std::filesystem::path> ordner_;  // working folders in use (under laufMu_)
  bool endet_ = false;

  struct Vorab {
    std::string schluessel, motor, typ, ziel, bytes;
  };
  struct Fertig {
    std::string bytes;
    std::chrono::steady_clock::time_point zeit;
  };
  std::mutex vorratMu_;
  std::condition_variable vorratCv_;               // a result arrived or a group ended
  std::vector<std::string> inArbeit_;              // keys of the group being converted
  bool angestossen_ = false;                       // a group run is asked for or running
  bool letzte_ = false;                            // the last of a row of announcements arrived
  std::vector<Vorab> vorab_;                       // announced, in order
  std::map<std::string, Fertig> fertig_;           // converted, by key
  std::map<std::string, std::string> gescheitert_; // ended for hanging within a shared call: its message

  // The one soffice run over `eingaben` into `ordner` (shared by both ways).
  struct Lauf {
    std::string fehler;   // the run's own error ("Zeitüberschreitung", exit status), or empty
    std::string ausgabe;  // captured output
    bool gestartet = false;
    std::size_t haengt = 0;  // with a timeout in a shared call: index of the document it hung on
  };
  Lauf starte(const std::filesystem::path& programm, const std::string& motor, const std::string& ziel,
              const std::vector<std::string>& eingaben, const std::filesystem::path& ordner,
              const std::function<std::size_t()>& fortschritt);
  // Converts the announced documents of one kind together; results go to fertig_.
  void gemeinsam(const std::string& motor, const std::string& ziel, const std::string& zuerst);
  // For an announced or already converted document: its result written to
  // `erwartet`, or the shared call's verdict; nothing when it converts alone.
  std::optional<Ergebnis> ausVorratFuer(const std::string& motor, const std::filesystem::path& ein,
                                        const std::string& ziel, const std::filesystem::path& erwartet);
  std::optional<Ergebnis> ausVorrat(const std::string& schluessel, const std::filesystem::path& ziel);
  void vorratAufraeumenGesperrt();
  void vorratLeeren();
};

// The key of a document in the vorrat: engine, type, target and its digest.
std::string vorratSchluessel(const std::string& motor, const std::string& typ, const std::string& ziel,
                             const std::string& bytes);

}  // namespace tarvelo
