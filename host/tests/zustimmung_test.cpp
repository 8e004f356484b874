// Consent to the terms of use: acceptance, the evidence log, the stored
// record and its checks at the next start, refusal and revocation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "helfer/helfer.h"
#include "platform/plattform.h"
#include "service/verteiler.h"
#include "start/datenordner.h"
#include "service/zustimmung.h"
#include "start/protokoll.h"

namespace tarvelo::test {
namespace {

using nlohmann::json;

// The one reply text expected for each rejected body in these tests, from broken JSON to a wrong
// hash. The reply does not say which check failed.
const char* UNVOLLSTAENDIG =
    "Die Zustimmung ist unvollständig oder bezieht sich nicht auf die aktuelle Fassung der "
    "Nutzungsbedingungen.";
// The evidence file begins with a UTF-8 byte order mark and this heading, closed by CR LF. The
// acceptance test cuts it off by its byte length to get at the first entry.
const char* KOPF =
    "\xEF\xBB\xBFNachweis der Zustimmungen zu den Nutzungsbedingungen des Tarvelos (nur lokal "
    "gespeichert)\r\n";

// Fixture that runs the consent routes against a service in a temporary folder. Member order
// matters: tmp is built first and destroyed last, and the environment variables are in place
// before auf creates the service. USERNAME and USER differ, so the expected "Erika" shows that
// USERNAME wins.
class Zustimmen : public ::testing::Test {
 protected:
  TempOrdner tmp;
  Umgebung benutzer{"USERNAME", "Erika"};
  Umgebung user{"USER", "erika-posix"};
  Umgebung domaene{"USERDOMAIN", std::nullopt};
  Umgebung rechner{"COMPUTERNAME", "BUERO-PC"};
  std::unique_ptr<Aufbau> auf = std::make_unique<Aufbau>(tmp.pfad());

  // Sends the log into the test's own folder, so log() reads the lines of this test. TearDown
  // replaces that path before tmp is destroyed.
  void SetUp() override { protokollNach(tmp.pfad() / "protokoll.txt"); }
  void TearDown() override { protokollNach({}); }

  Dienst& d() { return *auf->dienst; }
  // Builds a full request and hands it straight to bediene, without a network. Token, Host and
  // Origin are the same as in the requests that succeed, so an error status comes from the body or
  // the state of the service.
  Antwort post(const std::string& route, const std::string& body = "") {
    Anfrage a;
    a.methode = "POST";
    a.pfad = "/" + d().token + "/" + route;
    a.kopf["Host"] = HOST_KOPF;
    a.kopf["Origin"] = URSPRUNG;
    a.body = body;
    return bediene(d(), a);
  }
  // The defaults give a valid German acceptance. The hash is taken from the current service at
  // call time, so after neuStart it fits the text loaded then. Tests change single arguments or
  // erase keys to get the other cases.
  json koerper(bool haken = true, const std::string& sprache = "de", std::string hashEn = "") {
    return {{"haken", haken}, {"hash", d().bedingungen.hash}, {"sprache", sprache}, {"hashEn", hashEn}};
  }
  std::string nachweis() { return lies(tmp.pfad() / "zustimmungen.txt"); }
  std::string log() { return lies(tmp.pfad() / "protokoll.txt"); }
  // A restart: a new service object over the same data folder.
  void neuStart(const std::string& deutsch = deutscheBedingungen()) {
    auf = std::make_unique<Aufbau>(tmp.pfad());
    auf->dienst = std::make_unique<Dienst>(zufall(), "", tmp.pfad(),
                                           Bedingungen::aus(deutsch, englischeBedingungen()), auf->uhr);
    gespeicherteLaden(d());
  }
};

TEST(Bedingungen, NormalisiertUndGehasht) {
  Bedingungen b = Bedingungen::aus(deutscheBedingungen(), englischeBedingungen());
  EXPECT_EQ(b.text.find('\r'), std::string::npos);
  EXPECT_NE(b.text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  EXPECT_EQ(b.text.rfind("Tarvelo", 0), 0u);
  EXPECT_EQ(b.fassung, "2.0.1");
  // SHA-256 of the normalised German text, as the stand-alone page computes it.
  EXPECT_EQ(b.hash, plattform::sha256Hex(b.text));
  EXPECT_TRUE(std::regex_match(b.hash, std::regex("[0-9a-f]{64}")));
  // The check of b.hash compares sha256Hex with its own result; the well-known digest of "abc"
  // ties it to the standard.
  EXPECT_EQ(plattform::sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Bedingungen::aus("ohne Nummer", "").fassung, "?");
  // The first number in the text wins, and it needs no dot: here "3", not "4.1". Without a number
  // the version is "?".
  EXPECT_EQ(Bedingungen::aus("Version 3 und Version 4.1", "").fassung, "3");
  // A lone CR is kept: only CR LF pairs become LF.
  EXPECT_EQ(Bedingungen::aus("a\rb\r\nc", "").text, "a\rb\nc");
}

TEST_F(Zustimmen, AnnahmeSchreibtNachweisDatensatzUndGibtFrei) {
  Antwort a = post("api/zustimmung", koerper().dump());
  ASSERT_EQ(a.status, 200) << a.body;
  json j = json::parse(a.body);
  EXPECT_TRUE(std::regex_match(j["zeit"].get<std::string>(),
                               std::regex(R"(\d\d\.\d\d\.\d{4}, \d\d:\d\d:\d\d)")));
  EXPECT_EQ(j["fassung"], "2.0.1");
  EXPECT_EQ(j["benutzer"], "Erika");
  EXPECT_EQ(j["rechner"], "BUERO-PC");
  EXPECT_EQ(j["hash"], d().bedingungen.hash);
  EXPECT_TRUE(d().zust.erteilt().ok);

  // The record: two-space indentation, keys in this order.
  const std::string satz = lies(tmp.pfad() / "zustimmung.json");
  // The raw text is matched because json::parse would lose the order checked here: nlohmann's
  // default object sorts its keys by name, which would put "benutzer" before "fassung". The final
  // newline is optional.
  std::regex form(
      "\\{\n  \"fassung\": \"2\\.0\\.1\",\n  \"sha256\": \"[0-9a-f]{64}\",\n  \"zeit\": "
      "\"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\",\n  \"benutzer\": \"Erika\",\n  "
      "\"rechner\": \"BUERO-PC\",\n  \"sprache\": \"de\"\n\\}\n?");
  EXPECT_TRUE(std::regex_match(satz, form)) << satz;
  // The mask leaves the nine read, write and execute bits. What must remain is 0644: the owner may
  // write, everyone else may only read.
  EXPECT_EQ(fs::status(tmp.pfad() / "zustimmung.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  const std::string n = nachweis();
  ASSERT_EQ(n.rfind(KOPF, 0), 0u) << n;
  const std::string zeile = n.substr(std::string(KOPF).size());
  // regex_match must cover the whole rest, so this also proves that one acceptance writes exactly
  // one line. The hash can go into the pattern unescaped, as it has only hex digits.
  EXPECT_TRUE(std::regex_match(
      zeile, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\| Nutzungsbedingungen Fassung "
                        "2\\.0\\.1 AKZEPTIERT \\(Haken gesetzt\\) \\| SHA-256 " + d().bedingungen.hash +
                        " \\| Programm 2\\.0\\.3 \\| Benutzer Erika \\| Rechner BUERO-PC\r\n")))
      << zeile;
  EXPECT_NE(log().find("  Nutzungsbedingungen Fassung 2.0.1 akzeptiert\r\n"), std::string::npos);

  // A second entry only appends: the heading stays the only one.
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  const std::string n2 = nachweis();
  EXPECT_EQ(n2.rfind(n, 0), 0u);
  // The heading's words start at byte 3, behind the byte order mark. Searching from 10 skips that
  // one, so a hit would be a second heading.
  EXPECT_EQ(n2.find("Nachweis der Zustimmungen", 10), std::string::npos);
}

TEST_F(Zustimmen, SprachenUndIhreHashes) {
  const std::string hashEn = d().bedingungen.hashEn;
  ASSERT_EQ(post("api/zustimmung", koerper(true, "en", hashEn).dump()).status, 200);
  EXPECT_NE(nachweis().find(" | SHA-256 " + d().bedingungen.hash +
                            " | angezeigt: englische Übersetzung (verbindlich ist die deutsche "
                            "Fassung), SHA-256 Übersetzung " + hashEn + " | Programm 2.0.3"),
            std::string::npos);
  fs::remove(tmp.pfad() / "zustimmungen.txt");
  // The German dialog ignores a stray English hash, even a wrong one.
  ASSERT_EQ(post("api/zustimmung", koerper(true, "de", "falsch").dump()).status, 200);
  EXPECT_EQ(nachweis().find("englische"), std::string::npos);
  // Without a language the key is left out of the record.
  json ohne = koerper();
  ohne.erase("sprache");
  ASSERT_EQ(post("api/zustimmung", ohne.dump()).status, 200);
  EXPECT_EQ(lies(tmp.pfad() / "zustimmung.json").find("sprache"), std::string::npos);
}

TEST_F(Zustimmen, UngueltigeAnfragenWerdenNichtErfasst) {
  const std::string hash = d().bedingungen.hash;
  std::string gross = koerper().dump();
  gross.insert(1, std::string(5000, ' '));  // valid JSON, but beyond the 4,096 bytes read
  // Only a JSON true counts as a tick: the text "true" and the number 1 are refused. The German
  // hash must match, and "en" also needs the English one; the German hash in its place does not
  // do.
  const std::vector<std::pair<const char*, std::string>> faelle = {
      {"kein JSON", "haken=1"},
      {"leer", ""},
      {"Liste", "[true]"},
      {"Haken fehlt", json{{"hash", hash}}.dump()},
      {"Haken nicht gesetzt", koerper(false).dump()},
      {"Haken als Text", json{{"haken", "true"}, {"hash", hash}}.dump()},
      {"Haken als Zahl", json{{"haken", 1}, {"hash", hash}}.dump()},
      {"falscher Hash", json{{"haken", true}, {"hash", std::string(64, '0')}}.dump()},
      {"Hash in Großbuchstaben", json{{"haken", true}, {"hash", "X" + hash.substr(1)}}.dump()},
      {"englisch ohne hashEn", koerper(true, "en").dump()},
      {"englisch mit deutschem Hash", koerper(true, "en", hash).dump()},
      {"über der Grenze", gross},
  };
  for (const auto& [name, body] : faelle) {
    SCOPED_TRACE(name);
    Antwort a = post("api/zustimmung", body);
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(json::parse(a.body), json({{"fehler", UNVOLLSTAENDIG}}));
  }
  // Checked once after the loop, since all cases run against one service: a single one that got
  // through would leave consent or a file behind.
  EXPECT_FALSE(d().zust.erteilt().ok);
  EXPECT_FALSE(fs::exists(tmp.pfad() / "zustimmungen.txt"));
  EXPECT_FALSE(fs::exists(tmp.pfad() / "zustimmung.json"));
}

TEST_F(Zustimmen, OhneNachweisKeineZustimmung) {
  // A folder under the file's name makes the write fail whatever rights the test runs with.
  // Evidence is a precondition: when it cannot be written, consent is neither granted nor stored.
  fs::create_directory(tmp.pfad() / "zustimmungen.txt");
  Antwort a = post("api/zustimmung", koerper().dump());
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(json::parse(a.body)["fehler"].get<std::string>().rfind(
                "Die Zustimmung konnte nicht protokolliert werden: ", 0),
            0u);
  EXPECT_FALSE(d().zust.erteilt().ok);
  EXPECT_FALSE(fs::exists(tmp.pfad() / "zustimmung.json"));
}

TEST_F(Zustimmen, OhneDatensatzGiltSieNurFuerDiesenLauf) {
  // The same blockage, but for the record only. The evidence can still be written, so the request
  // succeeds and consent holds in memory; the failed save is just logged.
  fs::create_directory(tmp.pfad() / "zustimmung.json");
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  EXPECT_TRUE(d().zust.erteilt().ok);
  EXPECT_NE(log().find("  Zustimmung konnte nicht für spätere Starts gespeichert werden: "),
            std::string::npos);
}

TEST_F(Zustimmen, AblageWirdBereitGemachtFehlerNurProtokolliert) {
  int bereit = 0;
  // The hook reports a failure by returning a text. It runs once per acceptance, and its error
  // reaches the log but does not change the status.
  d().anbindung.ablageBereit = [&] {
    ++bereit;
    return std::string("INPUT nicht beschreibbar");
  };
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  EXPECT_EQ(bereit, 1);
  EXPECT_NE(log().find("  Ablage: INPUT nicht beschreibbar\r\n"), std::string::npos);
}

TEST_F(Zustimmen, GespeicherteZustimmungBeimNaechstenStart) {
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  json satz = json::parse(lies(tmp.pfad() / "zustimmung.json"));

  struct Fall {
    const char* name;
    std::function<void(json&)> aendere;
    bool gilt;
  };
  // Hash, user, computer and a real time decide; version and language may differ, and upper or
  // lower case in the names is ignored. 31 February has the right shape but no such day exists, so
  // matching the pattern of the time is not enough.
  const std::vector<Fall> faelle = {
      {"unverändert", [](json&) {}, true},
      {"Benutzer in anderer Schreibweise", [](json& j) { j["benutzer"] = "ERIKA"; }, true},
      {"Rechner klein", [](json& j) { j["rechner"] = "buero-pc"; }, true},
      {"andere Fassung und Sprache", [](json& j) { j["fassung"] = "1.0"; j["sprache"] = "en"; }, true},
      {"anderer Benutzer", [](json& j) { j["benutzer"] = "Max"; }, false},
      {"anderer Rechner", [](json& j) { j["rechner"] = "LAPTOP"; }, false},
      {"Zeit unlesbar", [](json& j) { j["zeit"] = "gestern"; }, false},
      {"Zeit unmöglich", [](json& j) { j["zeit"] = "2026-02-31 10:00:00"; }, false},
      {"Hash fehlt", [](json& j) { j.erase("sha256"); }, false},
      {"Hash als Zahl", [](json& j) { j["sha256"] = 5; }, false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    json j = satz;
    f.aendere(j);
    schreibe(tmp.pfad() / "zustimmung.json", j.dump(2));
    // Both files go before each restart, so that the checks see only what this start wrote. The
    // acceptance above and earlier cases have left lines there.
    fs::remove(tmp.pfad() / "protokoll.txt");
    fs::remove(tmp.pfad() / "zustimmungen.txt");
    neuStart();
    EXPECT_EQ(d().zust.erteilt().ok, f.gilt);
    if (f.gilt) {
      std::lock_guard<std::mutex> l(d().zust.mu);
      EXPECT_TRUE(d().zust.weiter);
    }
    // The version is taken from the altered record: in the case with "1.0" the line must say
    // Fassung 1.0 although the current terms are 2.0.1. The time comes from the intact record,
    // since two cases spoil it.
    const std::string erwartet = "Zustimmung vom " + satz["zeit"].get<std::string>() + " (Fassung " +
                                 j["fassung"].get<std::string>() + ") gilt weiter";
    EXPECT_EQ(log().find(erwartet) != std::string::npos, f.gilt) << log();
    EXPECT_EQ(fs::exists(tmp.pfad() / "zustimmungen.txt"), f.gilt);
    if (f.gilt) {
      // User and computer come from the current environment, not from the record: with "ERIKA"
      // stored, the entry still says Erika.
      EXPECT_NE(nachweis().find(" | Programmstart: Zustimmung vom " + satz["zeit"].get<std::string>() +
                                " zur Fassung " + j["fassung"].get<std::string>() +
                                " gilt weiter (SHA-256 " + d().bedingungen.hash +
                                ") | Programm 2.0.3 | Benutzer Erika | Rechner BUERO-PC\r\n"),
                std::string::npos);
    }
    // Records of another user or computer are left alone and not mentioned.
    EXPECT_EQ(log().find("geändert"), std::string::npos);
  }
}

TEST_F(Zustimmen, GeaenderterTextFragtNeuUndProtokolliert) {
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  fs::remove(tmp.pfad() / "protokoll.txt");
  // The version stays 2.0.1 and only the hash changes, so the hash alone must trigger the new
  // question.
  neuStart(deutscheBedingungen("!"));  // one character more
  EXPECT_FALSE(d().zust.erteilt().ok);
  EXPECT_NE(log().find("  Nutzungsbedingungen geändert (Fassung 2.0.1) – neue Zustimmung nötig\r\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(tmp.pfad() / "zustimmung.json")) << "the old record stays until replaced";

  // A changed English text alone does not matter.
  fs::remove(tmp.pfad() / "zustimmung.json");
  neuStart();
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  // Built by hand, because neuStart always uses the default English text.
  auf->dienst = std::make_unique<Dienst>(
      zufall(), "", tmp.pfad(), Bedingungen::aus(deutscheBedingungen(), "other text"), auf->uhr);
  gespeicherteLaden(d());
  EXPECT_TRUE(d().zust.erteilt().ok);
}

TEST_F(Zustimmen, KaputterDatensatzIstKeineZustimmung) {
  // Empty, cut off, or valid JSON that is not an object: each must count as no record.
  for (const char* inhalt : {"", "{", "null", "[]", "\"text\""}) {
    schreibe(tmp.pfad() / "zustimmung.json", inhalt);
    neuStart();
    EXPECT_FALSE(d().zust.erteilt().ok) << inhalt;
  }
  EXPECT_FALSE(fs::exists(tmp.pfad() / "protokoll.txt"));
}

TEST_F(Zustimmen, AblehnenBehaeltDenDatensatzWiderrufLoeschtIhn) {
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  const std::string satz = lies(tmp.pfad() / "zustimmung.json");

  Antwort ab = post("api/ablehnen");
  EXPECT_EQ(ab.status, 204);
  EXPECT_TRUE(d().ende.warte(5s));
  EXPECT_EQ(lies(tmp.pfad() / "zustimmung.json"), satz);
  EXPECT_NE(nachweis().find(" | Nutzungsbedingungen Fassung 2.0.1 ABGELEHNT – Programm beendet | "
                            "Benutzer Erika | Rechner BUERO-PC\r\n"),
            std::string::npos);
  EXPECT_NE(log().find("  Nutzungsbedingungen abgelehnt – Programm wird beendet\r\n"),
            std::string::npos);

  // The refusing service has already signalled its end, so revocation is tried on a fresh one. The
  // restart also shows that a refusal leaves the stored consent valid for the next start.
  neuStart();
  ASSERT_TRUE(d().zust.erteilt().ok);
  Antwort wi = post("api/widerruf");
  EXPECT_EQ(wi.status, 204);
  EXPECT_FALSE(d().zust.erteilt().ok);
  EXPECT_FALSE(fs::exists(tmp.pfad() / "zustimmung.json"));
  EXPECT_TRUE(d().ende.warte(5s));
  EXPECT_NE(nachweis().find(" | Nutzungsbedingungen Fassung 2.0.1 ZUSTIMMUNG ZURÜCKGENOMMEN – "
                            "Programm beendet | Benutzer Erika | Rechner BUERO-PC\r\n"),
            std::string::npos);
  EXPECT_NE(log().find("  Zustimmung zurückgenommen – Programm wird beendet\r\n"), std::string::npos);
  // Revoked: the gated routes are closed again.
  EXPECT_EQ(post("api/widerruf").status, 403);
}

TEST_F(Zustimmen, BedingungenRoute) {
  Anfrage a;
  a.methode = "GET";
  a.pfad = "/" + d().token + "/api/bedingungen";
  a.kopf["Host"] = HOST_KOPF;
  json j = json::parse(bediene(d(), a).body);
  const Bedingungen& b = d().bedingungen;
  EXPECT_EQ(j["text"], b.text);
  EXPECT_EQ(j["textEn"], b.textEn);
  EXPECT_EQ(j["hash"], b.hash);
  EXPECT_EQ(j["hashEn"], b.hashEn);
  EXPECT_EQ(j["fassung"], "2.0.1");
  EXPECT_EQ(j["benutzer"], "Erika");
  EXPECT_EQ(j["rechner"], "BUERO-PC");
  EXPECT_EQ(j["zugestimmt"], false);
  EXPECT_EQ(j["zeit"], "");
  EXPECT_EQ(j["version"], "2.0.3");
  // Only the type is checked here, as the value may depend on where the test runs. The variable
  // set further down forces true, and it takes effect without a new service, so it is read per
  // request.
  EXPECT_TRUE(j["ausZip"].is_boolean());
  ASSERT_EQ(post("api/zustimmung", koerper().dump()).status, 200);
  j = json::parse(bediene(d(), a).body);
  EXPECT_EQ(j["zugestimmt"], true);
  EXPECT_TRUE(std::regex_match(j["zeit"].get<std::string>(),
                               std::regex(R"(\d\d\.\d\d\.\d{4}, \d\d:\d\d:\d\d)")));
  Umgebung zip("KARVO_ZIPTEST", "1");
  EXPECT_EQ(json::parse(bediene(d(), a).body)["ausZip"], true);
}

TEST(BenutzerName, DomaeneNurWennSieNichtDerRechnerIst) {
  struct Fall {
    std::optional<std::string> username, user, domaene, rechner;
    const char* erwartet;
  };
  const std::vector<Fall> faelle = {
      {"erika", "posix", std::nullopt, "PC1", "erika"},
      {"erika", "posix", "FIRMA", "PC1", "FIRMA\\erika"},
      {"erika", "posix", "PC1", "PC1", "erika"},          // local account
      {"erika", "posix", "pc1", "PC1", "erika"},          // compared ignoring case
      {"", "posix", "FIRMA", "PC1", "FIRMA\\posix"},      // USER when USERNAME is empty
  };
  for (const Fall& f : faelle) {
    Umgebung a("USERNAME", f.username), b("USER", f.user), c("USERDOMAIN", f.domaene),
        e("COMPUTERNAME", f.rechner);
    EXPECT_EQ(benutzerName(), f.erwartet);
  }
  // Neither variable set (a service, a stripped environment): the account's own name,
  // never an empty one that the page would show as "?".
  const std::string konto = plattform::anmeldeName();
  // Without this, an empty account name would match an empty benutzerName() below and the check
  // would prove nothing.
  ASSERT_FALSE(konto.empty());
  {
    Umgebung a("USERNAME", std::nullopt), b("USER", std::nullopt), c("USERDOMAIN", std::nullopt);
    EXPECT_EQ(benutzerName(), konto);
  }
  {
    // Empty variables count as missing, and the domain is still put before the account name.
    // COMPUTERNAME is set so that the domain surely differs from it.
    Umgebung a("USERNAME", ""), b("USER", ""), c("USERDOMAIN", "FIRMA"), e("COMPUTERNAME", "PC1");
    EXPECT_EQ(benutzerName(), "FIRMA\\" + konto);
  }
  Umgebung ohne("COMPUTERNAME", "");
  EXPECT_EQ(rechnerName(), plattform::rechnerName());
  EXPECT_FALSE(rechnerName().empty());
}

}  // namespace
}  // namespace tarvelo::test
