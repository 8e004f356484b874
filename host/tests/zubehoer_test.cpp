// Accessories through the dispatcher: every file placed once and never over an
// existing one, the browser edition as embedded, the samples into INPUT, and
// the refusals in their order.
#include <gtest/gtest.h>

#include "filing/ablage.h"
#include "helfer/helfer.h"
#include "start/dienst.h"
#include "service/eingebettet.h"
#include "service/verteiler.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using test::lies;

// The callbacks hold this, so an object of this type has to stay where it was built and must not
// be copied or moved.
struct Zubehoer {
  test::TempOrdner tmp;
  fs::path basis = tmp.pfad() / "ablage";
  std::string eingabe;  // a chosen INPUT folder, empty for the default
  test::Aufbau aufbau{tmp.pfad()};
  std::vector<std::string> geoeffnet, gezeigt, log;

  Zubehoer() {
    Dienst& d = *aufbau.dienst;
    d.zust.setze(true, aufbau.uhr->wandzeit(), false);
    AblageUmgebung u;
    u.ordnerDatei = tmp.pfad() / "ordner.json";
    // Answers for one variable and gives an empty text for others, so the settings of the machine
    // running the tests do not reach the filing folder.
    u.umgebung = [this](const char* n) { return std::string(n) == "KARVO_ABLAGE" ? basis.string() : ""; };
    u.protokoll = [this](const std::string& t) { log.push_back(t); };
    // Folders and addresses are recorded and not opened, which lets the tests check what a user
    // would have seen.
    u.zeigeOrdner = [this](const std::string& o) { gezeigt.push_back(o); };
    u.oeffneStandard = [this](const std::string& a) { geoeffnet.push_back(a); };
    d.ablage = std::make_shared<AblageOrdner>(u);
  }
  // Sends the request through the dispatcher as the page would, with the token in the path and the
  // expected Host header, so that a refusal in a test comes from what the test changed.
  Antwort post(const std::string& body, const std::string& methode = "POST") {
    Anfrage a;
    a.methode = methode;
    a.pfad = "/" + aufbau.dienst->token + "/api/zubehoer";
    a.kopf["Host"] = HOST_KOPF;
    a.body = body;
    return bediene(*aufbau.dienst, a);
  }
  // For requests that must succeed: it expects 200 and returns the parsed answer. Tests of
  // refusals call post directly.
  nlohmann::json json(const std::string& was) {
    Antwort r = post(nlohmann::json{{"was", was}, {"sprache", "de"}}.dump());
    EXPECT_EQ(r.status, 200) << r.body;
    return nlohmann::json::parse(r.body);
  }
};

// A name that is not embedded gives an empty text, so comparing it with a file that has content
// fails instead of crashing on a null pointer.
std::string eingebettetText(const std::string& name) {
  const EingebetteteDatei* e = eingebettet(name);
  return e ? std::string(reinterpret_cast<const char*>(e->daten), e->laenge) : std::string();
}

TEST(Zubehoer, MakroZweimalErstNeuDannVorhanden) {
  Zubehoer z;
  auto erst = z.json("makro");
  fs::path ordner = z.basis / "Zubehör" / "Word-Makro";
  EXPECT_EQ(erst["ordner"], ordner.string());
  EXPECT_EQ(erst["neu"], nlohmann::json({"Rechnung_als_PDFA.bas"}));
  // An empty list arrives as null and not as [], so a reader of the answer has to accept both null
  // and an array.
  EXPECT_TRUE(erst["vorhanden"].is_null());
  EXPECT_EQ(lies(ordner / "Rechnung_als_PDFA.bas"), eingebettetText("zubehoer/Word-Makro/Rechnung_als_PDFA.bas"));
  auto zweit = z.json("makro");
  EXPECT_TRUE(zweit["neu"].is_null());
  EXPECT_EQ(zweit["vorhanden"], nlohmann::json({"Rechnung_als_PDFA.bas"}));
  // The folder is shown after the second request too, although nothing new was placed.
  ASSERT_EQ(z.gezeigt.size(), 2u);
  EXPECT_EQ(z.gezeigt[0], ordner.string());
  EXPECT_EQ(z.log.back(), "Zubehör „makro“ abgelegt: 0 neu, 1 schon vorhanden");
}

TEST(Zubehoer, BrowserFassungErgaenztUndLaesstGeaenderteDateiStehen) {
  Zubehoer z;
  fs::path ordner = z.basis / "Zubehör" / "Browser-Fassung";
  fs::create_directories(ordner);
  test::schreibe(ordner / "LIESMICH.txt", "meine eigenen Notizen");
  auto r = z.json("browser");
  // A file that exists counts as present whatever it contains; its bytes are not compared with the
  // embedded ones.
  EXPECT_EQ(r["vorhanden"], nlohmann::json({"LIESMICH.txt"}));
  // The comparison includes the order: the edition's own files first, then the samples. Those are
  // listed by bare name although they lie in the subfolder "Beispiel". LIESMICH.txt is missing
  // here because it was there before.
  const std::vector<std::string> erwartet = {"Tarvelo.html",      "Anleitung.html", "LIZENZ.txt",
                                             "Anleitung-en.html", "LIZENZ-EN.txt",  "README.txt",
                                             "Beispiel-Sicherung_zum_Ausprobieren.json",
                                             "Ergebnis_2026-0042_ZUGFeRD.pdf",
                                             "Ergebnis_2026-0046_aus_Excel_ZUGFeRD.pdf",
                                             "Musterrechnung_2026-0042.docx", "Musterrechnung_2026-0042.pdf",
                                             "Musterrechnung_2026-0046.pdf", "Musterrechnung_2026-0046.xlsx"};
  EXPECT_EQ(r["neu"].get<std::vector<std::string>>(), erwartet);
  EXPECT_EQ(lies(ordner / "LIESMICH.txt"), "meine eigenen Notizen");
  // The edition's page is the embedded one: no request allowed, language left open.
  std::string seite = lies(ordner / "Tarvelo.html");
  EXPECT_NE(seite.find("connect-src 'none'"), std::string::npos);
  // The empty value after the marker has to survive the filing. A page with a language filled in
  // would no longer leave the choice open.
  EXPECT_NE(seite.find("/*SYS_SPRACHE*/''"), std::string::npos);
  EXPECT_EQ(lies(ordner / "Beispiel" / "Musterrechnung_2026-0046.xlsx"),
            eingebettetText("zubehoer/Beispiel/Musterrechnung_2026-0046.xlsx"));
  // The licence has a different source from the other files: it is the text the service itself
  // holds.
  EXPECT_EQ(lies(ordner / "LIZENZ.txt"), z.aufbau.dienst->bedingungen.roh);
}

TEST(Zubehoer, BeispieleInsGewaehlteInputOhneOrdnerZuOeffnen) {
  Zubehoer z;
  fs::path eigen = z.tmp.pfad() / "Meine Rechnungen";
  fs::create_directories(eigen);
  {
    // input is set after laden, so that loading cannot replace it, and under mu, which guards
    // these fields. The block ends before the request because the request runs on this same
    // thread, and a std::mutex must not be locked twice by its holder.
    std::lock_guard<std::mutex> sperre(z.aufbau.dienst->ablage->mu);
    z.aufbau.dienst->ablage->laden();
    z.aufbau.dienst->ablage->input = eigen.string();
  }
  auto r = z.json("beispiele");
  EXPECT_EQ(r["ordner"], eigen.string());
  // The two source documents alone; the finished PDF files of the browser edition do not belong in
  // INPUT.
  EXPECT_EQ(r["neu"], nlohmann::json({"Musterrechnung_2026-0042.docx", "Musterrechnung_2026-0046.xlsx"}));
  EXPECT_TRUE(fs::is_regular_file(eigen / "Musterrechnung_2026-0042.docx"));
  auto wieder = z.json("beispiele");
  EXPECT_TRUE(wieder["neu"].is_null());
  EXPECT_EQ(wieder["vorhanden"].size(), 2u);
  EXPECT_TRUE(z.gezeigt.empty());
}

TEST(Zubehoer, SeiteUndWeitergebenOhneAblage) {
  Zubehoer z;
  auto r = z.post(R"({"was":"seite","sprache":"en"})");
  ASSERT_EQ(r.status, 200);
  ASSERT_EQ(z.geoeffnet.size(), 1u);
  // The answer names the same address that was handed to the browser, so the page can show it as
  // well.
  EXPECT_EQ(nlohmann::json::parse(r.body)["adresse"], z.geoeffnet[0]);
  EXPECT_EQ(z.log.back(), "Download-Seite im Browser geöffnet");
  auto w = z.post(R"({"was":"weitergeben"})");
  ASSERT_EQ(w.status, 200) << w.body;
  // No language was sent here. The request still succeeds, and the mail subject checked below is
  // the German one.
  EXPECT_EQ(nlohmann::json::parse(w.body)["weg"], "mailto");
  // rfind with start 0 looks at the beginning alone, so this tests for a prefix.
  EXPECT_EQ(z.geoeffnet.back().rfind("mailto:?subject=Tipp", 0), 0u);
}

TEST(Zubehoer, Ablehnungen) {
  Zubehoer z;
  // The body is empty as well, yet the answer is 405 and not 400: the method is checked before the
  // body is parsed.
  EXPECT_EQ(z.post("", "GET").status, 405);
  auto kaputt = z.post("{kein json");
  EXPECT_EQ(kaputt.status, 400);
  EXPECT_NE(kaputt.body.find("Ungültige Anfrage."), std::string::npos);
  auto unbekannt = z.post(R"({"was":"alles"})");
  EXPECT_EQ(unbekannt.status, 400);
  EXPECT_NE(unbekannt.body.find("Unbekanntes Zubehör."), std::string::npos);
  EXPECT_EQ(z.post(std::string(5000, ' ')).status, 400);
}

TEST(Zubehoer, KaputteAblageGehtVorUnbekanntemZubehoer) {
  Zubehoer z;
  // Two things are wrong at once, the base folder is a file and the name is unknown. The 500 shows
  // which is noticed first.
  test::schreibe(z.basis, "eine Datei, kein Ordner");
  auto r = z.post(R"({"was":"alles"})");
  EXPECT_EQ(r.status, 500) << r.body;
  EXPECT_EQ(r.body.find("Unbekanntes"), std::string::npos);
}

TEST(Zubehoer, SchreibfehlerNenntDieUrsacheUndBehaeltWasSchonDaIst) {
  Zubehoer z;
  // A file where the samples' folder of the browser edition must go: the
  // edition's own files are written, then the samples fail.
  fs::path ordner = z.basis / "Zubehör" / "Browser-Fassung";
  fs::create_directories(ordner);
  test::schreibe(ordner / "Beispiel", "eine Datei, kein Ordner");
  auto r = z.post(R"({"was":"browser"})");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("Konnte nicht abgelegt werden: "), std::string::npos) << r.body;
  // README.txt is the last of the edition's own files in the order of placing, so its presence
  // shows that the work got as far as the samples and was not undone.
  EXPECT_TRUE(fs::is_regular_file(ordner / "README.txt"));
  // After a failure no folder is opened, although part of the files is there.
  EXPECT_TRUE(z.gezeigt.empty());
}

}  // namespace
}  // namespace tarvelo
