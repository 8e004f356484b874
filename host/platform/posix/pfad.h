#pragma once
// Shared by the POSIX implementation files only.
#include <filesystem>
#include <string>

namespace tarvelo::plattform {

// First executable of that name on PATH; empty when there is none.
std::filesystem::path aufPfad(const std::string& name);

}  // namespace tarvelo::plattform
