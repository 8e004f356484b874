// Windows side of the filing calls: new files are written under a hidden
// name beside their place, flushed, and then given their name with a rename
// that never replaces anything; a crash leaves no cut file under the name.
// Links (reparse points) are never followed out of a folder.
#include "platform/plattform.h"
#include "platform/windows/win.h"

#include <random>

namespace tarvelo::plattform {

using win::lang;
using win::systemFehler;

namespace {

constexpr DWORD NUR_LESEN_TEILEN = FILE_SHARE_READ;

long long msSeit1970(FILETIME ft) {
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  // 100 ns steps since 1601 → ms since 1970.
  return static_cast<long long>((u.QuadPart - 116444736000000000ULL) / 10000ULL);
}

std::wstring zufallsTeil() {
  unsigned char b[6] = {};
  if (!zufallsBytes(b, sizeof b)) {
    std::random_device r;
    for (auto& x : b) x = static_cast<unsigned char>(r());
  }
  static const wchar_t* HEX = L"0123456789abcdef";
  std::wstring s;
  for (unsigned char c : b) {
    s += HEX[c >> 4];
    s += HEX[c & 15];
  }
  return s;
}

// The hidden temporary name in the same folder as `ziel`.
fs::path tempNeben(const fs::path& ziel) {
  return ziel.parent_path() / (L".~" + ziel.filename().wstring() + L"." + zufallsTeil() + L".tmp");
}

bool schreibeAlles(HANDLE h, const char* p, std::size_t n, DWORD& fehler) {
  while (n > 0) {
    DWORD stueck = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD weg = 0;
    if (!WriteFile(h, p, stueck, &weg, nullptr)) {
      fehler = GetLastError();
      return false;
    }
    if (weg == 0) {
      fehler = ERROR_WRITE_FAULT;
      return false;
    }
    p += weg;
    n -= weg;
  }
  return true;
}

// Gives the finished temporary file its name; never replaces a file.
DWORD gibNamen(const fs::path& tmp, const fs::path& ziel) {
  if (MoveFileExW(lang(tmp).c_str(), lang(ziel).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return GetLastError();
}

bool gibtEsSchon(DWORD e) { return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS; }

}  // namespace

NeuErgebnis schreibeNeu(const fs::path& datei, std::string_view bytes, fs::perms) {
  NeuErgebnis r;
  if (GetFileAttributesW(lang(datei).c_str()) != INVALID_FILE_ATTRIBUTES) {
    r.schritt = NeuSchritt::gibtEs;
    r.fehler = systemFehler(ERROR_FILE_EXISTS);
    return r;
  }
  fs::path tmp = tempNeben(datei);
  HANDLE h = CreateFileW(lang(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    r.schritt = NeuSchritt::anlegen;
    r.fehler = systemFehler(GetLastError());
    return r;
  }
  DWORD fehler = 0;
  bool ok = schreibeAlles(h, bytes.data(), bytes.size(), fehler);
  if (ok && !FlushFileBuffers(h)) {
    ok = false;
    fehler = GetLastError();
  }
  if (!CloseHandle(h) && ok) {
    ok = false;
    fehler = GetLastError();
  }
  if (!ok) {
    DeleteFileW(lang(tmp).c_str());
    r.schritt = NeuSchritt::schreiben;
    r.fehler = systemFehler(fehler);
    return r;
  }
  SetFileAttributesW(lang(tmp).c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DWORD e = gibNamen(tmp, datei)) {
    DeleteFileW(lang(tmp).c_str());
    r.schritt = gibtEsSchon(e) ? NeuSchritt::gibtEs : NeuSchritt::anlegen;
    r.fehler = systemFehler(e);
  }
  return r;
}

std::string umbenenneOhneErsetzen(const fs::path& von, const fs::path& nach) {
  if (MoveFileExW(lang(von).c_str(), lang(nach).c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  return systemFehler(GetLastError());
}

std::string kopiereNeu(const fs::path& von, const fs::path& nach, fs::perms) {
  // The source is opened as itself: a link is not followed.
  HANDLE ein = CreateFileW(lang(von).c_str(), GENERIC_READ, NUR_LESEN_TEILEN, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (ein == INVALID_HANDLE_VALUE) return systemFehler(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(ein, &info)) {
    DWORD e = GetLastError();
    CloseHandle(ein);
    return systemFehler(e);
  }
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
    CloseHandle(ein);
    return "keine gewöhnliche Datei";
  }
  if (GetFileAttributesW(lang(nach).c_str()) != INVALID_FILE_ATTRIBUTES) {
    CloseHandle(ein);
    return systemFehler(ERROR_FILE_EXISTS);
  }
  const unsigned long long groesse = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  fs::path tmp = tempNeben(nach);
  HANDLE aus = CreateFileW(lang(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (aus == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    CloseHandle(ein);
    return systemFehler(e);
  }
  std::string fehler;
  unsigned long long kopiert = 0;
  std::string puffer(1 << 16, '\0');
  for (;;) {
    DWORD gelesen = 0;
    if (!ReadFile(ein, puffer.data(), static_cast<DWORD>(puffer.size()), &gelesen, nullptr)) {
      fehler = systemFehler(GetLastError());
      break;
    }
    if (gelesen == 0) break;
    DWORD e = 0;
    if (!schreibeAlles(aus, puffer.data(), gelesen, e)) {
      fehler = systemFehler(e);
      break;
    }
    kopiert += gelesen;
  }
  if (fehler.empty() && !FlushFileBuffers(aus)) fehler = systemFehler(GetLastError());
  // The copy keeps the original's modification time.
  if (fehler.empty()) SetFileTime(aus, nullptr, &info.ftLastWriteTime, &info.ftLastWriteTime);
  if (!CloseHandle(aus) && fehler.empty()) fehler = systemFehler(GetLastError());
  CloseHandle(ein);
  if (fehler.empty() && kopiert != groesse) fehler = "Kopie unvollständig";
  if (fehler.empty()) {
    SetFileAttributesW(lang(tmp).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DWORD e = gibNamen(tmp, nach)) fehler = systemFehler(e);
  }
  if (!fehler.empty()) DeleteFileW(lang(tmp).c_str());
  return fehler;
}

std::string loesche(const fs::path& datei) {
  if (DeleteFileW(lang(datei).c_str())) return {};
  return systemFehler(GetLastError());
}

Eintrag untersuche(const fs::path& pfad, bool folgen) {
  Eintrag e;
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(lang(pfad).c_str(), GetFileExInfoStandard, &d)) {
    DWORD c = GetLastError();
    e.fehlt = c == ERROR_FILE_NOT_FOUND || c == ERROR_PATH_NOT_FOUND;
    e.fehler = systemFehler(c);
    return e;
  }
  bool link = (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (link && folgen) {
    HANDLE h = CreateFileW(lang(pfad).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    DWORD c = ok ? 0 : GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) {
      e.fehlt = c == ERROR_FILE_NOT_FOUND || c == ERROR_PATH_NOT_FOUND;
      e.fehler = systemFehler(c);
      return e;
    }
    d.dwFileAttributes = info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT);
    d.nFileSizeHigh = info.nFileSizeHigh;
    d.nFileSizeLow = info.nFileSizeLow;
    d.ftLastWriteTime = info.ftLastWriteTime;
    link = false;
  }
  e.da = true;
  e.ordner = !link && (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  e.regulaer = !link && !e.ordner && (d.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  e.groesse = (static_cast<std::uintmax_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  e.geaendertMs = msSeit1970(d.ftLastWriteTime);
  return e;
}

std::string neuerTempOrdner(const std::string& vorsilbe, fs::path& ordner) {
  for (int versuch = 0; versuch < 16; ++versuch) {
    fs::path p = tempOrdner() / (win::breit(vorsilbe) + zufallsTeil());
    if (CreateDirectoryW(lang(p).c_str(), nullptr)) {
      ordner = p;
      return {};
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return systemFehler(GetLastError());
  }
  return systemFehler(ERROR_ALREADY_EXISTS);
}

}  // namespace tarvelo::plattform
