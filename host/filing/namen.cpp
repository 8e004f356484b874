// File names the filing accepts, and their one composed form.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "filing/ablage.h"
#include "filing/nfc_daten.h"

namespace tarvelo {

namespace {

// UTF-8 to code points; false for anything that is not valid UTF-8
// (overlong forms, surrogates, beyond U+10FFFF, cut sequences).
bool dekodiere(std::string_view s, std::u32string& aus) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) return false;
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= n; ++k) {
      unsigned char f = static_cast<unsigned char>(s[i + k]);
      if ((f & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (f & 0x3F);
    }
    static const char32_t KLEINSTES[] = {0, 0x80, 0x800, 0x10000};
    if (cp < KLEINSTES[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    aus.push_back(cp);
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}

void kodiere(char32_t cp, std::string& aus) {
  if (cp < 0x80) {
    aus.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    aus.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    aus.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    aus.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    aus.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    aus.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    aus.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    aus.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    aus.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    aus.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Invisible characters that turn the order of the text around them, so a
// name could show as "Rechnung.pdf" while it ends in ".exe".
bool istRichtungszeichen(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::uint8_t klasse(char32_t c) {
  for (const auto& k : nfc_daten::KLASSEN)
    if (k.zeichen == c) return k.klasse;
  return 0;
}

void zerlege(char32_t c, std::u32string& aus) {
  for (const auto& p : nfc_daten::PAARE)
    if (p.zusammen == c) {
      zerlege(p.basis, aus);
      aus.push_back(p.zeichen);
      return;
    }
  aus.push_back(c);
}

char32_t setzeZusammen(char32_t basis, char32_t zeichen) {
  for (const auto& p : nfc_daten::PAARE)
    if (p.basis == basis && p.zeichen == zeichen) return p.zusammen;
  return 0;
}

// Windows device names, also with a superscript digit, which Windows reads
// as the digit: the name of a device whatever extension follows.
bool istGeraet(std::string stamm) {
  // "CON .txt" is the device as well: blanks before the extension go.
  while (!stamm.empty() && stamm.back() == ' ') stamm.pop_back();
  for (auto& c : stamm) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* g : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (stamm == g) return true;
  for (const char* g : {"COM", "LPT"}) {
    if (stamm.rfind(g, 0) != 0) continue;
    const std::string rest = stamm.substr(3);
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return true;
    if (rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3") return true;  // ¹ ² ³
  }
  return false;
}

}  // namespace

std::string nfc(std::string_view name) {
  std::u32string cps;
  if (!dekodiere(name, cps)) return std::string(name);
  std::u32string zer;
  for (char32_t c : cps) zerlege(c, zer);
  // Marks in canonical order: stable by their class, starters stay put.
  for (std::size_t i = 0; i < zer.size();) {
    if (klasse(zer[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < zer.size() && klasse(zer[j]) != 0) ++j;
    std::stable_sort(zer.begin() + static_cast<std::ptrdiff_t>(i), zer.begin() + static_cast<std::ptrdiff_t>(j),
                     [](char32_t a, char32_t b) { return klasse(a) < klasse(b); });
    i = j;
  }
  std::u32string zus;
  std::ptrdiff_t starter = -1;
  int letzte = 0;
  for (char32_t c : zer) {
    const int k = klasse(c);
    if (starter >= 0) {
      const bool direkt = static_cast<std::ptrdiff_t>(zus.size()) - 1 == starter;
      const bool blockiert = !direkt && (letzte == 0 || letzte >= k);
      if (!blockiert)
        if (char32_t z = setzeZusammen(zus[static_cast<std::size_t>(starter)], c)) {
          zus[static_cast<std::size_t>(starter)] = z;
          continue;
        }
    }
    if (k == 0) starter = static_cast<std::ptrdiff_t>(zus.size());
    letzte = k;
    zus.push_back(c);
  }
  std::string aus;
  for (char32_t c : zus) kodiere(c, aus);
  return aus;
}

bool sichererName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  if (name == "." || name == ".." || name.front() == '.') return false;
  if (name.find_first_of("/\\:*?\"<>|") != std::string_view::npos) return false;
  if (name.back() == ' ' || name.back() == '.') return false;
  std::u32string cps;
  if (!dekodiere(name, cps)) return false;
  for (char32_t c : cps)
    if (c < 32 || (c >= 0x7F && c <= 0x9F) || istRichtungszeichen(c)) return false;
  if (istGeraet(std::string(name.substr(0, name.find('.'))))) return false;
  return std::filesystem::path(std::string(name)).filename().string() == name;
}

}  // namespace tarvelo
