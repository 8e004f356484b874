#pragma once
// Accessories: the Word macro, the stand-alone browser edition with the
// sample files, and the sample invoices, written out on request and never
// over a file that is already there; also the download page and the
// recommendation mail of the help tab.
#include <filesystem>
#include <string>
#include <vector>

#include "service/anfrage.h"

namespace tarvelo {

// What one request wrote: the folder, the names newly written and the names
// that were there already (left untouched), each in writing order.
struct ZubehoerErgebnis {
  std::filesystem::path ordner;
  std::vector<std::string> neu;
  std::vector<std::string> vorhanden;
  // Writes `bytes` to ordner/unter/name through the exclusive creation;
  // the name goes to `neu` or `vorhanden`. Empty text on success.
  std::string ablegen(const std::filesystem::path& unter, const std::string& name, std::string_view bytes);
  nlohmann::json alsJson() const;
};

Antwort zubehoerRoute(Dienst& d, const Anfrage& a);

}  // namespace tarvelo
