/*
 * Chooses the folder for the host's own files, keeps its version mark and profile folder, and
 * makes, stores and reads back the session token. The functions share no state: the chosen folder
 * is passed into each one that touches the disk. Writers return an error text, while reading gives
 * empty text on failure.
 */
#include "start/datenordner.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/plattform.h"
#include "start/dienst.h"

namespace tarvelo {

namespace fs = std::filesystem;

fs::path datenOrdner(const fs::path& programm) {
  if (!programm.empty()) {
    std::error_code ec;
    const fs::path ordner = programm.parent_path();
    // Any kind of entry counts; its content is not read.
    if (fs::exists(fs::symlink_status(ordner / "portabel.txt", ec))) return ordner / "Daten";
  }
  fs::path basis = plattform::umgebung("LOCALAPPDATA");
  if (basis.empty()) {
    const fs::path heim = plattform::heimOrdner();
    basis = heim.empty() ? plattform::tempOrdner() : heim / ".local" / "share";
  }
  return basis / "Tarvelo";
}

std::string legeProfilAn(const fs::path& daten) {
  return plattform::legeOrdnerAn(daten / "Profil", fs::perms::owner_all);
}

void raeumeDatenOrdner(const fs::path& daten) {
  plattform::schreibeDatei(daten / "version.txt", std::string("Tarvelo ") + VERSION + "\r\n",
                           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
  std::error_code ec;
  // The error code form does not throw for file system errors, and a missing folder is not one.
  fs::remove_all(daten / "App", ec);
}

std::string zufall() {
  unsigned char b[24];
  if (!plattform::zufallsBytes(b, sizeof b))
    throw std::runtime_error("Der Zufallsgenerator des Systems ist nicht verfügbar.");
  static const char* HEX = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    // High half first: byte 0x3f becomes "3f", so each byte gives exactly two characters.
    s += HEX[c >> 4];
    s += HEX[c & 15];
  }
  return s;
}

std::string schreibeSitzung(const fs::path& daten, const std::string& token) {
  return plattform::schreibeDatei(daten / "sitzung.txt", token,
                                  fs::perms::owner_read | fs::perms::owner_write);
}

std::string leseSitzung(const fs::path& daten) {
  std::ifstream ein(daten / "sitzung.txt", std::ios::binary);
  if (!ein) return {};
  std::stringstream ss;
  ss << ein.rdbuf();
  std::string s = ss.str();
  const char* weiss = " \t\r\n\v\f";
  auto a = s.find_first_not_of(weiss);
  if (a == std::string::npos) return {};
  auto e = s.find_last_not_of(weiss);
  // Both positions are inclusive, hence the + 1: for "ab\r\n" they are 0 and 1, which gives two
  // characters.
  return s.substr(a, e - a + 1);
}

}  // namespace tarvelo
