#pragma once
// Consent to the terms of use: stored record, evidence log and routes.
#include <string>

#include "service/anfrage.h"

namespace tarvelo {

// USERNAME (else USER, else the account's own name); with a domain that is not the
// computer: DOMAIN\user.
std::string benutzerName();
// COMPUTERNAME, else the system's host name.
std::string rechnerName();

// At start: takes over a stored consent that still applies.
void gespeicherteLaden(Dienst& d);
// Appends one line (time + text) to "zustimmungen.txt"; error text or empty.
std::string zustimmungsProtokoll(Dienst& d, const std::string& zeile);

Antwort bedingungenRoute(Dienst& d, const Anfrage& a);
Antwort zustimmungRoute(Dienst& d, const Anfrage& a);
Antwort ablehnenRoute(Dienst& d, const Anfrage& a);
Antwort widerrufRoute(Dienst& d, const Anfrage& a);

}  // namespace tarvelo
