#pragma once
// Status, heartbeat, window and end routes.
#include "service/anfrage.h"

namespace tarvelo {

Antwort statusRoute(Dienst& d, const Anfrage& a);
Antwort daRoute(Dienst& d, const Anfrage& a);
Antwort zuRoute(Dienst& d, const Anfrage& a);
Antwort minRoute(Dienst& d, const Anfrage& a);
Antwort endeRoute(Dienst& d, const Anfrage& a);

}  // namespace tarvelo
