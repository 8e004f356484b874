#pragma once
// The dispatcher: every request to the loopback address passes here.
#include "service/anfrage.h"

namespace tarvelo {

// Host, protective headers, ping, token path, Origin, consent gate, route
// table, in this order.
Antwort bediene(Dienst& d, const Anfrage& a);

}  // namespace tarvelo
