// Windows side of the filing calls: new files are written under a hidden
// name beside their place, flushed, and then given their name with a rename
// that never replaces anything; a crash leaves no cut file under the name.
// Links (reparse points) are never followed out of a folder.
#include "platform/plattform.h"
#include "platform/windows/win.h"

#include <algorithm>
#include <random>
#include <vector>

namespace tarvelo::plattform {

using win::lang;
using win::systemFehler;

namespace {

constexpr DWORD NUR_LESEN_TEILEN = FILE_SHARE_READ;

// The two halves go through a ULARGE_INTEGER because a FILETIME is only 4-byte aligned and must
// not be read as one 64-bit number. A count of 116444736010000000 steps leaves 10000000 after the
// subtraction and gives 1000 ms.
long long msSeit1970(FILETIME ft) {
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  // 100 ns steps since 1601 → ms since 1970.
  return static_cast<long long>((u.QuadPart - 116444736000000000ULL) / 10000ULL);
}

// Six random bytes become twelve hex digits, so the byte 0xA7 adds "a7". The standard library's
// random source steps in only when zufallsBytes fails.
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

// tempNeben builds names from these two parts and raeumeAbgebrocheneAuf searches by them. If they
// change, files left behind under the old pattern are no longer found.
constexpr const wchar_t* TEMP_VOR = L".tarvelo-";
constexpr const wchar_t* TEMP_NACH = L".neu";

// The hidden temporary name in the same folder as `ziel`; it carries the
// process number, so a later start knows whether its writer is gone.
fs::path tempNeben(const fs::path& ziel) {
  // The same folder also means the same volume, which gibNamen needs: its rename does not copy
  // across volumes. A name looks like ".tarvelo-4312-0a1b2c3d4e5f.neu".
  return ziel.parent_path() /
         (std::wstring(TEMP_VOR) + std::to_wstring(GetCurrentProcessId()) + L"-" + zufallsTeil() + TEMP_NACH);
}

// The process number in a name "<vorsilbe><pid>-...", or 0.
DWORD pidIn(const std::wstring& name, const std::wstring& vorsilbe) {
  if (name.rfind(vorsilbe, 0) != 0) return 0;
  // `a` marks the first digit. For ".tarvelo-4312-..." it is 9, the loop stops at 13 with pid
  // 4312, and the character there is the required dash.
  std::size_t i = vorsilbe.size(), a = i;
  DWORD pid = 0;
  while (i < name.size() && name[i] >= L'0' && name[i] <= L'9' && i - a < 9) pid = pid * 10 + (name[i++] - L'0');
  // The loop takes nine digits at most, so `pid` cannot overflow; a longer number then meets a
  // digit instead of the dash and counts as no match.
  if (i == a || i >= name.size() || name[i] != L'-') return 0;
  return pid;
}

// Tells whether a process with this number is running now. Windows reuses process numbers, so a
// stranger may count as the old writer; the leftovers then merely stay until a later cleanup.
bool lebtProzess(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // Access denied proves that the process exists, only under rights that keep us out. With other
  // errors it counts as gone.
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  // A process handle becomes signalled at exit. Waiting zero milliseconds only asks, so a timeout
  // means the process is still running.
  bool lebt = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return lebt;
}

// A subfolder of OUTPUT is used only when it is a real folder, not a link
// (a junction or symbolic link would lead the file elsewhere).
std::string pruefeOrdner(const fs::path& ordner, bool unterordner) {
  // Returns an empty string when the folder may be used. A missing folder yields the system's
  // error text; a link is refused only when `unterordner` is set, so a main folder may itself be a
  // link.
  DWORD a = GetFileAttributesW(lang(ordner).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return systemFehler(GetLastError());
  if (!(a & FILE_ATTRIBUTE_DIRECTORY) || (unterordner && (a & FILE_ATTRIBUTE_REPARSE_POINT)))
    return "„" + win::text(ordner.filename()) + "“ ist eine Verknüpfung oder eine Datei, kein Ordner";
  return {};
}

// Opens a source as itself (a link is not followed) and checks that it is a
// regular file; the handle or the reason.
HANDLE oeffneRegulaer(const fs::path& datei, BY_HANDLE_FILE_INFORMATION& info, std::string& fehler) {
  // Sharing only reads keeps others from writing, renaming or deleting the file while the handle
  // is open, so the size in `info` still fits the bytes read later. If someone already has it open
  // for writing, the open fails.
  HANDLE h = CreateFileW(lang(datei).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fehler = systemFehler(GetLastError());
    return h;
  }
  // The check runs on the open handle, not on the path, so the object checked is the very one the
  // caller reads. The file type test turns away pipes and consoles.
  if (!GetFileInformationByHandle(h, &info) || GetFileType(h) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
    CloseHandle(h);
    fehler = "keine gewöhnliche Datei";
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// Writes all `n` bytes or returns false with the reason in `fehler`. With n = 0 nothing is written
// and the result is true, so empty files pass.
bool schreibeAlles(HANDLE h, const char* p, std::size_t n, DWORD& fehler) {
  while (n > 0) {
    // WriteFile takes a 32-bit length. Without the cap, 5 GiB would be cut to 1 GiB by the cast;
    // with it, five rounds of 1 GiB are written.
    DWORD stueck = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD weg = 0;
    if (!WriteFile(h, p, stueck, &weg, nullptr)) {
      fehler = GetLastError();
      return false;
    }
    // A successful call that wrote nothing would otherwise keep this loop going forever.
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
  // Without the replace flag the move fails when the target exists, and this makes the final step
  // atomic against other writers. Write-through returns only once the rename has reached the disk.
  if (MoveFileExW(lang(tmp).c_str(), lang(ziel).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return GetLastError();
}

// Both codes mean a taken name: creating a file reports the first, a move reports the second.
bool gibtEsSchon(DWORD e) { return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS; }

}  // namespace

// Order matters here: check the folder, write the hidden file, flush, close, clear its attributes,
// rename. `schritt` names the stage that failed and `fehler` stays empty on success. The
// permissions argument is not used on Windows.
NeuErgebnis schreibeNeu(const fs::path& datei, std::string_view bytes, fs::perms, bool unterordner) {
  NeuErgebnis r;
  if (auto f = pruefeOrdner(datei.parent_path(), unterordner); !f.empty()) {
    r.schritt = NeuSchritt::anlegen;
    r.fehler = f;
    return r;
  }
  // This early look only saves a useless write. A file that appears after it is still caught by
  // the rename in gibNamen.
  if (GetFileAttributesW(lang(datei).c_str()) != INVALID_FILE_ATTRIBUTES) {
    r.schritt = NeuSchritt::gibtEs;
    r.fehler = systemFehler(ERROR_FILE_EXISTS);
    return r;
  }
  fs::path tmp = tempNeben(datei);
  // CREATE_NEW fails rather than opening an existing file, and share mode 0 keeps every other
  // process out until the handle is closed.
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
  // The handle must be closed before the rename or delete below, as it shares nothing and would
  // block both. A close error counts only if no earlier error is already recorded.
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
  // Hidden and temporary are cleared before the rename, so the file is already visible and
  // ordinary when it appears under its final name.
  SetFileAttributesW(lang(tmp).c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DWORD e = gibNamen(tmp, datei)) {
    DeleteFileW(lang(tmp).c_str());
    // Someone may have taken the name since the early look; that is reported as an existing file,
    // not as a failed creation.
    r.schritt = gibtEsSchon(e) ? NeuSchritt::gibtEs : NeuSchritt::anlegen;
    r.fehler = systemFehler(e);
  }
  return r;
}

// Only the target's folder is checked. The move neither replaces a file nor copies between
// volumes, so a target on another drive comes back as an error.
std::string umbenenneOhneErsetzen(const fs::path& von, const fs::path& nach, bool unterordner) {
  if (auto f = pruefeOrdner(nach.parent_path(), unterordner); !f.empty()) return f;
  if (MoveFileExW(lang(von).c_str(), lang(nach).c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  return systemFehler(GetLastError());
}

std::string kopiereNeu(const fs::path& von, const fs::path& nach, fs::perms, bool unterordner) {
  BY_HANDLE_FILE_INFORMATION info{};
  std::string offen;
  // The source is opened first and stays open until the copy ends, which holds its content and
  // size still throughout.
  HANDLE ein = oeffneRegulaer(von, info, offen);
  if (ein == INVALID_HANDLE_VALUE) return offen;
  if (auto f = pruefeOrdner(nach.parent_path(), unterordner); !f.empty()) {
    CloseHandle(ein);
    return f;
  }
  if (GetFileAttributesW(lang(nach).c_str()) != INVALID_FILE_ATTRIBUTES) {
    CloseHandle(ein);
    return systemFehler(ERROR_FILE_EXISTS);
  }
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0 give 4294967296 bytes.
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
    // A successful read of zero bytes is the end of the file.
    if (gelesen == 0) break;
    DWORD e = 0;
    if (!schreibeAlles(aus, puffer.data(), gelesen, e)) {
      fehler = systemFehler(e);
      break;
    }
    kopiert += gelesen;
  }
  // From here on each step runs only while `fehler` is empty, so the first failure is the one
  // reported. The time is set after the last write, as a later write would move it again.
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
  // Reached by every failure after the temporary file was created, a refused rename included.
  // After success the temporary name no longer exists and nothing is deleted.
  if (!fehler.empty()) DeleteFileW(lang(tmp).c_str());
  return fehler;
}

// Reads a whole regular file of at most `grenze` bytes. `fehlt` is set for any failed open, also
// for a link or a locked file, with the reason in `fehler`; `zuGross` comes without an error text.
LeseErgebnis liesRegulaer(const fs::path& datei, std::uintmax_t grenze) {
  LeseErgebnis l;
  BY_HANDLE_FILE_INFORMATION info{};
  HANDLE h = oeffneRegulaer(datei, info, l.fehler);
  if (h == INVALID_HANDLE_VALUE) {
    l.fehlt = true;
    return l;
  }
  const unsigned long long groesse = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (groesse > grenze) {
    CloseHandle(h);
    l.zuGross = true;
    return l;
  }
  // The size was checked against the limit first, so the caller's limit bounds this allocation.
  l.bytes.resize(static_cast<std::size_t>(groesse));
  std::size_t gelesen = 0;
  while (gelesen < l.bytes.size()) {
    DWORD n = 0;
    DWORD stueck = static_cast<DWORD>(std::min<std::size_t>(l.bytes.size() - gelesen, 1u << 30));
    // A read error drops the bytes already read, so no partial content is handed out with the
    // error.
    if (!ReadFile(h, l.bytes.data() + gelesen, stueck, &n, nullptr)) {
      l.fehler = systemFehler(GetLastError());
      l.bytes.clear();
      CloseHandle(h);
      return l;
    }
    if (n == 0) break;
    gelesen += n;
  }
  // Cuts the buffer to what was really read, in case the end came before the expected size.
  l.bytes.resize(gelesen);
  CloseHandle(h);
  return l;
}

void raeumeAbgebrocheneAuf(const fs::path& ordner) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((lang(ordner) + L"\\" + TEMP_VOR + L"*" + TEMP_NACH).c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return;
  // Names are collected first and deleted after the search is closed, so the deletions cannot
  // disturb the running enumeration.
  std::vector<std::wstring> weg;
  do {
    std::wstring n = d.cFileName;
    DWORD pid = pidIn(n, TEMP_VOR);
    // `continue` in a do-while jumps to the condition, so a skipped entry still moves the search
    // on.
    if (pid == 0 || (d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) continue;
    // Files with our own number may be in the middle of a write on another thread, so they stay.
    if (pid == GetCurrentProcessId() || lebtProzess(pid)) continue;
    weg.push_back(n);
  } while (FindNextFileW(h, &d));
  FindClose(h);
  for (const auto& n : weg) DeleteFileW(lang(ordner / n).c_str());
}

// Expects the same `vorsilbe` that neuerTempOrdner was given, because the process number is read
// directly behind it. Folders of running processes stay.
void raeumeAlteTempOrdner(const std::string& vorsilbe) {
  const std::wstring vor = win::breit(vorsilbe);
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((lang(tempOrdner()) + L"\\" + vor + L"*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<fs::path> weg;
  do {
    DWORD pid = pidIn(d.cFileName, vor);
    // Only real folders, never through a link.
    if (pid == 0 || !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (pid == GetCurrentProcessId() || lebtProzess(pid)) continue;
    weg.push_back(tempOrdner() / d.cFileName);
  } while (FindNextFileW(h, &d));
  FindClose(h);
  std::error_code ec;
  // With the error code overload a folder that cannot be removed does not throw, and the loop goes
  // on to the next one.
  for (const auto& p : weg) fs::remove_all(p, ec);
}

std::string loesche(const fs::path& datei) {
  if (DeleteFileW(lang(datei).c_str())) return {};
  return systemFehler(GetLastError());
}

// Describes what lies at `pfad`. With `folgen` false a link is reported as present but neither
// folder nor regular file; with true the target's data are used, and a dangling link counts as
// missing.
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
    // Access 0 is enough to read metadata, even of a file that others have open. The backup flag
    // is needed to open folders, and without the reparse flag Windows goes on to the target.
    HANDLE h = CreateFileW(lang(pfad).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    // The error code is saved before CloseHandle can overwrite it.
    DWORD c = ok ? 0 : GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) {
      e.fehlt = c == ERROR_FILE_NOT_FOUND || c == ERROR_PATH_NOT_FOUND;
      e.fehler = systemFehler(c);
      return e;
    }
    // The link was already followed, so the bit is removed even if the target itself carries one.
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
    fs::path p = tempOrdner() / (win::breit(vorsilbe) + std::to_wstring(GetCurrentProcessId()) + L"-" + zufallsTeil());
    // Creating a folder fails if the name exists, so success proves it is new. Only a name
    // collision leads to another try; any other error ends the search at once.
    if (CreateDirectoryW(lang(p).c_str(), nullptr)) {
      ordner = p;
      return {};
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return systemFehler(GetLastError());
  }
  return systemFehler(ERROR_ALREADY_EXISTS);
}

}  // namespace tarvelo::plattform
