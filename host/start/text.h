#pragma once
// Letter case for comparisons: file names, extensions, program output, user names.
#include <string>
#include <string_view>

namespace tarvelo {

// ASCII letters only: extensions, engine names, tags in program output.
inline std::string kleinAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// ASCII and the Latin-1 letters of UTF-8 (Ä, Ö, Ü, É ...): enough for the file,
// folder, user and computer names met in practice.
inline std::string kleinUtf8(std::string_view s) {
  std::string r(s);
  for (std::size_t i = 0; i < r.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (c >= 'A' && c <= 'Z') {
      r[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < r.size()) {
      unsigned char d = static_cast<unsigned char>(r[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) r[i + 1] = static_cast<char>(d + 0x20);  // À-Þ except ×
      ++i;
    }
  }
  return r;
}

}  // namespace tarvelo
