#include "start/start.h"

int main(int argc, char** argv) { return tarvelo::starte(argc, argv); }
