#pragma once
// The dispatcher: every request to the loopback address passes here.
#include <cstdint>
#include <optional>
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

// Everything that can be judged from the request head alone, before a byte
// of the body is read: Host, transfer and content codings, Range, ping,
// token path, Origin, consent gate, route, method, the route's own head
// check and its body limit against `laenge` (the declared length). The
// refusal, with the protective headers where they belong, or nothing when
// the body may be read. These refusals are ours, whatever the HTTP library
// refuses on its own.
std::optional<Antwort> vorpruefe(Dienst& d, const Anfrage& kopf, std::uint64_t laenge);

// The head checks above, then the route. Taken by value: the body is moved,
// never copied.
Antwort bediene(Dienst& d, Anfrage a);

}  // namespace tarvelo
