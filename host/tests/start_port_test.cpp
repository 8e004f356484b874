// The real executable on the real port 47019: start-up, ping, a second
// start, the dry run, consent over HTTP, the browser window and the end.
// Suites named "...Port" run one at a time (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "helfer/helfer.h"
#include "platform/plattform.h"
#include "window/browser.h"

namespace tarvelo::test {
namespace {

using nlohmann::json;

struct Lauf {
  int status = -1;
  std::string ausgabe;  // standard output and error together
};

// Runs the program to its end with the current environment.
Lauf laufe(const std::string& argumente, const std::string& vorsatz = "") {
  Lauf l;
  std::string befehl = vorsatz + "'" + TARVELO_PROGRAMM + "' " + argumente + " 2>&1";
  FILE* f = popen(befehl.c_str(), "r");
  char buf[512];
  while (f && fgets(buf, sizeof buf, f)) l.ausgabe += buf;
  int st = f ? pclose(f) : -1;
  l.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return l;
}

httplib::Client klient() {
  httplib::Client c("127.0.0.1", 47019);
  c.set_connection_timeout(2, 0);
  c.set_read_timeout(5, 0);
  return c;
}

bool portFrei() {
  auto r = klient().Get("/ping");
  return !r;
}

// A foreign program on port 47019 with one way of answering the ping.
class FremderDienst {
 public:
  enum class Art {
    hallo,    // a proper HTTP answer that is not ours
    stumm,    // takes the connection and never answers
    tropfen,  // answers one header byte at a time, without end
  };
  explicit FremderDienst(Art art) : art_(art) {
    lauscher_ = socket(AF_INET, SOCK_STREAM, 0);
    int ja = 1;
    // Earlier test runs leave TIME_WAIT behind.
    setsockopt(lauscher_, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(47019);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    belegt_ = bind(lauscher_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(lauscher_, 8) == 0;
    if (belegt_) faden_ = std::thread([this] { diene(); });
  }
  ~FremderDienst() {
    halt_ = true;
    if (faden_.joinable()) faden_.join();
    close(lauscher_);
  }
  bool belegt() const { return belegt_; }

 private:
  void diene() {
    std::vector<int> offen;
    while (!halt_) {
      pollfd p{lauscher_, POLLIN, 0};
      if (poll(&p, 1, 100) == 1) offen.push_back(accept(lauscher_, nullptr, nullptr));
      for (int c : offen) {
        if (art_ == Art::hallo) {
          const std::string a = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhallo";
          send(c, a.data(), a.size(), MSG_NOSIGNAL);
        } else if (art_ == Art::tropfen) {
          const char* a = tropfen_++ == 0 ? "HTTP/1.1 200 OK\r\nX-Lang: " : "a";
          send(c, a, std::strlen(a), MSG_NOSIGNAL);
        }
      }
      if (art_ == Art::hallo) {
        for (int c : offen) close(c);
        offen.clear();
      }
    }
    for (int c : offen) close(c);
  }
  Art art_;
  int lauscher_ = -1;
  bool belegt_ = false;
  std::atomic<bool> halt_{false};
  int tropfen_ = 0;
  std::thread faden_;
};

class StartPort : public ::testing::Test {
 protected:
  TempOrdner tmp;
  fs::path daten = tmp.pfad() / "Tarvelo";
  Umgebung lad{"LOCALAPPDATA", tmp.pfad().string()};
  Umgebung keinBrowser{"KARVO_KEIN_BROWSER", "1"};
  Umgebung edge{"KARVO_EDGE", std::nullopt};
  Umgebung zip{"KARVO_ZIPTEST", std::nullopt};
  // INPUT and OUTPUT of the run go into the test's folder, not beside the program.
  Umgebung ablage{"KARVO_ABLAGE", (tmp.pfad() / "ablage").string()};
  Umgebung display{"DISPLAY", std::nullopt};
  Umgebung wayland{"WAYLAND_DISPLAY", std::nullopt};
  long pid = 0;

  void SetUp() override {
    // Another host may still be ending (or run by a browser test nearby).
    for (int i = 0; i < 300 && !portFrei(); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(portFrei()) << "port 47019 is taken before the test";
  }
  void TearDown() override {
    if (pid > 0) {
      kill(static_cast<pid_t>(pid), SIGKILL);
      plattform::warteAufProzess(pid);
    }
  }

  // Starts the host in the background and waits for its ping.
  void starteHost(std::vector<std::string> argumente = {}) {
    std::string fehler;
    pid = plattform::starteVersteckt(TARVELO_PROGRAMM, argumente, fehler);
    ASSERT_GT(pid, 0) << fehler;
    for (int i = 0; i < 100; ++i) {
      if (auto r = klient().Get("/ping"); r && r->status == 200) return;
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "the host did not answer its ping";
  }
  // Waits until the host process has ended; false after `frist`.
  bool warteEnde(std::chrono::milliseconds frist = 5000ms) {
    for (auto t = 0ms; t < frist; t += 20ms) {
      int st;
      if (waitpid(static_cast<pid_t>(pid), &st, WNOHANG) == static_cast<pid_t>(pid)) {
        pid = 0;
        return WIFEXITED(st) && WEXITSTATUS(st) == 0;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::string token() { return lies(daten / "sitzung.txt"); }
  std::string basis() {
    std::string b = "/";
    b += token();
    b += '/';
    return b;
  }
  httplib::Headers eigen() { return {{"Origin", "http://127.0.0.1:47019"}}; }
  std::vector<std::string> logZeilen() {
    std::vector<std::string> z;
    std::string s = lies(daten / "protokoll.txt");
    for (size_t a = 0, e; (e = s.find("\r\n", a)) != std::string::npos; a = e + 2)
      z.push_back(s.substr(a + 21, e - a - 21));
    return z;
  }
  void beendeUndPruefe() {
    auto r = klient().Post((basis() + "api/ende").c_str(), eigen(), "", "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    ASSERT_TRUE(warteEnde()) << "api/ende did not end the host";
    EXPECT_FALSE(fs::exists(daten / "sitzung.txt"));
    ASSERT_FALSE(logZeilen().empty());
    EXPECT_EQ(logZeilen().back(), "Beendet");
    EXPECT_TRUE(portFrei());
  }
};

TEST_F(StartPort, PingSitzungZweiterStartUndEnde) {
  starteHost();
  auto ping = klient().Get("/ping");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->body, "kvx 2.0.3");
  EXPECT_EQ(ping->get_header_value("X-Frame-Options"), "DENY");

  const std::string t = token();
  EXPECT_TRUE(std::regex_match(t, std::regex("[0-9a-f]{48}"))) << t;
  EXPECT_EQ(fs::status(daten / "sitzung.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(lies(daten / "version.txt"), "Tarvelo 2.0.3\r\n");
  EXPECT_EQ(logZeilen(), std::vector<std::string>{"Start Version 2.0.3"});
  EXPECT_EQ(lies(daten / "protokoll.txt").find(t), std::string::npos) << "token in the log";

  // A second start finds this host, opens nothing and ends silently.
  Lauf zweiter = laufe("");
  EXPECT_EQ(zweiter.status, 0);
  EXPECT_EQ(zweiter.ausgabe, "");
  EXPECT_EQ(token(), t);
  auto seite = klient().Get(basis().c_str());
  ASSERT_TRUE(seite);
  EXPECT_EQ(seite->status, 200);
  EXPECT_NE(seite->body.find("connect-src 'self'"), std::string::npos);

  // Our host answers, but without its session file it cannot be joined.
  fs::rename(daten / "sitzung.txt", daten / "sitzung.weg");
  Lauf ohneSitzung = laufe("");
  fs::rename(daten / "sitzung.weg", daten / "sitzung.txt");
  EXPECT_NE(ohneSitzung.ausgabe.find("schon von einem anderen Programm belegt ist."), std::string::npos)
      << ohneSitzung.ausgabe;

  // Two end requests in a row end the host once.
  auto r1 = klient().Post((basis() + "api/ende").c_str(), eigen(), "", "text/plain");
  auto r2 = klient().Post((basis() + "api/ende").c_str(), eigen(), "", "text/plain");
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->status, 204);
  EXPECT_EQ(r2->status, 204);
  ASSERT_TRUE(warteEnde());
  EXPECT_FALSE(fs::exists(daten / "sitzung.txt"));
  EXPECT_EQ(logZeilen(), (std::vector<std::string>{"Start Version 2.0.3", "Beendet"}));
}

TEST_F(StartPort, OffeneVerbindungHaeltDasEndeNichtAuf) {
  starteHost();
  // The page's browser keeps its connections open between requests.
  httplib::Client offen = klient();
  offen.set_keep_alive(true);
  auto r = offen.Get(basis().c_str());
  ASSERT_TRUE(r);
  auto ende = klient().Post((basis() + "api/ende").c_str(), eigen(), "", "text/plain");
  ASSERT_TRUE(ende);
  EXPECT_TRUE(warteEnde(4000ms)) << "the host waited for an idle connection";
  EXPECT_EQ(logZeilen().back(), "Beendet");
}

TEST_F(StartPort, OhneBrowserWirdDieAdresseGezeigt) {
  Umgebung browser("KARVO_KEIN_BROWSER", std::nullopt);
  // A headless machine: the message goes to the terminal, then the address.
  std::string fehler;
  pid = plattform::starteVersteckt("/bin/sh",
                                   {"-c", std::string("'") + TARVELO_PROGRAMM + "' > '" +
                                              (tmp.pfad() / "ausgabe").string() + "' 2>&1"},
                                   fehler);
  ASSERT_GT(pid, 0) << fehler;
  std::string aus;
  for (int i = 0; i < 100 && aus.find("Tarvelo: http") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    aus = lies(tmp.pfad() / "ausgabe");
  }
  // The browser is not what is missing there, the display is.
  EXPECT_NE(aus.find("Tarvelo: Es gibt keine grafische Oberfläche (DISPLAY und WAYLAND_DISPLAY sind nicht "
                     "gesetzt), darum kann kein Browserfenster geöffnet werden.\n\nDas Werkzeug läuft; bitte die "
                     "folgende Adresse in einem Browser öffnen.\n"),
            std::string::npos)
      << aus;
  EXPECT_EQ(aus.find("Edge oder Google Chrome wurde nicht gefunden"), std::string::npos) << aus;
  EXPECT_NE(aus.find("Tarvelo: http://127.0.0.1:47019/" + token() + "/\n"), std::string::npos) << aus;
  beendeUndPruefe();
}

TEST_F(StartPort, UebergrosserKoerperWirdNichtImSpeicherGehalten) {
  starteHost();
  // 136 MiB for a route that needs consent: refused by its head, the body
  // is never read.
  const std::size_t groesse = std::size_t{136} << 20;
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in ziel{};
  ziel.sin_family = AF_INET;
  ziel.sin_port = htons(47019);
  ziel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel), 0);
  const std::string kopf = "POST " + basis() + "api/pdf HTTP/1.1\r\nHost: 127.0.0.1:47019\r\n" +
                           "Content-Length: " + std::to_string(groesse) + "\r\n\r\n";
  ASSERT_EQ(send(s, kopf.data(), kopf.size(), 0), static_cast<ssize_t>(kopf.size()));
  const std::string stueck(1 << 20, 'x');
  for (std::size_t weg = 0; weg < groesse;) {
    ssize_t n = send(s, stueck.data(), std::min(stueck.size(), groesse - weg), MSG_NOSIGNAL);
    if (n <= 0) break;  // the host may stop reading early
    weg += static_cast<std::size_t>(n);
  }
  timeval frist{15, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
  char buf[64] = {};
  ssize_t n = recv(s, buf, sizeof buf - 1, 0);
  close(s);
  EXPECT_TRUE(n <= 0 || std::string(buf).rfind("HTTP/1.1 403", 0) == 0) << buf;

  const std::string status = lies("/proc/" + std::to_string(pid) + "/status");
  const auto p = status.find("VmHWM:");
  ASSERT_NE(p, std::string::npos);
  EXPECT_LT(std::stol(status.substr(p + 6)), 100 * 1024) << "kB at the peak";
  auto ping = klient().Get("/ping");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->body, "kvx 2.0.3");
  beendeUndPruefe();
}

TEST_F(StartPort, StartfehlerWerdenGemeldetUndBeendenDenStart) {
  // The data folder cannot be made: a file stands where its parent should be.
  {
    schreibe(tmp.pfad() / "datei", "");
    Umgebung lad2("LOCALAPPDATA", (tmp.pfad() / "datei").string());
    Lauf l = laufe("");
    EXPECT_EQ(l.status, 0);
    std::string erwartet = "Der Ordner\n";
    erwartet += (tmp.pfad() / "datei" / "Tarvelo").string();
    erwartet += "\nkonnte nicht angelegt werden:\n";
    EXPECT_NE(l.ausgabe.find(erwartet), std::string::npos) << l.ausgabe;
  }
  // The session file cannot be written: the host ends and frees the port.
  fs::create_directories(daten / "sitzung.txt");
  Lauf l = laufe("");
  EXPECT_EQ(l.status, 0);
  EXPECT_NE(l.ausgabe.find("Die Sitzungsdatei konnte nicht geschrieben werden:\n"), std::string::npos)
      << l.ausgabe;
  EXPECT_TRUE(portFrei());
  EXPECT_TRUE(logZeilen().empty()) << "the service never started";
}

TEST_F(StartPort, TrockenlaufDruecktDreiZeilenUndLauschtNicht) {
  fs::create_directories(daten / "App" / "alt");
  // A browser on PATH: the dry run names it.
  const fs::path bin = tmp.pfad() / "bin";
  fs::create_directories(bin);
  schreibe(bin / "google-chrome", "#!/bin/sh\nexit 0\n");
  fs::permissions(bin / "google-chrome", fs::perms::owner_all);
  Umgebung pfad("PATH", bin.string());
  Umgebung anzeige("DISPLAY", ":0");

  Lauf l = laufe("--trocken");
  EXPECT_EQ(l.status, 0);
  const std::string profil = (daten / "Profil").string();
  EXPECT_EQ(l.ausgabe, "Daten:   " + daten.string() + "\nBrowser: " + (bin / "google-chrome").string() +
                           "\nAufruf:  --app=http://127.0.0.1:47019/<token>/ --user-data-dir=" + profil +
                           " --no-first-run --no-default-browser-check --disable-sync "
                           "--window-size=1300,920\n");
  EXPECT_TRUE(fs::is_directory(daten / "Profil"));
  EXPECT_FALSE(fs::exists(daten / "App"));
  EXPECT_EQ(lies(daten / "version.txt"), "Tarvelo 2.0.3\r\n");
  EXPECT_FALSE(fs::exists(daten / "sitzung.txt")) << "no token is made";
  EXPECT_TRUE(logZeilen().empty()) << "nothing started";

  {
    // Without the browser on PATH: the one installed where its package puts it, if any.
    Umgebung keiner("PATH", (tmp.pfad() / "leer").string());
    EXPECT_NE(laufe("--trocken").ausgabe.find("\nBrowser: " + findeBrowser().string() + "\nAufruf:  --app="),
              std::string::npos);
  }
  {
    // The dry run never tries the port: a foreign program on it changes nothing.
    FremderDienst fremd(FremderDienst::Art::hallo);
    ASSERT_TRUE(fremd.belegt());
    EXPECT_EQ(laufe("--trocken").ausgabe, l.ausgabe);
  }
  // Without a desktop no browser window can open.
  Umgebung ohne("DISPLAY", std::nullopt);
  EXPECT_NE(laufe("--trocken").ausgabe.find("\nBrowser: \nAufruf:  --app="), std::string::npos);
}

TEST_F(StartPort, TrockenErstAlsZweitesArgumentWirktNicht) {
  starteHost({"x", "--trocken"});
  EXPECT_TRUE(fs::exists(daten / "sitzung.txt"));
  beendeUndPruefe();
}

TEST_F(StartPort, ZustimmungUeberHttpUndBeimNaechstenStart) {
  Umgebung benutzer("USERNAME", "Erika");
  Umgebung rechner("COMPUTERNAME", "BUERO-PC");
  starteHost();
  auto c = klient();
  auto status = c.Get((basis() + "api/status").c_str(), eigen());
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 403);
  EXPECT_EQ(json::parse(status->body)["fehler"], "Bitte zuerst den Nutzungsbedingungen zustimmen.");

  auto bed = c.Get((basis() + "api/bedingungen").c_str(), eigen());
  ASSERT_TRUE(bed);
  json b = json::parse(bed->body);
  EXPECT_EQ(b["fassung"], "2.0.1");
  EXPECT_EQ(b["zugestimmt"], false);
  // The hash the page shows is the SHA-256 of the text it received.
  EXPECT_EQ(b["hash"], plattform::sha256Hex(b["text"].get<std::string>()));

  auto falsch = c.Post((basis() + "api/zustimmung").c_str(), eigen(),
                       json{{"haken", true}, {"hash", "0"}}.dump(), "application/json");
  ASSERT_TRUE(falsch);
  EXPECT_EQ(falsch->status, 400);

  auto ja = c.Post((basis() + "api/zustimmung").c_str(), eigen(),
                   json{{"haken", true}, {"hash", b["hash"]}, {"sprache", "de"}}.dump(),
                   "application/json");
  ASSERT_TRUE(ja);
  ASSERT_EQ(ja->status, 200) << ja->body;
  status = c.Get((basis() + "api/status").c_str(), eigen());
  ASSERT_TRUE(status);
  ASSERT_EQ(status->status, 200);
  json s = json::parse(status->body);
  EXPECT_EQ(s["app"], "kvx");
  EXPECT_EQ(s["version"], "2.0.3");
  EXPECT_EQ(s["fenster"], false);
  EXPECT_TRUE(fs::exists(daten / "zustimmung.json"));
  beendeUndPruefe();

  // The next start carries the consent over.
  starteHost();
  status = klient().Get((basis() + "api/status").c_str(), eigen());
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 200);
  auto zeilen = logZeilen();
  EXPECT_NE(std::find_if(zeilen.begin(), zeilen.end(),
                         [](const std::string& z) {
                           return z.find("(Fassung 2.0.1) gilt weiter") != std::string::npos;
                         }),
            zeilen.end());

  // Revocation ends the host and removes the record.
  auto w = klient().Post((basis() + "api/widerruf").c_str(), eigen(), "", "text/plain");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->status, 204);
  ASSERT_TRUE(warteEnde());
  EXPECT_FALSE(fs::exists(daten / "zustimmung.json"));
  EXPECT_EQ(logZeilen().back(), "Beendet");
}

TEST_F(StartPort, FremdesProgrammAufDemPort) {
  using Art = FremderDienst::Art;
  for (Art art : {Art::hallo, Art::stumm, Art::tropfen}) {
    SCOPED_TRACE(static_cast<int>(art));
    FremderDienst fremd(art);
    ASSERT_TRUE(fremd.belegt());
    const auto vorher = std::chrono::steady_clock::now();
    // A start that hangs is cut off, so the failure shows as such.
    Lauf l = laufe("", "timeout 20 ");
    const auto dauer = std::chrono::steady_clock::now() - vorher;
    EXPECT_EQ(l.status, 0);
    // Two seconds for the ping in all, however the other program answers.
    EXPECT_LT(dauer, 4s);
    // The listening error is the system's own text.
    EXPECT_NE(l.ausgabe.find("Das Werkzeug konnte nicht starten, weil die lokale Adresse "
                             "127.0.0.1:47019 schon von einem anderen Programm belegt ist.\n\n"
                             "listen tcp 127.0.0.1:47019: bind: " +
                             std::string(std::strerror(EADDRINUSE)) + "\n"),
              std::string::npos)
        << l.ausgabe;
    EXPECT_FALSE(fs::exists(daten / "sitzung.txt"));
  }
}

TEST_F(StartPort, EndeAufAnfrageDesSystems) {
  // Ctrl+C, a closed terminal or kill: the same ordered shutdown as api/ende.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    starteHost();
    ASSERT_TRUE(fs::exists(daten / "sitzung.txt"));
    kill(static_cast<pid_t>(pid), signal);
    ASSERT_TRUE(warteEnde()) << "did not end with exit status 0";
    EXPECT_FALSE(fs::exists(daten / "sitzung.txt"));
    EXPECT_EQ(logZeilen().back(), "Beendet");
    EXPECT_TRUE(portFrei());
  }
}

TEST_F(StartPort, EigeneAblehnungenDesServersTragenDieSchutzkoepfe) {
  starteHost();
  // A chunked body is refused by the host's own head check; a header line
  // over the library's limit by the HTTP server itself.
  const std::string langeZeile = "X-Lang: " + std::string(9000, 'a') + "\r\n";
  auto roh = [&](const std::string& host, const std::string& zusatz) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in ziel{};
    ziel.sin_family = AF_INET;
    ziel.sin_port = htons(47019);
    ziel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string antwort;
    if (connect(s, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) == 0) {
      const std::string a = "POST " + basis() + "api/zu HTTP/1.1\r\nHost: " + host + "\r\n" + zusatz +
                            "Connection: close\r\n\r\nzz\r\n";
      send(s, a.data(), a.size(), MSG_NOSIGNAL);
      timeval frist{5, 0};
      setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
      char buf[4096];
      for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;) antwort.append(buf, static_cast<size_t>(n));
    }
    close(s);
    return antwort;
  };
  for (const auto& [zusatz, status] : {std::pair{std::string("Transfer-Encoding: chunked\r\n"), "411"},
                                       std::pair{langeZeile, "400"}}) {
    const std::string eigen = roh("127.0.0.1:47019", zusatz);
    EXPECT_EQ(eigen.rfind(std::string("HTTP/1.1 ") + status, 0), 0u) << eigen;
    for (const char* k : {"X-Content-Type-Options: nosniff\r\n", "Referrer-Policy: no-referrer\r\n",
                          "Cache-Control: no-store\r\n", "X-Frame-Options: DENY\r\n"})
      EXPECT_NE(eigen.find(k), std::string::npos) << k << eigen;
    const std::string fremd = roh("localhost:47019", zusatz);
    EXPECT_TRUE(fremd.rfind("HTTP/1.1 403", 0) == 0 || fremd.rfind("HTTP/1.1 400", 0) == 0) << fremd;
    EXPECT_EQ(fremd.find("X-Frame-Options"), std::string::npos) << "a foreign Host gets no headers";
  }
  beendeUndPruefe();
}

TEST_F(StartPort, BrowserFensterUndSeinEnde) {
  // A stand-in browser that notes its arguments and keeps a child alive.
  const fs::path bin = tmp.pfad() / "bin";
  const fs::path aufrufe = tmp.pfad() / "aufrufe";
  fs::create_directories(bin);
  fs::create_directories(aufrufe);
  schreibe(bin / "chromium",
           "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + aufrufe.string() +
               "/$$\"\nsleep 300 &\necho $! > \"" + aufrufe.string() + "/$$.kind\"\nwait\n");
  fs::permissions(bin / "chromium", fs::perms::owner_all);
  Umgebung pfad("PATH", bin.string() + ":/usr/bin:/bin");
  Umgebung browser("KARVO_KEIN_BROWSER", std::nullopt);
  Umgebung anzeige("DISPLAY", ":0");

  starteHost();
  const std::string adresse = "http://127.0.0.1:47019/" + token() + "/";
  std::vector<fs::path> gestartet;
  for (int i = 0; i < 100 && gestartet.empty(); ++i) {
    for (auto& e : fs::directory_iterator(aufrufe))
      if (e.path().extension().empty()) gestartet.push_back(e.path());
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(gestartet.size(), 1u);
  std::string erwartet = "--app=" + adresse + "\n--user-data-dir=" + (daten / "Profil").string() +
                         "\n--no-first-run\n--no-default-browser-check\n--disable-sync\n"
                         "--window-size=1300,920\n";
  // Chromium refuses to run as root without its sandbox switched off.
  if (geteuid() == 0) erwartet += "--no-sandbox\n";
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(lies(gestartet[0]), erwartet);
  EXPECT_NE(lies(daten / "protokoll.txt")
                .find("Eigenes Fenster nicht möglich: WebView2-Laufzeit nicht gefunden – "
                      "Edge-Fenster wird verwendet"),
            std::string::npos);

  // A second start opens another window on the first host's page.
  Lauf zweiter = laufe("");
  EXPECT_EQ(zweiter.status, 0);
  EXPECT_EQ(zweiter.ausgabe, "");
  // The stand-in writes its arguments a moment after the start.
  std::vector<fs::path> fenster;
  for (int i = 0; i < 100 && fenster.size() < 2; ++i) {
    fenster.clear();
    for (auto& e : fs::directory_iterator(aufrufe))
      if (e.path().extension().empty() && !lies(e.path()).empty()) fenster.push_back(e.path());
    std::this_thread::sleep_for(20ms);
  }
  for (const fs::path& f : fenster) EXPECT_EQ(lies(f).rfind("--app=" + adresse + "\n", 0), 0u);
  EXPECT_EQ(fenster.size(), 2u);

  // The end takes the first window's whole process tree with it.
  const pid_t kind = std::stoi(lies(fs::path(gestartet[0].string() + ".kind")));
  // The browser must not inherit the listener: it would keep the port taken
  // after the host has gone.
  std::vector<std::string> offen;
  for (auto& e : fs::directory_iterator("/proc/" + std::to_string(kind) + "/fd"))
    offen.push_back(e.path().filename().string());
  std::sort(offen.begin(), offen.end());
  EXPECT_EQ(offen, (std::vector<std::string>{"0", "1", "2"}));
  beendeUndPruefe();
  // Killed children may linger as zombies until the system reaps them.
  auto lebt = [](pid_t p) {
    const std::string stat = lies("/proc/" + std::to_string(p) + "/stat");
    const auto klammer = stat.rfind(')');
    return klammer != std::string::npos && klammer + 2 < stat.size() && stat[klammer + 2] != 'Z';
  };
  bool weg = false;
  for (int i = 0; i < 50 && !weg; ++i) {
    weg = !lebt(kind);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(weg) << "the browser's child survived the shutdown";
  // The second start's window is not the first host's business.
  for (const fs::path& f : fenster)
    if (f != gestartet[0]) {
      const pid_t zweit = std::stoi(f.filename().string());
      EXPECT_TRUE(lebt(zweit));
      kill(-zweit, SIGKILL);
    }
}

}  // namespace
}  // namespace tarvelo::test
