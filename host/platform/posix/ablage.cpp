// File operations of the filing folders: exclusive creation, rename without
// replace, copy with size check. Nothing the user owns is ever overwritten.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace

NeuErgebnis schreibeNeu(const fs::path& datei, std::string_view bytes, fs::perms rechte) {
  int fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus(rechte));
  if (fd < 0) {
    int e = errno;
    return {e == EEXIST ? NeuSchritt::gibtEs : NeuSchritt::anlegen, systemText(e)};
  }
  ::fchmod(fd, modus(rechte));  // the umask must not narrow the permissions
  int fehler = 0;
  bool ok = schreibeAlles(fd, bytes.data(), bytes.size(), fehler);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    fehler = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    fehler = errno;
  }
  if (!ok) {
    ::unlink(datei.c_str());
    return {NeuSchritt::schreiben, systemText(fehler)};
  }
  return {};
}

std::string umbenenneOhneErsetzen(const fs::path& von, const fs::path& nach) {
  if (::syscall(SYS_renameat2, AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  int e = errno;
  if (e != EINVAL && e != ENOSYS) return systemText(e);
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing
  // target, then the old name goes.
  if (::link(von.c_str(), nach.c_str()) != 0) return systemText(errno);
  if (::unlink(von.c_str()) != 0) {
    int f = errno;
    ::unlink(nach.c_str());
    return systemText(f);
  }
  return {};
}

std::string kopiereNeu(const fs::path& von, const fs::path& nach, fs::perms rechte) {
  int ein = ::open(von.c_str(), O_RDONLY | O_CLOEXEC);
  if (ein < 0) return systemText(errno);
  struct stat st{};
  if (::fstat(ein, &st) != 0) {
    int e = errno;
    ::close(ein);
    return systemText(e);
  }
  int aus = ::open(nach.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus(rechte));
  if (aus < 0) {
    int e = errno;
    ::close(ein);
    return systemText(e);
  }
  ::fchmod(aus, modus(rechte));
  std::string fehler;
  std::uintmax_t kopiert = 0;
  char puffer[1 << 16];
  for (;;) {
    ssize_t r = ::read(ein, puffer, sizeof puffer);
    if (r < 0) {
      if (errno == EINTR) continue;
      fehler = systemText(errno);
      break;
    }
    if (r == 0) break;
    int e = 0;
    if (!schreibeAlles(aus, puffer, static_cast<std::size_t>(r), e)) {
      fehler = systemText(e);
      break;
    }
    kopiert += static_cast<std::uintmax_t>(r);
  }
  if (fehler.empty() && ::fsync(aus) != 0) fehler = systemText(errno);
  if (::close(aus) != 0 && fehler.empty()) fehler = systemText(errno);
  if (fehler.empty() && kopiert != static_cast<std::uintmax_t>(st.st_size)) fehler = "Kopie unvollständig";
  if (!fehler.empty()) {
    ::close(ein);
    ::unlink(nach.c_str());
    return fehler;
  }
  ::close(ein);
  struct timespec zeiten[2] = {st.st_mtim, st.st_mtim};
  ::utimensat(AT_FDCWD, nach.c_str(), zeiten, 0);
  return {};
}

std::string loesche(const fs::path& datei) {
  if (::unlink(datei.c_str()) != 0) return systemText(errno);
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
  std::string muster = (tempOrdner() / (vorsilbe + "XXXXXXXXXX")).string();
  if (::mkdtemp(muster.data()) == nullptr) return systemText(errno);
  ordner = muster;
  return {};
}

}  // namespace tarvelo::plattform
