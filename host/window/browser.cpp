/*
 * Picks the first installed browser among the platform's candidates, starts it on the page as an
 * application window with its own profile folder, and hands back the process id, or 0 when nothing
 * was started.
 */
#include "window/browser.h"

#include "platform/plattform.h"

namespace tarvelo {

namespace fs = std::filesystem;

fs::path findeBrowser() {
  for (const fs::path& p : plattform::browserKandidaten()) {
    std::error_code ec;
    if (fs::exists(p, ec) && !fs::is_directory(p, ec)) return p;
  }
  return {};
}

std::vector<std::string> browserArgumente(const std::string& adresse, const fs::path& profil) {
  std::vector<std::string> a = {"--app=" + adresse,
                                "--user-data-dir=" + profil.string(),
                                "--no-first-run",
                                "--no-default-browser-check",
                                "--disable-sync",
                                "--window-size=1300,920"};
  return a;
}

BrowserStart starteBrowser(const std::string& adresse, const fs::path& profil) {
  // Any non-empty value starts nothing, yet the result is {0, true}: handled, not failed. Without
  // it, a missing browser or a failed start gives {0, false}.
  const bool keiner = !plattform::umgebung("KARVO_KEIN_BROWSER").empty();
  if (!keiner) {
    const fs::path b = findeBrowser();
    if (!b.empty()) {
      std::string fehler;
      auto argumente = browserArgumente(adresse, profil);
      for (auto& z : plattform::browserZusatz(b)) argumente.push_back(z);
      long pid = plattform::starteVersteckt(b, argumente, fehler);
      if (pid > 0) return {pid, true};
    }
  }
  return {0, keiner};
}

}  // namespace tarvelo
