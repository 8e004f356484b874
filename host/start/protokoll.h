#pragma once
// The host's log "protokoll.txt" and the small start-up services.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvelo {

inline constexpr std::uintmax_t PROTOKOLL_GRENZE = 262144;

// Sets the log location once during start-up; before that, logging does nothing.
void protokollNach(const std::filesystem::path& datei);
// Appends one line "YYYY-MM-DD hh:mm:ss  text\r\n"; never reports a failure.
void protokoll(const std::string& text);

// Shows a modal message box (start-up failures only).
void meldung(const std::string& text);
// True when the program runs from inside an archive or a temporary folder.
bool ausZipGestartet();
// The same for a given executable path (empty: unknown).
bool ausZipGestartet(const std::filesystem::path& programm);
// "de" or "en" for the page.
std::string systemSprache();
// Opens an address with the default handler, without waiting.
void oeffneStandard(const std::string& adresse);

// Local time as "YYYY-MM-DD hh:mm:ss" (log lines, consent record).
std::string zeitText(std::chrono::system_clock::time_point t);

}  // namespace tarvelo
