// The dispatcher as a plain function: the guards in their order, the
// consent gate, the route table's methods and the protective headers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "helfer/helfer.h"
#include "service/anfrage.h"
#include "service/seite.h"
#include "service/verteiler.h"

namespace tarvelo::test {
namespace {

// Compared byte for byte, closing newline included, so the 403 of the consent gate can be told
// apart from the plain-text 403 "nicht erlaubt" of the Host and Origin checks.
const char* KONSENS = "{\"fehler\":\"Bitte zuerst den Nutzungsbedingungen zustimmen.\"}\n";

// One request and the answer it must get. For host and origin, an empty optional leaves the header
// out, while an empty string sends it with no value; the rows "Origin fehlt" and "Origin leer"
// depend on that difference.
struct Fall {
  const char* name;
  const char* methode;
  std::string pfad;  // "{T}" stands for "/<token>/", "{t}" for the token alone
  std::optional<std::string> host;
  std::optional<std::string> origin;
  bool zugestimmt;
  int status;
  std::string body;  // expected exactly; empty: not compared
  bool schutz;       // protective headers expected
};

// Calls bediene directly with a hand-built request, so no socket is involved. GoogleTest builds a
// new fixture for each test, so consent, heartbeat and callbacks set in one test do not reach the
// next.
class Verteiler : public ::testing::Test {
 protected:
  TempOrdner tmp;
  // Declared after tmp because it is built from tmp's path; members are destroyed in reverse
  // order, so the folder object outlives the service that was given it. The reference d below is
  // valid only as long as auf.
  Aufbau auf{tmp.pfad()};
  Dienst& d = *auf.dienst;

  // The defaults pass the Host and Origin checks, so a test that gives only method and path
  // exercises the token check, the consent gate and the routes. The path is used as is: a query
  // string would not be split into parameters here.
  Antwort frage(const std::string& methode, const std::string& pfad,
                std::optional<std::string> host = std::string(HOST_KOPF),
                std::optional<std::string> origin = std::nullopt, std::string body = "") {
    Anfrage a;
    a.methode = methode;
    a.pfad = pfad;
    if (host) a.kopf["Host"] = *host;
    if (origin) a.kopf["Origin"] = *origin;
    a.body = std::move(body);
    return bediene(d, a);
  }
  // Ends in a slash, so routes are appended without a leading one: basis() + "api/da" gives
  // "/<token>/api/da".
  std::string basis() const { return "/" + d.token + "/"; }
};

// True only if all four headers have exactly these values; a missing header reads as an empty
// string and so fails. The lookup uses find because the answer is const and operator[] would
// insert.
bool hatSchutz(const Antwort& a) {
  auto w = [&](const char* k) {
    auto it = a.kopf.find(k);
    return it == a.kopf.end() ? std::string() : it->second;
  };
  return w("X-Content-Type-Options") == "nosniff" && w("Referrer-Policy") == "no-referrer" &&
         w("Cache-Control") == "no-store" && w("X-Frame-Options") == "DENY";
}

// The order shows in rows that break two rules at once, since status and body tell which check
// answered. A foreign token with Origin "null" gets 404, so the token is checked before the
// Origin; Origin "null" without consent gets "nicht erlaubt" and not the consent text, so the
// Origin comes before the gate.
TEST_F(Verteiler, PruefungenInIhrerReihenfolge) {
  const std::string H = HOST_KOPF;
  const std::string O = URSPRUNG;
  // Rows without consent that expect 405 show that ende, zustimmung and ablehnen also lie outside
  // the gate, while widerruf reaches its method check only with consent. The ping rows carry no
  // token and pass even with a foreign Origin.
  const std::vector<Fall> faelle = {
      // Host first: even the ping needs the exact loopback address.
      {"ping mit localhost", "GET", "/ping", "localhost:47019", {}, false, 403, "nicht erlaubt\n", false},
      {"ping ohne Host", "GET", "/ping", std::nullopt, {}, false, 403, "nicht erlaubt\n", false},
      {"Host ohne Port", "GET", "{T}", "127.0.0.1", {}, true, 403, "nicht erlaubt\n", false},
      {"ping GET", "GET", "/ping", H, {}, false, 200, "kvx 2.0.3", true},
      {"ping POST mit fremdem Origin", "POST", "/ping", H, "http://fremd.example", false, 200, "kvx 2.0.3", true},
      // Token path.
      {"Basis ohne Schrägstrich", "GET", "/{t}", H, {}, true, 404, "404 page not found\n", true},
      {"fremdes Token", "GET", "/0123456789abcdef0123456789abcdef0123456789abcdef/", H, {}, true, 404, "404 page not found\n", true},
      {"fremdes Token vor Origin", "GET", "/x/", H, "null", true, 404, "404 page not found\n", true},
      {"Wurzel", "GET", "/", H, {}, true, 404, "404 page not found\n", true},
      // Origin.
      {"Origin null", "GET", "{T}", H, "null", true, 403, "nicht erlaubt\n", true},
      {"Origin fremd", "GET", "{T}", H, "http://localhost:47019", true, 403, "nicht erlaubt\n", true},
      {"Origin eigen", "GET", "{T}", H, O, true, 200, "", true},
      {"Origin leer", "GET", "{T}", H, "", true, 200, "", true},
      {"Origin fehlt", "GET", "{T}", H, {}, true, 200, "", true},
      {"Origin vor Zustimmung", "GET", "{T}api/status", H, "null", false, 403, "nicht erlaubt\n", true},
      // Consent gate: free paths pass, everything else waits for consent.
      {"Basis frei", "GET", "{T}", H, {}, false, 200, "", true},
      {"Seite frei", "GET", "{T}Tarvelo.html", H, {}, false, 200, "", true},
      {"Anleitung frei", "GET", "{T}Anleitung.html", H, {}, false, 200, "", true},
      {"Anleitung en frei", "GET", "{T}Anleitung-en.html", H, {}, false, 200, "", true},
      {"Lizenz frei", "GET", "{T}LIZENZ.txt", H, {}, false, 200, "", true},
      {"Lizenz en frei", "GET", "{T}LIZENZ-EN.txt", H, {}, false, 200, "", true},
      {"Bedingungen frei", "GET", "{T}api/bedingungen", H, {}, false, 200, "", true},
      {"da frei", "GET", "{T}api/da", H, {}, false, 204, "", true},
      {"zu frei", "GET", "{T}api/zu", H, {}, false, 204, "", true},
      {"min frei", "POST", "{T}api/min", H, {}, false, 204, "", true},
      {"Status gesperrt", "GET", "{T}api/status", H, {}, false, 403, KONSENS, true},
      {"Liesmich gesperrt", "GET", "{T}LIESMICH.txt", H, {}, false, 403, KONSENS, true},
      {"Readme gesperrt", "GET", "{T}README.txt", H, {}, false, 403, KONSENS, true},
      {"Widerruf gesperrt", "POST", "{T}api/widerruf", H, {}, false, 403, KONSENS, true},
      {"unbekannt vor Zustimmung", "GET", "{T}gibtsnicht", H, {}, false, 403, KONSENS, true},
      {"Ordner vor Zustimmung", "GET", "{T}api/ordner", H, {}, false, 403, KONSENS, true},
      // Route table after consent.
      {"Status", "GET", "{T}api/status", H, {}, true, 200, "", true},
      {"Liesmich", "GET", "{T}LIESMICH.txt", H, {}, true, 200, "", true},
      {"unbekannt", "GET", "{T}gibtsnicht", H, {}, true, 404, "404 page not found\n", true},
      {"unbekannter Ordnerpfad", "POST", "{T}api/ordner/loeschen", H, {}, true, 404, "404 page not found\n", true},
      {"Ordnerpfad mit Schrägstrich", "POST", "{T}api/ordner/", H, {}, true, 404, "404 page not found\n", true},
      {"Route mit Schrägstrich", "GET", "{T}api/status/", H, {}, true, 404, "404 page not found\n", true},
      {"ende GET", "GET", "{T}api/ende", H, {}, false, 405, "nur POST\n", true},
      {"zustimmung GET", "GET", "{T}api/zustimmung", H, {}, false, 405, "nur POST\n", true},
      {"ablehnen GET", "GET", "{T}api/ablehnen", H, {}, false, 405, "nur POST\n", true},
      {"widerruf GET", "GET", "{T}api/widerruf", H, {}, true, 405, "nur POST\n", true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // All rows share one service, so consent is set anew for each; otherwise a row would inherit
    // the state of the one before it.
    d.zust.setze(f.zugestimmt, auf.uhr->wandzeit(), false);
    std::string pfad = f.pfad;
    // Both placeholders are three characters long and differ only in case. "{T}api/status" becomes
    // "/<token>/api/status", while "/{t}" becomes "/<token>" without the final slash, which must
    // not count as the base path.
    if (auto p = pfad.find("{T}"); p != std::string::npos) pfad.replace(p, 3, basis());
    if (auto p = pfad.find("{t}"); p != std::string::npos) pfad.replace(p, 3, d.token);
    Antwort a = frage(f.methode, pfad, f.host, f.origin);
    EXPECT_EQ(a.status, f.status);
    if (!f.body.empty()) {
      EXPECT_EQ(a.body, f.body);
    }
    // Checked in both directions: a row with schutz false fails if the full set is present. Host
    // refusals are those rows; they still need nosniff below, but not all four headers.
    EXPECT_EQ(hatSchutz(a), f.schutz);
    if (f.status == 403 || f.status == 404 || f.status == 405) {
      // Every refusal is typed and never sniffed.
      EXPECT_EQ(a.kopf["X-Content-Type-Options"], "nosniff");
      // operator[] yields an empty string for a missing header, so find returns npos and the check
      // fails instead of passing unnoticed.
      EXPECT_NE(a.kopf["Content-Type"].find("charset=utf-8"), std::string::npos);
    }
  }
  // ends only after a POST: none of the refused requests above may have fired it.
  d.zust.setze(false, {}, false);
  EXPECT_FALSE(d.ende.gefeuert());
}

// No consent is set, because the base path, the page and both licence texts are free paths. The
// page is adapted before it is served, whereas the licence texts must come out unchanged.
TEST_F(Verteiler, SeiteUndTexteWieGespeichert) {
  Antwort seite = frage("GET", basis());
  EXPECT_EQ(seite.kopf["Content-Type"], "text/html; charset=utf-8");
  EXPECT_NE(seite.body.find("connect-src 'self'"), std::string::npos);
  // Since bereiteSeite replaces only the first match, this also requires the embedded page to
  // contain the closed policy exactly once. A second copy would be served unchanged and fail here.
  EXPECT_EQ(seite.body.find("connect-src 'none'"), std::string::npos);
  EXPECT_NE(seite.body.find("<script>'de'</script>"), std::string::npos);
  EXPECT_EQ(frage("GET", basis() + "Tarvelo.html").body, seite.body);

  Antwort lizenz = frage("GET", basis() + "LIZENZ.txt");
  EXPECT_EQ(lizenz.kopf["Content-Type"], "text/plain; charset=utf-8");
  EXPECT_EQ(lizenz.body, deutscheBedingungen());  // byte for byte, BOM and CR LF kept
  EXPECT_EQ(frage("GET", basis() + "LIZENZ-EN.txt").body, englischeBedingungen());
}

TEST_F(Verteiler, HerzschlagNurWoDieTabelleEsSagt) {
  const Zeitpunkt start = d.letzterPuls();
  // Moves the test clock on by a second before reading the old pulse. Without that step a new
  // pulse could carry the same time as the old one and look as if nothing had been recorded.
  auto bewegt = [&](const std::string& methode, const std::string& route) {
    auf.uhr->vor(1s);
    const Zeitpunkt vorher = d.letzterPuls();
    frage(methode, basis() + route);
    return d.letzterPuls() != vorher;
  };
  EXPECT_FALSE(bewegt("GET", ""));
  EXPECT_FALSE(bewegt("GET", "LIZENZ.txt"));
  EXPECT_FALSE(bewegt("POST", "api/zu"));
  EXPECT_FALSE(bewegt("POST", "api/min"));
  EXPECT_TRUE(bewegt("GET", "api/da"));
  EXPECT_TRUE(bewegt("GET", "api/bedingungen"));
  // Recorded even though the method is then refused.
  EXPECT_TRUE(bewegt("GET", "api/zustimmung"));
  // Before consent the gate answers before any route runs.
  EXPECT_FALSE(bewegt("GET", "api/status"));
  // The same request that left the pulse alone a moment ago now gets past the gate, so the route
  // runs and records it.
  d.zust.setze(true, auf.uhr->wandzeit(), false);
  EXPECT_TRUE(bewegt("GET", "api/status"));
  EXPECT_NE(d.letzterPuls(), start);
}

// A GET on either route also answers 204, so the status alone does not show whether anything
// happened. The test therefore looks at the effects: the window's absence time and the number of
// minimise calls.
TEST_F(Verteiler, ZuUndMinWirkenNurBeiPost) {
  int minimiert = 0;
  d.minimieren = [&] { ++minimiert; };
  d.lebt();
  auf.uhr->vor(1s);
  EXPECT_EQ(frage("GET", basis() + "api/zu").status, 204);
  EXPECT_EQ(frage("GET", basis() + "api/min").status, 204);
  auf.uhr->vor(10s);
  // Eleven seconds have passed since d.lebt(), well over the six asked for, yet the window does
  // not count as gone: neither the silence nor the GET on api/zu is enough.
  EXPECT_FALSE(d.fensterWegSeit(6s));
  EXPECT_EQ(minimiert, 0);
  EXPECT_EQ(frage("POST", basis() + "api/zu").status, 204);
  EXPECT_EQ(frage("POST", basis() + "api/min").status, 204);
  // Seven seconds after the POST exceed the limit of six, so the window now counts as gone.
  auf.uhr->vor(7s);
  EXPECT_TRUE(d.fensterWegSeit(6s));
  EXPECT_EQ(minimiert, 1);
}

TEST_F(Verteiler, StatusMeldetOfficeUndFenster) {
  d.zust.setze(true, auf.uhr->wandzeit(), false);
  int proben = 0;
  // The probe uses the short keys "lo" and "aoo", which the answer reports as libreoffice and
  // openoffice. "excel" is left out on purpose of the map, and a missing key must be reported as
  // false.
  d.anbindung.officeProbe = [&] {
    ++proben;
    return std::map<std::string, bool>{{"word", false}, {"lo", true}, {"aoo", false}};
  };
  d.fenster = true;
  auto j = nlohmann::json::parse(frage("GET", basis() + "api/status").body);
  // Both sides are parsed, so key order and spacing do not matter, but the whole object is
  // compared: an extra or missing field fails.
  EXPECT_EQ(j, nlohmann::json::parse(R"({"app":"kvx","version":"2.0.3","word":false,"excel":false,
      "libreoffice":true,"openoffice":false,"fenster":true})"));
  frage("GET", basis() + "api/status");
  // Two status requests, one probe: the second answer must come from the remembered result.
  EXPECT_EQ(proben, 1);
}

TEST_F(Verteiler, ParalleleErsteStatusAnfragenTeilenEineProbe) {
  d.zust.setze(true, auf.uhr->wandzeit(), false);
  // Atomic because, if the sharing broke, several threads could run the probe at the same time and
  // a plain int would be a data race.
  std::atomic<int> proben{0};
  d.anbindung.officeProbe = [&] {
    ++proben;
    std::this_thread::sleep_for(50ms);  // the worker takes its time
    return std::map<std::string, bool>{{"excel", true}};
  };
  // Sized before the threads start, so the vector never reallocates and each thread writes only to
  // its own element through a stable reference.
  std::vector<std::string> antworten(8);
  std::vector<std::thread> faeden;
  for (auto& a : antworten)
    faeden.emplace_back([&] { a = frage("GET", basis() + "api/status").body; });
  // The answers may be read only after every thread has been joined.
  for (auto& t : faeden) t.join();
  EXPECT_EQ(proben, 1);
  for (const auto& a : antworten) EXPECT_EQ(nlohmann::json::parse(a)["excel"], true);
}

TEST_F(Verteiler, OhneOfficeAlleFlaggenFalsch) {
  d.zust.setze(true, auf.uhr->wandzeit(), false);
  // The return type is spelled out because a body that only throws would be deduced as void. The
  // exception must not reach the caller: the status is still valid JSON with every flag false.
  d.anbindung.officeProbe = []() -> std::map<std::string, bool> { throw std::runtime_error("weg"); };
  auto j = nlohmann::json::parse(frage("GET", basis() + "api/status").body);
  for (const char* k : {"word", "excel", "libreoffice", "openoffice", "fenster"}) EXPECT_FALSE(j[k]) << k;
}

// The answer comes back as a normal return value, and the end signal is then awaited for up to
// five seconds rather than expected at once. No consent is set, so ending must work without it.
TEST_F(Verteiler, EndeAntwortetZuerstUndEndetSpaeter) {
  Antwort a = frage("POST", basis() + "api/ende");
  EXPECT_EQ(a.status, 204);
  EXPECT_TRUE(a.body.empty());
  EXPECT_TRUE(d.ende.warte(5s));
}

TEST(Seite, NurDieErstenStellenWerdenErsetztDieEingebetteteBleibtUnveraendert) {
  // Both markers appear twice in the input. The first policy becomes 'self' and the first language
  // marker, together with its empty quotes, becomes 'en'; the second pair must stay as it was.
  EXPECT_EQ(bereiteSeite("connect-src 'none'; /*SYS_SPRACHE*/'' connect-src 'none' /*SYS_SPRACHE*/''", "en"),
            "connect-src 'self'; 'en' connect-src 'none' /*SYS_SPRACHE*/''");
  // The stand-alone edition is the page as embedded: closed to the network.
  const std::string eingebettet = eingebetteterText("Tarvelo.html");
  ASSERT_FALSE(eingebettet.empty());
  EXPECT_NE(eingebettet.find("connect-src 'none'"), std::string::npos);
  EXPECT_NE(eingebettet.find("/*SYS_SPRACHE*/''"), std::string::npos);
  const std::string serviert = bereiteSeite(eingebettet, "de");
  EXPECT_NE(serviert.find("connect-src 'self'"), std::string::npos);
  EXPECT_EQ(serviert.find("/*SYS_SPRACHE*/''"), std::string::npos);
  // Swapping 'none' for 'self' keeps the length. The language marker with its quotes has 17
  // characters and 'de' has 4, so the page shrinks by 13, which is the 15 of the comment part less
  // the 2 letters added.
  EXPECT_EQ(serviert.size(), eingebettet.size() - std::string("/*SYS_SPRACHE*/").size() + 2);
}

TEST(JsonAntwort, MaskiertSpitzeKlammernUndKaufmannsUnd) {
  Antwort a = jsonAntwort(201, {{"fehler", "<b>A & B</b>"}});
  EXPECT_EQ(a.status, 201);
  EXPECT_EQ(a.kopf["Content-Type"], "application/json; charset=utf-8");
  EXPECT_EQ(a.body, "{\"fehler\":\"\\u003cb\\u003eA \\u0026 B\\u003c/b\\u003e\"}\n");
  EXPECT_EQ(nlohmann::json::parse(a.body)["fehler"], "<b>A & B</b>");
}

}  // namespace
}  // namespace tarvelo::test

namespace tarvelo::test {
namespace {

// The head checks alone, as the HTTP adapter runs them before a body byte
// is read: the declared length against each route's own limit.
class Vorpruefung : public ::testing::Test {
 protected:
  TempOrdner tmp;
  Aufbau auf{tmp.pfad()};
  Dienst& d = *auf.dienst;
  // Consent is granted up front, because otherwise the gate would answer 403 on the gated routes
  // before their length limits came into play.
  void SetUp() override { d.zust.setze(true, Wandzeit{}, false); }
  // Splits off at most one parameter and decodes nothing: "api/pdf?typ=docx" gives the path
  // "api/pdf" and typ = "docx". A route with a question mark must also contain an equals sign. An
  // empty result means no objection, so the body may be read.
  std::optional<Antwort> pruefe(const std::string& methode, const std::string& route, std::uint64_t laenge,
                                std::map<std::string, std::string> kopf = {}) {
    Anfrage a;
    a.methode = methode;
    auto frage = route.find('?');
    a.pfad = "/" + d.token + "/" + route.substr(0, frage);
    if (frage != std::string::npos) {
      auto gleich = route.find('=', frage);
      a.parameter.emplace(route.substr(frage + 1, gleich - frage - 1), route.substr(gleich + 1));
    }
    a.kopf["Host"] = HOST_KOPF;
    // Applied after the default Host, so a case can replace it; the "localhost:47019" case relies
    // on this order.
    for (auto& [k, v] : kopf) a.kopf[k] = v;
    return vorpruefe(d, a, laenge);
  }
};

// The limits are inclusive: 52428800 bytes (50 * 1024 * 1024) pass and one more is refused, and
// the error report does the same at 83886080 (80 * 1024 * 1024). The typ=pdf row declares only 10
// bytes, so its refusal comes from the format and not the size.
TEST_F(Vorpruefung, KoerperGrenzenJeRoute) {
  const std::uint64_t mb50 = 52428800;
  struct Fall {
    const char* route;
    std::uint64_t laenge;
    int status;  // 0: the body may be read
    // nullptr marks routes that refuse with the general plain-text 413; the others answer 400 with
    // their own message as JSON.
    const char* fehler;
  } faelle[] = {
      {"api/pdf?typ=docx", mb50, 0, ""},
      {"api/pdf?typ=docx", mb50 + 1, 400, "Die Datei ist leer oder größer als 50 MB."},
      {"api/lesekopie?typ=xls", mb50 + 1, 400, "Die Datei ist leer oder größer als 50 MB."},
      {"api/pdf?typ=pdf", 10, 400,
       "Dieses Dateiformat wird nicht unterstützt. Möglich sind .docx, .doc, .odt, .rtf, .xlsx, .xls und .ods."},
      {"api/ausgang?name=R.pdf", mb50, 0, ""},
      {"api/ausgang?name=R.pdf", mb50 + 1, 400, "Leere oder zu große Datei."},
      {"api/fehlerbericht", 83886080, 0, ""},
      {"api/fehlerbericht", 83886081, 400, "Ungültiger Fehlerbericht."},
      {"api/feedback", 65537, 400, "Ungültige Nachricht."},
      {"api/ordner/setzen", 8193, 400, "Ungültige Anfrage."},
      {"api/erledigt?name=R.docx", 65537, 413, nullptr},
      {"api/zustimmung", 65537, 413, nullptr},
      {"api/da", 0, 0, ""},
  };
  for (const auto& f : faelle) {
    auto r = pruefe("POST", f.route, f.laenge);
    if (f.status == 0) {
      EXPECT_FALSE(r) << f.route << " " << f.laenge;
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(r) << f.route << " " << f.laenge;
    EXPECT_EQ(r->status, f.status) << f.route;
    if (f.fehler) EXPECT_EQ(nlohmann::json::parse(r->body)["fehler"], f.fehler) << f.route;
    else EXPECT_EQ(r->body, "Die Anfrage ist zu groß.\n") << f.route;
    EXPECT_TRUE(hatSchutz(*r)) << f.route;
  }
}

// The declared length of 10 is far below the limit of this route, so each refusal can come only
// from the header under test. Even "identity" is refused for both encodings, so the mere presence
// of the header counts.
TEST_F(Vorpruefung, CodierungenTeilabrufeUndFremdeKoepfe) {
  struct Fall {
    std::map<std::string, std::string> kopf;
    int status;
  } faelle[] = {
      {{{"Transfer-Encoding", "chunked"}}, 411},
      {{{"Transfer-Encoding", "identity"}}, 411},
      {{{"Content-Encoding", "gzip"}}, 415},
      {{{"Content-Encoding", "identity"}}, 415},
      {{{"Range", "bytes=0-0"}}, 416},
      {{{"Origin", "http://boese.example"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Host", "localhost:47019"}}, 403},
  };
  for (const auto& f : faelle) {
    auto r = pruefe("POST", "api/ausgang?name=R.pdf", 10, f.kopf);
    ASSERT_TRUE(r) << f.kopf.begin()->first;
    EXPECT_EQ(r->status, f.status) << f.kopf.begin()->first << ": " << f.kopf.begin()->second;
  }
  // The heartbeat of a route is recorded even when its body is refused.
  auf.uhr->vor(std::chrono::seconds(500));
  // One byte over the limit, sent after the clock has moved, so a pulse equal to the current time
  // can only stem from this refused request.
  ASSERT_TRUE(pruefe("POST", "api/ausgang?name=R.pdf", 52428801));
  EXPECT_EQ(d.letzterPuls(), auf.uhr->jetzt());
  // A token that differs only in its last character is no token.
  Anfrage a;
  a.methode = "GET";
  // Keeps the length and every character but the last, so a comparison of length or prefix alone
  // would let it through. The swap always yields a different character: 'a' becomes 'b', and
  // anything else becomes 'a'.
  std::string falsch = d.token;
  falsch.back() = falsch.back() == 'a' ? 'b' : 'a';
  a.pfad = "/" + falsch + "/api/status";
  a.kopf["Host"] = HOST_KOPF;
  auto r = vorpruefe(d, a, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
}

}  // namespace
}  // namespace tarvelo::test
