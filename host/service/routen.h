#pragma once
// The route table: one entry per path below "/<token>/". A subsystem adds
// its route with one line in routen.cpp.
#include <string_view>
#include <vector>

#include "service/anfrage.h"

namespace tarvelo {

enum class Methode {
  beliebig,  // any method
  post,      // POST only; anything else gets 405 "nur POST"
};

struct Route {
  std::string_view pfad;  // relative to the token base; "" is the base itself
  Methode methode;
  bool puls;              // records a heartbeat before anything else
  bool frei;              // may be used before the terms were accepted
  RoutenHandler handler;
};

const std::vector<Route>& routen();
// nullptr when the path is not in the table.
const Route* findeRoute(std::string_view pfad);

// Attaches a subsystem to the service object at start-up (office worker,
// filing readiness). Listed in routen.cpp, called in that order.
using AnbindeFunktion = void (*)(Dienst&);
const std::vector<AnbindeFunktion>& anbindungen();
void bindeAn(Dienst& d);

}  // namespace tarvelo
