// Log file, data folder choice, archive detection and the session token.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "helfer/helfer.h"
#include "start/datenordner.h"
#include "start/protokoll.h"
#include "platform/plattform.h"
#include "window/browser.h"

namespace tarvelo::test {
namespace {

// The log location outlasts a single call, so each test points it at a fresh folder and takes it
// away again. Otherwise later tests would log into a folder that is already gone.
class Protokoll : public ::testing::Test {
 protected:
  TempOrdner tmp;
  fs::path datei = tmp.pfad() / "protokoll.txt";
  fs::path alt = tmp.pfad() / "protokoll.txt.alt";
  void SetUp() override { protokollNach(datei); }
  void TearDown() override { protokollNach({}); }
};

TEST_F(Protokoll, ZeileMitZeitZweiLeerzeichenUndCrLf) {
  protokoll("Start Version 2.0.3");
  protokoll("Zubehör „Muster“ abgelegt");
  // Date, time, exactly two spaces, a text without line breaks, then CR and LF.
  const std::regex ZEILE(R"(\d{4}-\d\d-\d\d [0-2]\d:[0-5]\d:[0-5]\d  [^\r\n]+\r\n)");
  const std::string s = lies(datei);
  // Only the first line, including its line feed, goes to the pattern. The second is checked by
  // its text below.
  EXPECT_TRUE(std::regex_match(s.substr(0, s.find('\n') + 1), ZEILE)) << s;
  EXPECT_NE(s.find("  Start Version 2.0.3\r\n"), std::string::npos);
  EXPECT_NE(s.find("  Zubehör „Muster“ abgelegt\r\n"), std::string::npos);
  EXPECT_NE(s.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte-order mark";
  // Compared with the full mask: read and write for the owner and nothing for anyone else.
  EXPECT_EQ(fs::status(datei).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// 262144 is 256 * 1024. The size is checked before the new line is added, so a file of exactly
// that size still takes one and grows to 262170 bytes, while one more byte moves it away first.
TEST_F(Protokoll, GenauAnDerGrenzeBleibtEinByteMehrWirdVerschoben) {
  struct Fall {
    std::uintmax_t groesse;
    bool verschoben;
  };
  for (Fall f : {Fall{262144, false}, Fall{262145, true}}) {
    SCOPED_TRACE(f.groesse);
    // Clears what the round before left, so each size starts with the same old file in place.
    fs::remove(alt);
    schreibe(alt, "ältere Datei");
    schreibe(datei, std::string(f.groesse, 'x'));
    protokoll("neu");
    if (f.verschoben) {
      EXPECT_EQ(fs::file_size(alt), f.groesse) << "the old .alt file is replaced";
      // The first 19 characters are the time stamp, ten for the date, a space and eight for the
      // time. What follows must be this one line, so the new file starts empty.
      EXPECT_EQ(lies(datei).substr(19), "  neu\r\n");
    } else {
      EXPECT_EQ(lies(alt), "ältere Datei");
      // 26 bytes are added: 19 for the time stamp, two spaces, three for "neu" and two for CR and
      // LF.
      EXPECT_EQ(fs::file_size(datei), f.groesse + 26);
    }
  }
}

TEST_F(Protokoll, NichtBeschreibbarBleibtStill) {
  fs::create_directory(datei);  // cannot be opened as a file, not even by root
  protokoll("geht nirgends hin");
  EXPECT_TRUE(fs::is_directory(datei));
  // An empty path takes the location away, the same state as before it is first set.
  protokollNach({});
  protokoll("ohne Ort");  // before the location is set: nothing, no crash
}

// The answers change within one process as the marker file comes and goes, so datenOrdner must
// look again on each call and keep nothing.
TEST(DatenOrdner, Wahl) {
  TempOrdner tmp;
  const fs::path prog = tmp.pfad() / "bin" / "tarvelo";
  fs::create_directories(prog.parent_path());
  {
    Umgebung lad("LOCALAPPDATA", (tmp.pfad() / "lokal").string());
    EXPECT_EQ(datenOrdner(prog), tmp.pfad() / "lokal" / "Tarvelo");
    // Without a program path there is no folder to search for portabel.txt, so the choice falls to
    // LOCALAPPDATA.
    EXPECT_EQ(datenOrdner({}), tmp.pfad() / "lokal" / "Tarvelo") << "program path unknown";
    // Any entry named portabel.txt counts, even a folder; removing it switches back.
    fs::create_directory(prog.parent_path() / "portabel.txt");
    EXPECT_EQ(datenOrdner(prog), prog.parent_path() / "Daten");
    fs::remove(prog.parent_path() / "portabel.txt");
    schreibe(prog.parent_path() / "portabel.txt", "");
    EXPECT_EQ(datenOrdner(prog), prog.parent_path() / "Daten");
    fs::remove(prog.parent_path() / "portabel.txt");
    EXPECT_EQ(datenOrdner(prog), tmp.pfad() / "lokal" / "Tarvelo");
  }
  {
    // Set but empty counts as not set. Taken literally it would give a relative path, so the home
    // folder is used instead.
    Umgebung lad("LOCALAPPDATA", "");
    Umgebung heim("HOME", (tmp.pfad() / "heim").string());
    EXPECT_EQ(datenOrdner(prog), tmp.pfad() / "heim" / ".local" / "share" / "Tarvelo");
  }
}

TEST(DatenOrdner, VorbereitenSchreibtVersionUndEntferntApp) {
  TempOrdner tmp;
  const fs::path daten = tmp.pfad() / "a" / "b" / "Tarvelo";
  // None of a, b and Tarvelo exists yet, so the parents must be created as well. An empty string
  // means success.
  ASSERT_EQ(legeProfilAn(daten), "");
  EXPECT_EQ(fs::status(daten / "Profil").permissions() & fs::perms::all, fs::perms::owner_all);
  // Nested and not empty, so removing App only works if it is done recursively.
  fs::create_directories(daten / "App" / "tief");
  schreibe(daten / "App" / "tief" / "x.js", "alt");
  // Longer than the new text, 23 bytes against 15. Writing over it without cutting the file off
  // would leave eight old bytes at the end.
  schreibe(daten / "version.txt", "Tarvelo 1.0\r\nalter Rest");
  raeumeDatenOrdner(daten);
  EXPECT_EQ(lies(daten / "version.txt"), "Tarvelo 2.0.3\r\n");
  EXPECT_FALSE(fs::exists(daten / "App"));

  // A file where a folder is needed blocks the creation for root too, so the test does not depend
  // on who runs it.
  schreibe(tmp.pfad() / "datei", "");
  EXPECT_NE(legeProfilAn(tmp.pfad() / "datei" / "Tarvelo"), "") << "a file in the way";
}

TEST(Sitzung, TokenUndSitzungsdatei) {
  TempOrdner tmp;
  const std::string a = zufall(), b = zufall();
  // 48 lowercase hex digits, which stand for 24 bytes.
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{48}"))) << a;
  EXPECT_NE(a, b);
  ASSERT_EQ(schreibeSitzung(tmp.pfad(), a), "");
  EXPECT_EQ(lies(tmp.pfad() / "sitzung.txt"), a);
  EXPECT_EQ(fs::status(tmp.pfad() / "sitzung.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Spaces, tabs and line breaks around the token are dropped on reading, so a file touched by an
  // editor still gives the same token.
  schreibe(tmp.pfad() / "sitzung.txt", " \r\n" + b + "\r\n\t");
  EXPECT_EQ(leseSitzung(tmp.pfad()), b);
  fs::remove(tmp.pfad() / "sitzung.txt");
  // A missing file gives an empty string and no error.
  EXPECT_EQ(leseSitzung(tmp.pfad()), "");
  // An older file with wider rights is narrowed again.
  schreibe(tmp.pfad() / "sitzung.txt", "alt");
  // Opening an existing file keeps its mode, so the narrower rights asserted below have to be set
  // explicitly.
  fs::permissions(tmp.pfad() / "sitzung.txt", fs::perms::all);
  ASSERT_EQ(schreibeSitzung(tmp.pfad(), a), "");
  EXPECT_EQ(fs::status(tmp.pfad() / "sitzung.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Dateien, FehlgeschlagenesSchreibenLaesstDieAlteDateiGanz) {
  // Files may grow to 8 bytes only, as on a full disk; the write runs in a child
  // so the limit ends with it.
  TempOrdner tmp;
  const fs::path datei = tmp.pfad() / "zustimmung.json";
  schreibe(datei, "{\"fassung\": \"2.0.1\"}\n");
  // The child ignores SIGXFSZ, whose default action would end it. The write beyond the limit then
  // fails with an error that schreibeDatei can report.
  pid_t kind = ::fork();
  if (kind == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit grenze{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &grenze);
    // 100 bytes against a limit of 8. The exit code tells the parent whether the error text starts
    // with the path of the target file and not with some other name.
    std::string f = plattform::schreibeDatei(datei, std::string(100, 'x'), fs::perms::owner_read | fs::perms::owner_write);
    ::_exit(f.rfind(datei.string() + ": ", 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(lies(datei), "{\"fassung\": \"2.0.1\"}\n");
  // Nothing is left beside it, and a later write replaces the file whole.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.pfad()), fs::directory_iterator()), 1);
  ASSERT_EQ(plattform::schreibeDatei(datei, "neu", fs::perms::owner_read | fs::perms::owner_write), "");
  EXPECT_EQ(lies(datei), "neu");
  // One entry means that only the target file is there and no temporary file stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.pfad()), fs::directory_iterator()), 1);
}

TEST(AusZip, Faelle) {
  TempOrdner tmp;
  const fs::path temp = tmp.pfad() / "Tmp";
  const fs::path lad = tmp.pfad() / "Lokal";
  for (auto p : {temp / "sub" / "tiefer", lad / "Temp" / "x", tmp.pfad() / "Rechnung.ZIP" / "tarvelo",
                 tmp.pfad() / "ablage" / "Temp", tmp.pfad() / "zip" / "a.zipper", tmp.pfad() / "echt"})
    fs::create_directories(p);
  // Leads into the temporary folder from outside, so the program's path has to be resolved before
  // it is compared.
  fs::create_directory_symlink(temp / "sub", tmp.pfad() / "verweis");

  // Names a folder that does not exist. This must not keep the later candidates from being tried.
  Umgebung t("TMPDIR", tmp.pfad().string() + "/gibtsnicht");
  // The trailing slash must not spoil the comparison with the folder.
  Umgebung te("TEMP", temp.string() + "/");
  Umgebung tm("TMP", std::nullopt);
  Umgebung l("LOCALAPPDATA", lad.string());
  // Both overrides are cleared, so that values from the surrounding shell cannot decide the cases.
  Umgebung z("KARVO_ZIPTEST", std::nullopt);
  Umgebung a("KARVO_ABLAGE", std::nullopt);

  struct Fall {
    fs::path programm;
    bool erwartet;
  };
  const std::vector<Fall> faelle = {
      {temp / "tarvelo", true},                              // the temporary folder itself
      {temp / "sub" / "tiefer" / "tarvelo", true},            // a sub-folder of it
      {tmp.pfad() / "verweis" / "tarvelo", true},             // reached through a link
      {temp / "." / "sub" / ".." / "tarvelo", true},          // dot segments cleaned
      {lad / "Temp" / "x" / "tarvelo", true},                 // LOCALAPPDATA\Temp
      {tmp.pfad() / "Rechnung.ZIP" / "tarvelo", true},        // inside an opened archive, any case
      {tmp.pfad() / "ablage" / "Temp" / "tarvelo", false},    // a folder named Temp elsewhere
      {tmp.pfad() / "zip" / "a.zipper" / "tarvelo", false},   // ".zip" only as a whole folder ending
      {tmp.pfad() / "Tmpx" / "tarvelo", false},               // a longer name is no sub-folder
      {tmp.pfad() / "echt" / "tarvelo", false},
      {fs::path(), false},                                     // program path unknown
  };
  for (const Fall& f : faelle) EXPECT_EQ(ausZipGestartet(f.programm), f.erwartet) << f.programm;

  {
    // With a filing folder set, even a program in the temporary folder does not count as started
    // from an archive.
    Umgebung ablage("KARVO_ABLAGE", "/irgendwo");
    EXPECT_FALSE(ausZipGestartet(temp / "tarvelo"));
    Umgebung zip("KARVO_ZIPTEST", "1");
    EXPECT_TRUE(ausZipGestartet(tmp.pfad() / "echt" / "tarvelo")) << "ZIPTEST wins over ABLAGE";
  }
  {
    // An empty LOCALAPPDATA must not turn a relative "Temp" into a candidate.
    Umgebung leer("LOCALAPPDATA", "");
    // With TMPDIR missing and TEMP and TMP unset, LOCALAPPDATA is the only variable left that
    // could still produce a match.
    Umgebung ohneTemp("TEMP", std::nullopt);
    EXPECT_FALSE(ausZipGestartet(fs::path("Temp") / "tarvelo"));
  }
}

TEST(Sprache, NurGenauDeOderEnUebersteuert) {
  Umgebung sprache("LANG", "de_DE.UTF-8");
  // LC_ALL and LC_MESSAGES rank above LANG, so values from the surrounding shell would hide the
  // ones set here.
  Umgebung lcAll("LC_ALL", std::nullopt);
  Umgebung lcMsg("LC_MESSAGES", std::nullopt);
  struct Fall {
    std::optional<std::string> wert;
    const char* erwartet;
  };
  // "EN" and "fr" are not accepted and fall through to LANG, which is German here. Only "en" can
  // change the result.
  for (Fall f : {Fall{"en", "en"}, Fall{"de", "de"}, Fall{"EN", "de"}, Fall{"fr", "de"},
                 Fall{std::nullopt, "de"}}) {
    Umgebung s("KARVO_SPRACHE", f.wert);
    EXPECT_EQ(systemSprache(), f.erwartet) << f.wert.value_or("(leer)");
  }
  // A rejected value counts as none, so the loop below depends on LANG alone.
  Umgebung s("KARVO_SPRACHE", "EN");
  // Without KARVO_SPRACHE the system's language decides.
  for (auto [lang, erwartet] : {std::pair{"en_US.UTF-8", "en"}, std::pair{"fr_FR", "en"},
                                std::pair{"de_AT.UTF-8", "de"}, std::pair{"C.UTF-8", "de"},
                                std::pair{"POSIX", "de"}}) {
    Umgebung l("LANG", lang);
    // French gives English, while "C" and "POSIX", which name no language, give German.
    EXPECT_EQ(systemSprache(), erwartet) << lang;
  }
}

}  // namespace
}  // namespace tarvelo::test

namespace tarvelo::test {
namespace {

TEST(Browser, KandidatenInIhrerReihenfolge) {
  TempOrdner tmp;
  const fs::path a = tmp.pfad() / "a", b = tmp.pfad() / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  auto programm = [](const fs::path& p) {
    schreibe(p, "#!/bin/sh\n");
    fs::permissions(p, fs::perms::owner_all);
  };
  programm(b / "chromium-browser");
  programm(a / "chromium");
  fs::create_directories(a / "microsoft-edge");  // a folder of that name is no browser
  schreibe(b / "google-chrome", "");             // not executable
  // The empty element between the two colons must not disturb the search, and b is still reached.
  Umgebung pfad("PATH", a.string() + "::" + b.string());
  // Set so that the search runs on a machine without a display too. Nothing is opened here.
  Umgebung anzeige("DISPLAY", ":0");
  EXPECT_EQ(findeBrowser(), a / "chromium");
  programm(b / "google-chrome");
  // The rank of the browser counts before the order in PATH: google-chrome in b wins although
  // chromium lies in a, which is searched first.
  EXPECT_EQ(findeBrowser(), b / "google-chrome") << "Chrome comes before Chromium";
  programm(b / "microsoft-edge");
  EXPECT_EQ(findeBrowser(), b / "microsoft-edge");
  // A PATH without the system folders (a desktop start, sudo) still finds
  // the browsers where their packages put them.
  Umgebung leer("PATH", (tmp.pfad() / "nichts").string());
  // Depends on the machine: the first of the fixed places that holds an executable. Where none
  // does, it stays empty and findeBrowser must return an empty path as well.
  fs::path fest;
  for (const char* p : {"/usr/bin/microsoft-edge", "/opt/microsoft/msedge/msedge", "/usr/bin/google-chrome",
                        "/usr/bin/google-chrome-stable", "/opt/google/chrome/google-chrome", "/usr/bin/chromium",
                        "/usr/bin/chromium-browser", "/snap/bin/chromium"})
    if (fest.empty() && ::access(p, X_OK) == 0) fest = p;
  EXPECT_EQ(findeBrowser(), fest);
  // Without a display no browser window can open at all.
  Umgebung ohneAnzeige("DISPLAY", std::nullopt);
  Umgebung ohneWayland("WAYLAND_DISPLAY", std::nullopt);
  EXPECT_EQ(findeBrowser(), fs::path());
  // Nothing is started in either case below, so only erledigt tells a browser that is not wanted
  // from one that was not found.
  Umgebung keiner("KARVO_KEIN_BROWSER", "1");
  BrowserStart s = starteBrowser("http://127.0.0.1:47019/x/", tmp.pfad());
  EXPECT_EQ(s.pid, 0);
  EXPECT_TRUE(s.erledigt) << "no browser wanted counts as handled";
  Umgebung doch("KARVO_KEIN_BROWSER", std::nullopt);
  s = starteBrowser("http://127.0.0.1:47019/x/", tmp.pfad());
  EXPECT_FALSE(s.erledigt) << "no browser found";
}

}  // namespace
}  // namespace tarvelo::test
