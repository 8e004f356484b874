#pragma once
// The data folder with the host's own files, and the session token.
#include <filesystem>
#include <string>

namespace tarvelo {

// "Daten" beside the program when "portabel.txt" is there; else
// LOCALAPPDATA, ~/.local/share or the temporary folder, joined with "Tarvelo".
// `programm` is the executable's path (empty when unknown).
std::filesystem::path datenOrdner(const std::filesystem::path& programm);

// Creates "Profil" (and with it the data folder), 0700. Error text or empty.
std::string legeProfilAn(const std::filesystem::path& daten);
// Rewrites "version.txt" and removes "App"; failures are ignored.
void raeumeDatenOrdner(const std::filesystem::path& daten);

// 48 lower-case hex characters from 24 bytes of the OS random source.
// Throws std::runtime_error when the source fails.
std::string zufall();
// Writes "sitzung.txt" (0600, no line end). Error text or empty.
std::string schreibeSitzung(const std::filesystem::path& daten, const std::string& token);
// Reads "sitzung.txt" with white space trimmed; empty when unreadable.
std::string leseSitzung(const std::filesystem::path& daten);

}  // namespace tarvelo
