// The own window with the system web view is not built into this version
// yet: the host falls back to the Edge or Chrome application window.
#include "window/fenster.h"

namespace tarvelo {

FensterErgebnis eigenesFenster(const std::string&, const std::filesystem::path&, Dienst&) {
  return {0, "eigenes Fenster in dieser Fassung nicht enthalten"};
}

}  // namespace tarvelo
