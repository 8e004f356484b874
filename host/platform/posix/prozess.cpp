// Hidden processes with captured output, the file manager, the soffice
// converters of this machine and the folder dialog (zenity).
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "office/spaet.h"
#include "platform/plattform.h"
#include "platform/posix/pfad.h"

extern char** environ;

namespace tarvelo::plattform {

struct Prozess::Intern {
  pid_t pid = 0;
  int fd = -1;  // read end of the output pipe
  bool beendet = false;
  int status = 0;
  std::string ausgabe;

  // Takes what is in the pipe, waiting at most `ms` for something to arrive.
  void lies(int ms) {
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return;
    char puffer[4096];
    for (;;) {
      ssize_t n = ::read(fd, puffer, sizeof puffer);
      if (n > 0) {
        ausgabe.append(puffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) {  // every writer has gone
        ::close(fd);
        fd = -1;
      }
      return;
    }
  }
};

Prozess::Prozess() : i_(new Intern) {}

Prozess::~Prozess() {
  if (i_->pid > 0 && !i_->beendet) {
    // Never leave a zombie behind: collect it in the background.
    pid_t pid = i_->pid;
    std::thread([pid] {
      int st;
      ::waitpid(pid, &st, 0);
    }).detach();
  }
  if (i_->fd >= 0) ::close(i_->fd);
  delete i_;
}

std::string Prozess::starte(const fs::path& programm, const std::vector<std::string>& argumente,
                            const fs::path& ordner) {
  int rohr[2];
  if (::pipe2(rohr, O_CLOEXEC) != 0) return std::strerror(errno);
  // A second pipe reports a failed exec back to the parent.
  int meldung[2];
  if (::pipe2(meldung, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(rohr[0]);
    ::close(rohr[1]);
    return std::strerror(e);
  }
  std::vector<std::string> teile{programm.string()};
  teile.insert(teile.end(), argumente.begin(), argumente.end());
  std::vector<char*> argv;
  for (auto& t : teile) argv.push_back(t.data());
  argv.push_back(nullptr);
  std::string arbeitsOrdner = ordner.string();

  pid_t pid = ::fork();
  if (pid < 0) {
    int e = errno;
    for (int f : {rohr[0], rohr[1], meldung[0], meldung[1]}) ::close(f);
    return std::strerror(e);
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    // The converter must not inherit the host's sockets and files (a
    // listening socket would outlive the host in a stray child).
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
      long grenze = ::sysconf(_SC_OPEN_MAX);
      for (int f = 3; f < (grenze > 0 ? grenze : 1024); ++f)
        if (f != meldung[1]) ::fcntl(f, F_SETFD, FD_CLOEXEC);
    }
    int leer = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (leer >= 0) ::dup2(leer, 0);
    ::dup2(rohr[1], 1);
    ::dup2(rohr[1], 2);
    if (!arbeitsOrdner.empty() && ::chdir(arbeitsOrdner.c_str()) != 0) {
      int e = errno;
      (void)!::write(meldung[1], &e, sizeof e);
      ::_exit(127);
    }
    ::execve(argv[0], argv.data(), environ);
    int e = errno;
    (void)!::write(meldung[1], &e, sizeof e);
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  ::close(rohr[1]);
  ::close(meldung[1]);
  int kindFehler = 0;
  ssize_t n;
  do {
    n = ::read(meldung[0], &kindFehler, sizeof kindFehler);
  } while (n < 0 && errno == EINTR);
  ::close(meldung[0]);
  if (n == static_cast<ssize_t>(sizeof kindFehler)) {
    ::close(rohr[0]);
    int st;
    ::waitpid(pid, &st, 0);
    return std::strerror(kindFehler);
  }
  i_->pid = pid;
  i_->fd = rohr[0];
  return {};
}

long Prozess::id() const { return i_->pid; }

bool Prozess::warte(std::chrono::milliseconds frist) {
  if (i_->pid <= 0) return true;
  auto ende = std::chrono::steady_clock::now() + frist;
  while (!i_->beendet) {
    int st = 0;
    pid_t r = ::waitpid(i_->pid, &st, WNOHANG);
    if (r == i_->pid) {
      i_->beendet = true;
      i_->status = st;
      break;
    }
    if (r < 0 && errno != EINTR) {
      i_->beendet = true;
      break;
    }
    if (frist.count() >= 0 && std::chrono::steady_clock::now() >= ende) return false;
    if (i_->fd >= 0) i_->lies(20);
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Collect what is left; a child that outlives its parent may hold the pipe.
  for (int i = 0; i < 10 && i_->fd >= 0; ++i) i_->lies(20);
  return true;
}

std::string Prozess::fehler() const {
  if (!i_->beendet) return {};
  int st = i_->status;
  if (WIFEXITED(st)) {
    if (WEXITSTATUS(st) == 0) return {};
    return "exit status " + std::to_string(WEXITSTATUS(st));
  }
  if (WIFSIGNALED(st)) return std::string("signal: ") + ::strsignal(WTERMSIG(st));
  return {};
}

std::string Prozess::ausgabe() const { return i_->ausgabe; }

namespace {

bool ausfuehrbar(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// Folders under /opt whose names begin with `vorsilbe`, sorted.
std::vector<fs::path> optOrdner(const std::string& vorsilbe) {
  std::vector<fs::path> r;
  std::error_code ec;
  for (fs::directory_iterator it("/opt", ec), ende; !ec && it != ende; it.increment(ec))
    if (it->path().filename().string().rfind(vorsilbe, 0) == 0) r.push_back(it->path());
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

void zeigeOrdner(const fs::path& ordner) {
  fs::path opener = aufPfad("xdg-open");
  if (opener.empty()) return;
  std::string fehler;
  long pid = starteVersteckt(opener, {ordner.string()}, fehler);
  if (pid > 0) std::thread([pid] { warteAufProzess(pid); }).detach();
}

std::vector<std::pair<std::string, fs::path>> sofficeProgramme() {
  fs::path lo, aoo;
  auto nimm = [&](const fs::path& p) {
    if (p.empty() || !ausfuehrbar(p)) return;
    std::error_code ec;
    std::string echt = fs::weakly_canonical(p, ec).string();
    std::string klein = echt;
    for (auto& c : klein) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::path& ziel = klein.find("openoffice") != std::string::npos ? aoo : lo;
    if (ziel.empty()) ziel = p;
  };
  nimm(aufPfad("soffice"));
  nimm(aufPfad("libreoffice"));
  nimm("/usr/lib/libreoffice/program/soffice");
  for (const auto& o : optOrdner("libreoffice")) nimm(o / "program" / "soffice");
  for (const auto& o : optOrdner("openoffice")) nimm(o / "program" / "soffice");
  std::vector<std::pair<std::string, fs::path>> r;
  if (!lo.empty()) r.emplace_back("lo", lo);
  if (!aoo.empty()) r.emplace_back("aoo", aoo);
  return r;
}

DialogErgebnis ordnerDialog(const std::string& titel) {
  const char* nichtDa = "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen.";
  fs::path zenity = aufPfad("zenity");
  if (zenity.empty()) return {{}, nichtDa};
  Prozess p;
  if (!p.starte(zenity, {"--file-selection", "--directory", "--title=" + titel}, {}).empty())
    return {{}, nichtDa};
  p.warte(std::chrono::milliseconds(-1));
  std::string aus = p.ausgabe();
  std::string f = p.fehler();
  // Exit status 1 is a cancel, unless GTK found no display to show the
  // dialog on (it then says so and exits with 1 as well).
  if (f == "exit status 1") {
    if (aus.find("cannot open display") != std::string::npos) return {{}, nichtDa};
    return {};
  }
  if (!f.empty()) return {{}, "Ordnerdialog: " + f};
  // Standard error shares the buffer, so GTK warnings may stand before or
  // after the chosen folder: it is the last line that is an absolute path.
  std::vector<std::string> zeilen;
  std::size_t a = 0;
  while (a < aus.size()) {
    std::size_t b = aus.find('\n', a);
    if (b == std::string::npos) b = aus.size();
    std::string z = aus.substr(a, b - a);
    while (!z.empty() && z.back() == '\r') z.pop_back();
    if (!z.empty()) zeilen.push_back(z);
    a = b + 1;
  }
  for (auto it = zeilen.rbegin(); it != zeilen.rend(); ++it)
    if (it->front() == '/') return {*it, {}};
  return {zeilen.empty() ? std::string{} : zeilen.back(), {}};
}

ComFabrik& comFabrik() { return ohneCom(); }

}  // namespace tarvelo::plattform
