#pragma once
// "tarvelo --stapel [INPUT] [OUTPUT]": the batch of START without a window,
// run by the page in a headless browser the host starts itself.
#include <filesystem>
#include <string>
#include <vector>

#include "service/anfrage.h"

namespace tarvelo {

class Dienst;

// Runs the batch; exit status 0 when every ready invoice became an e-invoice,
// 1 when any failed or was skipped, 2 when the run could not take place.
int stapelBetrieb(int argc, char** argv, const std::filesystem::path& daten);

// "api/stapel": the page's reports of the headless run (404 in any other run).
Antwort stapelRoute(Dienst& d, const Anfrage& a);

// The headless browser's arguments for the page address.
std::vector<std::string> kopflosArgumente(const std::string& adresse, const std::filesystem::path& profil);

}  // namespace tarvelo
