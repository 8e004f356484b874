// Filing under hostile folder contents: links and pipes in INPUT, a linked
// subfolder of OUTPUT, look-alike names, leftovers of a killed run, and
// which files INPUT serves at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>

#include "filing/ablage_api.h"
#include "helfer/helfer.h"
#include "platform/plattform.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::lies;
using test::schreibe;

// A filing record whose base folder is given (as by KARVO_ABLAGE).
struct Ablage {
  test::TempOrdner tmp;
  fs::path basis = tmp.pfad() / "ablage";
  fs::path in = basis / "INPUT", aus = basis / "OUTPUT";
  std::unique_ptr<AblageOrdner> ab;

  Ablage() {
    AblageUmgebung u;
    u.ordnerDatei = tmp.pfad() / "ordner.json";
    u.ausZipGestartet = [] { return false; };
    u.umgebung = [this](const char* n) { return std::string(n) == "KARVO_ABLAGE" ? basis.string() : ""; };
    ab = std::make_unique<AblageOrdner>(u);
    EXPECT_EQ(ab->bereit().fehler, "");
  }
  Antwort rufe(const std::string& route, const std::string& methode, const std::string& name,
               std::string body = {}, const std::string& ziel = {}) {
    Anfrage a;
    a.methode = methode;
    a.route = route;
    a.parameter.emplace("name", name);
    if (!ziel.empty()) a.parameter.emplace("ziel", ziel);
    a.body = std::move(body);
    return ablageAPI(*ab, a);
  }
};

std::string fehlerVon(const Antwort& a) { return nlohmann::json::parse(a.body).value("fehler", ""); }

// Runs `f` with a time limit: a pipe must never block a route.
Antwort mitFrist(std::function<Antwort()> f) {
  auto zukunft = std::async(std::launch::async, std::move(f));
  if (zukunft.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "the route blocked";
    std::abort();  // the blocked thread would hang the test run
  }
  return zukunft.get();
}

TEST(AblageHaertung, VerknuepfungenUndPipesInInputWerdenNichtUebernommen) {
  Ablage a;
  schreibe(a.tmp.pfad() / "geheim.docx", "privat");
  fs::create_symlink(a.tmp.pfad() / "geheim.docx", a.in / "Link.docx");
  ASSERT_EQ(::mkfifo((a.in / "Pipe.docx").c_str(), 0644), 0);
  for (const char* name : {"Link.docx", "Pipe.docx"}) {
    auto lesen = mitFrist([&] { return a.rufe("api/eingang/datei", "GET", name); });
    EXPECT_EQ(lesen.status, 404) << name;
    auto erledigt = mitFrist([&] { return a.rufe("api/erledigt", "POST", name); });
    EXPECT_EQ(erledigt.status, 500) << name;
    EXPECT_NE(fehlerVon(erledigt).find("Es bleibt in INPUT."), std::string::npos) << erledigt.body;
    EXPECT_FALSE(plattform::untersuche(a.aus / "Originale" / name).da) << name;
    EXPECT_TRUE(plattform::untersuche(a.in / name).da) << name << " stays in INPUT";
  }
  EXPECT_EQ(lies(a.tmp.pfad() / "geheim.docx"), "privat");
}

TEST(AblageHaertung, VerlinkterUnterordnerWirdNichtBeschrieben) {
  Ablage a;
  const fs::path woanders = a.tmp.pfad() / "woanders";
  fs::create_directories(woanders);
  for (const char* unter : {"Prüfberichte", "Vorlagen", "Originale"}) {
    fs::remove_all(a.aus / unter);
    fs::create_directory_symlink(woanders, a.aus / unter);
  }
  auto bericht = a.rufe("api/ausgang", "POST", "Bericht.html", "<p>", "bericht");
  EXPECT_EQ(bericht.status, 500) << bericht.body;
  EXPECT_EQ(fehlerVon(bericht),
            "Schreiben nicht möglich: „Prüfberichte“ ist eine Verknüpfung oder eine Datei, kein Ordner");
  auto vorlage = a.rufe("api/ausgang", "POST", "V.xlsx", "PK", "vorlagen");
  EXPECT_EQ(vorlage.status, 500) << vorlage.body;
  schreibe(a.in / "R.docx", "original");
  auto erledigt = a.rufe("api/erledigt", "POST", "R.docx");
  EXPECT_EQ(erledigt.status, 500) << erledigt.body;
  EXPECT_EQ(lies(a.in / "R.docx"), "original");
  EXPECT_TRUE(fs::is_empty(woanders)) << "nothing was written through the links";
  // OUTPUT itself may be the user's own link to another folder.
  auto ergebnis = a.rufe("api/ausgang", "POST", "R.pdf", "%PDF");
  EXPECT_EQ(ergebnis.status, 200) << ergebnis.body;
}

TEST(AblageHaertung, NurRechnungsdateienAusInput) {
  Ablage a;
  schreibe(a.in / "id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----");
  schreibe(a.in / "notizen.txt", "x");
  schreibe(a.in / "R.XLSX", "PK");
  for (const char* name : {"id_ed25519", "notizen.txt"}) {
    auto r = a.rufe("api/eingang/datei", "GET", name);
    EXPECT_EQ(r.status, 400) << name;
    EXPECT_EQ(r.body.find("BEGIN"), std::string::npos);
  }
  EXPECT_EQ(a.rufe("api/eingang/datei", "GET", "R.XLSX").status, 200);
}

TEST(AblageHaertung, ZerlegteUndZusammengesetzteFormSindEinName) {
  Ablage a;
  const std::string zusammen = "Pr\xC3\xBC" "fung.pdf", zerlegt = "Pru\xCC\x88" "fung.pdf";
  auto erst = a.rufe("api/ausgang", "POST", zerlegt, "%PDF-1");
  ASSERT_EQ(erst.status, 200) << erst.body;
  EXPECT_TRUE(fs::exists(a.aus / zusammen)) << "stored composed";
  auto zweit = a.rufe("api/ausgang", "POST", zusammen, "%PDF-2");
  EXPECT_EQ(zweit.status, 409);
  // A decomposed name written by another program is the same name too.
  schreibe(a.aus / ("Gru\xCC\x88" "n.pdf"), "alt");
  EXPECT_EQ(a.rufe("api/ausgang", "POST", "Gr\xC3\xBCn.pdf", "%PDF").status, 409);
  EXPECT_EQ(lies(a.aus / ("Gru\xCC\x88" "n.pdf")), "alt");
  schreibe(a.in / zerlegt, "original");
  schreibe(a.aus / "Originale" / zusammen, "schon da");
  EXPECT_EQ(a.rufe("api/erledigt", "POST", zerlegt).status, 409);
  EXPECT_EQ(lies(a.in / zerlegt), "original");
}

TEST(AblageHaertung, ResteEinesAbgebrochenenLaufsWerdenEntfernt) {
  Ablage a;
  // A process number no process has: the run that wrote these is gone.
  const std::string tot = ".tarvelo-999999999-00112233aabbccdd.neu";
  const std::string lebend = ".tarvelo-" + std::to_string(::getpid()) + "-00112233aabbccdd.neu";
  for (const fs::path& o : {a.in, a.aus, a.aus / "Originale", a.aus / "Prüfberichte"}) {
    schreibe(o / tot, "halb");
    schreibe(o / lebend, "laeuft");
  }
  schreibe(a.aus / ".tarvelo-notiz.neu", "fremd");
  AblageUmgebung u = a.ab->welt;
  AblageOrdner neu(u);  // the next start
  ASSERT_EQ(neu.bereit().fehler, "");
  for (const fs::path& o : {a.in, a.aus, a.aus / "Originale", a.aus / "Prüfberichte"}) {
    EXPECT_FALSE(fs::exists(o / tot)) << o;
    EXPECT_TRUE(fs::exists(o / lebend)) << o << ": its writer still runs";
  }
  EXPECT_TRUE(fs::exists(a.aus / ".tarvelo-notiz.neu")) << "only our own pattern goes";
}

TEST(AblageHaertung, NeueDateiErscheintErstFertig) {
  Ablage a;
  // The final name is only ever given to a complete, flushed file; while it
  // is written only the hidden temporary name exists.
  const std::string inhalt(8 << 20, 'p');
  std::atomic<bool> fertig{false};
  std::atomic<bool> halb{false};
  std::thread beobachter([&] {
    while (!fertig) {
      std::error_code ec;
      auto g = fs::file_size(a.aus / "Gross.pdf", ec);
      if (!ec && g != inhalt.size()) halb = true;
    }
  });
  auto r = a.rufe("api/ausgang", "POST", "Gross.pdf", inhalt);
  fertig = true;
  beobachter.join();
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_FALSE(halb) << "the final name was seen with part of the content";
  EXPECT_EQ(fs::file_size(a.aus / "Gross.pdf"), inhalt.size());
  for (const auto& e : fs::directory_iterator(a.aus))
    EXPECT_NE(e.path().filename().string().rfind(".tarvelo-", 0), 0u) << e.path();
}

}  // namespace
}  // namespace tarvelo
