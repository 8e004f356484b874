#include <cstdio>
#include <cstdlib>

#include "start/start.h"

// The process ends right after the shutdown: the Office worker and any
// remaining background threads end with it, without running destructors
// under their feet.
int main(int argc, char** argv) {
  int status = tarvelo::starte(argc, argv);
  std::fflush(nullptr);
  std::_Exit(status);
}
