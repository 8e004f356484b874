#pragma once
// Files carried inside the executable: the page, the texts and the accessories.
// The table itself is generated at build time by tools/einbetten.mjs.
#include <cstddef>
#include <string_view>

namespace tarvelo {

struct EingebetteteDatei {
  std::string_view name;  // "Tarvelo.html", "texte/<datei>", "zubehoer/<datei>"
  const unsigned char* daten;
  std::size_t laenge;
};

// nullptr when no such file is embedded.
const EingebetteteDatei* eingebettet(std::string_view name);
// All embedded files, ending with an entry whose daten is nullptr.
const EingebetteteDatei* alleEingebettet();

}  // namespace tarvelo
