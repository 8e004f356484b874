#pragma once
// The filing routes ("api/ordner", "api/eingang", "api/eingang/datei",
// "api/ausgang", "api/erledigt", "api/oeffnen") and the folder choice
// ("api/ordner/setzen", "api/ordner/waehlen", "api/ordner/zuruecksetzen").
#include <string>

#include "filing/ablage.h"
#include "office/spaet.h"
#include "service/anfrage.h"

namespace tarvelo {

inline constexpr std::size_t MAX_DATEI = 52428800;  // 50 MB

// Serves one filing route; `a.route` is the path below the token base.
Antwort ablageAPI(AblageOrdner& ab, const Anfrage& a);
// The three folder-choice routes (paths beginning with "api/ordner/").
Antwort ordnerWahlAPI(AblageOrdner& ab, const Anfrage& a);

// Moves a file without ever overwriting: rename, else copy and delete the
// source; a failed deletion removes the copy again. Empty on success.
std::string verschiebe(const std::string& von, const std::string& nach);
// The path exists, examined without following links.
bool existiert(const std::string& pfad);

// The Windows folder dialog through the shell's automation object, on a
// thread of its own with its own COM apartment: the three positional
// arguments of BrowseForFolder, then Self.Path.
plattform::DialogErgebnis ordnerDialogShell(ComFabrik& com, long fenster, const std::string& titel);

// Route table entries.
Antwort ablageRoute(Dienst& d, const Anfrage& a);
// Creates the filing record of the service object and its readiness hook.
void ablageAnbinden(Dienst& d);

}  // namespace tarvelo
