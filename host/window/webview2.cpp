/*
 * Finds the engine DLL of the newest usable WebView2 runtime: findeWebView2 lists the version
 * folders under each root, sorts them with versionKleiner, which compares the number parts that
 * teile cuts out, and returns the first one that holds the DLL.
 */
#include "window/webview2.h"

#include <algorithm>
#include <vector>

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

std::vector<long long> teile(const std::string& v) {
  std::vector<long long> r;
  std::size_t a = 0;
  for (;;) {
    std::size_t b = v.find('.', a);
    std::string t = v.substr(a, b == std::string::npos ? std::string::npos : b - a);
    long long n = 0;
    bool zahl = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Parts of 18 or more digits stay 0, which keeps stoll from overflowing and throwing; so do
    // parts that are not numbers.
    if (zahl && t.size() < 18) n = std::stoll(t);
    r.push_back(n);
    if (b == std::string::npos) return r;
    a = b + 1;
  }
}

}  // namespace

bool versionKleiner(const std::string& a, const std::string& b) {
  auto x = teile(a), y = teile(b);
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return x.size() < y.size();
}

WebView2Fund findeWebView2(const std::function<std::string(const char*)>& umgebung) {
  for (const char* variable : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
    std::string wert = umgebung(variable);
    if (wert.empty()) continue;
    fs::path wurzel = fs::path(wert) / "Microsoft" / "EdgeWebView" / "Application";
    std::error_code ec;
    std::vector<std::string> versionen;
    for (fs::directory_iterator it(wurzel, ec), ende; !ec && it != ende; it.increment(ec)) {
      std::string name = it->path().filename().string();
      std::error_code e2;
      if (!name.empty() && name[0] >= '0' && name[0] <= '9' && it->is_directory(e2)) versionen.push_back(name);
    }
    // Swapped arguments sort downwards by number: 10.0 comes before 9.1, which plain text order
    // would reverse.
    std::sort(versionen.begin(), versionen.end(), [](const auto& a, const auto& b) { return versionKleiner(b, a); });
    // A version without the DLL is passed over for the next older one, then for the next root.
    for (const auto& v : versionen) {
      fs::path dll = wurzel / v / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll";
      std::error_code e3;
      if (fs::is_regular_file(dll, e3)) return {dll, {}};
    }
  }
  return {{}, "WebView2-Laufzeit nicht gefunden"};
}

}  // namespace tarvelo
