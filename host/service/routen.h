#pragma once
// The route table: one entry per path below "/<token>/". A subsystem adds
// its route with one line in routen.cpp.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "service/anfrage.h"

namespace tarvelo {

enum class Methode {
  beliebig,  // any method
  post,      // POST only; anything else gets 405 "nur POST"
};

// The largest body a route takes and its own answer to a larger one. The
// dispatcher refuses a longer declared body before a byte of it is read.
struct KoerperGrenze {
  std::uint64_t bytes;
  int status;
  const char* fehler;  // JSON "fehler" text; nullptr: the plain text below
};
inline constexpr const char* ZU_GROSS = "Die Anfrage ist zu groß.";
inline constexpr KoerperGrenze KLEIN{65536, 413, nullptr};

// A route's own check of a request head (method, query) before its body is
// read; nothing when the body may be read.
using RoutenVorab = std::optional<Antwort> (*)(Dienst&, const Anfrage&);

struct Route {
  std::string_view pfad;  // relative to the token base; "" is the base itself
  Methode methode;
  bool puls;              // records a heartbeat before anything else
  bool frei;              // may be used before the terms were accepted
  RoutenHandler handler;
  KoerperGrenze grenze = KLEIN;
  RoutenVorab vorab = nullptr;
};

// The largest body any route takes.
std::uint64_t groessteGrenze();

const std::vector<Route>& routen();
// nullptr when the path is not in the table.
const Route* findeRoute(std::string_view pfad);

// Attaches a subsystem to the service object at start-up (office worker,
// filing readiness). Listed in routen.cpp, called in that order.
using AnbindeFunktion = void (*)(Dienst&);
const std::vector<AnbindeFunktion>& anbindungen();
void bindeAn(Dienst& d);

}  // namespace tarvelo
