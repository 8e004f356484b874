#pragma once
// The only door to the operating system. Every function here has a POSIX
// implementation (posix/) and a Windows one (windows/); no other host file
// uses #ifdef for the platform.
#include <chrono>
#include <ctime>
#include <filesystem>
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
// True when the process runs with administrator (root) rights.
bool istAdministrator();
// Folders compared case-insensitively by the file system (Windows) are
// lower-cased before comparison; POSIX keeps case. Applied to cleaned paths.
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

// ---- Ablage und Office ------------------------------------------------------
