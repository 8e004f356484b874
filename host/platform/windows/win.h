#pragma once
// Helpers shared by the Windows side of the platform layer: UTF-8 and wide
// text, system error texts, long paths.
#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarvelo::plattform::win {

inline std::wstring breit(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

inline std::string schmal(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The path as UTF-8 text, whatever narrow encoding the runtime would pick.
inline std::string text(const std::filesystem::path& p) { return schmal(p.wstring()); }

// The system's own sentence for an error code, in the user's language.
inline std::string systemFehler(DWORD code) {
  wchar_t* puffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&puffer), 0, nullptr);
  std::wstring w = n && puffer ? std::wstring(puffer, n) : std::wstring();
  if (puffer) LocalFree(puffer);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
  if (w.empty()) return "Fehler " + std::to_string(code);
  return schmal(w);
}

// An absolute path in the form the wide calls take beyond 260 characters.
inline std::wstring lang(const std::filesystem::path& p) {
  std::wstring w = std::filesystem::absolute(p).wstring();
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  if (w.rfind(L"\\\\?\\", 0) == 0) return w;
  if (w.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + w.substr(2);
  return L"\\\\?\\" + w;
}

// The command line of a program and its arguments, quoted as
// CommandLineToArgvW reads it back.
std::wstring befehlsZeile(const std::filesystem::path& programm, const std::vector<std::string>& argumente);

}  // namespace tarvelo::plattform::win
