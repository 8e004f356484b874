// Announced documents converted together: one soffice call for a group, each
// request served with its own result, a hanging or crashing document failing
// only itself, changed bytes converted anew, nothing left after the cancel.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "helfer/helfer.h"
#include "office/soffice.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in that converts every input after --outdir in order, as soffice
// does: "PDF von <content>"; HAENGT hangs, ABSTURZ ends the run with status 3.
fs::path fakeSoffice(const fs::path& ordner) {
  fs::path skript = ordner / "soffice";
  // The script logs its argument count less 12, so 15 arguments are logged as 3 documents. It
  // writes that line before converting, so a run that hangs or crashes is counted too. nach turns
  // 1 only after the value of --outdir was looked at, which keeps the folder itself from being
  // converted. The file ending is the filter up to its first colon.
  test::schreibe(skript,
                 "#!/bin/sh\n"
                 "echo $(($# - 12)) >> '" + ordner.string() + "/aufrufe.txt'\n"
                 "prev=; nach=0\n"
                 "for a in \"$@\"; do\n"
                 "  if [ $nach = 1 ]; then\n"
                 "    base=${a##*/}; stem=${base%.*}; inhalt=$(cat \"$a\")\n"
                 "    case \"$inhalt\" in *HAENGT*) sleep 30;; *ABSTURZ*) exit 3;; esac\n"
                 "    printf 'PDF von %s' \"$inhalt\" > \"$outdir/$stem.${filter%%:*}\"\n"
                 "  fi\n"
                 "  case \"$prev\" in --convert-to) filter=$a;; --outdir) outdir=$a; nach=1;; esac\n"
                 "  prev=$a\n"
                 "done\n");
  // Without the execute bit the script could not be started as a program.
  fs::permissions(skript, fs::perms::owner_all);
  return skript;
}

// s is declared last and so destroyed first, while the TMPDIR setting and the folders still exist.
struct Aufbau {
  test::TempOrdner tmp;
  fs::path arbeit = tmp.pfad() / "arbeit";
  fs::path temp = tmp.pfad() / "temp";  // the system's temporary folder for this test alone
  test::Umgebung tmpdir{"TMPDIR", temp.string()};
  std::unique_ptr<Soffice> s;
  Aufbau() {
    fs::create_directories(arbeit);
    fs::create_directories(temp);
    fs::path skript = fakeSoffice(tmp.pfad());
    // The lambda holds its own copy of skript, because it is called after the constructor's local
    // is gone. "lo" is the one engine it lists.
    s = std::make_unique<Soffice>(tmp.pfad() / "daten", [skript] { return SofficeListe{{"lo", skript}}; });
    s->fristen.pause = 1ms;
  }
  // One request as the conversion route makes it: its own folder, "Rechnung.docx".
  Soffice::Ergebnis anfrage(const std::string& inhalt) {
    // The counter is shared by all tests. The path differs on every request while the file name
    // stays the same, so an announced document can be found again by its bytes but not by its
    // path.
    static int n = 0;
    fs::path ordner = arbeit / ("kvx-" + std::to_string(++n));
    fs::create_directories(ordner);
    test::schreibe(ordner / "Rechnung.docx", inhalt);
    auto r = s->umwandeln("lo", (ordner / "Rechnung.docx").string(), "pdf");
    // On success datei is swapped from the result's path to its content, which the tests compare
    // directly. On failure there is nothing to read and fehler tells why.
    if (r.fehler.empty()) r.datei = test::lies(r.datei);
    return r;
  }
  // One entry per run of the script, in order; the entry is the number of documents in that run.
  // {"3", "1"} means a group of three, then a single one.
  std::vector<std::string> aufrufe() {
    std::vector<std::string> r;
    std::istringstream ein(test::lies(tmp.pfad() / "aufrufe.txt"));
    for (std::string z; std::getline(ein, z);) r.push_back(z);
    return r;
  }
};

TEST(Vorrat, AnnouncedDocumentsConvertInOneCallEachGetsItsOwnResult) {
  Aufbau a;
  for (const char* d : {"eins", "zwei", "drei"}) EXPECT_TRUE(a.s->vormerken("lo", "docx", d, "pdf"));
  EXPECT_TRUE(a.s->vormerken("lo", "docx", "zwei", "pdf")) << "the same bytes twice are one document";
  EXPECT_EQ(a.anfrage("zwei").datei, "PDF von zwei");
  // Four announcements but three different contents, and the first request converts the whole
  // group at once.
  EXPECT_EQ(a.aufrufe(), std::vector<std::string>{"3"});
  EXPECT_EQ(a.anfrage("eins").datei, "PDF von eins");
  EXPECT_EQ(a.anfrage("drei").datei, "PDF von drei");
  EXPECT_EQ(a.aufrufe(), std::vector<std::string>{"3"}) << "served without another call";
  // A document changed after its conversion (other bytes) is converted again, alone.
  EXPECT_EQ(a.anfrage("drei, geändert").datei, "PDF von drei, geändert");
  // A result is taken once: the same bytes asked again convert again.
  EXPECT_EQ(a.anfrage("eins").datei, "PDF von eins");
  EXPECT_EQ(a.aufrufe(), (std::vector<std::string>{"3", "1", "1"}));
  EXPECT_TRUE(fs::is_empty(a.temp)) << "the group's working folder is gone";
}

TEST(Vorrat, AHangingDocumentFailsAloneWithinItsLimitTheOthersConvert) {
  Aufbau a;
  // The script sleeps 30 seconds on this document, so without the short limit the check for less
  // than 5 seconds below would fail.
  a.s->fristen.lauf = 400ms;
  for (const char* d : {"eins", "HAENGT", "drei"}) a.s->vormerken("lo", "docx", d, "pdf");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(a.anfrage("eins").datei, "PDF von eins");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(a.anfrage("HAENGT").fehler, "LibreOffice hat keine Datei erzeugt (Zeitüberschreitung)");
  EXPECT_EQ(a.anfrage("drei").datei, "PDF von drei");
  // The hanging document's request starts no further run: its error comes from the group's run.
  // "drei" stood behind it and was not reached, hence the single "1".
  EXPECT_EQ(a.aufrufe(), (std::vector<std::string>{"3", "1"})) << "the one after the hang converts alone";
}

TEST(Vorrat, ACrashingDocumentReportsItsOwnErrorAlone) {
  Aufbau a;
  for (const char* d : {"eins", "ABSTURZ", "drei"}) a.s->vormerken("lo", "docx", d, "pdf");
  EXPECT_EQ(a.anfrage("eins").datei, "PDF von eins");
  EXPECT_EQ(a.anfrage("ABSTURZ").fehler, "LibreOffice hat keine Datei erzeugt (exit status 3) ");
  EXPECT_EQ(a.anfrage("drei").datei, "PDF von drei");
  // The group's run breaks off at the second document. The crashed one then runs by itself, which
  // ties status 3 to it, and "drei" needs a run of its own as well.
  EXPECT_EQ(a.aufrufe(), (std::vector<std::string>{"3", "1", "1"}));
}

TEST(Vorrat, CancelForgetsEverythingAndTheLimitsHold) {
  Aufbau a;
  a.s->grenzen.dokumente = 2;
  EXPECT_TRUE(a.s->vormerken("lo", "docx", "eins", "pdf"));
  EXPECT_TRUE(a.s->vormerken("lo", "docx", "zwei", "pdf"));
  EXPECT_FALSE(a.s->vormerken("lo", "docx", "drei", "pdf")) << "full";
  EXPECT_FALSE(a.s->vormerken("aoo", "docx", "vier", "pdf")) << "an engine that is not installed";
  a.s->abbrechen();
  EXPECT_EQ(a.anfrage("eins").datei, "PDF von eins");
  // A "1" and not a "2": the cancel dropped both announcements, so "zwei" does not ride along with
  // "eins".
  EXPECT_EQ(a.aufrufe(), std::vector<std::string>{"1"});
  // An ending host takes no new working folder: what is announced now converts alone.
  EXPECT_FALSE(a.s->ordnerAnmelden(a.arbeit));
  a.s->vormerken("lo", "docx", "zwei", "pdf");
  EXPECT_EQ(a.anfrage("zwei").datei, "PDF von zwei");
  EXPECT_EQ(a.aufrufe(), (std::vector<std::string>{"1", "1"}));
}

TEST(Vorrat, TheAskedDocumentGoesFirstThenTheOthersInOrderUpToTheGroupSize) {
  Aufbau a;
  a.s->grenzen.proLauf = 2;
  for (const char* d : {"a", "b", "c"}) a.s->vormerken("lo", "docx", d, "pdf");
  EXPECT_EQ(a.anfrage("c").datei, "PDF von c");
  EXPECT_EQ(a.anfrage("a").datei, "PDF von a");
  EXPECT_EQ(a.anfrage("b").datei, "PDF von b");
  // The first run takes "c", which was asked for, and fills up with "a", the oldest of the others.
  // "a" is then served from that run, and "b" is left for a run of one.
  EXPECT_EQ(a.aufrufe(), (std::vector<std::string>{"2", "1"}));
}

}  // namespace
}  // namespace tarvelo

namespace tarvelo {
namespace {

TEST(Vorrat, InTheBackgroundEachResultIsThereAsSoonAsItsDocumentIsDone) {
  Aufbau a;
  a.s->fristen.lauf = 1500ms;
  std::thread hinten;
  // The hook must fire once for the three announcements: assigning to a std::thread that is still
  // joinable ends the program.
  a.s->gruppeAnstossen = [&] { hinten = std::thread([&] { a.s->gruppenAbarbeiten(); }); };
  for (const char* d : {"eins", "zwei", "HAENGT"}) a.s->vormerken("lo", "docx", d, "pdf");
  const fs::path ziel = a.arbeit / "Ergebnis.pdf";
  auto start = std::chrono::steady_clock::now();
  auto r = a.s->warteAufVorrat("lo", "docx", "pdf", "eins", ziel, 10s);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->fehler, "");
  EXPECT_EQ(test::lies(ziel), "PDF von eins");
  // The hanging document holds the run until the limit of 1500 ms. An answer within 1200 ms
  // therefore proves that "eins" was handed out while the run was still going on.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms) << "not held back by the hanging third document";
  r = a.s->warteAufVorrat("lo", "docx", "pdf", "HAENGT", ziel, 10s);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->fehler, "LibreOffice hat keine Datei erzeugt (Zeitüberschreitung)");
  // Asked for last although it was converted second: its result waits until it is fetched, and it
  // replaces the earlier content of ziel.
  r = a.s->warteAufVorrat("lo", "docx", "pdf", "zwei", ziel, 10s);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(test::lies(ziel), "PDF von zwei");
  // An empty optional means there is nothing to wait for, which differs from a result that carries
  // an error.
  EXPECT_FALSE(a.s->warteAufVorrat("lo", "docx", "pdf", "nie gemeldet", ziel, 10s).has_value()) << "converts on its own";
  hinten.join();
  EXPECT_EQ(a.aufrufe(), std::vector<std::string>{"3"});
}

}  // namespace
}  // namespace tarvelo
