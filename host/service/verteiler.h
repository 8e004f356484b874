#pragma once
// The dispatcher: every request to the loopback address passes here.
#include <utility>

#include "service/anfrage.h"

namespace tarvelo {

// Set on every answer after the Host check.
inline constexpr std::pair<const char*, const char*> SCHUTZ_KOEPFE[] = {
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
    {"X-Frame-Options", "DENY"},
};

// Host, protective headers, ping, token path, Origin, consent gate, route
// table, in this order. Taken by value: the body is moved, never copied.
Antwort bediene(Dienst& d, Anfrage a);

}  // namespace tarvelo
