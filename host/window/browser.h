#pragma once
// The page in an application window of an installed Chromium browser.
#include <filesystem>
#include <string>
#include <vector>

namespace tarvelo {

// First candidate that exists and is not a folder; empty when none.
std::filesystem::path findeBrowser();
// The six arguments of the app window. starteBrowser adds what the platform
// needs beyond them (for example as root).
std::vector<std::string> browserArgumente(const std::string& adresse,
                                          const std::filesystem::path& profil);

struct BrowserStart {
  long pid = 0;          // started browser process, 0 when none
  bool erledigt = false; // the request was handled (started, or no browser wanted)
};
BrowserStart starteBrowser(const std::string& adresse, const std::filesystem::path& profil);

}  // namespace tarvelo
