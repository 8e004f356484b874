#pragma once
// Browser-mode main loop and the one ordered shutdown.
#include <filesystem>
#include <functional>

#include "start/dienst.h"

namespace tarvelo {

// One evaluation of the heartbeat rules at tick time; true: leave the loop.
// `vorher` is the previous tick time and is moved on.
bool tickPruefen(Dienst& d, Zeitpunkt& vorher);
// Runs until `ende` fires or the heartbeat rules end the host.
void hauptschleife(Dienst& d);

// Shutdown, in order: wait for the Office worker, cancel soffice, end the
// window's process tree, delete the session file, close HTTP, log "Beendet".
void aufraeumen(Dienst& d, const std::function<void()>& httpSchliessen,
                const std::filesystem::path& sitzungsDatei, long pid);

}  // namespace tarvelo
