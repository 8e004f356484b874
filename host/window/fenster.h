#pragma once
// The host's own window with the system web view. Where the platform has
// none, the call returns an error at once and the host falls back to the
// browser application window.
#include <filesystem>
#include <string>

namespace tarvelo {

class Dienst;

struct FensterErgebnis {
  long pid = 0;        // the web view's browser process, for the shutdown
  std::string fehler;  // empty when the window ran and has closed
};

// Returns only after the window has gone (or could not be shown).
FensterErgebnis eigenesFenster(const std::string& adresse,
                               const std::filesystem::path& benutzerDaten, Dienst& d);

}  // namespace tarvelo
