// INPUT and OUTPUT: names, folder checks, readiness, and the filing routes,
// including moves across file systems and 50 parallel stores of one name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "filing/ablage.h"
#include "filing/ablage_api.h"
#include "office_http.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using test::lies;
using test::schreibe;

// A filing record over temporary folders: program folder, home, data folder.
struct Ablage {
  // Declared first because the paths below are built from it. Members are destroyed in reverse
  // order, so the folder also outlives the record that works in it.
  test::TempOrdner tmp;
  fs::path programm = tmp.pfad() / "prog" / "tarvelo";
  fs::path heim = tmp.pfad() / "heim";
  fs::path daten = tmp.pfad() / "daten";
  // Stands in for the process environment: the record's lookups end here, so a test sets variables
  // without touching the real ones.
  std::map<std::string, std::string> env;
  bool ausZip = false;
  std::vector<std::string> log, gezeigt;
  // Built on the first record() call, not in the constructor, so a test can still change programm,
  // env or ausZip before the record sees them.
  std::unique_ptr<AblageOrdner> ab;

  // Sets up the good case, with a writable program folder, a home and a data folder. Each test
  // then breaks just the part it is about.
  Ablage() {
    fs::create_directories(programm.parent_path());
    fs::create_directories(heim);
    fs::create_directories(daten);
    schreibe(programm, "#!");
  }
  // The three paths are copied at this moment, while the callbacks capture this and read env and
  // ausZip when they are called. The fixture must therefore stay at its address and outlive every
  // record built from the result.
  AblageUmgebung umgebung() {
    AblageUmgebung u;
    u.programmDatei = programm;
    u.heimOrdner = heim;
    u.ordnerDatei = daten / "ordner.json";
    u.ausZipGestartet = [this] { return ausZip; };
    // A missing variable comes back as an empty string, so the record cannot tell unset from
    // empty.
    u.umgebung = [this](const char* n) {
      auto it = env.find(n);
      return it == env.end() ? std::string{} : it->second;
    };
    u.protokoll = [this](const std::string& t) { log.push_back(t); };
    u.zeigeOrdner = [this](const std::string& o) { gezeigt.push_back(o); };
    // Does nothing, so no test starts a program on the machine it runs on.
    u.oeffneStandard = [](const std::string&) {};
    return u;
  }
  // Changing programm or heim after the first call has no effect, since the record already holds
  // its own copies. Changing what lies on disk at those paths does.
  AblageOrdner& record() {
    if (!ab) ab = std::make_unique<AblageOrdner>(umgebung());
    return *ab;
  }
  fs::path basis() { return programm.parent_path(); }

  // Hands the request straight to ablageAPI, without a server or socket, so status, headers and
  // body can be checked on the returned object.
  Antwort rufe(const std::string& route, const std::string& methode = "GET",
               std::multimap<std::string, std::string> parameter = {}, std::string body = {}) {
    Anfrage a;
    a.methode = methode;
    a.route = route;
    a.parameter = std::move(parameter);
    a.body = std::move(body);
    return ablageAPI(record(), a);
  }
  // An empty ziel is left out altogether, so the route sees a request without that parameter
  // rather than one with an empty value.
  Antwort speichere(const std::string& name, const std::string& body, const std::string& ziel = "") {
    std::multimap<std::string, std::string> p{{"name", name}};
    if (!ziel.empty()) p.emplace("ziel", ziel);
    return rufe("api/ausgang", "POST", p, body);
  }
};

// Gives an empty string when the answer has no "fehler" field. A body that is not JSON makes parse
// throw, so this suits JSON answers only.
std::string fehlerVon(const Antwort& a) { return nlohmann::json::parse(a.body).value("fehler", ""); }

// The mask keeps the setuid, setgid and sticky bits next to the nine access bits, so a stray
// special bit fails a comparison too. If stat fails, the zeroed struct gives 0, which matches none
// of the expected modes.
unsigned rechte(const fs::path& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// "/AblageNeu" begins with the same characters as "/Ablage" but is another component, so a plain
// prefix comparison would wrongly accept it. "/ÄRGER" against "/ärger" needs case folding beyond
// ASCII, and "/Ablage/../Ablage/x" needs the dots resolved first. A folder counts as inside
// itself.
TEST(Ordnerpruefung, InnerhalbComparesWholeComponentsIgnoringCase) {
  struct Fall {
    const char *a, *b;
    bool drin;
  } faelle[] = {
      {"/Ablage/OUTPUT", "/ablage", true},  {"/ablage", "/Ablage", true},
      {"/AblageNeu", "/Ablage", false},     {"/Ablage/../Ablage/x", "/ablage/", true},
      {"/ÄRGER/input", "/ärger", true},     {"/a/b", "/a/b/c", false},
      {"/x", "/", true},                    {"/a//b/./c", "/A/B", true},
  };
  for (const auto& f : faelle) EXPECT_EQ(innerhalb(f.a, f.b), f.drin) << f.a << " in " << f.b;
}

// pruefeOrdner returns a cleaned path and an error text, and both can be set: a missing folder
// that may not be created gives its path together with ORDNER_FEHLT. The other failures leave the
// path empty.
TEST(Ordnerpruefung, PruefeOrdner) {
  test::TempOrdner tmp;
  const std::string t = tmp.pfad().string();
  schreibe(tmp.pfad() / "datei.txt", "x");
  fs::create_directories(tmp.pfad() / "da");
  // A link to itself. The entry exists but resolving it fails, which gives a path that is neither
  // a file, nor a folder, nor simply missing.
  fs::create_symlink("schleife", tmp.pfad() / "schleife");
  struct Fall {
    std::string pfad;
    // Whether a missing folder may be created. Only the "angelegt/tief" row both sets it and
    // succeeds.
    bool anlegen;
    std::string sauber, fehler;
  } faelle[] = {
      {"  \"" + t + "/da\"  ", false, t + "/da", ""},
      {t + "//da/./x/..", false, t + "/da", ""},
      {"", false, "", "Bitte einen Ordner angeben."},
      {" \"\" ", false, "", "Bitte einen Ordner angeben."},
      {"Rechnungen\\INPUT", false, "",
       "Bitte einen vollständigen Pfad angeben, z. B. D:\\Rechnungen\\INPUT oder \\\\server\\freigabe\\INPUT."},
      {t + "/neu/", false, t + "/neu", ORDNER_FEHLT},
      // Full path by its form, but nothing such exists where paths use "/".
      {"\\\\server\\freigabe\\INPUT", true, "",
       "„\\\\server\\freigabe\\INPUT“ ist nicht erreichbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden?"},
      {t + "/datei.txt", false, "", "„" + t + "/datei.txt“ ist eine Datei, kein Ordner."},
      {t + "/schleife", false, "",
       "„" + t + "/schleife“ ist nicht erreichbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden?"},
      {t + "/datei.txt/unter", true, "",
       "„" + t + "/datei.txt/unter“ ist nicht erreichbar oder nicht beschreibbar. Bei Netzlaufwerken: Ist das "
       "Laufwerk verbunden und hast du Schreibrechte?"},
      {t + "/angelegt/tief", true, t + "/angelegt/tief", ""},
  };
  // All rows share one temporary folder, so what one row creates is there for the rows after it.
  for (const auto& f : faelle) {
    auto r = pruefeOrdner(f.pfad, f.anlegen);
    EXPECT_EQ(r.fehler, f.fehler) << f.pfad;
    EXPECT_EQ(r.pfad, f.sauber) << f.pfad;
  }
  EXPECT_TRUE(fs::is_directory(tmp.pfad() / "angelegt" / "tief"));
  // The "neu" row ran without permission to create, so the missing folder was reported and must
  // still be missing.
  EXPECT_FALSE(fs::exists(tmp.pfad() / "neu"));
  // The write test leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(tmp.pfad() / "angelegt" / "tief"));
  EXPECT_TRUE(beschreibbar(t + "/da"));
  EXPECT_FALSE(beschreibbar(t + "/datei.txt"));
}

// The plain case: INPUT and OUTPUT with its three subfolders appear beside the program, and the
// chosen base is logged once.
TEST(Bereit, ProgramFolderWritable) {
  Ablage a;
  auto r = a.record().bereit();
  ASSERT_EQ(r.fehler, "");
  EXPECT_EQ(r.pfad, a.basis().string());
  EXPECT_FALSE(a.record().umgeleitet);
  EXPECT_EQ(a.log, std::vector<std::string>{"Ablage: " + a.basis().string()});
  for (const char* o : {"INPUT", "OUTPUT", "OUTPUT/Originale", "OUTPUT/Prüfberichte", "OUTPUT/Vorlagen"}) {
    EXPECT_TRUE(fs::is_directory(a.basis() / o)) << o;
    EXPECT_EQ(rechte(a.basis() / o), 0755u) << o;
  }
  EXPECT_EQ(a.record().in(), (a.basis() / "INPUT").string());
  EXPECT_EQ(a.record().aus(), (a.basis() / "OUTPUT").string());
  a.record().bereit();
  EXPECT_EQ(a.log.size(), 1u);  // found once, kept for the process
}

TEST(Bereit, RedirectedBaseFolders) {
  // The suffix the log line carries when the base was moved away from the program folder.
  const std::string UMGELEITET = " (umgeleitet, neben dem Programm nicht beschreibbar)";
  {
    // Program folder unusable (its parent is a file).
    Ablage a;
    // A regular file where a folder is needed makes creating anything below it fail, even for
    // root. Taking away write permission would not stop root.
    schreibe(a.tmp.pfad() / "block", "x");
    // Must come before the first record() call, which copies the path.
    a.programm = a.tmp.pfad() / "block" / "tarvelo";
    auto r = a.record().bereit();
    ASSERT_EQ(r.fehler, "");
    fs::path doku = a.heim / "Documents" / "Tarvelo";
    EXPECT_EQ(r.pfad, doku.string());
    EXPECT_TRUE(a.record().umgeleitet);
    EXPECT_EQ(a.log, std::vector<std::string>{"Ablage: " + doku.string() + UMGELEITET});
    EXPECT_TRUE(fs::is_directory(doku / "OUTPUT" / "Vorlagen"));
  }
  {
    // Started from an archive: the program folder is not even tried.
    Ablage a;
    // The program folder is writable here, so the redirect can only come from this flag. The
    // missing INPUT beside the program shows that nothing was tried there.
    a.ausZip = true;
    auto r = a.record().bereit();
    EXPECT_EQ(r.pfad, (a.heim / "Documents" / "Tarvelo").string());
    EXPECT_TRUE(a.record().umgeleitet);
    EXPECT_TRUE(a.record().ausZip);
    EXPECT_FALSE(fs::exists(a.basis() / "INPUT"));
  }
  {
    Ablage a;
    // The folder does not exist yet and bereit() has to create it. A base set through the
    // environment is a choice and not a fallback, so umgeleitet stays false even though the
    // program folder is left unused.
    a.env["KARVO_ABLAGE"] = (a.tmp.pfad() / "eigen").string();
    auto r = a.record().bereit();
    EXPECT_EQ(r.pfad, (a.tmp.pfad() / "eigen").string());
    EXPECT_FALSE(a.record().umgeleitet);
    EXPECT_TRUE(fs::is_directory(a.tmp.pfad() / "eigen" / "INPUT"));
    EXPECT_FALSE(fs::exists(a.basis() / "INPUT"));
  }
}

// Both candidates are blocked, the program folder by a file as its parent and the home by a file
// in its place. A failure must not be remembered the way a found base is.
TEST(Bereit, NoUsableBaseIsRetriedLater) {
  Ablage a;
  schreibe(a.tmp.pfad() / "block", "x");
  a.programm = a.tmp.pfad() / "block" / "tarvelo";
  // The constructor made this a folder, which has to go before a file can take its name.
  fs::remove_all(a.heim);
  schreibe(a.heim, "kein Ordner");
  auto r = a.record().bereit();
  EXPECT_EQ(r.fehler, KEINE_BASIS);
  EXPECT_EQ(a.record().fehler, KEINE_BASIS);
  auto info = nlohmann::json::parse(a.rufe("api/ordner").body);
  // The information route still answers with JSON that carries the error, while the listing, which
  // needs the folders, fails with 500.
  EXPECT_EQ(info["fehler"], KEINE_BASIS);
  EXPECT_EQ(a.rufe("api/eingang").status, 500);

  // Only the disk changes. The record and its paths stay the same, so success now proves that
  // bereit() looked again.
  fs::remove(a.heim);
  fs::create_directories(a.heim);
  EXPECT_EQ(a.record().bereit().fehler, "");
  // The folders work now: the page must not go on showing the old failure.
  EXPECT_EQ(nlohmann::json::parse(a.rufe("api/ordner").body)["fehler"], "");
}

// A stored choice that cannot be reached is an error on every route tried here. Filing into the
// standard folder instead would put documents where the user does not look for them.
TEST(Bereit, ChosenOutputUnreachableNeverFallsBack) {
  Ablage a;
  const std::string weg = (a.tmp.pfad() / "netz" / "OUTPUT").string();
  // Written before the first record() call, so the choice is in place whenever the record reads
  // it.
  schreibe(a.daten / "ordner.json", nlohmann::json{{"output", weg}}.dump());
  const std::string text = "Der gewählte OUTPUT-Ordner „" + weg +
                           "“ ist nicht erreichbar. Ist das Netzlaufwerk verbunden? Unter Einstellungen kannst du "
                           "einen anderen Ordner wählen oder auf den Standard zurücksetzen.";
  EXPECT_EQ(a.record().bereit().fehler, text);
  auto gespeichert = a.speichere("R.pdf", "%PDF");
  EXPECT_EQ(gespeichert.status, 500);
  EXPECT_EQ(fehlerVon(gespeichert), text);
  auto info = nlohmann::json::parse(a.rufe("api/ordner").body);
  EXPECT_EQ(info["fehler"], text);
  // The unreachable path is still reported as the chosen one, so the page can show what was set.
  // INPUT was not chosen and is not marked as such.
  EXPECT_EQ(info["output"], weg);
  EXPECT_TRUE(info["eigenOutput"]);
  EXPECT_FALSE(info["eigenInput"]);
  // Neither folder may appear: the chosen one is not created in the hope that it is right, and the
  // standard one is not used in its place.
  EXPECT_FALSE(fs::exists(weg));
  EXPECT_FALSE(fs::exists(a.basis() / "OUTPUT"));
}

TEST(Bereit, StoredChoiceFormatAndBrokenFile) {
  {
    Ablage a;
    // Not valid JSON. The file then counts as holding no choice, and bereit() carries on with both
    // fields empty.
    schreibe(a.daten / "ordner.json", "{kaputt");
    a.record().bereit();
    EXPECT_EQ(a.record().input, "");
    EXPECT_EQ(a.record().output, "");
  }
  {
    Ablage a;
    // The test holds mu while it changes input and calls speichern(). A std::mutex cannot be
    // locked twice by one thread, so speichern() must leave the locking to its caller.
    std::lock_guard<std::mutex> s(a.record().mu);
    a.record().input = "/x/IN";
    ASSERT_EQ(a.record().speichern(), "");
    // The whole text is compared, so the two-space indent and the missing final line break count.
    // The empty output gets no key at all.
    EXPECT_EQ(lies(a.daten / "ordner.json"), "{\n  \"input\": \"/x/IN\"\n}");
    EXPECT_EQ(rechte(a.daten / "ordner.json"), 0644u);
  }
}

// The rows run in order on one set of folders: a row expecting 409 relies on the row before it
// having stored the same name. Reordering them breaks the test.
TEST(Ausgang, StoresNewFilesAndNeverOverwrites) {
  Ablage a;
  const fs::path aus = a.basis() / "OUTPUT";
  struct Fall {
    std::string name, ziel, body;
    int status;
    std::string fehler;
    // Where the file must end up. Left empty in the rows that expect a refusal, where it is not
    // read.
    fs::path datei;
  };
  // 195 letters, two bytes for the umlaut and four for ".pdf" add up to 201 bytes but only 200
  // characters, so a check that counted characters would see one less.
  const std::string lang = std::string(195, 'a') + "\xC3\xA4" + ".pdf";  // 201 bytes
  // The allowed endings depend on ziel: .kvv and .xlsx are accepted for "vorlagen" and refused
  // without a target. The body of Gross.pdf is 50 * 1024 * 1024 + 1 = 52428801 bytes, one more
  // than 50 MiB.
  const Fall faelle[] = {
      {"Rechnung 1.pdf", "", "%PDF-1", 200, "", aus / "Rechnung 1.pdf"},
      {"Rechnung 1.pdf", "", "%PDF-2", 409,
       "„Rechnung 1.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.", {}},
      {"Bericht.html", "bericht", "<html>", 200, "", aus / "Prüfberichte" / "Bericht.html"},
      {"Bericht.html", "bericht", "<html>", 409,
       "„Bericht.html“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.", {}},
      {"Kopie.xlsx", "vorlagen", "PK", 200, "", aus / "Vorlagen" / "Kopie.xlsx"},
      {"Kopie.xlsx", "vorlagen", "PK", 409,
       "„Kopie.xlsx“ gibt es im OUTPUT\\Vorlagen-Ordner schon. Es wird nichts überschrieben.", {}},
      {"Kopie.ods", "vorlagen", "PK", 200, "", aus / "Vorlagen" / "Kopie.ods"},
      {"Vorlage_Design.kvv", "vorlagen", "{}", 200, "", aus / "Vorlagen" / "Vorlage_Design.kvv"},
      {"Vorlage_Design.kvv", "", "{}", 400, "Ungültiger Dateiname: Vorlage_Design.kvv", {}},
      {"Kopie.pdf", "vorlagen", "x", 400, "In OUTPUT\\Vorlagen werden nur .xlsx-, .ods- und .kvv-Dateien abgelegt.", {}},
      {"Neu.docx", "eingang", "PK", 200, "", a.basis() / "INPUT" / "Neu.docx"},
      {"Neu.docx", "eingang", "PK", 409,
       "„Neu.docx“ gibt es im INPUT-Ordner schon. Es wird nichts überschrieben.", {}},
      {"Neu.pdf", "eingang", "x", 400, "In INPUT werden nur Word-Rechnungen abgelegt.", {}},
      {"Tabelle.xlsx", "", "PK", 400, "Ungültiger Dateiname: Tabelle.xlsx", {}},
      {"Daten.CSV", "", "a;b", 200, "", aus / "Daten.CSV"},
      {"x.exe", "", "MZ", 400, "Ungültiger Dateiname: x.exe", {}},
      {"..\\x.pdf", "", "x", 400, "Ungültiger Dateiname: ..\\x.pdf", {}},
      {"a/b.pdf", "", "x", 400, "Ungültiger Dateiname: a/b.pdf", {}},
      {lang, "", "x", 400, "Ungültiger Dateiname: " + lang, {}},
      {"Leer.pdf", "", "", 400, "Leere oder zu große Datei.", {}},
      {"Gross.pdf", "", std::string(52428801, 'x'), 400, "Leere oder zu große Datei.", {}},
  };
  for (const auto& f : faelle) {
    auto r = a.speichere(f.name, f.body, f.ziel);
    EXPECT_EQ(r.status, f.status) << f.name << " " << f.ziel;
    // A success is checked on disk as well as in the answer, a refusal by its exact text.
    if (f.status == 200) {
      EXPECT_EQ(nlohmann::json::parse(r.body)["pfad"], f.datei.string());
      EXPECT_EQ(lies(f.datei), f.body);
      EXPECT_EQ(rechte(f.datei), 0644u);
    } else {
      EXPECT_EQ(fehlerVon(r), f.fehler) << f.name;
    }
  }
  // The refused second store must not have touched the first content, "%PDF-1".
  EXPECT_EQ(lies(aus / "Rechnung 1.pdf"), "%PDF-1");
  // A refused body leaves no empty or partial file behind, which would block the name for a later
  // store.
  EXPECT_FALSE(fs::exists(aus / "Leer.pdf"));
  EXPECT_FALSE(fs::exists(aus / "Gross.pdf"));
  // The name is a valid one, so the refusal can only be about the method.
  EXPECT_EQ(a.rufe("api/ausgang", "GET", {{"name", "y.pdf"}}).status, 405);
}

TEST(Ausgang, FolderInTheWayAndUnusableSubfolder) {
  Ablage a;
  a.record().bereit();
  fs::create_directories(a.basis() / "OUTPUT" / "Ordner.pdf");  // the name is taken, by a folder
  auto r = a.speichere("Ordner.pdf", "x");
  EXPECT_EQ(r.status, 409);
  // The file must not land inside the folder that holds its name, as a move to a folder would do.
  EXPECT_TRUE(fs::is_empty(a.basis() / "OUTPUT" / "Ordner.pdf"));
  // Done after a bereit() that succeeded. The failure below therefore shows that the subfolders
  // are checked again and not assumed to exist.
  fs::remove_all(a.basis() / "OUTPUT" / "Prüfberichte");
  schreibe(a.basis() / "OUTPUT" / "Prüfberichte", "datei statt ordner");
  // bereit cannot make the subfolder: every route reports it.
  auto b = a.speichere("B.html", "x", "bericht");
  EXPECT_EQ(b.status, 500);
  EXPECT_NE(fehlerVon(b).find("Prüfberichte"), std::string::npos) << fehlerVon(b);
}

// Entries fall into three groups: invoices in "dateien", things the user should know about in
// "andere", and system, hidden and lock files that show up in neither.
TEST(Eingang, ListingWithLockFilesResultsAndOthers) {
  Ablage a;
  a.record().bereit();
  const fs::path in = a.basis() / "INPUT", aus = a.basis() / "OUTPUT";
  // "~$chnung.docx" is the lock file of Rechnung.docx, with "~$" in place of "Re". con.docx has an
  // accepted ending but a device name reserved by Windows, so it is expected among the others.
  for (const char* n : {"Rechnung.docx", "~$chnung.docx", "Thumbs.db", "desktop.ini", "notizen.txt",
                        ".versteckt.pdf", "b.pdf", "A.XLSX", "Ärger.odt", "con.docx", "Zahl.rtf", "Übersicht.docx"})
    schreibe(in / n, "inhalt");
  fs::create_directories(in / "alt");
  // The link leads to a valid PDF in the same folder and is still not listed as a file, only among
  // the others.
  fs::create_symlink(in / "b.pdf", in / "link.pdf");
  schreibe(aus / "Rechnung.pdf", "x");
  schreibe(aus / "Rechnung.xml", "x");
  schreibe(aus / "Originale" / "Rechnung.docx", "x");
  schreibe(aus / "b.xml", "x");  // an input PDF has no results of its own
  schreibe(aus / "Originale" / "b.pdf", "x");
  // A lock file written by Excel for a name shortened by one character.
  schreibe(in / "~$Zahl.rtf", "x");
  // Word replaced the first two characters, the first of them an umlaut.
  schreibe(in / "~$ersicht.docx", "x");

  auto r = a.rufe("api/eingang");
  ASSERT_EQ(r.status, 200);
  auto j = nlohmann::json::parse(r.body);
  std::vector<std::string> namen;
  for (const auto& d : j["dateien"]) namen.push_back(d["name"]);
  // Sorted without regard to case: by bytes, "b.pdf" would come after "Zahl.rtf". The umlauts
  // follow Z instead of standing beside A and U.
  EXPECT_EQ(namen, (std::vector<std::string>{"A.XLSX", "b.pdf", "Rechnung.docx", "Zahl.rtf", "Ärger.odt",
                                             "Übersicht.docx"}));
  // Compared as a set, so the order of the other entries is left open.
  std::set<std::string> andere(j["andere"].begin(), j["andere"].end());
  EXPECT_EQ(andere, (std::set<std::string>{"notizen.txt", "alt", "con.docx", "link.pdf"}));
  // The branches go by name. An entry missing from the list would simply not be checked here,
  // which is why the full list of names is compared first.
  for (const auto& d : j["dateien"]) {
    if (d["name"] == "Rechnung.docx") {
      EXPECT_TRUE(d["offen"]);
      // The order inside the array counts. Names in the subfolder are given with a backslash for
      // display, although the disk path uses a slash.
      EXPECT_EQ(d["belegt"], nlohmann::json({"Rechnung.pdf", "Rechnung.xml", "Originale\\Rechnung.docx"}));
      // The length of "inhalt", written to each of these files.
      EXPECT_EQ(d["groesse"], 6);
      struct stat st{};
      ::stat((in / "Rechnung.docx").c_str(), &st);
      // Milliseconds since the epoch, with the nanoseconds cut off and not rounded: 12 s and
      // 345678901 ns give 12345.
      EXPECT_EQ(d["geaendert"].get<long long>(), st.st_mtim.tv_sec * 1000LL + st.st_mtim.tv_nsec / 1000000);
    } else if (d["name"] == "b.pdf") {
      EXPECT_FALSE(d["offen"]);
      // The b.xml in OUTPUT is left out, while the same name in Originale still counts, because it
      // would block the later move.
      EXPECT_EQ(d["belegt"], nlohmann::json({"Originale\\b.pdf"}));
    } else if (d["name"] == "Zahl.rtf" || d["name"] == "Übersicht.docx") {
      // "~$Zahl.rtf" holds the whole name behind the prefix, "~$ersicht.docx" the name without its
      // first two characters. Ü takes two bytes, so cutting two bytes instead would leave
      // "bersicht.docx" and miss the match.
      EXPECT_TRUE(d["offen"]);
    } else {
      EXPECT_FALSE(d["offen"]) << d["name"];
      EXPECT_TRUE(d["belegt"].is_array() && d["belegt"].empty()) << d["name"];
    }
  }
}

TEST(Eingang, ReadingOneFile) {
  Ablage a;
  a.record().bereit();
  const fs::path in = a.basis() / "INPUT";
  // The length is given because the text contains a zero byte. Without it the string would end
  // after "PK", and the test would not show that binary content survives.
  schreibe(in / "R.docx", std::string("PK\0\1", 4));
  fs::create_directories(in / "Ordner.docx");
  {
    // An empty file stretched to one byte more than 50 MiB, which avoids writing that much data.
    std::ofstream gross(in / "Gross.pdf");
    gross.close();
    fs::resize_file(in / "Gross.pdf", 52428801);
  }
  auto ok = a.rufe("api/eingang/datei", "GET", {{"name", "R.docx"}});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, std::string("PK\0\1", 4));
  EXPECT_EQ(ok.kopf["Content-Type"], "application/octet-stream");
  // Ordner.docx does exist, but as a folder, and gets the same 404 as a name that is gone.
  struct Fall {
    std::string name;
    int status;
    std::string fehler;
  } faelle[] = {
      {"../R.docx", 400, "Ungültiger Dateiname."},
      {"", 400, "Ungültiger Dateiname."},
      {"Weg.docx", 404, "„Weg.docx“ liegt nicht mehr im INPUT-Ordner."},
      {"Ordner.docx", 404, "„Ordner.docx“ liegt nicht mehr im INPUT-Ordner."},
      {"Gross.pdf", 400, "Die Datei ist größer als 50 MB."},
  };
  for (const auto& f : faelle) {
    auto r = a.rufe("api/eingang/datei", "GET", {{"name", f.name}});
    EXPECT_EQ(r.status, f.status) << f.name;
    EXPECT_EQ(fehlerVon(r), f.fehler) << f.name;
  }
}

TEST(Erledigt, MovesTheOriginalWithoutOverwriting) {
  Ablage a;
  a.record().bereit();
  const fs::path in = a.basis() / "INPUT", orig = a.basis() / "OUTPUT" / "Originale";
  schreibe(in / "R.docx", "neu");
  auto r = a.rufe("api/erledigt", "POST", {{"name", "R.docx"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(nlohmann::json::parse(r.body)["pfad"], (orig / "R.docx").string());
  EXPECT_FALSE(fs::exists(in / "R.docx"));
  EXPECT_EQ(lies(orig / "R.docx"), "neu");

  // A second invoice under the same name. The refusal must leave both files as they were, the old
  // one in Originale and the new one in INPUT.
  schreibe(in / "R.docx", "zweite");
  auto doppelt = a.rufe("api/erledigt", "POST", {{"name", "R.docx"}});
  EXPECT_EQ(doppelt.status, 409);
  EXPECT_EQ(fehlerVon(doppelt), "„R.docx“ liegt schon in OUTPUT\\Originale. Das Original bleibt in INPUT.");
  EXPECT_EQ(lies(orig / "R.docx"), "neu");
  EXPECT_EQ(lies(in / "R.docx"), "zweite");
  EXPECT_EQ(fehlerVon(a.rufe("api/erledigt", "POST", {{"name", "a/R.docx"}})), "Ungültiger Dateiname.");
  // A valid name with no file behind it counts as a failed move and gives 500, unlike the 404 of
  // the reading route.
  auto fehlt = a.rufe("api/erledigt", "POST", {{"name", "Fehlt.docx"}});
  EXPECT_EQ(fehlt.status, 500);
  // rfind with position 0 tests whether the text starts with this prefix. The reason after it
  // comes from the failure itself and is left open.
  EXPECT_EQ(fehlerVon(fehlt).rfind("Das Original konnte nicht verschoben werden (ist es noch in Word oder Excel "
                                   "geöffnet?). Es bleibt in INPUT. ",
                                   0),
            0u);
}

// A rename cannot cross file systems, so verschiebe has to copy and then delete. It is called
// directly here because the fixture keeps all its folders on one file system.
TEST(Erledigt, AcrossFileSystemsCopiesKeepsTheTimeAndDeletesTheSource) {
  std::error_code ec;
  if (!fs::is_directory("/dev/shm", ec)) GTEST_SKIP() << "no second file system";
  test::TempOrdner platte;
  // Lies outside the temporary folder and so has to be removed by hand on each way out, also
  // before skipping. The process id keeps runs at the same time apart.
  fs::path shm = fs::path("/dev/shm") / ("tarvelo-test-" + std::to_string(::getpid()));
  fs::create_directories(shm);
  struct stat a{}, b{};
  ::stat(shm.c_str(), &a);
  ::stat(platte.pfad().c_str(), &b);
  // The same device number means a plain rename would work, and the copying path would not be
  // tested at all.
  if (a.st_dev == b.st_dev) {
    fs::remove_all(shm);
    GTEST_SKIP() << "same file system";
  }
  schreibe(shm / "R.docx", std::string(300000, 'r'));
  // 40 days back, so that a copy stamped with the current time cannot pass by chance.
  auto zeit = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  fs::last_write_time(shm / "R.docx", zeit);
  // An empty string means success, anything else is the error text.
  std::string f = verschiebe((shm / "R.docx").string(), (platte.pfad() / "R.docx").string());
  EXPECT_EQ(f, "");
  EXPECT_FALSE(fs::exists(shm / "R.docx"));
  EXPECT_EQ(lies(platte.pfad() / "R.docx"), std::string(300000, 'r'));
  EXPECT_EQ(fs::last_write_time(platte.pfad() / "R.docx"), zeit);
  EXPECT_EQ(rechte(platte.pfad() / "R.docx"), 0644u);
  // A target that exists meanwhile is never replaced.
  schreibe(shm / "S.docx", "s");
  schreibe(platte.pfad() / "S.docx", "alt");
  EXPECT_NE(verschiebe((shm / "S.docx").string(), (platte.pfad() / "S.docx").string()), "");
  EXPECT_EQ(lies(platte.pfad() / "S.docx"), "alt");
  // With the target refused, the source must not be deleted, or the document would be lost.
  EXPECT_TRUE(fs::exists(shm / "S.docx"));
  fs::remove_all(shm);
}

TEST(Erledigt, LockedSourceIsRolledBack) {
  // The source cannot be deleted (its folder is read-only), so after the copy
  // the target goes again and the original stays only in INPUT. Root may
  // delete anyway, so the move then runs in a child without those rights.
  Ablage a;
  // The record has to exist before the fork, because the child uses a.ab directly, and its folders
  // have to be made before the rights are taken away.
  a.record().bereit();
  const fs::path in = a.basis() / "INPUT", orig = a.basis() / "OUTPUT" / "Originale";
  schreibe(in / "R.docx", "original");
  // Deleting or renaming a file needs write permission on its folder, not on the file. Reading
  // R.docx for the copy still works.
  fs::permissions(in, static_cast<fs::perms>(0555));
  // Open to everyone, so that the child can create the copy under its other user id. Otherwise the
  // move would fail before there was anything to roll back.
  fs::permissions(orig, static_cast<fs::perms>(0777));
  // A child's failed expectations do not reach the parent's test result, so the child sends status
  // and body through this pipe and the parent checks them.
  int rohr[2];
  ASSERT_EQ(::pipe(rohr), 0);
  // The child leaves through _exit, which skips destructors and exit handlers. A normal return
  // would delete the temporary folder while the parent still needs it.
  pid_t kind = ::fork();
  if (kind == 0) {
    ::close(rohr[0]);
    // The group goes first: once the user id is no longer root, the process may not change its
    // group. Exit code 2 marks a child that could not give up its rights.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    Anfrage an;
    an.methode = "POST";
    an.route = "api/erledigt";
    an.parameter.emplace("name", "R.docx");
    Antwort r = ablageAPI(*a.ab, an);
    // The status goes on the first line and the body after it, and the parent splits at the first
    // line break.
    std::string text = std::to_string(r.status) + "\n" + r.body;
    (void)!::write(rohr[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(rohr[1]);
  // The parent closed its own write end first, since read reports the end only when no writer is
  // left. Reading before waitpid keeps a child with a long answer from blocking on a full pipe.
  std::string ausgabe;
  char puffer[4096];
  for (ssize_t n; (n = ::read(rohr[0], puffer, sizeof puffer)) > 0;) ausgabe.append(puffer, static_cast<std::size_t>(n));
  ::close(rohr[0]);
  int status = 0;
  ::waitpid(kind, &status, 0);
  // Restored before the first assertion that can leave the test, so the temporary folder can be
  // cleaned up in any case.
  fs::permissions(in, static_cast<fs::perms>(0755));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  auto zeile = ausgabe.find('\n');
  EXPECT_EQ(ausgabe.substr(0, zeile), "500");
  // Wrapped in an Antwort again so that fehlerVon can read the text.
  EXPECT_EQ(fehlerVon(Antwort{500, {}, ausgabe.substr(zeile + 1)})
                .rfind("Das Original konnte nicht verschoben werden (ist es noch in Word oder Excel geöffnet?). "
                       "Es bleibt in INPUT. ",
                       0),
            0u)
      << ausgabe;
  // Exactly one copy is left, and it is the one in INPUT.
  EXPECT_EQ(lies(in / "R.docx"), "original");
  EXPECT_FALSE(fs::exists(orig / "R.docx"));
}

TEST(Oeffnen, ShowsTheNamedFolder) {
  Ablage a;
  a.record().bereit();
  const fs::path aus = a.basis() / "OUTPUT";
  const std::pair<const char*, fs::path> faelle[] = {{"input", a.basis() / "INPUT"},
                                                     {"output", aus},
                                                     {"berichte", aus / "Prüfberichte"},
                                                     {"originale", aus / "Originale"},
                                                     {"vorlagen", aus / "Vorlagen"}};
  // The callback records the folder instead of opening it, so the path can be compared.
  for (const auto& [schluessel, ordner] : faelle) {
    auto r = a.rufe("api/oeffnen", "POST", {{"ordner", schluessel}});
    EXPECT_EQ(r.status, 204) << schluessel;
    EXPECT_EQ(a.gezeigt.back(), ordner.string());
  }
  auto r = a.rufe("api/oeffnen", "POST", {{"ordner", "daten"}});
  EXPECT_EQ(r.status, 400);
  // This refusal is plain text and not JSON, so the body is compared directly.
  EXPECT_EQ(r.body, "unbekannter Ordner\n");
  EXPECT_EQ(r.kopf["Content-Type"], "text/plain; charset=utf-8");
  EXPECT_EQ(a.rufe("api/oeffnen", "GET", {{"ordner", "input"}}).status, 405);
  // Five valid keys gave five calls. Neither the unknown key nor the GET may have opened anything.
  EXPECT_EQ(a.gezeigt.size(), 5u);
  EXPECT_EQ(a.rufe("api/unbekannt").status, 404);
}

TEST(Oeffnen, FileManagerGetsTheFolderAsItsOnlyArgument) {
  test::TempOrdner tmp;
  const fs::path args = tmp.pfad() / "args";
  test::schreibe(tmp.pfad() / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.string() + ".neu'\n/bin/mv '" +
                                               args.string() + ".neu' '" + args.string() + "'\n");
  fs::permissions(tmp.pfad() / "xdg-open", fs::perms::owner_all);
  test::Umgebung pfad("PATH", tmp.pfad().string());
  // The space matters: a name split by a shell would arrive as two arguments and give two lines.
  plattform::zeigeOrdner(tmp.pfad() / "Mein OUTPUT");
  // The program may still be running when zeigeOrdner returns, so this waits for the result, at
  // most 500 times 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::lies(args), (tmp.pfad() / "Mein OUTPUT").string() + "\n");
  // Without a file manager nothing happens.
  test::Umgebung ohne("PATH", (tmp.pfad() / "nichts").string());
  plattform::zeigeOrdner(tmp.pfad());
}

TEST(AusgangParallel, FiftyStoresOfOneNameGiveOneSuccess) {
  Ablage a;
  test::TestHost host(a.daten);
  // Replaces the host's record with one over the fixture's folders, before the server starts. Its
  // callbacks point into a, which is declared first and so outlives the host.
  host.d().ablage = std::make_shared<AblageOrdner>(a.umgebung());
  host.starte();
  // Sized in advance, so each thread writes its own element and no lock is needed.
  std::vector<int> status(50);
  std::vector<std::thread> faeden;
  for (int i = 0; i < 50; ++i) {
    faeden.emplace_back([&, i] {
      // The letters repeat after 26 threads, so the number at the end makes each body unique:
      // threads 0 and 26 both send A but end in "0" and "26".
      std::string body(100000, static_cast<char>('A' + i % 26));
      body += std::to_string(i);
      // The server's listen queue is short; a connection it dropped before
      // reading the request is tried again (a lost answer would show as a
      // missing 200 below, never as an extra one).
      auto r = host.post("api/ausgang?name=Rechnung%2042.pdf", body);
      for (int versuch = 0; !r && versuch < 5; ++versuch) r = host.post("api/ausgang?name=Rechnung%2042.pdf", body);
      // A call without an answer is stored as a negative error code, which counts neither as 200
      // nor as 409 and shows up in the printed list.
      status[static_cast<std::size_t>(i)] = r ? r->status : -static_cast<int>(r.error());
    });
  }
  // The results may be read only after all threads have ended.
  for (auto& f : faeden) f.join();
  EXPECT_EQ(std::count(status.begin(), status.end(), 200), 1);
  EXPECT_EQ(std::count(status.begin(), status.end(), 409), 49) << ::testing::PrintToString(status);
  int sieger = static_cast<int>(std::find(status.begin(), status.end(), 200) - status.begin());
  std::string erwartet(100000, static_cast<char>('A' + sieger % 26));
  erwartet += std::to_string(sieger);
  // The file must be the winner's body from start to end. A mix of two uploads, a partial one or a
  // loser's content would differ.
  EXPECT_EQ(lies(a.basis() / "OUTPUT" / "Rechnung 42.pdf"), erwartet);
}

}  // namespace
}  // namespace tarvelo
