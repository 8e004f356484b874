#pragma once
// Where the installed WebView2 runtime keeps its engine: the newest version
// folder under the known roots that holds the engine DLL.
#include <filesystem>
#include <functional>
#include <string>

namespace tarvelo {

// True when version text `a` is lower than `b` ("9.1" < "10.0" < "10.0.1").
bool versionKleiner(const std::string& a, const std::string& b);

struct WebView2Fund {
  std::filesystem::path dll;
  std::string fehler;  // "WebView2-Laufzeit nicht gefunden" when there is none
};
// `umgebung` reads an environment variable ("ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA").
WebView2Fund findeWebView2(const std::function<std::string(const char*)>& umgebung);

}  // namespace tarvelo
