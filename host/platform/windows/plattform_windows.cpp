// Windows side of the platform layer (the product: Windows 10 and 11).
// Built with mingw-w64 for the graphical subsystem.
#include "platform/plattform.h"

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>

#include <cwctype>
#include <system_error>

namespace tarvelo::plattform {

const char TRENNER = '\\';

namespace {

std::wstring breit(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string schmal(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string systemFehler(DWORD code) {
  return std::system_category().message(static_cast<int>(code));
}

// Command-line quoting as CommandLineToArgvW reads it back.
std::wstring zitiert(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring r = L"\"";
  std::size_t striche = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++striche;
    } else if (c == L'"') {
      r.append(striche * 2 + 1, L'\\');
      r += c;
      striche = 0;
    } else {
      r.append(striche, L'\\');
      r += c;
      striche = 0;
    }
  }
  r.append(striche * 2, L'\\');
  return r + L"\"";
}

fs::path system32(const wchar_t* programm) {
  wchar_t buf[MAX_PATH];
  UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  fs::path p = n ? fs::path(std::wstring(buf, n)) : fs::path(L"C:\\Windows\\System32");
  return p / programm;
}

}  // namespace

fs::path programmPfad() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return fs::path(buf.substr(0, n));
    buf.resize(buf.size() * 2);
  }
}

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
  return GetComputerNameW(buf, &n) ? schmal(std::wstring(buf, n)) : std::string();
}

std::string anmeldeName() {
  wchar_t buf[257];  // UNLEN + 1
  DWORD n = 257;
  if (!GetUserNameW(buf, &n) || n == 0) return {};
  return schmal(std::wstring(buf, n - 1));  // n counts the terminating zero
}

bool istAdministrator() { return false; }

std::string vergleichsForm(const std::string& pfad) {
  std::wstring w = breit(pfad);
  if (!w.empty()) CharLowerBuffW(w.data(), static_cast<DWORD>(w.size()));
  return schmal(w);
}

bool zufallsBytes(unsigned char* ziel, std::size_t n) {
  return BCryptGenRandom(nullptr, ziel, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

std::string sha256Hex(std::string_view bytes) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  unsigned char md[32] = {};
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0) {
    BCryptHash(alg, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
               static_cast<ULONG>(bytes.size()), md, sizeof md);
    BCryptCloseAlgorithmProvider(alg, 0);
  }
  static const char* HEX = "0123456789abcdef";
  std::string s;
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
  localtime_s(&tm, &s);
  return tm;
}

// Permissions come from the folder's inherited access rules on Windows.
std::string schreibeDatei(const fs::path& datei, std::string_view bytes, fs::perms) {
  HANDLE h = CreateFileW(datei.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return datei.string() + ": " + systemFehler(GetLastError());
  DWORD weg = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &weg, nullptr);
  DWORD fehler = ok ? 0 : GetLastError();
  if (!CloseHandle(h) && ok) {
    ok = FALSE;
    fehler = GetLastError();
  }
  if (!ok) return datei.string() + ": " + systemFehler(fehler);
  return weg == bytes.size() ? std::string() : datei.string() + ": unvollständig geschrieben";
}

std::string haengeAn(const fs::path& datei, std::string_view bytes, fs::perms) {
  HANDLE h = CreateFileW(datei.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return datei.string() + ": " + systemFehler(GetLastError());
  DWORD weg = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &weg, nullptr);
  DWORD fehler = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (!ok) return datei.string() + ": " + systemFehler(fehler);
  return weg == bytes.size() ? std::string() : datei.string() + ": unvollständig geschrieben";
}

std::string legeOrdnerAn(const fs::path& ordner, fs::perms) {
  std::error_code ec;
  fs::create_directories(ordner, ec);
  if (ec) return "mkdir " + ordner.string() + ": " + ec.message();
  if (!fs::is_directory(ordner, ec)) return "mkdir " + ordner.string() + ": kein Ordner";
  return {};
}

void meldung(const std::string& text) {
  MessageBoxW(nullptr, breit(text).c_str(), L"Tarvelo", MB_ICONINFORMATION | MB_OK);
}

std::string systemSprache() {
  using Funktion = LANGID(WINAPI*)();
  HMODULE k = GetModuleHandleW(L"kernel32.dll");
  auto f = k ? reinterpret_cast<Funktion>(reinterpret_cast<void*>(GetProcAddress(k, "GetUserDefaultUILanguage")))
             : nullptr;
  if (!f) return "de";
  return (f() & 0x3FF) == 7 ? "de" : "en";
}

void oeffneStandard(const std::string& adresse) {
  std::string fehler;
  starteVersteckt(system32(L"rundll32.exe"), {"url.dll,FileProtocolHandler", adresse}, fehler);
}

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
  std::wstring zeile = zitiert(programm.wstring());
  for (const std::string& a : argumente) zeile += L" " + zitiert(breit(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(programm.c_str(), zeile.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &si, &pi)) {
    fehler = programm.string() + ": " + systemFehler(GetLastError());
    return 0;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(pi.dwProcessId);
}

void warteAufProzess(long pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!h) return;
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
}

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
