// Finding the WebView2 engine: the newest version folder that holds the DLL,
// the first root that has one, versions compared part by part as numbers.
#include <gtest/gtest.h>

#include <map>

#include "helfer/helfer.h"
#include "window/webview2.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;

TEST(WebView2, VersionenWerdenTeilFuerTeilAlsZahlenVerglichen) {
  struct Fall {
    const char* a;
    const char* b;
    bool kleiner;
  };
  const Fall FAELLE[] = {
      {"9.1", "10.0", true},       {"10.0", "9.1", false},           {"109.0.1518.78", "120.0.2210.91", true},
      {"120.0", "120.0.1", true},  {"120.0.1", "120.0", false},      {"1.2.3", "1.2.3", false},
      {"1.x.5", "1.0.4", false},   {"1.x.5", "1.1", true},
  };
  for (const Fall& f : FAELLE) EXPECT_EQ(versionKleiner(f.a, f.b), f.kleiner) << f.a << " < " << f.b;
}

TEST(WebView2, NeuesteVersionMitDllGewinnt) {
  test::TempOrdner tmp;
  auto dll = [&](const fs::path& wurzel, const std::string& version) {
    fs::path p = wurzel / "Microsoft" / "EdgeWebView" / "Application" / version / "EBWebView" / "x64";
    fs::create_directories(p);
    test::schreibe(p / "EmbeddedBrowserWebView.dll", "MZ");
    return p / "EmbeddedBrowserWebView.dll";
  };
  fs::path x86 = tmp.pfad() / "pf86", pf = tmp.pfad() / "pf", lokal = tmp.pfad() / "lokal";
  dll(x86, "109.0.1518.78");
  fs::path neu = dll(x86, "120.0.2210.91");
  // A newer folder without the DLL is passed over; so is a name that is no version.
  fs::create_directories(x86 / "Microsoft" / "EdgeWebView" / "Application" / "121.0.1.1");
  fs::create_directories(x86 / "Microsoft" / "EdgeWebView" / "Application" / "SetupMetrics");
  dll(lokal, "130.0.0.1");
  std::map<std::string, std::string> env = {{"ProgramFiles(x86)", x86.string()}, {"ProgramFiles", pf.string()},
                                            {"LOCALAPPDATA", lokal.string()}};
  auto lese = [&](const char* n) { return env.count(n) ? env[n] : std::string(); };
  EXPECT_EQ(findeWebView2(lese).dll, neu) << "the first root with a DLL wins over a newer one in a later root";
  env.erase("ProgramFiles(x86)");
  EXPECT_EQ(findeWebView2(lese).dll.parent_path().parent_path().parent_path().filename(), "130.0.0.1");
  env.clear();
  auto keine = findeWebView2(lese);
  EXPECT_TRUE(keine.dll.empty());
  EXPECT_EQ(keine.fehler, "WebView2-Laufzeit nicht gefunden");
}

}  // namespace
}  // namespace tarvelo
