// Windows side of the platform layer (the product: Windows 10 and 11).
// Built with mingw-w64 for the graphical subsystem.
#include "platform/plattform.h"

#include "platform/windows/win.h"

#include <bcrypt.h>

#include <cwctype>

namespace tarvelo::plattform {

const char TRENNER = '\\';

using win::breit;
using win::schmal;
using win::systemFehler;

namespace {

// Builds the full path below the system directory, so no search path decides which program runs. n
// is the length without the terminating zero, and 0 means the call failed; then the usual location
// stands in.
fs::path system32(const wchar_t* programm) {
  wchar_t buf[MAX_PATH];
  UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  fs::path p = n ? fs::path(std::wstring(buf, n)) : fs::path(L"C:\\Windows\\System32");
  return p / programm;
}

}  // namespace

fs::path programmPfad() {
  std::wstring buf(MAX_PATH, L'\0');
  // A buffer that is too small gets a cut-off path and n equal to its size, so only n < size
  // proves the path whole. Otherwise the size doubles, 260, 520, 1040, and the call is repeated; a
  // failure returns an empty path.
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return fs::path(buf.substr(0, n));
    buf.resize(buf.size() * 2);
  }
}

// Asks twice: the first call returns the size with the terminating zero, the second the length
// without it. For the value "C:\Users" len is 9, then 8, and the resize drops the zero. A missing
// variable and an empty one both come back as empty text.
std::string umgebung(const char* name) {
  std::wstring n = breit(name);
  DWORD len = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
  if (len == 0) return {};
  std::wstring w(len, L'\0');
  len = GetEnvironmentVariableW(n.c_str(), w.data(), len);
  w.resize(len);
  return schmal(w);
}

fs::path heimOrdner() {
  std::string h = umgebung("USERPROFILE");
  return h.empty() ? fs::path() : fs::path(breit(h));
}

fs::path tempOrdner() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return n ? fs::path(std::wstring(buf, n)) : fs::path(L"C:\\Windows\\Temp");
}

std::string rechnerName() {
  wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  // On success n no longer holds the buffer size but the length without the terminating zero,
  // unlike in anmeldeName below.
  return GetComputerNameW(buf, &n) ? schmal(std::wstring(buf, n)) : std::string();
}

std::string anmeldeName() {
  wchar_t buf[257];  // UNLEN + 1
  DWORD n = 257;
  if (!GetUserNameW(buf, &n) || n == 0) return {};
  return schmal(std::wstring(buf, n - 1));  // n counts the terminating zero
}

bool istAdministrator() { return false; }

// Folds letter case on the wide text, so letters outside ASCII such as Ä are folded too. Slashes
// and relative parts stay as they are. CharLowerBuffW works in place on a counted length.
std::string vergleichsForm(const std::string& pfad) {
  std::wstring w = breit(pfad);
  if (!w.empty()) CharLowerBuffW(w.data(), static_cast<DWORD>(w.size()));
  return schmal(w);
}

bool zufallsBytes(unsigned char* ziel, std::size_t n) {
  // The preferred-RNG flag requires the algorithm handle to be null. The call returns an NTSTATUS,
  // where negative values are failures, hence >= 0 and not a test for zero.
  return BCryptGenRandom(nullptr, ziel, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

std::string sha256Hex(std::string_view bytes) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  unsigned char md[32] = {};
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0) {
    // The const_cast is needed only because the API takes a non-const pointer for input it merely
    // reads.
    BCryptHash(alg, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
               static_cast<ULONG>(bytes.size()), md, sizeof md);
    BCryptCloseAlgorithmProvider(alg, 0);
  }
  static const char* HEX = "0123456789abcdef";
  std::string s;
  // Two lower-case digits per byte, high half first: 0xA7 gives "a7", so 32 bytes make 64
  // characters.
  for (unsigned char c : md) {
    s += HEX[c >> 4];
    s += HEX[c & 15];
  }
  return s;
}

std::chrono::nanoseconds laufzeit() {
  // Counts the time the computer slept, so a suspend shows as a tick gap.
  return std::chrono::milliseconds(GetTickCount64());
}

std::tm lokaleZeit(std::chrono::system_clock::time_point t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  // The Windows form takes the target first and the time second, and fills the caller's struct
  // instead of a shared static one.
  localtime_s(&tm, &s);
  return tm;
}

// Permissions come from the folder's inherited access rules on Windows. The
// file is written beside its place and moved over the old one, so a failed
// write leaves the old file whole.
std::string schreibeDatei(const fs::path& datei, std::string_view bytes, fs::perms) {
  // The suffix is appended to the whole name, "a.json" to "a.json.neu", so both files lie in the
  // same folder and the move stays on one volume. CREATE_ALWAYS overwrites a leftover from an
  // earlier run.
  fs::path neu = datei;
  neu += L".neu";
  HANDLE h = CreateFileW(win::lang(neu).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::text(datei) + ": " + systemFehler(GetLastError());
  DWORD weg = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &weg, nullptr);
  // The code is fetched at once because the calls that follow may overwrite the thread's last
  // error.
  DWORD fehler = ok ? 0 : GetLastError();
  // The bytes are forced to disk before the move, so the final name does not come to point at data
  // still sitting in the cache.
  if (ok && !FlushFileBuffers(h)) {
    ok = FALSE;
    fehler = GetLastError();
  }
  // The handle is closed whatever happened before, and must be closed before the move because it
  // was opened without sharing. A close error counts only if nothing failed earlier.
  if (!CloseHandle(h) && ok) {
    ok = FALSE;
    fehler = GetLastError();
  }
  // A short write that reports success has no system error code, so it gets its own text.
  if (ok && weg != bytes.size()) {
    DeleteFileW(win::lang(neu).c_str());
    return win::text(datei) + ": unvollständig geschrieben";
  }
  if (ok && !MoveFileExW(win::lang(neu).c_str(), win::lang(datei).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = FALSE;
    fehler = GetLastError();
  }
  if (!ok) {
    DeleteFileW(win::lang(neu).c_str());
    return win::text(datei) + ": " + systemFehler(fehler);
  }
  return {};
}

std::string haengeAn(const fs::path& datei, std::string_view bytes, fs::perms) {
  // With FILE_APPEND_DATA and no general write right, the system puts the write at the current end
  // of the file, even if another handle has appended meanwhile. The bytes go straight into the
  // file, without the detour through a second file that schreibeDatei takes.
  HANDLE h = CreateFileW(win::lang(datei).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::text(datei) + ": " + systemFehler(GetLastError());
  DWORD weg = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &weg, nullptr);
  DWORD fehler = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (!ok) return win::text(datei) + ": " + systemFehler(fehler);
  return weg == bytes.size() ? std::string() : win::text(datei) + ": unvollständig geschrieben";
}

std::string legeOrdnerAn(const fs::path& ordner, fs::perms) {
  // Folder by folder through the long form, so deep folders work too.
  fs::path bisher;
  // C:\a\b is walked as C:, C:\, C:\a and C:\a\b; the first two have no relative part and are
  // skipped.
  for (const fs::path& teil : fs::absolute(ordner)) {
    bisher /= teil;
    if (!bisher.has_relative_path()) continue;  // the drive or share
    std::wstring w = win::lang(bisher);
    DWORD a = GetFileAttributesW(w.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) {
      if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return "mkdir " + win::text(ordner) + ": kein Ordner";
      continue;
    }
    // Someone else may create the folder between the check above and this call, so "already
    // exists" counts as success.
    if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return "mkdir " + win::text(ordner) + ": " + systemFehler(GetLastError());
  }
  return {};
}

// Blocks the calling thread until the user closes the box.
void meldung(const std::string& text) {
  MessageBoxW(nullptr, breit(text).c_str(), L"Tarvelo", MB_ICONINFORMATION | MB_OK);
}

std::string systemSprache() {
  using Funktion = LANGID(WINAPI*)();
  HMODULE k = GetModuleHandleW(L"kernel32.dll");
  auto f = k ? reinterpret_cast<Funktion>(reinterpret_cast<void*>(GetProcAddress(k, "GetUserDefaultUILanguage")))
             : nullptr;
  if (!f) return "de";
  // The low ten bits of a LANGID are the primary language, so German counts in every regional
  // form: 0x0407 and 0x0C07 both give 7. Every other language gets "en".
  return (f() & 0x3FF) == 7 ? "de" : "en";
}

// The URL handler in url.dll opens the address with the user's default program. A failed start is
// not reported to the caller.
void oeffneStandard(const std::string& adresse) {
  std::string fehler;
  starteVersteckt(system32(L"rundll32.exe"), {"url.dll,FileProtocolHandler", adresse}, fehler);
}

// The order of the table is the order of the result: Edge before Chrome. Paths are only put
// together, not looked up on disk, and entries whose variable is missing or empty drop out.
std::vector<fs::path> browserKandidaten() {
  struct Kandidat {
    const char* variable;
    const wchar_t* pfad;
  };
  static const Kandidat TABELLE[] = {
      {"ProgramFiles(x86)", L"Microsoft\\Edge\\Application\\msedge.exe"},
      {"ProgramFiles", L"Microsoft\\Edge\\Application\\msedge.exe"},
      {"LOCALAPPDATA", L"Microsoft\\Edge\\Application\\msedge.exe"},
      {"ProgramFiles", L"Google\\Chrome\\Application\\chrome.exe"},
      {"ProgramFiles(x86)", L"Google\\Chrome\\Application\\chrome.exe"},
      {"LOCALAPPDATA", L"Google\\Chrome\\Application\\chrome.exe"},
  };
  std::vector<fs::path> r;
  for (const Kandidat& k : TABELLE) {
    std::string basis = umgebung(k.variable);
    if (!basis.empty()) r.push_back(fs::path(breit(basis)) / k.pfad);
  }
  return r;
}

std::string keinFensterGrund() { return {}; }

std::vector<fs::path> browserKandidatenOhneAnzeige() { return browserKandidaten(); }

std::vector<std::string> browserZusatz(const fs::path&) { return {}; }

long starteVersteckt(const fs::path& programm, const std::vector<std::string>& argumente,
                     std::string& fehler) {
  // CreateProcessW may write into the command line, so it needs a modifiable buffer of its own.
  std::wstring zeile = win::befehlsZeile(programm, argumente);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(programm.c_str(), zeile.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &si, &pi)) {
    fehler = win::text(programm) + ": " + systemFehler(GetLastError());
    return 0;
  }
  // Closing the handles does not end the program; it runs on and the caller keeps only its id. 0
  // is the failure value, and only then is fehler set.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(pi.dwProcessId);
}

void warteAufProzess(long pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // A process that cannot be opened is treated as already gone. Otherwise the wait has no time
  // limit.
  if (!h) return;
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
}

// taskkill ends the process and its descendants (/T) by force (/F). An id of 0, which
// starteVersteckt returns on failure, is refused here. The wait is for taskkill itself and lasts
// at most ten seconds.
void beendeProzessgruppe(long pid) {
  if (pid <= 0) return;
  std::string fehler;
  long k = starteVersteckt(system32(L"taskkill.exe"), {"/F", "/T", "/PID", std::to_string(pid)}, fehler);
  if (k <= 0) return;
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(k));
  if (h) {
    WaitForSingleObject(h, 10000);
    CloseHandle(h);
  }
}

// Must be set before bind; it keeps other sockets from binding the same port, even with
// SO_REUSEADDR.
void einzelBelegung(std::intptr_t sock) {
  BOOL ja = TRUE;
  setsockopt(static_cast<SOCKET>(sock), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&ja), sizeof ja);
}

std::string socketFehler() { return systemFehler(static_cast<DWORD>(WSAGetLastError())); }

// A program of the graphical subsystem has no console to be interrupted
// from; the end of the Windows session is the own window's business.
void beiEndeAnfrage(std::function<void()>) {}

}  // namespace tarvelo::plattform
