// Mail drafts through the dispatcher: limits, attachments, the Outlook draft,
// the "mailto:" fallback with its escaping, cut and report folder.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "filing/ablage.h"
#include "office/umwandlung.h"
#include "office_fake.h"
#include "office_http.h"
#include "service/mail.h"
#include "service/verteiler.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::lies;

// Encodes three bytes into four characters and pads the rest with '='. For "x" (0x78), n is
// 0x780000; the top six bits are 30, 'e', and the next six are 0, 'A', which gives "eA==". The
// case without padding below sends that same text as "eA".
std::string b64(const std::string& s) {
  static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  std::size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for strings shorter than two
  // bytes.
  for (; i + 2 < s.size(); i += 3) {
    // The casts keep bytes from 0x80 upwards, such as those of an umlaut, from being sign-extended
    // and spilling ones into the higher bits.
    unsigned n = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8 | (unsigned char)s[i + 2];
    r += {A[n >> 18], A[(n >> 12) & 63], A[(n >> 6) & 63], A[n & 63]};
  }
  if (s.size() - i == 1) {
    unsigned n = (unsigned char)s[i] << 16;
    r += {A[n >> 18], A[(n >> 12) & 63], '=', '='};
  } else if (s.size() - i == 2) {
    unsigned n = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8;
    r += {A[n >> 18], A[(n >> 12) & 63], A[(n >> 6) & 63], '='};
  }
  return r;
}

// The service with filing folders in a temporary base, a private temporary
// folder, recorded openers and an Outlook that may or may not exist.
struct Post {
  // Members are built in the order they are declared, so the order matters: the paths need tmp,
  // and TMPDIR is already redirected when the service is built. Destruction runs backwards, which
  // restores TMPDIR before the folder is removed.
  test::TempOrdner tmp;
  fs::path temp = tmp.pfad() / "temp";
  test::Umgebung tmpdir{"TMPDIR", (tmp.pfad() / "temp").string()};
  fs::path basis = tmp.pfad() / "ablage";
  test::Aufbau aufbau{tmp.pfad()};
  std::vector<std::string> geoeffnet, gezeigt, log;
  std::shared_ptr<fake::Aufzeichnung> aufz = std::make_shared<fake::Aufzeichnung>();
  // The three objects share one record, so calls on the application, the mail and its attachments
  // end up in a single sequence.
  fake::Objekt outlook{"Outlook", aufz}, mail{"Mail", aufz}, anhaenge{"Attachments", aufz};
  std::shared_ptr<fake::Fabrik> fabrik = std::make_shared<fake::Fabrik>();
  std::vector<std::string> angehaengt;  // content of each attached file at Add time

  // The callbacks capture this and the factory keeps raw pointers to members, so a Post has to
  // stay where it was built.
  explicit Post(bool mitOutlook) {
    fs::create_directories(temp);
    Dienst& d = *aufbau.dienst;
    d.zust.setze(true, aufbau.uhr->wandzeit(), false);
    AblageUmgebung u;
    u.ordnerDatei = tmp.pfad() / "ordner.json";
    // Other variable names get an empty answer, so a KARVO_ABLAGE set on the developer's machine
    // has no influence on the filing folder.
    u.umgebung = [this](const char* n) { return std::string(n) == "KARVO_ABLAGE" ? basis.string() : ""; };
    u.protokoll = [this](const std::string& t) { log.push_back(t); };
    u.zeigeOrdner = [this](const std::string& o) { gezeigt.push_back(o); };
    u.oeffneStandard = [this](const std::string& a) { geoeffnet.push_back(a); };
    d.ablage = std::make_shared<AblageOrdner>(u);
    // Hands out the same mail object on each call, with a fresh reference for the caller. A second
    // draft in one Post therefore overwrites the properties of the first.
    outlook.methoden["CreateItem"] = [this](fake::Objekt&, DispParams&, Variant* e, ExcepInfo*) {
      return fake::Objekt::gib(&mail, e);
    };
    mail.kinder["Attachments"] = &anhaenge;
    // Reads the file during the call, because the tests expect the temporary folder to be empty
    // once the draft is done. Reading later would find nothing.
    anhaenge.methoden["Add"] = [this](fake::Objekt&, DispParams& p, Variant*, ExcepInfo*) {
      angehaengt.push_back(lies(p.args.at(0).text));
      return 0;
    };
    // Without this entry the factory reports the class as unknown, which sends the service down
    // the "mailto:" path.
    if (mitOutlook) fabrik->klassen["Outlook.Application"] = &outlook;
    officeAnbindenMit(d, fabrik, std::make_shared<Soffice>(tmp.pfad(), [] { return SofficeListe{}; }));
  }
  Dienst& d() { return *aufbau.dienst; }
  // Calls the dispatcher directly, without a socket. The path starts with the service's token and
  // the Host header is set, so a test fails on its own subject and not on the addressing.
  Antwort post(const std::string& route, const std::string& body, const std::string& methode = "POST") {
    Anfrage a;
    a.methode = methode;
    a.pfad = "/" + d().token + "/" + route;
    a.kopf["Host"] = HOST_KOPF;
    a.body = body;
    return bediene(d(), a);
  }
  Antwort bericht(const nlohmann::json& j) { return post("api/fehlerbericht", j.dump()); }
  // is_empty throws if the folder is missing, so this also relies on the service leaving the
  // folder itself in place.
  bool tempLeer() { return fs::is_empty(temp); }
  // Returns the first recorded put of the property, so a later draft in the same Post is not seen.
  // The 11 is the length of "Mail." (5) plus "=BSTR:" (6). The fallback text tells a property that
  // was never put from one put as an empty string.
  std::string wert(const std::string& feld) {
    for (const auto& z : aufz->alle())
      if (z.rfind("Mail." + feld + "=BSTR:", 0) == 0) return z.substr(feld.size() + 11);
    return "(nicht gesetzt)";
  }
};

// Throws if the body is not JSON, which fails the test that called it.
nlohmann::json json(const Antwort& a) { return nlohmann::json::parse(a.body); }

TEST(Fehlerbericht, LimitsAndBadInputLeaveNothingBehind) {
  // One Post serves all the cases, so a file left by one of them would also show up in the checks
  // after it.
  Post p(true);
  const std::string ae = "\xC3\xA4";
  auto anhang = [](const std::string& name) { return nlohmann::json{{"name", name}, {"b64", b64("x")}}; };
  struct Fall {
    const char* name;
    std::string body;
    int status;
    std::string fehler;
  };
  // The subject limit counts bytes: 198 letters plus a two-byte ä make 200 and pass, 199 plus ä
  // make 201 and fail although that is just 200 characters. In the case with a path in the name
  // the first attachment is valid, so the refusal of the second must not leave the first one on
  // disk.
  const Fall faelle[] = {
      {"Betreff 200 Bytes", nlohmann::json{{"betreff", std::string(198, 'b') + ae}, {"text", "t"}}.dump(), 200, ""},
      {"Betreff 201 Bytes", nlohmann::json{{"betreff", std::string(199, 'b') + ae}, {"text", "t"}}.dump(), 400,
       "Ungültiger Fehlerbericht."},
      {"Betreff nur Leerraum", nlohmann::json{{"betreff", " \t\n"}, {"text", "t"}}.dump(), 400,
       "Ungültiger Fehlerbericht."},
      {"Text 20000", nlohmann::json{{"betreff", "B"}, {"text", std::string(20000, 't')}}.dump(), 200, ""},
      {"Text 20001", nlohmann::json{{"betreff", "B"}, {"text", std::string(20001, 't')}}.dump(), 400,
       "Ungültiger Fehlerbericht."},
      {"drei Anhänge",
       nlohmann::json{{"betreff", "B"}, {"anhaenge", {anhang("a.html"), anhang("b.pdf"), anhang("c.docx")}}}.dump(),
       200, ""},
      {"vier Anhänge",
       nlohmann::json{{"betreff", "B"},
                      {"anhaenge", {anhang("a.html"), anhang("b.pdf"), anhang("c.docx"), anhang("d.xml")}}}
           .dump(),
       400, "Ungültiger Fehlerbericht."},
      {"kein JSON", "{betreff", 400, "Ungültiger Fehlerbericht."},
      {"Betreff keine Zeichenkette", nlohmann::json{{"betreff", 5}}.dump(), 400, "Ungültiger Fehlerbericht."},
      {"Pfad im Namen", nlohmann::json{{"betreff", "B"}, {"anhaenge", {anhang("a.html"), anhang("x/b.pdf")}}}.dump(),
       400, "Ungültiger Anhang: x/b.pdf"},
      {"kein base64", nlohmann::json{{"betreff", "B"}, {"anhaenge", {{{"name", "a.pdf"}, {"b64", "@@@="}}}}}.dump(),
       400, "Ungültiger Anhang: a.pdf"},
      {"base64 ohne Auffüllung", nlohmann::json{{"betreff", "B"}, {"anhaenge", {{{"name", "a.pdf"}, {"b64", "eA"}}}}}.dump(),
       400, "Ungültiger Anhang: a.pdf"},
      {"leerer Anhang", nlohmann::json{{"betreff", "B"}, {"anhaenge", {{{"name", "a.pdf"}, {"b64", ""}}}}}.dump(), 400,
       "Ungültiger Anhang: a.pdf"},
  };
  for (const auto& f : faelle) {
    auto r = p.post("api/fehlerbericht", f.body);
    EXPECT_EQ(r.status, f.status) << f.name << ": " << r.body;
    // A successful answer carries no error text to compare, so fehler is empty in those rows.
    if (f.status != 200) {
      EXPECT_EQ(json(r)["fehler"], f.fehler) << f.name;
    }
    EXPECT_TRUE(p.tempLeer()) << f.name;
  }
  // The refusal of the method is plain text, not the JSON used for the other errors.
  auto get = p.post("api/fehlerbericht", "{}", "GET");
  EXPECT_EQ(get.status, 405);
  EXPECT_EQ(get.body, "nur POST\n");
}

TEST(Fehlerbericht, OutlookDraftCarriesEverything) {
  Post p(true);
  auto r = p.bericht({{"betreff", "  Fehler beim Umwandeln \n"},
                      {"text", "Zeile 1\nZeile 2"},
                      {"anhaenge", {{{"name", "Bericht.html"}, {"b64", b64("<html>ä</html>")}},
                                    {{"name", "Rechnung.pdf"}, {"b64", b64(std::string("%PDF\0\1", 6))}}}}});
  ASSERT_EQ(r.status, 200) << r.body;
  // Comparing the whole object also catches extra fields; "ordner", for example, belongs to the
  // fallback answer.
  EXPECT_EQ(json(r), (nlohmann::json{{"weg", "outlook"}, {"an", berichtEmpfaenger()}}));
  EXPECT_FALSE(berichtEmpfaenger().empty());
  EXPECT_EQ(p.wert("To"), berichtEmpfaenger());
  // The subject loses its outer whitespace, while the body below keeps its single LF. Feedback
  // differs here and turns line ends into CR LF.
  EXPECT_EQ(p.wert("Subject"), "Fehler beim Umwandeln");
  EXPECT_EQ(p.wert("Body"), "Zeile 1\nZeile 2");
  // The length 6 is given explicitly because the text contains a NUL byte; without it the string
  // would end after "%PDF". The comparison covers the order of the attachments as well.
  EXPECT_EQ(p.angehaengt, (std::vector<std::string>{"<html>ä</html>", std::string("%PDF\0\1", 6)}));
  EXPECT_TRUE(p.tempLeer());
  EXPECT_TRUE(p.geoeffnet.empty());
  EXPECT_EQ(p.log.back(), "Fehlerbericht als Outlook-Entwurf angelegt");
}

TEST(Fehlerbericht, WithoutOutlookTheFilesWaitInOutputAndMailtoOpens) {
  Post p(false);
  // The cut at 1500 bytes would fall between the two bytes of ä. The expected body therefore keeps
  // the 1499 letters and drops the whole character along with "Rest".
  std::string text = std::string(1499, 'a') + "\xC3\xA4" + "Rest";  // ä at bytes 1499 and 1500
  auto r = p.bericht({{"betreff", "Tipp+Fehler & mehr"},
                      {"text", text},
                      {"anhaenge", {{{"name", "Bericht.html"}, {"b64", b64("<html/>")}}}}});
  ASSERT_EQ(r.status, 200) << r.body;
  auto j = json(r);
  EXPECT_EQ(j["weg"], "mailto");
  EXPECT_EQ(j["an"], berichtEmpfaenger());
  fs::path ordner = j["ordner"].get<std::string>();
  EXPECT_EQ(ordner.parent_path(), p.basis / "OUTPUT" / "Fehlerberichte");
  // Checks just the shape of the time stamp, date and time with hyphens, not its value.
  EXPECT_TRUE(std::regex_match(ordner.filename().string(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2})")))
      << ordner;
  EXPECT_EQ(lies(ordner / "Bericht.html"), "<html/>");
  // The attachments now lie in the report folder, so no copy may stay behind in the temporary one.
  EXPECT_TRUE(p.tempLeer());
  EXPECT_EQ(p.gezeigt, std::vector<std::string>{ordner.string()});

  const std::string koerper =
      std::string(1499, 'a') + "\n…\n\nBitte die Dateien aus diesem Ordner anhängen:\n" + ordner.string();
  ASSERT_EQ(p.geoeffnet.size(), 1u);
  // The plus sign has to be escaped, since some mail programs read a bare '+' as a space; spaces
  // become %20 for the same reason.
  EXPECT_EQ(p.geoeffnet[0], "mailto:" + berichtEmpfaenger() + "?subject=Tipp%2BFehler%20%26%20mehr&body=" +
                                mailEscape(koerper));
  EXPECT_EQ(p.log.back(),
            "Fehlerbericht: kein Outlook (Outlook (Desktop) ist auf diesem Rechner nicht verfügbar.) – "
            "Standard-Mailprogramm geöffnet");

  // A text within the limit is not cut.
  p.geoeffnet.clear();
  p.bericht({{"betreff", "B"}, {"text", std::string(1500, 'k')}});
  // %E2%80%A6 is the escaped ellipsis that marks a cut. Exactly 1500 bytes must pass without it.
  EXPECT_EQ(p.geoeffnet.at(0).find("%E2%80%A6"), std::string::npos);
  // The text is followed directly by the blank line and the folder note, which appears here even
  // though the report has no attachments.
  EXPECT_NE(p.geoeffnet.at(0).find(std::string(1500, 'k') + "%0A%0ABitte"), std::string::npos);
}

TEST(Fehlerbericht, FilingNotReadyKeepsTheTemporaryFolder) {
  Post p(false);
  // A plain file where the base folder should be makes it impossible to create folders below it.
  // This works while nothing has created the base yet; schreibe does not report a failed open.
  test::schreibe(p.basis, "eine Datei, kein Ordner");
  auto r = p.bericht({{"betreff", "B"}, {"anhaenge", {{{"name", "a.html"}, {"b64", b64("a")}}}}});
  ASSERT_EQ(r.status, 200);
  fs::path ordner = json(r)["ordner"].get<std::string>();
  // The report folder stays in the temporary folder and is named in the answer, because the user
  // still has to attach the files from there.
  EXPECT_EQ(ordner.parent_path(), p.temp);
  EXPECT_EQ(ordner.filename().string().rfind("kvx-bericht-", 0), 0u);
  EXPECT_EQ(lies(ordner / "a.html"), "a");
}

TEST(Fehlerbericht, BusyWorkerFallsBackAfterTheMailLimit) {
  Post p(true);
  // Word blocks the worker until the test lets it go.
  fake::Objekt word{"Word", p.aufz}, dokumente{"Documents", p.aufz};
  word.kinder["Documents"] = &dokumente;
  dokumente.werte["Count"] = vInt(0);
  std::mutex mu;
  std::condition_variable cv;
  bool los = false;
  // Holds the worker inside the Open call until los is set, then fails, so the conversion ends
  // without a document having to be scripted.
  dokumente.methoden["Open"] = [&](fake::Objekt&, DispParams&, Variant*, ExcepInfo*) {
    std::unique_lock<std::mutex> s(mu);
    // The predicate covers spurious wake-ups and also the case that los was set before the wait
    // began.
    cv.wait(s, [&] { return los; });
    return E_FAIL_HR;
  };
  p.fabrik->klassen["Word.Application"] = &word;
  // Set before the thread starts, so that the fallback comes after 100 ms instead of the normal
  // limit.
  p.d().office->fristen.mail = 100ms;
  // The conversion gets its own thread because the call does not come back while Open is blocked.
  // The loop below waits until the worker reports busy; otherwise the draft might reach Outlook
  // first and the test would prove nothing.
  std::thread umwandlung([&] { p.d().office->umwandeln("word", "/x/R.docx", "/x/E.pdf", "", "pdf"); });
  while (!p.d().office->beschaeftigt()) std::this_thread::sleep_for(1ms);

  // Outlook is registered here, so the fallback can come only from the busy worker. The log line
  // confirms this by giving OFFICE_BESCHAEFTIGT as the reason.
  auto r = p.bericht({{"betreff", "B"}, {"text", "T"}});
  EXPECT_EQ(json(r)["weg"], "mailto");
  EXPECT_EQ(p.log.back(), std::string("Fehlerbericht: kein Outlook (") + OFFICE_BESCHAEFTIGT +
                              ") – Standard-Mailprogramm geöffnet");
  {
    // Changing los under the mutex keeps the notification from slipping in between the check of
    // the predicate and the wait.
    std::lock_guard<std::mutex> s(mu);
    los = true;
  }
  cv.notify_all();
  // Must follow the release, or it would wait forever, and must come before the locals used by
  // Open go away. The checks above are EXPECT rather than ASSERT: an early return would destroy a
  // joinable thread and terminate the program.
  umwandlung.join();
}

TEST(Feedback, SubjectBodyAndLimits) {
  Post p(true);
  auto r = p.post("api/feedback", nlohmann::json{{"betreff", "  Idee:\r\n  mehr   Farben \t"},
                                                 {"text", "Hallo\r\nWelt\nEnde"}}
                                      .dump());
  ASSERT_EQ(r.status, 200);
  // Unlike a report, the answer to feedback does not name the recipient.
  EXPECT_EQ(json(r), (nlohmann::json{{"weg", "outlook"}}));
  // Inner runs of whitespace, line breaks included, collapse to one space, so the subject stays on
  // one line.
  EXPECT_EQ(p.wert("Subject"), "Idee: mehr Farben");
  // The lone LF becomes CR LF while the existing CR LF is not doubled.
  EXPECT_EQ(p.wert("Body"), "Hallo\r\nWelt\r\nEnde");
  EXPECT_EQ(p.wert("To"), berichtEmpfaenger());
  EXPECT_EQ(p.log.back(), "Feedback: Outlook-Entwurf an " + berichtEmpfaenger() + " angelegt");

  struct Fall {
    const char* name;
    std::string body;
    int status;
  };
  // Pairs of cases sit on both sides of each length limit. In the 64 KiB case subject and text are
  // short; the unknown field x alone fills 65536 bytes, so it is the size of the whole body that
  // is refused.
  const Fall faelle[] = {
      {"Betreff 300", nlohmann::json{{"betreff", std::string(300, 'b')}, {"text", "t"}}.dump(), 200},
      {"Betreff 301", nlohmann::json{{"betreff", std::string(301, 'b')}, {"text", "t"}}.dump(), 400},
      {"Betreff leer", nlohmann::json{{"betreff", "   "}, {"text", "t"}}.dump(), 400},
      {"Text nur Leerraum", nlohmann::json{{"betreff", "b"}, {"text", " \r\n\t"}}.dump(), 400},
      {"Text 12000", nlohmann::json{{"betreff", "b"}, {"text", std::string(12000, 't')}}.dump(), 200},
      {"Text 12001", nlohmann::json{{"betreff", "b"}, {"text", std::string(12001, 't')}}.dump(), 400},
      {"über 64 KiB", nlohmann::json{{"betreff", "b"}, {"text", "t"}, {"x", std::string(65536, 'x')}}.dump(), 400},
      {"kein JSON", "nein", 400},
  };
  for (const auto& f : faelle) {
    auto a = p.post("api/feedback", f.body);
    EXPECT_EQ(a.status, f.status) << f.name;
    if (f.status == 400) {
      EXPECT_EQ(json(a)["fehler"], "Ungültige Nachricht.") << f.name;
    }
  }
}

TEST(Feedback, MailtoFallbackIsNotShortened) {
  Post p(false);
  // 5000 bytes lie well above the 1500 at which a report is cut. The letter x needs no escaping,
  // so the text can be compared as it is.
  std::string text(5000, 'x');
  auto r = p.post("api/feedback", nlohmann::json{{"betreff", "Lob"}, {"text", text}}.dump());
  EXPECT_EQ(json(r), (nlohmann::json{{"weg", "mailto"}}));
  ASSERT_EQ(p.geoeffnet.size(), 1u);
  EXPECT_EQ(p.geoeffnet[0], "mailto:" + berichtEmpfaenger() + "?subject=Lob&body=" + text);
  EXPECT_EQ(p.log.back(),
            "Feedback: kein Outlook (Outlook (Desktop) ist auf diesem Rechner nicht verfügbar.) – "
            "Standard-Mailprogramm geöffnet");
}

TEST(Weitergeben, RecommendationInBothLanguages) {
  {
    Post p(true);
    auto r = weitergeben(p.d(), "en");
    EXPECT_EQ(json(r), (nlohmann::json{{"weg", "outlook"}}));
    // An empty string means that To was put as empty; had it not been put at all, wert would
    // return "(nicht gesetzt)".
    EXPECT_EQ(p.wert("To"), "");
    EXPECT_EQ(p.wert("Subject"), "Tip: Tarvelo – free e-invoicing tool by VANDREL GmbH");
    std::string body = p.wert("Body");
    EXPECT_EQ(body.rfind("Hello,\r\n\r\n", 0), 0u);
    EXPECT_NE(body.find("Download and information:\r\n" + downloadSeite("en") + "\r\n"), std::string::npos);
    // The ending is 4 + 12 + 2 = 18 bytes long: two line ends, "Best regards" and a final line
    // end. Changing the greeting means changing the number.
    EXPECT_EQ(body.substr(body.size() - 18), "\r\n\r\nBest regards\r\n");
    EXPECT_EQ(p.log.back(), "Weitergeben: Outlook-Entwurf angelegt");
  }
  {
    Post p(false);
    auto r = weitergeben(p.d(), "de");
    EXPECT_EQ(json(r), (nlohmann::json{{"weg", "mailto"}}));
    ASSERT_EQ(p.geoeffnet.size(), 1u);
    const std::string& m = p.geoeffnet[0];
    // No address stands between "mailto:" and '?', as the user picks the recipient.
    EXPECT_EQ(m.rfind("mailto:?subject=" + mailEscape("Tipp: Tarvelo – kostenlos von der VANDREL GmbH") + "&body=", 0),
              0u);
    EXPECT_NE(m.find(mailEscape("Download und Informationen:\r\n" + downloadSeite("de") + "\r\n")), std::string::npos);
    EXPECT_NE(m.find(mailEscape("Viele Grüße\r\n")), std::string::npos);
    // If both pages were the same, the searches above could not show that the language was
    // respected.
    EXPECT_NE(downloadSeite("de"), downloadSeite("en"));
    EXPECT_EQ(p.log.back().rfind("Weitergeben: kein Outlook (", 0), 0u);
  }
}

TEST(Mailto, EscapingAndCut) {
  EXPECT_EQ(mailEscape("a+b c"), "a%2Bb%20c");
  EXPECT_EQ(mailEscape("AZaz09-_.~"), "AZaz09-_.~");
  // The input is UTF-8, so ä gives two escapes, one per byte.
  EXPECT_EQ(mailEscape("ä&=?/\r\n"), "%C3%A4%26%3D%3F%2F%0D%0A");
  // A limit inside a character moves back to its start: 3 would keep half of ä, so "ab" remains,
  // while 4 fits exactly. In the last case 4 covers two of the three bytes of the ellipsis, and
  // all of them go.
  EXPECT_EQ(kuerzeUtf8("ab\xC3\xA4", 3), "ab");
  EXPECT_EQ(kuerzeUtf8("ab\xC3\xA4", 4), "ab\xC3\xA4");
  EXPECT_EQ(kuerzeUtf8("ab\xE2\x80\xA6x", 4), "ab");
}

}  // namespace
}  // namespace tarvelo
