#pragma once
// The host's start-up from the command line to the end of the run.

namespace tarvelo {

// Returns 0; failures are shown with meldung(). With --stapel the batch
// run's exit status (start/stapel.h).
int starte(int argc, char** argv);

}  // namespace tarvelo
