// File operations of the filing folders: exclusive creation, rename without
// replace, copy with size check. Nothing the user owns is ever overwritten.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/plattform.h"

namespace tarvelo::plattform {

namespace {

std::string systemText(int e) { return std::strerror(e); }

mode_t modus(fs::perms rechte) { return static_cast<mode_t>(rechte) & 07777; }

// write() may write less than asked; retries on interruption.
bool schreibeAlles(int fd, const char* p, std::size_t n, int& fehler) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      fehler = errno;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}


// A folder as a descriptor: `ordner` itself may be reached through links
// (the user's own choice of folder), except with `nichtFolgen`, where its
// last element must be a real folder (a subfolder of OUTPUT): a link there
// would send the files somewhere else.
int oeffneOrdner(const fs::path& ordner, bool nichtFolgen) {
  if (!nichtFolgen) return ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fs::path oben = ordner.parent_path();
  if (oben.empty()) oben = ".";
  int o = ::open(oben.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (o < 0) return -1;
  int fd = ::openat(o, ordner.filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int e = errno;
  ::close(o);
  errno = e;
  return fd;
}

// Why a target folder could not be opened, in the user's words where a
// link or a file stands in the place of a subfolder.
std::string ordnerFehler(const fs::path& ordner, int e) {
  if (e == ELOOP || e == ENOTDIR)
    return "„" + ordner.filename().string() + "“ ist eine Verknüpfung oder eine Datei, kein Ordner";
  return systemText(e);
}

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

constexpr const char* TEMP_VOR = ".tarvelo-";
constexpr const char* TEMP_NACH = ".neu";

std::string tempName() {
  unsigned char z[8] = {};
  zufallsBytes(z, sizeof z);
  static const char* HEX = "0123456789abcdef";
  std::string n = std::string(TEMP_VOR) + std::to_string(::getpid()) + "-";
  for (unsigned char c : z) {
    n.push_back(HEX[c >> 4]);
    n.push_back(HEX[c & 15]);
  }
  return n + TEMP_NACH;
}

// The process number in a name "<vorsilbe><pid>-...", or 0.
long pidIn(const std::string& name, const std::string& vorsilbe) {
  if (name.rfind(vorsilbe, 0) != 0) return 0;
  std::size_t i = vorsilbe.size(), a = i;
  long pid = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - a < 9) pid = pid * 10 + (name[i++] - '0');
  if (i == a || i >= name.size() || name[i] != '-') return 0;
  return pid;
}

bool lebtProzess(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Gives the finished temporary file its name without replacing anything;
// EEXIST when the name is taken.
int gibNamen(int ordner, const char* tmp, const char* name) {
  if (::syscall(SYS_renameat2, ordner, tmp, ordner, name, RENAME_NOREPLACE) == 0) return 0;
  int e = errno;
  if (e != EINVAL && e != ENOSYS) return e;
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing
  // target, then the temporary name goes.
  if (::linkat(ordner, tmp, ordner, name, 0) != 0) return errno;
  ::unlinkat(ordner, tmp, 0);
  return 0;
}

// Writes a new file crash-safe into the open folder: a hidden temporary
// name, all bytes flushed to the disk, then the final name without
// replacing one, then the folder flushed. A crash at any moment leaves the
// final name either absent or complete; the temporary file of a crashed
// run is removed at the next start (raeumeAbgebrocheneAuf).
// `fuelle` writes the content to the descriptor; its error text or empty.
NeuErgebnis legeNeuAn(int ordner, const std::string& name, fs::perms rechte,
                      const std::function<std::string(int)>& fuelle) {
  struct stat st{};
  if (::fstatat(ordner, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return {NeuSchritt::gibtEs, systemText(EEXIST)};
  const std::string tmp = tempName();
  int fd = ::openat(ordner, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modus(rechte));
  if (fd < 0) return {NeuSchritt::anlegen, systemText(errno)};
  ::fchmod(fd, modus(rechte));  // the umask must not narrow the permissions
  std::string fehler = fuelle(fd);
  if (fehler.empty() && ::fsync(fd) != 0) fehler = systemText(errno);
  if (::close(fd) != 0 && fehler.empty()) fehler = systemText(errno);
  if (!fehler.empty()) {
    ::unlinkat(ordner, tmp.c_str(), 0);
    return {NeuSchritt::schreiben, fehler};
  }
  if (int e = gibNamen(ordner, tmp.c_str(), name.c_str()); e != 0) {
    ::unlinkat(ordner, tmp.c_str(), 0);
    return {e == EEXIST ? NeuSchritt::gibtEs : NeuSchritt::anlegen, systemText(e)};
  }
  ::fsync(ordner);
  return {};
}

}  // namespace

NeuErgebnis schreibeNeu(const fs::path& datei, std::string_view bytes, fs::perms rechte, bool unterordner) {
  Fd ordner(oeffneOrdner(datei.parent_path(), unterordner));
  if (ordner.fd < 0) return {NeuSchritt::anlegen, ordnerFehler(datei.parent_path(), errno)};
  return legeNeuAn(ordner.fd, datei.filename().string(), rechte, [&](int fd) {
    int e = 0;
    return schreibeAlles(fd, bytes.data(), bytes.size(), e) ? std::string() : systemText(e);
  });
}

std::string umbenenneOhneErsetzen(const fs::path& von, const fs::path& nach, bool unterordner) {
  Fd ziel(oeffneOrdner(nach.parent_path(), unterordner));
  if (ziel.fd < 0) return ordnerFehler(nach.parent_path(), errno);
  const std::string name = nach.filename().string();
  if (::syscall(SYS_renameat2, AT_FDCWD, von.c_str(), ziel.fd, name.c_str(), RENAME_NOREPLACE) == 0) {
    ::fsync(ziel.fd);
    return {};
  }
  int e = errno;
  if (e != EINVAL && e != ENOSYS) return systemText(e);
  if (::linkat(AT_FDCWD, von.c_str(), ziel.fd, name.c_str(), 0) != 0) return systemText(errno);
  if (::unlink(von.c_str()) != 0) {
    int f = errno;
    ::unlinkat(ziel.fd, name.c_str(), 0);
    return systemText(f);
  }
  ::fsync(ziel.fd);
  return {};
}

std::string oeffneRegulaer(const fs::path& datei, int& fd, struct stat& st);

std::string kopiereNeu(const fs::path& von, const fs::path& nach, fs::perms rechte, bool unterordner) {
  int roh = -1;
  struct stat st{};
  if (auto f = oeffneRegulaer(von, roh, st); !f.empty()) return f;
  Fd ein(roh);
  Fd ziel(oeffneOrdner(nach.parent_path(), unterordner));
  if (ziel.fd < 0) return ordnerFehler(nach.parent_path(), errno);
  auto r = legeNeuAn(ziel.fd, nach.filename().string(), rechte, [&](int aus) -> std::string {
    std::uintmax_t kopiert = 0;
    char puffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(ein.fd, puffer, sizeof puffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        return systemText(errno);
      }
      if (n == 0) break;
      int e = 0;
      if (!schreibeAlles(aus, puffer, static_cast<std::size_t>(n), e)) return systemText(e);
      kopiert += static_cast<std::uintmax_t>(n);
    }
    if (kopiert != static_cast<std::uintmax_t>(st.st_size)) return "Kopie unvollständig";
    struct timespec zeiten[2] = {st.st_mtim, st.st_mtim};
    ::futimens(aus, zeiten);
    return {};
  });
  return r.schritt == NeuSchritt::ok ? std::string() : r.fehler;
}

std::string oeffneRegulaer(const fs::path& datei, int& fd, struct stat& st) {
  // Without following a link, and without waiting on a pipe or a device.
  fd = ::open(datei.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    return e == ELOOP ? std::string("Verknüpfungen werden nicht übernommen") : systemText(e);
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int e = errno;
    bool regulaer = S_ISREG(st.st_mode);
    ::close(fd);
    fd = -1;
    return regulaer ? systemText(e) : std::string("keine gewöhnliche Datei");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {};
}

LeseErgebnis liesRegulaer(const fs::path& datei, std::uintmax_t grenze) {
  LeseErgebnis l;
  int roh = -1;
  struct stat st{};
  if (auto f = oeffneRegulaer(datei, roh, st); !f.empty()) {
    l.fehlt = true;
    l.fehler = f;
    return l;
  }
  Fd fd(roh);
  if (static_cast<std::uintmax_t>(st.st_size) > grenze) {
    l.zuGross = true;
    return l;
  }
  l.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t gelesen = 0;
  while (gelesen < l.bytes.size()) {
    ssize_t n = ::read(fd.fd, l.bytes.data() + gelesen, l.bytes.size() - gelesen);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      l.fehler = systemText(errno);
      l.bytes.clear();
      return l;
    }
    if (n == 0) break;
    gelesen += static_cast<std::size_t>(n);
  }
  l.bytes.resize(gelesen);
  return l;
}

void raeumeAbgebrocheneAuf(const fs::path& ordner) {
  Fd o(::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (o.fd < 0) return;
  std::error_code ec;
  std::vector<std::string> weg;
  for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    long pid = pidIn(n, TEMP_VOR);
    if (pid <= 0 || n.size() < 4 || n.compare(n.size() - 4, 4, TEMP_NACH) != 0) continue;
    if (pid == ::getpid() || lebtProzess(pid)) continue;
    weg.push_back(n);
  }
  for (const auto& n : weg) {
    struct stat st{};
    if (::fstatat(o.fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(o.fd, n.c_str(), 0);
  }
}

void raeumeAlteTempOrdner(const std::string& vorsilbe) {
  const fs::path tmp = tempOrdner();
  std::error_code ec;
  std::vector<fs::path> weg;
  for (fs::directory_iterator it(tmp, ec), ende; !ec && it != ende; it.increment(ec)) {
    long pid = pidIn(it->path().filename().string(), vorsilbe);
    if (pid <= 0 || pid == ::getpid() || lebtProzess(pid)) continue;
    struct stat st{};
    // Only our own folders, never through a link.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    weg.push_back(it->path());
  }
  for (const auto& p : weg) fs::remove_all(p, ec);
}

std::string loesche(const fs::path& datei) {
  if (::unlink(datei.c_str()) != 0) return systemText(errno);
  // The removal is on the disk too: after a move by copying, a crash must
  // not bring the original back beside its copy.
  fs::path oben = datei.parent_path();
  Fd o(::open(oben.empty() ? "." : oben.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (o.fd >= 0) ::fsync(o.fd);
  return {};
}

Eintrag untersuche(const fs::path& pfad, bool folgen) {
  Eintrag e;
  struct stat st{};
  int rc = folgen ? ::stat(pfad.c_str(), &st) : ::lstat(pfad.c_str(), &st);
  if (rc != 0) {
    e.fehlt = errno == ENOENT || errno == ENOTDIR;
    e.fehler = systemText(errno);
    return e;
  }
  e.da = true;
  e.regulaer = S_ISREG(st.st_mode);
  e.ordner = S_ISDIR(st.st_mode);
  e.groesse = static_cast<std::uintmax_t>(st.st_size);
  e.geaendertMs = static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return e;
}

std::string neuerTempOrdner(const std::string& vorsilbe, fs::path& ordner) {
  // The process number in the name lets the next start remove the folder
  // of a run that was killed (raeumeAlteTempOrdner).
  std::string muster = (tempOrdner() / (vorsilbe + std::to_string(::getpid()) + "-XXXXXXXXXX")).string();
  if (::mkdtemp(muster.data()) == nullptr) return systemText(errno);
  ordner = muster;
  return {};
}

}  // namespace tarvelo::plattform
