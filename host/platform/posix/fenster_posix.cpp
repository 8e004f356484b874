// No system web view on POSIX: the browser application window is used.
#include "window/fenster.h"

namespace tarvelo {

FensterErgebnis eigenesFenster(const std::string&, const std::filesystem::path&, Dienst&) {
  return {0, "WebView2-Laufzeit nicht gefunden"};
}

}  // namespace tarvelo
