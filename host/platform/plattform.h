#pragma once
// The only door to the operating system. Every function here has a POSIX
// implementation (posix/) and a Windows one (windows/); no other host file
// uses #ifdef for the platform.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::plattform {

namespace fs = std::filesystem;

// ---- Paths and environment -------------------------------------------------

// Separator used when program and temporary folders are compared as text.
extern const char TRENNER;

// Full path of the running executable; empty when it cannot be determined.
fs::path programmPfad();
// Value of an environment variable; empty when unset.
std::string umgebung(const char* name);
// The user's home folder; empty when unknown.
fs::path heimOrdner();
// The system's temporary folder.
fs::path tempOrdner();
// Host name reported by the system; empty when unknown.
std::string rechnerName();
// Name of the account the process runs under, as the system knows it (not from the
// environment); empty when unknown.
std::string anmeldeName();
// True when the process runs with administrator (root) rights.
bool istAdministrator();
// Lower-cased form of a cleaned path, for comparing program and temporary
// folders as text.
std::string vergleichsForm(const std::string& pfad);

// ---- Random and hashes -----------------------------------------------------

// Fills `n` bytes from the cryptographic random source; false on failure.
bool zufallsBytes(unsigned char* ziel, std::size_t n);
// SHA-256 as 64 lower-case hex characters.
std::string sha256Hex(std::string_view bytes);

// ---- Time ------------------------------------------------------------------

// Steady time since an arbitrary start that also runs while the computer
// sleeps, so a suspend shows up as a gap between two ticks.
std::chrono::nanoseconds laufzeit();
// Local calendar time of a point in time.
std::tm lokaleZeit(std::chrono::system_clock::time_point t);
// A local calendar time back to a point in time; nullopt if invalid.
std::optional<std::chrono::system_clock::time_point> ausLokalerZeit(std::tm tm);

// ---- Files -----------------------------------------------------------------
// Each returns an empty text on success, else the system's error text.

// Writes the whole file, replacing an older one, and sets its permissions.
std::string schreibeDatei(const fs::path& datei, std::string_view bytes, fs::perms rechte);
// Appends the bytes with one write, creating the file with `rechte` if missing.
std::string haengeAn(const fs::path& datei, std::string_view bytes, fs::perms rechte);
// Creates the folder with all missing parents; new folders get `rechte`.
std::string legeOrdnerAn(const fs::path& ordner, fs::perms rechte);

// ---- User interface --------------------------------------------------------

// Modal message with the caption "Tarvelo" and one OK button.
void meldung(const std::string& text);
// The user's display language: "de" for German, else "en".
std::string systemSprache();
// Opens an address or path with the system's default handler, without waiting.
void oeffneStandard(const std::string& adresse);

// ---- Browser and processes -------------------------------------------------

// Browser executables for the app window, best first (may not exist).
std::vector<fs::path> browserKandidaten();
// Why no window of any kind can open on this machine right now (a Linux
// session without a display), as a German sentence; empty when one can.
std::string keinFensterGrund();
// The same programs for a headless run, which needs no desktop.
std::vector<fs::path> browserKandidatenOhneAnzeige();
// Extra arguments the platform needs for a browser in this process
// (for example when running as root).
std::vector<std::string> browserZusatz(const fs::path& browser);
// Starts a program hidden and without waiting, as the leader of a process
// group of its own. Returns its process number, or 0 with `fehler` set.
long starteVersteckt(const fs::path& programm, const std::vector<std::string>& argumente,
                     std::string& fehler);
// Waits until the process has exited and releases it.
void warteAufProzess(long pid);
// Ends a process started by starteVersteckt and all its children, forcibly.
void beendeProzessgruppe(long pid);

// Socket options for the listener: the address may be reused after a restart,
// but never shared with a second listener.
void einzelBelegung(std::intptr_t sock);
// Text of the error of the last failed socket call on this thread.
std::string socketFehler();

// Calls `beenden` (once, on a thread of its own) when the system asks the
// process to end: Ctrl+C, a closed terminal, kill. A second request ends the
// process at once. Where the window handles this itself, nothing happens.
void beiEndeAnfrage(std::function<void()> beenden);

// ---- Ablage und Office ------------------------------------------------------

// Creating a new file: which step failed, if any.
enum class NeuSchritt { ok, gibtEs, anlegen, schreiben };
struct NeuErgebnis {
  NeuSchritt schritt = NeuSchritt::ok;
  std::string fehler;  // system error text of the failed step
};
// `unterordner` in the calls below: the target's folder is a subfolder
// (of OUTPUT) that is used only when it is a real folder, not a link.
//
// Creates `datei` as a new file that must not exist yet (never replacing
// one), crash-safe: the bytes go to a hidden temporary name in the same
// folder and are flushed to the disk before the file gets its name, and the
// folder is flushed after. The final name is never seen half written.
NeuErgebnis schreibeNeu(const fs::path& datei, std::string_view bytes, fs::perms rechte,
                        bool unterordner = false);
// Renames without replacing an existing target; empty text on success.
std::string umbenenneOhneErsetzen(const fs::path& von, const fs::path& nach, bool unterordner = false);
// Copies into a new file (never replacing one) in the same crash-safe way,
// with the byte count checked against the source ("Kopie unvollständig")
// and the target's access and modification times set to the source's
// modification time. The source is opened without following a link and
// without waiting (a pipe), and must be a regular file. Empty text on success.
std::string kopiereNeu(const fs::path& von, const fs::path& nach, fs::perms rechte, bool unterordner = false);
// Reads a regular file whole, opened like the source of kopiereNeu.
struct LeseErgebnis {
  bool fehlt = false;   // missing, a link, or no regular file
  bool zuGross = false;  // larger than the limit; nothing read
  std::string fehler;
  std::string bytes;
};
LeseErgebnis liesRegulaer(const fs::path& datei, std::uintmax_t grenze);
// Removes the temporary files that a killed run of schreibeNeu or
// kopiereNeu left in `ordner`.
void raeumeAbgebrocheneAuf(const fs::path& ordner);
// Removes the temporary folders of neuerTempOrdner with this prefix that a
// killed run left behind.
void raeumeAlteTempOrdner(const std::string& vorsilbe);
// Deletes a file; empty text on success.
std::string loesche(const fs::path& datei);

// One folder entry examined without following links (or following them).
struct Eintrag {
  bool da = false;        // could be examined
  bool fehlt = false;     // does not exist
  bool regulaer = false;  // a regular file
  bool ordner = false;
  std::uintmax_t groesse = 0;
  long long geaendertMs = 0;  // modification, ms since 1970 UTC
  std::string fehler;         // why it could not be examined
};
Eintrag untersuche(const fs::path& pfad, bool folgen = false);
// Creates a new folder in the temporary folder whose name is `vorsilbe`
// followed by a random part, for the owner only. Empty text on success.
std::string neuerTempOrdner(const std::string& vorsilbe, fs::path& ordner);

// A hidden process whose standard output and error are captured into one
// buffer. It leads a process group of its own, so beendeProzessgruppe ends
// it together with its children.
class Prozess {
 public:
  Prozess();
  ~Prozess();
  Prozess(const Prozess&) = delete;
  Prozess& operator=(const Prozess&) = delete;
  // Starts the program in `ordner`; empty text on success.
  std::string starte(const fs::path& programm, const std::vector<std::string>& argumente,
                     const fs::path& ordner);
  long id() const;
  // Waits at most `frist` (forever when negative); true when it has ended.
  bool warte(std::chrono::milliseconds frist);
  // After the end: empty for exit status 0, else "exit status N" or the signal.
  std::string fehler() const;
  // What the process wrote so far.
  std::string ausgabe() const;

 private:
  struct Intern;
  Intern* i_;
};

// Opens a folder in the file manager without waiting; failures are ignored.
void zeigeOrdner(const fs::path& ordner);
// LibreOffice ("lo") and OpenOffice ("aoo") converters of this machine.
std::vector<std::pair<std::string, fs::path>> sofficeProgramme();
// The system's folder dialog: the chosen folder, an empty path when the
// user cancelled, or an error text. Blocks until the dialog is closed.
struct DialogErgebnis {
  std::string pfad;
  std::string fehler;
};
DialogErgebnis ordnerDialog(const std::string& titel);

}  // namespace tarvelo::plattform

namespace tarvelo {
class ComFabrik;
}

namespace tarvelo::plattform {

// The automation binding of this system: COM on Windows; on POSIX a binding
// under which no Office program exists.
ComFabrik& comFabrik();

}  // namespace tarvelo::plattform
