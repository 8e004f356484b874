// Windows processes for the converters: hidden, without a console window, in
// a job object so that ending one ends every child it started, with the
// standard output and error captured into one buffer.
#include "platform/plattform.h"
#include "platform/windows/win.h"

#include <shellapi.h>

#include <mutex>
#include <thread>

namespace tarvelo::plattform {

using win::breit;
using win::systemFehler;

namespace {

// Command-line quoting as CommandLineToArgvW reads it back.
std::wstring zitiert(const std::wstring& a) {
  // An empty argument must become "" or it would vanish from the line. Backslashes alone need no
  // quotes, so C:\a\b passes unchanged.
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring r = L"\"";
  std::size_t striche = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      // Backslashes are held back, because how they are written depends on the character that
      // follows the run.
      ++striche;
    } else if (c == L'"') {
      // Before a quote the run is doubled and one more backslash escapes the quote itself: one
      // backslash and a quote become three backslashes and a quote.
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

}  // namespace

std::wstring win::befehlsZeile(const fs::path& programm, const std::vector<std::string>& argumente) {
  std::wstring zeile = zitiert(programm.wstring());
  for (const std::string& a : argumente) zeile += L" " + zitiert(breit(a));
  return zeile;
}

// The mutex guards only ausgabe, which the reader thread appends to while other threads may copy
// it. The remaining fields are used without a lock, and status means something only once beendet
// is true.
struct Prozess::Intern {
  HANDLE prozess = nullptr;
  HANDLE job = nullptr;
  DWORD id = 0;
  bool beendet = false;
  DWORD status = 0;
  std::thread leser;
  mutable std::mutex mu;
  std::string ausgabe;
};

Prozess::Prozess() : i_(new Intern) {}

Prozess::~Prozess() {
  // A process still running is ended with its children: the job goes with us.
  if (i_->job) {
    if (!i_->beendet) TerminateJobObject(i_->job, 1);
    CloseHandle(i_->job);
  }
  // The reader works on the Intern object, so it must have finished before the delete below. It
  // ends when the last write end of the pipe is closed, which is why the job is ended first.
  if (i_->leser.joinable()) i_->leser.join();
  if (i_->prozess) CloseHandle(i_->prozess);
  delete i_;
}

// Returns empty text on success, otherwise the reason. Call it once per object: a second call
// would assign over the thread and handles of the first.
std::string Prozess::starte(const fs::path& programm, const std::vector<std::string>& argumente,
                            const fs::path& ordner) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE lesen = nullptr, schreiben = nullptr;
  if (!CreatePipe(&lesen, &schreiben, &sa, 0)) return systemFehler(GetLastError());
  // The pipe was created with both ends inheritable, but only the write end is meant for the
  // child.
  SetHandleInformation(lesen, HANDLE_FLAG_INHERIT, 0);
  // Reading from NUL gives end of file at once, so a converter that asks for input does not hang.
  HANDLE nichts = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);

  // Only the three standard handles are handed down, nothing else of the host.
  HANDLE erben[2] = {schreiben, nichts};
  SIZE_T groesse = 0;
  // This first call is expected to fail; it only reports how many bytes the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &groesse);
  std::string attrPuffer(groesse, '\0');
  auto* attr = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrPuffer.data());
  InitializeProcThreadAttributeList(attr, 1, 0, &groesse);
  // The list keeps a pointer to erben, not a copy, so the array must live until CreateProcessW has
  // returned.
  UpdateProcThreadAttribute(attr, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, erben,
                            (nichts != INVALID_HANDLE_VALUE ? 2 : 1) * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdInput = nichts != INVALID_HANDLE_VALUE ? nichts : nullptr;
  si.StartupInfo.hStdOutput = schreiben;
  si.StartupInfo.hStdError = schreiben;
  si.lpAttributeList = attr;
  std::wstring zeile = win::befehlsZeile(programm, argumente);
  std::wstring wo = ordner.empty() ? std::wstring() : ordner.wstring();
  PROCESS_INFORMATION pi{};
  // Started suspended, so the process is assigned to the job before it can run and start children
  // of its own outside it.
  BOOL ok = CreateProcessW(programm.c_str(), zeile.data(), nullptr, nullptr, TRUE,
                           CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT |
                               CREATE_UNICODE_ENVIRONMENT,
                           nullptr, wo.empty() ? nullptr : wo.c_str(), &si.StartupInfo, &pi);
  DWORD fehler = ok ? 0 : GetLastError();
  DeleteProcThreadAttributeList(attr);
  // The host's own copy of the write end has to go, or the reader would never see the end of the
  // output.
  CloseHandle(schreiben);
  if (nichts != INVALID_HANDLE_VALUE) CloseHandle(nichts);
  if (!ok) {
    CloseHandle(lesen);
    return win::text(programm) + ": " + systemFehler(fehler);
  }
  i_->job = CreateJobObjectW(nullptr, nullptr);
  if (i_->job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION grenzen{};
    // If the host itself dies, the system closes its job handle and thereby ends the converter
    // too.
    grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(i_->job, JobObjectExtendedLimitInformation, &grenzen, sizeof grenzen);
    AssignProcessToJobObject(i_->job, pi.hProcess);
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  i_->prozess = pi.hProcess;
  i_->id = pi.dwProcessId;
  Intern* in = i_;
  i_->leser = std::thread([in, lesen] {
    char puffer[4096];
    DWORD n = 0;
    // ReadFile fails once every write end is closed, which ends the loop. The lock is taken only
    // for the append, so ausgabe() never waits on a blocking read.
    while (ReadFile(lesen, puffer, sizeof puffer, &n, nullptr) && n > 0) {
      std::lock_guard<std::mutex> sperre(in->mu);
      in->ausgabe.append(puffer, n);
    }
    CloseHandle(lesen);
  });
  return {};
}

long Prozess::id() const { return static_cast<long>(i_->id); }

// A negative limit waits forever and 0 only polls. On false the process keeps running and the call
// may be repeated; an object without a process gives true.
bool Prozess::warte(std::chrono::milliseconds frist) {
  if (!i_->prozess) return true;
  if (!i_->beendet) {
    DWORD ms = frist.count() < 0 ? INFINITE : static_cast<DWORD>(frist.count());
    if (WaitForSingleObject(i_->prozess, ms) != WAIT_OBJECT_0) return false;
    i_->beendet = true;
    GetExitCodeProcess(i_->prozess, &i_->status);
    // Children that outlive the converter would keep the pipe open: they go too.
    if (i_->job) TerminateJobObject(i_->job, 0);
    // After this join the whole output has been collected, so ausgabe() is complete once warte has
    // returned true.
    if (i_->leser.joinable()) i_->leser.join();
  }
  return true;
}

std::string Prozess::fehler() const {
  // A process that still runs also gives empty text, so the answer counts only after warte has
  // returned true.
  if (!i_->beendet || i_->status == 0) return {};
  return "exit status " + std::to_string(i_->status);
}

std::string Prozess::ausgabe() const {
  std::lock_guard<std::mutex> sperre(i_->mu);
  return i_->ausgabe;
}

void zeigeOrdner(const fs::path& ordner) {
  ShellExecuteW(nullptr, L"open", ordner.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {

// A text value of the registry, empty when missing.
std::wstring registerText(HKEY wurzel, const wchar_t* schluessel, const wchar_t* name) {
  wchar_t puffer[1024];
  DWORD groesse = sizeof puffer;
  for (DWORD sicht : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    // The size is in bytes and is both input and output, so it is set anew before each query.
    groesse = sizeof puffer;
    if (RegGetValueW(wurzel, schluessel, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | sicht, nullptr, puffer,
                     &groesse) == ERROR_SUCCESS)
      return std::wstring(puffer);
  }
  return {};
}

bool istDatei(const fs::path& p) {
  DWORD a = GetFileAttributesW(win::lang(p).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::vector<std::pair<std::string, fs::path>> sofficeProgramme() {
  fs::path lo, aoo;
  auto nimm = [](fs::path& ziel, const fs::path& p) {
    // The first existing file wins and later candidates are ignored, so the order of the calls
    // below is the order of preference.
    if (ziel.empty() && !p.empty() && istDatei(p)) ziel = p;
  };
  // LibreOffice names its program folder in the registry (also as "UNO"),
  // OpenOffice its installation path.
  for (HKEY w : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    std::wstring uno = registerText(w, L"SOFTWARE\\LibreOffice\\UNO\\InstallPath", nullptr);
    if (!uno.empty()) nimm(lo, fs::path(uno) / L"soffice.exe");
    std::wstring oo = registerText(w, L"SOFTWARE\\OpenOffice\\UNO\\InstallPath", nullptr);
    if (!oo.empty()) nimm(aoo, fs::path(oo) / L"soffice.exe");
  }
  // ProgramFiles depends on whether the host is a 32-bit or 64-bit process; the other two
  // variables name the x86 and the 64-bit folder explicitly.
  for (const char* v : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    std::string basis = umgebung(v);
    if (basis.empty()) continue;
    nimm(lo, fs::path(breit(basis)) / L"LibreOffice" / L"program" / L"soffice.exe");
    nimm(aoo, fs::path(breit(basis)) / L"OpenOffice 4" / L"program" / L"soffice.exe");
  }
  // At most one entry per product, LibreOffice first; empty if neither was found.
  std::vector<std::pair<std::string, fs::path>> r;
  if (!lo.empty()) r.emplace_back("lo", lo);
  if (!aoo.empty()) r.emplace_back("aoo", aoo);
  return r;
}

}  // namespace tarvelo::plattform
