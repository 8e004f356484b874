// Conversion: creator detection, engine choice, the soffice runner with a
// scripted stand-in (command line, limits, messages), the routes over HTTP,
// and real LibreOffice converting every supported format.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <thread>

#include "office/motor.h"
#include "office/soffice.h"
#include "office/umwandlung.h"
#include "office_http.h"
#include "platform/plattform.h"
#include "service/verteiler.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each row gives a file type, a creator class and the engines present, then the expected choice. A
// known creator picks its own suite first: "docx" from "aoo" with everything installed gives
// "aoo". Without a creator the type decides: with Word and LibreOffice present, "odt" goes to "lo"
// but "rtf" goes to "word". An engine missing from the map counts the same as one set to false.
TEST(Motorwahl, CandidateOrderByCreatorAndType) {
  const MotorStatus nurLo{{"word", false}, {"excel", false}, {"lo", true}};
  const MotorStatus wordUndLo{{"word", true}, {"excel", false}, {"lo", true}};
  const MotorStatus nurAoo{{"word", false}, {"excel", false}, {"aoo", true}};
  const MotorStatus alles{{"word", true}, {"excel", true}, {"lo", true}, {"aoo", true}};
  const MotorStatus nichts{{"word", false}, {"excel", false}};
  struct Fall {
    const char *typ, *klasse;
    MotorStatus status;
    const char* motor;
    // True only where the creator is known and the chosen engine belongs to another suite, as for
    // "docx" from "ms" converted by "lo". With an empty creator class it stays false even when
    // there is just one engine to take, as in the "ods" row with Excel alone.
    bool abweichend;
  } faelle[] = {
      {"docx", "ms", nurLo, "lo", true},
      {"odt", "", wordUndLo, "lo", false},
      {"rtf", "", wordUndLo, "word", false},
      {"xls", "ms", nurAoo, "aoo", true},
      {"ods", "ms", alles, "excel", false},
      {"odt", "ms", alles, "word", false},
      {"docx", "lo", alles, "lo", false},
      {"docx", "aoo", alles, "aoo", false},
      {"xlsx", "aoo", MotorStatus{{"excel", true}, {"lo", true}}, "lo", true},
      {"ods", "", MotorStatus{{"excel", true}}, "excel", false},
      {"docx", "", nichts, "", false},
      {"docx", "lo", MotorStatus{{"lo", false}, {"word", true}}, "word", true},
  };
  for (const auto& f : faelle) {
    auto w = waehleMotor(f.typ, f.klasse, f.status);
    EXPECT_EQ(w.motor, f.motor) << f.typ << "/" << f.klasse;
    EXPECT_EQ(w.abweichend, f.abweichend) << f.typ << "/" << f.klasse;
  }
}

// Matching ignores case, so "MICROSOFT EXCEL" is "ms". The suite names win over the word
// Microsoft: "LibreOffice (Microsoft-Format)" must stay "lo". A text that names no known suite, or
// an empty one, gives the empty class, which the engine choice treats as unknown.
TEST(Ersteller, ClassifiesCreatorTexts) {
  struct Fall {
    const char *text, *klasse;
  } faelle[] = {{"Microsoft Office Word", "ms"}, {"LibreOffice/7.4.7.2$Linux_X86_64", "lo"},
                {"Collabora Office", "lo"},      {"OpenOffice/4.1.13$Win32", "aoo"},
                {"MICROSOFT EXCEL", "ms"},       {"LibreOffice (Microsoft-Format)", "lo"},
                {"Riched20 10.0.19041", ""},     {"", ""}};
  for (const auto& f : faelle) EXPECT_EQ(einordnen(f.text), f.klasse) << f.text;
}

// The reader depends on the type passed in, not on the bytes: the same Word docx yields nothing
// under "pdf". ZIP member names are matched exactly, so "docprops/app.xml" is not found, while the
// tag inside app.xml may be lower case. In the binary formats only the LibreOffice and OpenOffice
// names count; "Microsoft Word-Dokument" in a .doc gives the empty class.
TEST(Ersteller, ReadsTheCreatorOfEachFormat) {
  // The name exists here only as UTF-16LE, behind 204 other bytes, so a search for the plain 8-bit
  // name alone would miss it and the "lo" result would be lost.
  std::string utf16Doc = std::string("\xD0\xCF\x11\xE0", 4) + std::string(200, '\0') + utf16le("LibreOffice") + "xyz";
  // "Msftedit " has 9 characters and 120 spaces follow, so "LibreOffice" starts 129 characters
  // into the generator text. That is past the stretch that is examined, and the expected class is
  // therefore empty.
  std::string rtfWeit = test::rtf("x", "Msftedit " + std::string(120, ' ') + "LibreOffice");
  struct Fall {
    const char* name;
    const char* typ;
    std::string bytes;
    const char* klasse;
  } faelle[] = {
      {"docx von Word", "docx", test::docx("R", "Microsoft Office Word"), "ms"},
      {"docx ungepackt", "docx", test::docx("R", "LibreOffice/7.4", false), "lo"},
      {"xlsm", "xlsm", test::xlsx("R", "Microsoft Excel"), "ms"},
      {"Tag klein geschrieben", "docx",
       test::zipArchiv({{"docProps/app.xml", "<application>\nMicrosoft Office Word</application>"}}), "ms"},
      {"docx ohne app.xml", "docx", test::zipArchiv({{"word/document.xml", "<w:document/>"}}), ""},
      {"Name mit anderer Schreibung", "docx", test::zipArchiv({{"docprops/app.xml", test::appXml("Microsoft Office Word")}}), ""},
      {"kein ZIP", "xlsx", "kein zip", ""},
      {"odt von LibreOffice", "odt", test::odf("odt", "R", "LibreOffice/7.4.7.2$Linux"), "lo"},
      {"ods von OpenOffice", "ods", test::odf("ods", "R", "OpenOffice/4.1.13$Win32"), "aoo"},
      {"ods ohne meta.xml", "ods", test::odf("ods", "R", ""), ""},
      {"rtf Riched20", "rtf", test::rtf("R", "Riched20 10.0.19041"), ""},
      {"rtf Word", "rtf", test::rtf("R", "Microsoft Word 16.0"), "ms"},
      {"rtf Name hinter 120 Bytes", "rtf", rtfWeit, ""},
      {"rtf ohne Generator", "rtf", test::rtf("R", ""), ""},
      {"doc nur UTF-16", "doc", utf16Doc, "lo"},
      {"xls OpenOffice", "xls", "....OpenOffice.org 3.4....", "aoo"},
      {"doc von Word", "doc", "....Microsoft Word-Dokument....", ""},
      {"unbekannter Typ", "pdf", test::docx("R", "Microsoft Office Word"), ""},
  };
  for (const auto& f : faelle) EXPECT_EQ(ersteller(f.typ, f.bytes), f.klasse) << f.name;
}

// A member over the limit is cut, not refused: 1048576 + 5000 bytes go in and exactly 1048576 come
// out. Callers therefore get a usable beginning but can't assume the XML is complete. The lookup
// is also case-sensitive, as "Eins" against "eins" shows.
TEST(Ersteller, ZipMemberIsCappedAtOneMebibyte) {
  std::string gross(1048576 + 5000, 'a');
  auto zip = test::zipArchiv({{"eins", "1"}, {"gross.xml", gross}}, true);
  auto m = zipDatei(zip, "gross.xml");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->size(), 1048576u);
  EXPECT_EQ(zipDatei(zip, "eins"), std::optional<std::string>("1"));
  EXPECT_FALSE(zipDatei(zip, "Eins").has_value());
  // Damaged compressed data: nothing, no crash.
  std::string kaputt = test::zipArchiv({{"x.xml", std::string(5000, 'b')}}, true);
  // A ZIP local header has 30 fixed bytes plus the name, here 5 for "x.xml". Without an extra
  // field the compressed data starts at offset 35, so offsets 40 and 41 damage the stream and
  // leave the header readable.
  kaputt[40] = static_cast<char>(0xFF);
  kaputt[41] = static_cast<char>(0xFF);
  EXPECT_FALSE(zipDatei(kaputt, "x.xml").has_value());
  // Thirty bytes hold no more than the fixed part of the first local header. The name, the data
  // and the central directory are all gone, and the reader has to answer with nullopt.
  EXPECT_FALSE(zipDatei(kaputt.substr(0, 30), "x.xml").has_value());
}

// Backslashes become slashes, and a drive path gets a third slash in front. A UNC path already
// brings two slashes, which makes four in total. Escaping works on UTF-8 bytes, so "Ä" becomes
// %C3%84. The characters - _ . ~ and : stay as they are, but + turns into %2B.
TEST(Soffice, FileUrls) {
  struct Fall {
    const char *pfad, *url;
  } faelle[] = {
      {"C:\\Meine Daten\\Profil", "file:///C:/Meine%20Daten/Profil"},
      {"\\\\server\\share\\x", "file:////server/share/x"},
      {"/home/anna/Daten Ä/Profil-LibreOffice", "file:///home/anna/Daten%20%C3%84/Profil-LibreOffice"},
      {"/a/b-c_d.e~f:g+h", "file:///a/b-c_d.e~f:g%2Bh"},
  };
  for (const auto& f : faelle) EXPECT_EQ(dateiURL(f.pfad), f.url) << f.pfad;
}

// The search gets its environment, file check and registry as functions, so the Windows rules can
// be tested on any system from plain tables.
TEST(Soffice, WindowsSearchOrder) {
  struct Fall {
    const char* name;
    std::map<std::string, std::string> umgebung;
    // The complete set of files that exist for this case. A path that is built from the
    // environment or read from the registry but is not listed here must not be reported.
    std::set<std::string> dateien;
    std::map<std::string, std::string> registry;  // key → reg.exe output
    std::map<std::string, std::string> erwartet;
  };
  const std::string PF = "C:\\Program Files", LA = "C:\\Users\\a\\AppData\\Local";
  const std::string HKLM = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\soffice.exe";
  const std::string HKCU = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\soffice.exe";
  // The rows fix the precedence: ProgramFiles before LOCALAPPDATA, soffice.com before soffice.exe
  // in the same folder, and "OpenOffice 4" before "OpenOffice.org 3". Registry output is parsed
  // with either label, "(Standard)" or "(Default)", and with or without quotes around the path. A
  // registry hit on soffice.exe still gives way to the .com next to it. An entry that points to a
  // missing file adds nothing.
  const Fall faelle[] = {
      {"ProgramFiles vor LOCALAPPDATA",
       {{"ProgramFiles", PF}, {"LOCALAPPDATA", LA}},
       {PF + "\\LibreOffice\\program\\soffice.exe", LA + "\\Programs\\LibreOffice\\program\\soffice.exe"},
       {},
       {{"lo", PF + "\\LibreOffice\\program\\soffice.exe"}}},
      {".com vor .exe",
       {{"ProgramW6432", PF}},
       {PF + "\\LibreOffice\\program\\soffice.exe", PF + "\\LibreOffice\\program\\soffice.com"},
       {},
       {{"lo", PF + "\\LibreOffice\\program\\soffice.com"}}},
      {"OpenOffice 4 und 3",
       {{"ProgramFiles(x86)", "C:\\P86"}},
       {"C:\\P86\\OpenOffice.org 3\\program\\soffice.exe", "C:\\P86\\OpenOffice 4\\program\\soffice.exe"},
       {},
       {{"aoo", "C:\\P86\\OpenOffice 4\\program\\soffice.exe"}}},
      {"Registry mit Anführungszeichen, .com daneben",
       {},
       {"D:\\LO\\program\\soffice.exe", "D:\\LO\\program\\soffice.com"},
       {{HKLM, "\r\nHKEY_LOCAL_MACHINE\\...\\soffice.exe\r\n    (Standard)    REG_SZ    \"D:\\LO\\program\\soffice.exe\"\r\n"}},
       {{"lo", "D:\\LO\\program\\soffice.com"}}},
      {"Registry OpenOffice unter HKCU",
       {{"ProgramFiles", PF}},
       {PF + "\\LibreOffice\\program\\soffice.exe", "E:\\OpenOffice 4\\program\\soffice.exe"},
       {{HKCU, "    (Default)    REG_SZ    E:\\OpenOffice 4\\program\\soffice.exe\r\n"}},
       {{"lo", PF + "\\LibreOffice\\program\\soffice.exe"}, {"aoo", "E:\\OpenOffice 4\\program\\soffice.exe"}}},
      {"Registry zeigt auf fehlende Datei", {}, {}, {{HKLM, "    (Default)    REG_SZ    X:\\soffice.exe\r\n"}}, {}},
  };
  for (const auto& f : faelle) {
    auto r = sofficeWindowsSuche(
        [&](const char* n) {
          auto it = f.umgebung.find(n);
          // An unset variable is passed on as an empty string, so the search has to skip empty
          // values instead of building paths from them.
          return it == f.umgebung.end() ? std::string{} : it->second;
        },
        [&](const std::string& p) { return f.dateien.count(p) > 0; },
        [&](const std::string& k) -> std::optional<std::string> {
          auto it = f.registry.find(k);
          // nullopt stands for a key that does not exist, which differs from a key whose output is
          // empty.
          if (it == f.registry.end()) return std::nullopt;
          return it->second;
        });
    // The whole map is compared, so an additional engine fails the case just as a missing or wrong
    // path does.
    EXPECT_EQ(r, f.erwartet) << f.name;
  }
}

TEST(Soffice, LinuxSearchOnPathAndInTheInstallFolders) {
  test::TempOrdner tmp;
  auto programm = [&](const fs::path& p, bool ausfuehrbar = true) {
    fs::create_directories(p.parent_path());
    test::schreibe(p, "#!/bin/sh\n");
    // Read and write without the execute bit gives a regular file that has the right name but
    // can't be started.
    fs::permissions(p, ausfuehrbar ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  };
  const fs::path a = tmp.pfad() / "a", b = tmp.pfad() / "b", leer = tmp.pfad() / "leer";
  fs::create_directories(leer);
  programm(a / "soffice", false);  // not executable: passed over
  programm(b / "soffice");
  programm(a / "libreoffice");
  // An OpenOffice reached through a link on PATH counts as OpenOffice.
  programm(tmp.pfad() / "openoffice4" / "program" / "soffice");
  fs::create_directories(tmp.pfad() / "c");
  fs::create_symlink(tmp.pfad() / "openoffice4" / "program" / "soffice", tmp.pfad() / "c" / "soffice");
  std::error_code ec;
  const fs::path system = "/usr/lib/libreoffice/program/soffice";
  // The machine running the tests may have its own LibreOffice, which the search finds whatever
  // PATH says. The expectations on that path therefore apply only when the file is really there.
  const bool systemDa = fs::is_regular_file(system, ec);
  auto suche = [](const std::string& pfad) {
    // PATH is changed through an object that lives until the lambda returns, so the search in the
    // loop below runs while the new value is in force.
    test::Umgebung p("PATH", pfad);
    std::map<std::string, fs::path> r;
    for (auto& [motor, programm] : plattform::sofficeProgramme()) r[motor] = programm;
    return r;
  };
  auto r = suche(a.string() + ":" + b.string());
  // Folder a comes first on PATH and holds a runnable "libreoffice", yet b/soffice wins. The name
  // soffice is looked for in every PATH folder before libreoffice is tried. The next check, with a
  // alone on PATH, then gets a/libreoffice.
  EXPECT_EQ(r["lo"], b / "soffice");
  r = suche(a.string());
  EXPECT_EQ(r["lo"], a / "libreoffice");
  r = suche((tmp.pfad() / "c").string());
  // The target of the link decides which suite it is, but the path reported is the link itself, as
  // found on PATH.
  EXPECT_EQ(r["aoo"], tmp.pfad() / "c" / "soffice");
  if (systemDa) EXPECT_EQ(r["lo"], system);
  r = suche(leer.string());
  if (systemDa) EXPECT_EQ(r["lo"], system);
  EXPECT_EQ(r.count("aoo"), 0u);
}

// A stand-in for soffice: a shell script that records its arguments and
// working folder and then behaves as told.
fs::path fakeSoffice(const fs::path& ordner, const std::string& verhalten) {
  fs::path skript = ordner / "soffice";
  std::string d = ordner.string();
  // The script reads its arguments the way soffice does: the word after the convert option is the
  // filter, the word after the outdir option is the folder, and the last one is the input.
  // "docx:MS Word 2007 XML" with Rechnung.doc makes ext "docx" and ziel "<outdir>/Rechnung.docx".
  // Both dash styles are accepted. The given behaviour runs last and can use $ziel. rechte.txt is
  // the last record made before it, so tests wait for that file to know the script is under way.
  test::schreibe(skript,
                 "#!/bin/sh\n"
                 ": > '" + d + "/argumente.txt'\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + d + "/argumente.txt'; done\n"
                 "pwd > '" + d + "/pwd.txt'\n"
                 "prev=; for a in \"$@\"; do case \"$prev\" in --convert-to|-convert-to) filter=$a;; "
                 "--outdir|-outdir) outdir=$a;; esac; prev=$a; last=$a; done\n"
                 "stat -c %a \"$last\" > '" + d + "/rechte.txt'\n"
                 "ext=${filter%%:*}; base=${last##*/}; stem=${base%.*}; ziel=\"$outdir/$stem.$ext\"\n" +
                     verhalten + "\n");
  fs::permissions(skript, fs::perms::owner_all);
  return skript;
}

// The size matters: 4096 bytes are accepted as a result, while a file of 99 bytes is treated as no
// file at all in EngineFailuresBecomeTheirAnswers.
const std::string SCHREIBT = "head -c 4096 /dev/zero | tr '\\0' x > \"$ziel\"";

std::vector<std::string> zeilen(const fs::path& datei) {
  std::vector<std::string> r;
  std::istringstream ein(test::lies(datei));
  for (std::string z; std::getline(ein, z);) r.push_back(z);
  return r;
}

// Both engines point to the same script, so any difference between the recorded command lines
// comes from the runner: two dashes for LibreOffice, one for OpenOffice, and a separate profile
// folder for each. The order of the arguments is compared too.
TEST(Soffice, ExactCommandLineForBothSuites) {
  test::TempOrdner tmp;
  fs::path daten = tmp.pfad() / "Daten Ä";
  fs::path arbeit = tmp.pfad() / "arbeit";
  fs::create_directories(arbeit);
  fs::path skript = fakeSoffice(tmp.pfad(), SCHREIBT);
  Soffice s(daten, [&] { return SofficeListe{{"lo", skript}, {"aoo", skript}}; });
  // The pause lies between two looks for the output file. One millisecond keeps the tests quick
  // without changing the number of looks.
  s.fristen.pause = 1ms;
  test::schreibe(arbeit / "Rechnung.doc", "x");

  auto r = s.umwandeln("lo", (arbeit / "Rechnung.doc").string(), "docx");
  ASSERT_EQ(r.fehler, "");
  EXPECT_EQ(r.datei, (arbeit / "Rechnung.docx").string());
  const std::string url = "-env:UserInstallation=" + dateiURL((daten / "Profil-LibreOffice").string());
  // The expected URL is built with dateiURL, the same function the runner may use. This check pins
  // the escaped text on its own, so an error in that function can't cancel itself out.
  EXPECT_NE(url.find("Daten%20%C3%84/Profil-LibreOffice"), std::string::npos);
  EXPECT_EQ(zeilen(tmp.pfad() / "argumente.txt"),
            (std::vector<std::string>{url, "--headless", "--invisible", "--nologo", "--nodefault", "--nolockcheck",
                                      "--norestore", "--nofirststartwizard", "--convert-to",
                                      "docx:MS Word 2007 XML", "--outdir", arbeit.string(),
                                      (arbeit / "Rechnung.doc").string()}));
  EXPECT_EQ(zeilen(tmp.pfad() / "pwd.txt"), std::vector<std::string>{arbeit.string()});
  EXPECT_TRUE(fs::is_directory(daten / "Profil-LibreOffice"));
  // The data folder did not exist before the run. The runner creates it together with the profile
  // folder, which must be open to its owner only.
  EXPECT_EQ(fs::status(daten / "Profil-LibreOffice").permissions() & fs::perms::all, fs::perms::owner_all);

  ASSERT_EQ(s.umwandeln("aoo", (arbeit / "Rechnung.doc").string(), "xlsx").fehler, "");
  EXPECT_EQ(zeilen(tmp.pfad() / "argumente.txt"),
            (std::vector<std::string>{"-env:UserInstallation=" + dateiURL((daten / "Profil-OpenOffice").string()),
                                      "-headless", "-invisible", "-nologo", "-nodefault", "-nolockcheck",
                                      "-norestore", "-nofirststartwizard", "-convert-to",
                                      "xlsx:Calc MS Excel 2007 XML", "-outdir", arbeit.string(),
                                      (arbeit / "Rechnung.doc").string()}));
  for (const char* ziel : {"pdf", "odt", "ods"}) {
    ASSERT_EQ(s.umwandeln("lo", (arbeit / "Rechnung.doc").string(), ziel).fehler, "");
    // Index 9 is the value after the convert option: the profile URL is 0, seven switches follow,
    // and the option itself is 8. For these targets the extension stands alone, without a filter
    // name after a colon.
    EXPECT_EQ(zeilen(tmp.pfad() / "argumente.txt").at(9), ziel);
  }
}

TEST(Soffice, FailureMessages) {
  test::TempOrdner tmp;
  fs::path ein = tmp.pfad() / "Rechnung.docx";
  test::schreibe(ein, "x");
  auto mit = [&](const std::string& verhalten) {
    fs::path skript = fakeSoffice(tmp.pfad(), verhalten);
    // The script path is captured by value because the lambda lives on inside the returned runner,
    // after the local variable is gone.
    auto s = std::make_unique<Soffice>(tmp.pfad(), [skript] { return SofficeListe{{"lo", skript}}; });
    s->fristen.pause = 1ms;
    return s;
  };
  {
    auto s = mit("i=0; while [ $i -lt 400 ]; do printf y; i=$((i+1)); done; exit 3");
    auto r = s->umwandeln("lo", ein.string(), "pdf");
    // The script prints 400 characters and 300 arrive, so converter output is cut before it goes
    // into a message. A non-zero exit status is named in brackets.
    EXPECT_EQ(r.fehler, "LibreOffice hat keine Datei erzeugt (exit status 3) " + std::string(300, 'y'));
  }
  {
    auto s = mit("echo '  nichts zu tun  '; exit 0");
    // With exit status 0 there is no bracket; a full stop follows instead, and the output is
    // trimmed at both ends. Ending normally without a file still counts as a failure.
    EXPECT_EQ(s->umwandeln("lo", ein.string(), "pdf").fehler, "LibreOffice hat keine Datei erzeugt. nichts zu tun");
  }
  {
    auto s = mit(SCHREIBT);
    // The finder returned a list, but without this engine. That is reported as not installed, in
    // contrast to the next case, where the engine is listed and its program can't be started.
    EXPECT_EQ(s->umwandeln("aoo", ein.string(), "pdf").fehler, "OpenOffice ist auf diesem Rechner nicht installiert.");
  }
  {
    Soffice s(tmp.pfad(), [&] { return SofficeListe{{"lo", tmp.pfad() / "fehlt" / "soffice"}}; });
    EXPECT_EQ(s.umwandeln("lo", ein.string(), "pdf").fehler,
              "LibreOffice ließ sich nicht starten: No such file or directory");
  }
}

TEST(Soffice, WaitsForTheFileAfterTheRun) {
  test::TempOrdner tmp;
  fs::path ein = tmp.pfad() / "Rechnung.docx";
  test::schreibe(ein, "x");
  auto mit = [&](const std::string& verhalten) {
    fs::path skript = fakeSoffice(tmp.pfad(), verhalten);
    auto s = std::make_unique<Soffice>(tmp.pfad(), [skript] { return SofficeListe{{"lo", skript}}; });
    s->fristen.pause = 100ms;
    return s;
  };
  {
    // The converter has ended, a child of it writes the file a little later.
    auto s = mit("( sleep 0.3; " + SCHREIBT + " ) > /dev/null 2>&1 &\nexit 0");
    auto r = s->umwandeln("lo", ein.string(), "pdf");
    EXPECT_EQ(r.fehler, "");
    EXPECT_EQ(r.datei, (tmp.pfad() / "Rechnung.pdf").string());
    EXPECT_EQ(fs::file_size(tmp.pfad() / "Rechnung.pdf"), 4096u);
    // The next block expects a run without a result, so the PDF from this one must not be lying in
    // the folder.
    fs::remove(tmp.pfad() / "Rechnung.pdf");
  }
  {
    // A failed run without a file is given up after the sixth look, not the sixtieth.
    auto s = mit("exit 3");
    auto start = std::chrono::steady_clock::now();
    auto r = s->umwandeln("lo", ein.string(), "pdf");
    auto dauer = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.fehler, "LibreOffice hat keine Datei erzeugt (exit status 3) ");
    // Six looks have five pauses of 100 ms between them, which gives the lower bound of 500 ms.
    // Sixty looks would take about 5.9 s and break the upper bound of 3 s.
    EXPECT_GE(dauer, 500ms);
    EXPECT_LT(dauer, 3s);
  }
}

TEST(Soffice, HangingRunIsEndedWithItsChildrenAfterTheLimit) {
  test::TempOrdner tmp;
  fs::path ein = tmp.pfad() / "Rechnung.docx";
  test::schreibe(ein, "x");
  // The shell starts a child, notes its process id and waits. Killing only the shell would leave
  // the sleep running, which is what the check at the end looks for.
  fs::path skript = fakeSoffice(tmp.pfad(), "sleep 30 & echo $! > '" + tmp.pfad().string() + "/kind.txt'; wait");
  Soffice s(tmp.pfad(), [&] { return SofficeListe{{"lo", skript}}; });
  s.fristen.lauf = 300ms;
  s.fristen.pause = 1ms;
  auto start = std::chrono::steady_clock::now();
  auto r = s.umwandeln("lo", ein.string(), "pdf");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // Only the beginning is compared, because output of the converter may follow the bracket.
  EXPECT_EQ(r.fehler.rfind("LibreOffice hat keine Datei erzeugt (Zeitüberschreitung)", 0), 0u) << r.fehler;
  pid_t kind = static_cast<pid_t>(std::stol(test::lies(tmp.pfad() / "kind.txt")));
  // The child belonged to the killed group; give the kernel a moment to reap it.
  bool weg = false;
  for (int i = 0; i < 100 && !weg; ++i) {
    // Signal 0 only asks whether the process exists, and it also succeeds for a zombie. The state
    // letter follows the closing bracket of the name in /proc/<pid>/stat, so ") Z" means the child
    // is dead and merely waits to be reaped. The loop allows about one second for this.
    weg = ::kill(kind, 0) != 0 || test::lies("/proc/" + std::to_string(kind) + "/stat").find(") Z") != std::string::npos;
    if (!weg) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(weg);
}

TEST(Soffice, CancelEndsTheRunningConversion) {
  test::TempOrdner tmp;
  fs::path ein = tmp.pfad() / "Rechnung.docx";
  test::schreibe(ein, "x");
  fs::path skript = fakeSoffice(tmp.pfad(), "sleep 30");
  Soffice s(tmp.pfad(), [&] { return SofficeListe{{"lo", skript}}; });
  s.fristen.pause = 1ms;
  std::string fehler;
  std::thread lauf([&] { fehler = s.umwandeln("lo", ein.string(), "pdf").fehler; });
  // Cancelling before the process exists would have nothing to end, so the test waits up to 5 s
  // for the script's last record.
  for (int i = 0; i < 500 && !fs::exists(tmp.pfad() / "rechte.txt"); ++i) std::this_thread::sleep_for(10ms);
  auto start = std::chrono::steady_clock::now();
  s.abbrechen();
  // The thread writes fehler, so the text may be read only after the join.
  lauf.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_NE(fehler.find("LibreOffice hat keine Datei erzeugt (signal: "), std::string::npos) << fehler;
  s.abbrechen();  // nothing running: nothing happens
}

TEST(Soffice, ConverterInheritsNoFilesOfTheHost) {
  test::TempOrdner tmp;
  int fd = ::open((tmp.pfad() / "offen").c_str(), O_WRONLY | O_CREAT, 0600);  // no close-on-exec
  ASSERT_GE(fd, 0);
  // dup2 yields a descriptor without close-on-exec, so a plain fork and exec would hand it on. The
  // number 200 is far above what the shell opens itself, which makes it easy to tell apart in the
  // listing.
  ASSERT_EQ(::dup2(fd, 200), 200);
  plattform::Prozess p;
  ASSERT_EQ(p.starte("/bin/sh", {"-c", "ls /proc/$$/fd"}, tmp.pfad()), "");
  ASSERT_TRUE(p.warte(5000ms));
  std::set<std::string> offen;
  std::istringstream ein(p.ausgabe());
  for (std::string z; ein >> z;) offen.insert(z);
  ::close(200);
  ::close(fd);
  EXPECT_EQ(offen.count("200"), 0u) << p.ausgabe();
  // Descriptor 1 has to be listed. It proves that the listing worked, since an empty output would
  // pass the check on 200 as well.
  EXPECT_EQ(offen.count("1"), 1u) << p.ausgabe();
  EXPECT_EQ(p.fehler(), "");
}

// The host with a scripted soffice as its only engine, and a private
// temporary folder so every "kvx-" folder can be seen.
struct SkriptHost {
  // The order of the members matters: temp and tmpdir are built from tmp, so it must come first.
  // Members are destroyed in reverse, so host and soffice are gone before the folder they work in.
  test::TempOrdner tmp;
  fs::path temp = tmp.pfad() / "temp";
  test::Umgebung tmpdir{"TMPDIR", (tmp.pfad() / "temp").string()};
  std::unique_ptr<test::TestHost> host;
  std::shared_ptr<Soffice> soffice;
  // Counts how often the runner asks for the installed programs, so a test can tell whether a
  // request needed the engines at all.
  std::shared_ptr<std::atomic<int>> suchen = std::make_shared<std::atomic<int>>(0);

  SkriptHost(const std::string& verhalten, const std::string& motor = "lo") {
    fs::create_directories(temp);
    fs::path skript = fakeSoffice(tmp.pfad(), verhalten);
    // A lambda with [=] would reach the member through the this pointer. The local copy makes it
    // share ownership of the counter instead, so it does not depend on this object's lifetime.
    auto zaehler = suchen;
    soffice = std::make_shared<Soffice>(tmp.pfad() / "daten", [=] {
      ++*zaehler;
      return SofficeListe{{motor, skript}};
    });
    soffice->fristen.pause = 1ms;
    soffice->fristen.lauf = 2s;
    fs::create_directories(tmp.pfad() / "daten");
    host = std::make_unique<test::TestHost>(tmp.pfad() / "daten");
    // ohneCom() returns a reference to an object that is not ours to delete, hence the shared_ptr
    // with an empty deleter. The engines are connected before the host starts, so the first
    // request already finds them.
    officeAnbindenMit(host->d(), std::shared_ptr<ComFabrik>(&ohneCom(), [](ComFabrik*) {}), soffice);
    host->starte();
  }
  bool tempLeer() { return fs::is_empty(temp); }
};

TEST(PdfRoute, RequestChecksAndHeadersOverHttp) {
  SkriptHost h(SCHREIBT);
  struct Fall {
    const char* name;
    std::string route;
    std::string body;
    int status;
    std::string fehler;
  };
  // The limit is 50 * 1024 * 1024 = 52428800 bytes. One byte more is refused here, and exactly
  // that many pass further down. An empty body and one that is too large share the same message.
  const Fall faelle[] = {
      {"kein Typ", "api/pdf", "x", 400,
       "Dieses Dateiformat wird nicht unterstützt. Möglich sind .docx, .doc, .odt, .rtf, .xlsx, .xls und .ods."},
      {"pdf", "api/pdf?typ=pdf", "x", 400,
       "Dieses Dateiformat wird nicht unterstützt. Möglich sind .docx, .doc, .odt, .rtf, .xlsx, .xls und .ods."},
      {"leer", "api/pdf?typ=docx", "", 400, "Die Datei ist leer oder größer als 50 MB."},
      {"50 MB + 1", "api/lesekopie?typ=doc", std::string(52428801, 'a'), 400,
       "Die Datei ist leer oder größer als 50 MB."},
  };
  for (const auto& f : faelle) {
    auto r = h.host->post(f.route, f.body);
    ASSERT_TRUE(r) << f.name;
    EXPECT_EQ(r->status, f.status) << f.name;
    EXPECT_EQ(nlohmann::json::parse(r->body).value("fehler", ""), f.fehler) << f.name;
    EXPECT_TRUE(h.tempLeer()) << f.name;
  }
  // Refused requests do not need the engine status.
  EXPECT_EQ(h.suchen->load(), 0);
  auto get = h.host->get("api/pdf?typ=docx");
  EXPECT_EQ(get->status, 405);
  EXPECT_EQ(get->body, "nur POST\n");

  // Exactly 50 MB passes; DOCM in capitals is converted as a .docx.
  auto r = h.host->post("api/pdf?typ=DOCM", std::string(52428800, 'a'));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  // These are the 4096 bytes of the script, so the body is the converted file itself and not a
  // description of it.
  EXPECT_EQ(r->body.size(), 4096u);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(r->get_header_value("X-Motor"), "lo");
  EXPECT_EQ(r->get_header_value("X-Motor-Name"), "LibreOffice");
  EXPECT_EQ(r->get_header_value("X-Format"), "pdf");
  EXPECT_FALSE(r->has_header("X-Layout"));
  // One full conversion, from the choice of engine to the run, costs a single search for programs.
  EXPECT_EQ(h.suchen->load(), 1);
  auto args = zeilen(h.tmp.pfad() / "argumente.txt");
  // The converter sees a fixed file name whose extension follows the mapped type, so "DOCM"
  // arrives as .docx. The next line shows that the input can be read by its owner only while the
  // run lasts.
  EXPECT_EQ(fs::path(args.back()).filename(), "Rechnung.docx");
  EXPECT_EQ(test::lies(h.tmp.pfad() / "rechte.txt"), "600\n");
  EXPECT_TRUE(h.tempLeer());

  // An unknown creator is sent as an empty header (the HTTP client drops
  // those, so this is read from the dispatcher's answer).
  Anfrage roh;
  roh.methode = "POST";
  roh.pfad = "/" + h.host->d().token + "/api/pdf";
  roh.parameter.emplace("typ", "rtf");
  roh.kopf["Host"] = HOST_KOPF;
  roh.body = test::rtf("R", "Riched20 10.0");
  auto a = bediene(h.host->d(), roh);
  EXPECT_EQ(a.status, 200);
  // The count comes first because operator[] would insert an empty entry, and the comparison below
  // would then pass even without the header.
  ASSERT_EQ(a.kopf.count("X-Ersteller"), 1u);
  EXPECT_EQ(a.kopf["X-Ersteller"], "");

  // A Word document on a machine with LibreOffice only.
  r = h.host->post("api/pdf?typ=docx", test::docx("R", "Microsoft Office Word"));
  EXPECT_EQ(r->get_header_value("X-Ersteller"), "ms");
  // The creator class is "ms" but "lo" did the work, so the deviation from the engine choice
  // appears as this header. When nothing deviates the header is left out, not sent with another
  // value.
  EXPECT_EQ(r->get_header_value("X-Layout"), "abweichend");
  // A reading copy never reports a different layout.
  r = h.host->post("api/lesekopie?typ=xlsx", test::xlsx("R", "Microsoft Excel"));
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("X-Format"), "xlsx");
  EXPECT_EQ(r->get_header_value("X-Ersteller"), "ms");
  EXPECT_FALSE(r->has_header("X-Layout"));
  EXPECT_TRUE(h.tempLeer());
}

// The target of a reading copy depends on the engine: with OpenOffice an .xls becomes .ods,
// whereas LibreOffice makes .xlsx from it. X-Format has to name the format really produced, and
// the recorded command line confirms it.
TEST(PdfRoute, ReadingCopyWithOpenOfficeOnly) {
  SkriptHost h(SCHREIBT, "aoo");
  auto r = h.host->post("api/lesekopie?typ=xls", "D0CF11E0 xls");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->get_header_value("X-Motor"), "aoo");
  EXPECT_EQ(r->get_header_value("X-Motor-Name"), "OpenOffice");
  EXPECT_EQ(r->get_header_value("X-Format"), "ods");
  EXPECT_FALSE(r->has_header("X-Layout"));
  EXPECT_EQ(zeilen(h.tmp.pfad() / "argumente.txt").at(9), "ods");
}

TEST(PdfRoute, EngineFailuresBecomeTheirAnswers) {
  {
    // The script succeeds and writes a file, but 99 bytes are too few to count. This is answered
    // with 500, unlike a timeout or a missing engine, which both give 422.
    SkriptHost h("head -c 99 /dev/zero | tr '\\0' x > \"$ziel\"");
    auto r = h.host->post("api/pdf?typ=odt", test::odf("odt", "R", "LibreOffice"));
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(nlohmann::json::parse(r->body)["fehler"], "LibreOffice hat keine Datei erzeugt.");
    EXPECT_TRUE(h.tempLeer());
  }
  {
    SkriptHost h("sleep 30");
    h.soffice->fristen.lauf = 200ms;
    auto r = h.host->post("api/pdf?typ=rtf", test::rtf("R", ""));
    EXPECT_EQ(r->status, 422);
    std::string f = nlohmann::json::parse(r->body)["fehler"];
    EXPECT_NE(f.find("Zeitüberschreitung"), std::string::npos) << f;
    EXPECT_TRUE(h.tempLeer());
  }
  {
    // No engine for the type at all.
    test::TempOrdner tmp;
    test::TestHost host(tmp.pfad());
    // A finder with an empty list is a machine without any office suite. The request itself is
    // valid, so the answer is 422 with advice for the user, not 400.
    auto soffice = std::make_shared<Soffice>(tmp.pfad(), [] { return SofficeListe{}; });
    officeAnbindenMit(host.d(), std::shared_ptr<ComFabrik>(&ohneCom(), [](ComFabrik*) {}), soffice);
    host.starte();
    auto r = host.post("api/pdf?typ=docx", "x");
    EXPECT_EQ(r->status, 422);
    EXPECT_EQ(nlohmann::json::parse(r->body)["fehler"],
              "Auf diesem Rechner ist kein passendes Office installiert (Microsoft Office, LibreOffice oder "
              "OpenOffice). Bitte die PDF/A selbst speichern und mit gleichem Namen dazulegen.");
  }
}

TEST(PdfRoute, ShutdownHooksSeeTheBusyWorkerAndCancelTheRun) {
  SkriptHost h("sleep 30");
  // Raised far above the 2 s of SkriptHost, so that the time limit can't end the run before the
  // cancel does.
  h.soffice->fristen.lauf = 60s;
  Dienst& d = h.host->d();
  // Connecting the engines has to fill both hooks. They are checked first because calling an empty
  // std::function throws.
  ASSERT_TRUE(d.anbindung.officeBeschaeftigt && d.anbindung.sofficeAbbrechen);
  EXPECT_FALSE(d.anbindung.officeBeschaeftigt());
  int status = 0;
  std::string body;
  std::thread anfrage([&] {
    if (auto r = h.host->post("api/pdf?typ=docx", "x")) {
      status = r->status;
      body = r->body;
    }
  });
  // A busy machine may take a while to start the script: wait for it generously.
  for (int i = 0; i < 3000 && !d.anbindung.officeBeschaeftigt(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(d.anbindung.officeBeschaeftigt());
  // The script has started once it wrote its arguments.
  for (int i = 0; i < 3000 && !fs::exists(h.tmp.pfad() / "rechte.txt"); ++i) std::this_thread::sleep_for(10ms);
  auto start = std::chrono::steady_clock::now();
  // The cancel must reach the script, not just the waiting request. The request then finishes as a
  // normal failure with status 422, its folder is removed and the worker is idle again.
  d.anbindung.sofficeAbbrechen();
  anfrage.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(status, 422);
  EXPECT_NE(body.find("LibreOffice hat keine Datei erzeugt (signal: "), std::string::npos) << body;
  EXPECT_FALSE(d.anbindung.officeBeschaeftigt());
  EXPECT_TRUE(h.tempLeer());
}

// Real LibreOffice: every format becomes a PDF, and the old formats become
// modern reading copies. One test, so only one soffice runs at a time; the
// data folder (and with it the soffice profile) lives in the build folder and
// is reused by later runs.
TEST(EchtesLibreOffice, ConvertsEveryFormatOverHttp) {
  const fs::path daten = fs::absolute("soffice-testdaten");
  fs::create_directories(daten);
  test::TempOrdner tmp;
  test::Umgebung tmpdir{"TMPDIR", tmp.pfad().string()};
  test::TestHost host(daten);
  officeAnbinden(host.d());
  host.d().office->soffice().fristen.pause = 100ms;
  host.starte();

  // .doc and .xls fixtures are made from the readable sources first.
  Soffice vorbereitung(daten);
  fs::path quelle = tmp.pfad() / "quelle";
  fs::create_directories(quelle);
  test::schreibe(quelle / "Alt.rtf", test::rtf("Rechnung 2024-017 als doc", "Riched20 10.0"));
  test::schreibe(quelle / "Alt.ods", test::odf("ods", "Rechnung 2024-018 als xls", "LibreOffice"));
  ASSERT_EQ(vorbereitung.umwandeln("lo", (quelle / "Alt.rtf").string(), "doc").fehler, "");
  ASSERT_EQ(vorbereitung.umwandeln("lo", (quelle / "Alt.ods").string(), "xls").fehler, "");
  const std::string doc = test::lies(quelle / "Alt.doc"), xls = test::lies(quelle / "Alt.xls");
  fs::remove_all(quelle);

  struct Fall {
    const char* name;
    std::string route;
    std::string body;
    const char* ersteller;
    // Expected presence of the X-Layout header. It is true only for PDFs of files from Word or
    // Excel, because LibreOffice is the engine here. Reading copies have it false throughout.
    bool abweichend;
    const char* format;
  };
  const Fall faelle[] = {
      {"docx von Word", "api/pdf?typ=docx", test::docx("Rechnung 2024-011", "Microsoft Office Word"), "ms", true, "pdf"},
      {"odt von LibreOffice", "api/pdf?typ=odt", test::odf("odt", "Rechnung 2024-012", "LibreOffice/7.4"), "lo", false, "pdf"},
      {"xlsx von Excel", "api/pdf?typ=xlsx", test::xlsx("Rechnung 2024-013", "Microsoft Excel"), "ms", true, "pdf"},
      {"ods unbekannt", "api/pdf?typ=ods", test::odf("ods", "Rechnung 2024-014", ""), "", false, "pdf"},
      {"rtf Riched20", "api/pdf?typ=rtf", test::rtf("Rechnung 2024-015", "Riched20 10.0.19041"), "", false, "pdf"},
      // LibreOffice does not name itself inside the binary formats it writes.
      {"Lesekopie doc", "api/lesekopie?typ=doc", doc, "", false, "docx"},
      {"Lesekopie xls", "api/lesekopie?typ=xls", xls, "", false, "xlsx"},
      {"Lesekopie rtf", "api/lesekopie?typ=rtf", test::rtf("Rechnung 2024-016", ""), "", false, "docx"},
  };
  for (const auto& f : faelle) {
    auto r = host.post(f.route, f.body);
    ASSERT_TRUE(r) << f.name;
    ASSERT_EQ(r->status, 200) << f.name << ": " << r->body;
    EXPECT_EQ(r->get_header_value("X-Motor"), "lo") << f.name;
    EXPECT_EQ(r->get_header_value("X-Motor-Name"), "LibreOffice") << f.name;
    EXPECT_EQ(r->get_header_value("X-Ersteller"), f.ersteller) << f.name;
    EXPECT_EQ(r->has_header("X-Layout"), f.abweichend) << f.name;
    EXPECT_EQ(r->get_header_value("X-Format"), f.format) << f.name;
    if (std::string(f.format) == "pdf") {
      // The signature at the very start tells a real PDF from an error text that was sent with
      // status 200.
      EXPECT_EQ(r->body.rfind("%PDF-", 0), 0u) << f.name;
    } else {
      // A docx and an xlsx are both ZIP archives, so the main part inside is what shows that the
      // right format was written.
      const char* teil = std::string(f.format) == "docx" ? "word/document.xml" : "xl/workbook.xml";
      EXPECT_TRUE(zipDatei(r->body, teil).has_value()) << f.name;
    }
    // This runs after each request, so a leftover work folder is blamed on the case that left it.
    // Only names starting with "kvx-" count; other entries in the temporary folder are ignored.
    for (const auto& e : fs::directory_iterator(tmp.pfad()))
      EXPECT_NE(e.path().filename().string().rfind("kvx-", 0), 0u) << f.name << ": " << e.path();
  }
  EXPECT_TRUE(fs::is_directory(daten / "Profil-LibreOffice"));
}

}  // namespace
}  // namespace tarvelo
