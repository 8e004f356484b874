#pragma once
// The host's start-up from the command line to the end of the run.

namespace tarvelo {

// Always returns 0; failures are shown with meldung().
int starte(int argc, char** argv);

}  // namespace tarvelo
