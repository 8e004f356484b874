// POSIX side of the platform layer (Linux: development, CI and Linux users).
#include "platform/plattform.h"
#include "platform/posix/pfad.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <openssl/evp.h>

extern char** environ;

namespace tarvelo::plattform {

const char TRENNER = '/';

fs::path programmPfad() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

std::string umgebung(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

fs::path heimOrdner() {
  std::string h = umgebung("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

fs::path tempOrdner() {
  std::string t = umgebung("TMPDIR");
  return t.empty() ? fs::path("/tmp") : fs::path(t);
}

std::string rechnerName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

std::string anmeldeName() {
  // getpwuid_r: the reentrant form, since request threads may ask at the same time
  long groesse = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string puffer(groesse > 0 ? static_cast<std::size_t>(groesse) : 16384, '\0');
  passwd eintrag{};
  passwd* pw = nullptr;
  if (getpwuid_r(geteuid(), &eintrag, puffer.data(), puffer.size(), &pw) == 0 && pw && pw->pw_name &&
      *pw->pw_name)
    return pw->pw_name;
  return {};
}

bool istAdministrator() { return geteuid() == 0; }

std::string vergleichsForm(const std::string& pfad) {
  std::string s = pfad;
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool zufallsBytes(unsigned char* ziel, std::size_t n) {
  // getrandom-backed on Linux; /dev/urandom keeps older systems working.
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t gelesen = 0;
  while (gelesen < n) {
    ssize_t r = read(fd, ziel + gelesen, n - gelesen);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      close(fd);
      return false;
    }
    gelesen += static_cast<std::size_t>(r);
  }
  close(fd);
  return true;
}

std::string sha256Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
  static const char* HEX = "0123456789abcdef";
  std::string s;
  for (unsigned int i = 0; i < len; ++i) {
    s += HEX[md[i] >> 4];
    s += HEX[md[i] & 15];
  }
  return s;
}

std::chrono::nanoseconds laufzeit() {
  timespec ts{};
  // CLOCK_BOOTTIME counts suspended time, so a sleep shows as a tick gap.
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

std::tm lokaleZeit(std::chrono::system_clock::time_point t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

namespace {
mode_t modus(fs::perms r) { return static_cast<mode_t>(r) & 07777; }
std::string fehlerText(int e) { return std::strerror(e); }

std::string schreibeAlles(int fd, std::string_view bytes) {
  std::size_t weg = 0;
  while (weg < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + weg, bytes.size() - weg);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return fehlerText(errno);
    weg += static_cast<std::size_t>(w);
  }
  return {};
}
}  // namespace

std::string schreibeDatei(const fs::path& datei, std::string_view bytes, fs::perms rechte) {
  // Written beside the file and moved over it, so a failed write (a full disk)
  // leaves the older file whole instead of cut off.
  fs::path neu = datei;
  neu += ".neu" + std::to_string(getpid());
  int fd = open(neu.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, modus(rechte));
  if (fd < 0) return datei.string() + ": " + fehlerText(errno);
  // A stale file of that name keeps its mode on open; the rights must hold anyway.
  fchmod(fd, modus(rechte));
  std::string f = schreibeAlles(fd, bytes);
  if (f.empty() && fsync(fd) != 0) f = fehlerText(errno);
  if (close(fd) != 0 && f.empty()) f = fehlerText(errno);
  if (f.empty() && rename(neu.c_str(), datei.c_str()) != 0) f = fehlerText(errno);
  if (!f.empty()) {
    unlink(neu.c_str());
    return datei.string() + ": " + f;
  }
  return {};
}

std::string haengeAn(const fs::path& datei, std::string_view bytes, fs::perms rechte) {
  int fd = open(datei.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, modus(rechte));
  if (fd < 0) return datei.string() + ": " + fehlerText(errno);
  ssize_t w;
  do {
    w = write(fd, bytes.data(), bytes.size());
  } while (w < 0 && errno == EINTR);
  std::string f;
  if (w < 0) f = fehlerText(errno);
  else if (static_cast<std::size_t>(w) != bytes.size()) f = "unvollständig geschrieben";
  if (close(fd) != 0 && f.empty()) f = fehlerText(errno);
  return f.empty() ? f : datei.string() + ": " + f;
}

std::string legeOrdnerAn(const fs::path& ordner, fs::perms rechte) {
  fs::path teil;
  for (const fs::path& stueck : ordner) {
    teil /= stueck;
    if (teil == teil.root_path() || teil.empty()) continue;
    if (mkdir(teil.c_str(), modus(rechte)) != 0 && errno != EEXIST)
      return "mkdir " + teil.string() + ": " + fehlerText(errno);
  }
  std::error_code ec;
  if (!fs::is_directory(ordner, ec)) return "mkdir " + ordner.string() + ": kein Ordner";
  return {};
}

fs::path aufPfad(const std::string& name) {
  std::string pfad = umgebung("PATH");
  std::size_t a = 0;
  while (a <= pfad.size()) {
    std::size_t e = pfad.find(':', a);
    if (e == std::string::npos) e = pfad.size();
    std::string teil = pfad.substr(a, e - a);
    if (!teil.empty()) {
      fs::path p = fs::path(teil) / name;
      std::error_code ec;
      if (access(p.c_str(), X_OK) == 0 && !fs::is_directory(p, ec)) return p;
    }
    a = e + 1;
  }
  return {};
}

namespace {
bool hatAnzeige() { return !umgebung("DISPLAY").empty() || !umgebung("WAYLAND_DISPLAY").empty(); }
}  // namespace

void meldung(const std::string& text) {
  std::fprintf(stderr, "Tarvelo: %s\n", text.c_str());
  fs::path zenity = hatAnzeige() ? aufPfad("zenity") : fs::path();
  if (!zenity.empty()) {
    std::string f;
    long pid = starteVersteckt(zenity, {"--info", "--title=Tarvelo", "--no-markup", "--text=" + text}, f);
    if (pid > 0) warteAufProzess(pid);
  }
}

std::string systemSprache() {
  for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string s = umgebung(v);
    // "C" and "POSIX" are technical defaults, not a language the user chose.
    if (s.empty() || s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) continue;
    return s.rfind("de", 0) == 0 ? "de" : "en";
  }
  return "de";
}

void oeffneStandard(const std::string& adresse) {
  // Without a desktop the user opens the address by hand.
  fs::path opener = hatAnzeige() ? aufPfad("xdg-open") : fs::path();
  if (opener.empty()) {
    std::printf("Tarvelo: %s\n", adresse.c_str());
    std::fflush(stdout);
    return;
  }
  std::string f;
  long pid = starteVersteckt(opener, {adresse}, f);
  if (pid > 0) std::thread([pid] { warteAufProzess(pid); }).detach();
}

namespace {
// The browsers of this machine. On PATH first (the user's own choice), then
// where the packages of Debian, Ubuntu (snap), Google and Microsoft put
// them: a desktop start or sudo may give a PATH without /usr/bin or /snap/bin.
std::vector<fs::path> browserAufDemRechner() {
  std::vector<fs::path> r;
  for (const char* name : {"microsoft-edge", "microsoft-edge-stable", "google-chrome", "google-chrome-stable",
                           "chromium", "chromium-browser"}) {
    if (fs::path p = aufPfad(name); !p.empty()) r.push_back(p);
  }
  for (const char* p : {"/usr/bin/microsoft-edge", "/opt/microsoft/msedge/msedge", "/usr/bin/google-chrome",
                        "/usr/bin/google-chrome-stable", "/opt/google/chrome/google-chrome", "/usr/bin/chromium",
                        "/usr/bin/chromium-browser", "/snap/bin/chromium"}) {
    if (::access(p, X_OK) == 0 && std::find(r.begin(), r.end(), fs::path(p)) == r.end()) r.push_back(p);
  }
  return r;
}
}  // namespace

std::vector<fs::path> browserKandidaten() {
  // Without a desktop no window can open: the host then shows the address.
  if (!hatAnzeige()) return {};
  return browserAufDemRechner();
}

std::string keinFensterGrund() {
  if (hatAnzeige()) return {};
  return "Es gibt keine grafische Oberfläche (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt), darum kann "
         "kein Browserfenster geöffnet werden.";
}

std::vector<fs::path> browserKandidatenOhneAnzeige() {
  return browserAufDemRechner();
}

std::vector<std::string> browserZusatz(const fs::path&) {
  // Chromium refuses to start as root without this.
  if (istAdministrator()) return {"--no-sandbox"};
  return {};
}

long starteVersteckt(const fs::path& programm, const std::vector<std::string>& argumente,
                     std::string& fehler) {
  std::vector<std::string> alle;
  alle.push_back(programm.string());
  alle.insert(alle.end(), argumente.begin(), argumente.end());
  std::vector<char*> argv;
  for (auto& a : alle) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Own process group, so the whole tree can be ended at shutdown.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  // The listener and other descriptors must not live on in the child: a
  // browser outliving the host would keep the port taken.
  posix_spawn_file_actions_addclosefrom_np(&aktionen, 3);
  pid_t pid = 0;
  int r = posix_spawn(&pid, programm.c_str(), &aktionen, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  posix_spawnattr_destroy(&attr);
  if (r != 0) {
    fehler = programm.string() + ": " + fehlerText(r);
    return 0;
  }
  return pid;
}

void warteAufProzess(long pid) {
  int st;
  while (waitpid(static_cast<pid_t>(pid), &st, 0) < 0 && errno == EINTR) {
  }
}

void beendeProzessgruppe(long pid) {
  if (pid <= 0) return;
  kill(-static_cast<pid_t>(pid), SIGKILL);
  kill(static_cast<pid_t>(pid), SIGKILL);
}

void einzelBelegung(std::intptr_t sock) {
  int ja = 1;
  setsockopt(static_cast<int>(sock), SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
}

std::string socketFehler() { return fehlerText(errno); }

namespace {
int endeRohr[2] = {-1, -1};

// Only async-signal-safe calls here: the waiting thread does the work.
// SA_RESETHAND makes a second signal end the process the usual way.
void aufEndeSignal(int) {
  const int alt = errno;
  const char c = 1;
  ssize_t r = write(endeRohr[1], &c, 1);
  (void)r;
  errno = alt;
}
}  // namespace

void beiEndeAnfrage(std::function<void()> beenden) {
  if (endeRohr[0] >= 0 || pipe2(endeRohr, O_CLOEXEC) != 0) return;
  std::thread([beenden = std::move(beenden)] {
    char c;
    while (read(endeRohr[0], &c, 1) < 0 && errno == EINTR) {
    }
    beenden();
  }).detach();
  struct sigaction sa {};
  sa.sa_handler = aufEndeSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
}

}  // namespace tarvelo::plattform
