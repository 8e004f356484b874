// The real executable on the real port under hostile requests and faults:
// bodies refused by their head, unbounded codings and lines, idle
// connections, a flood of conversions, and a kill in the middle of filing.
// Suites named "...Port" run one at a time (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "helfer/helfer.h"
#include "platform/plattform.h"

namespace tarvelo::test {
namespace {

using nlohmann::json;
using Uhrzeit = std::chrono::steady_clock;

httplib::Client klient(int lesen = 5) {
  httplib::Client c("127.0.0.1", 47019);
  c.set_connection_timeout(2, 0);
  c.set_read_timeout(lesen, 0);
  return c;
}

int verbinde() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in ziel{};
  ziel.sin_family = AF_INET;
  ziel.sin_port = htons(47019);
  ziel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) != 0) {
    close(s);
    return -1;
  }
  timeval frist{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &frist, sizeof frist);
  return s;
}

// Everything the host answers until it closes (or 10 s pass).
std::string liesAlles(int s) {
  std::string a;
  char buf[65536];
  for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;) a.append(buf, static_cast<std::size_t>(n));
  return a;
}

// Sends `kopf`, then up to `nach` bytes of `stueck` repeated, stopping when
// the host stops taking them; returns the bytes sent after the head.
std::size_t sendeBisZu(int s, const std::string& kopf, const std::string& stueck, std::size_t nach) {
  send(s, kopf.data(), kopf.size(), MSG_NOSIGNAL);
  std::size_t weg = 0;
  while (weg < nach) {
    ssize_t n = send(s, stueck.data(), std::min(stueck.size(), nach - weg), MSG_NOSIGNAL);
    if (n <= 0) break;
    weg += static_cast<std::size_t>(n);
  }
  return weg;
}

long kbIn(const std::string& status, const char* feld) {
  auto p = status.find(feld);
  return p == std::string::npos ? -1 : std::stol(status.substr(p + std::strlen(feld)));
}

class HaertungPort : public ::testing::Test {
 protected:
  TempOrdner tmp;
  fs::path daten = tmp.pfad() / "Tarvelo";
  fs::path ablage = tmp.pfad() / "ablage";
  fs::path temp = tmp.pfad() / "temp";
  Umgebung lad{"LOCALAPPDATA", tmp.pfad().string()};
  Umgebung keinBrowser{"KARVO_KEIN_BROWSER", "1"};
  Umgebung edge{"KARVO_EDGE", std::nullopt};
  Umgebung ort{"KARVO_ABLAGE", ablage.string()};
  Umgebung tmpdir{"TMPDIR", temp.string()};
  Umgebung display{"DISPLAY", std::nullopt};
  Umgebung wayland{"WAYLAND_DISPLAY", std::nullopt};
  long pid = 0;

  void SetUp() override {
    fs::create_directories(temp);
    for (int i = 0; i < 300 && klient().Get("/ping"); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(klient().Get("/ping")) << "port 47019 is taken before the test";
  }
  void TearDown() override { toeten(); }
  void toeten() {
    if (pid <= 0) return;
    kill(static_cast<pid_t>(pid), SIGKILL);
    plattform::warteAufProzess(pid);
    pid = 0;
  }
  void starteHost() {
    std::string fehler;
    pid = plattform::starteVersteckt(TARVELO_PROGRAMM, {}, fehler);
    ASSERT_GT(pid, 0) << fehler;
    for (int i = 0; i < 100; ++i) {
      if (auto r = klient().Get("/ping"); r && r->status == 200) return;
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "the host did not answer its ping";
  }
  // Starts the host and gives consent, as the page would.
  void starteMitZustimmung() {
    starteHost();
    auto bed = klient().Get((basis() + "api/bedingungen").c_str(), eigen());
    ASSERT_TRUE(bed);
    auto ja = klient().Post((basis() + "api/zustimmung").c_str(), eigen(),
                            json{{"haken", true}, {"hash", json::parse(bed->body)["hash"]}}.dump(),
                            "application/json");
    ASSERT_TRUE(ja);
    ASSERT_EQ(ja->status, 200) << ja->body;
  }
  bool laeuft() {
    int st;
    return pid > 0 && waitpid(static_cast<pid_t>(pid), &st, WNOHANG) == 0;
  }
  std::string basis() { return "/" + lies(daten / "sitzung.txt") + "/"; }
  httplib::Headers eigen() { return {{"Origin", "http://127.0.0.1:47019"}}; }
  std::string kopf(const std::string& zeile, const std::string& weitere = "") {
    return zeile + " HTTP/1.1\r\nHost: 127.0.0.1:47019\r\n" + weitere + "\r\n";
  }
  std::string status() { return lies("/proc/" + std::to_string(pid) + "/status"); }
};

TEST_F(HaertungPort, FeindlicheAnfragenWerdenAnIhremKopfAbgewiesen) {
  starteMitZustimmung();
  const long ruhe = kbIn(status(), "VmRSS:");
  const std::string mb(1 << 20, 'x');
  const std::size_t hundert = std::size_t{100} << 20;
  const std::string aus = basis() + "api/ausgang?name=R.pdf";
  struct Fall {
    const char* was;
    std::string kopf;
    const char* status;
  } faelle[] = {
      {"100 MB to a wrong path", kopf("POST /falsch/api/ausgang?name=R.pdf", "Content-Length: 104857600\r\n"),
       "HTTP/1.1 404"},
      {"100 MB from a foreign page",
       kopf("POST " + aus, "Origin: http://boese.example\r\nContent-Length: 104857600\r\n"), "HTTP/1.1 403"},
      {"100 MB over the route's limit", kopf("POST " + aus, "Content-Length: 104857600\r\n"), "HTTP/1.1 400"},
      {"chunked", kopf("POST " + aus, "Transfer-Encoding: chunked\r\n"), "HTTP/1.1 411"},
      {"gzip", kopf("POST " + aus, "Content-Encoding: gzip\r\nContent-Length: 104857600\r\n"), "HTTP/1.1 415"},
      {"a waiting client", kopf("POST " + aus, "Expect: 100-continue\r\nContent-Length: 104857600\r\n"),
       "HTTP/1.1 400"},
      {"a length given twice", kopf("POST " + aus, "Content-Length: 5\r\nContent-Length: 104857600\r\n"),
       "HTTP/1.1 400"},
      {"a form body",
       kopf("POST " + aus, "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 100\r\n"),
       "HTTP/1.1 415"},
  };
  for (const auto& f : faelle) {
    int s = verbinde();
    ASSERT_GE(s, 0);
    const auto t0 = Uhrzeit::now();
    send(s, f.kopf.data(), f.kopf.size(), MSG_NOSIGNAL);
    // The answer comes before a byte of the body was sent.
    char buf[256] = {};
    ssize_t n = recv(s, buf, sizeof buf - 1, 0);
    const auto dauer = Uhrzeit::now() - t0;
    EXPECT_GT(n, 0) << f.was;
    EXPECT_EQ(std::string(buf).rfind(f.status, 0), 0u) << f.was << ": " << buf;
    EXPECT_LT(dauer, 1s) << f.was;
    // The body, if sent anyway, is never taken in.
    EXPECT_LT(sendeBisZu(s, "", mb, hundert), hundert) << f.was;
    close(s);
  }
  // Lines and header counts without end: the host stops reading early.
  struct Flut {
    const char* was;
    std::string anfang, stueck;
    const char* status;
  } fluten[] = {
      {"a 300 MB request line", "GET /", std::string(1 << 20, 'a'), "HTTP/1.1 4"},
      {"a 300 MB header line", "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:47019\r\nX-Lang: ", std::string(1 << 20, 'a'),
       "HTTP/1.1 4"},
      {"40,000 headers", "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:47019\r\n", [] {
         std::string k;
         for (int i = 0; i < 40000; ++i) k += "X-K" + std::to_string(i) + ": 1\r\n";
         return k;
       }(),
       "HTTP/1.1 400"},
  };
  for (const auto& f : fluten) {
    int s = verbinde();
    ASSERT_GE(s, 0);
    const auto t0 = Uhrzeit::now();
    std::size_t weg = sendeBisZu(s, f.anfang, f.stueck, std::size_t{300} << 20);
    const std::string antwort = liesAlles(s);
    EXPECT_LT(Uhrzeit::now() - t0, 3s) << f.was;
    EXPECT_LT(weg, std::size_t{300} << 20) << f.was << ": the host read it all";
    EXPECT_TRUE(antwort.empty() || antwort.rfind(f.status, 0) == 0) << f.was << ": " << antwort.substr(0, 80);
    close(s);
  }
  // A thousand ranges of the page: one short refusal, not a thousand parts.
  std::string bereiche = "Range: bytes=0-0";
  for (int i = 1; i < 1000; ++i) bereiche += "," + std::to_string(i) + "-" + std::to_string(i);
  int s = verbinde();
  ASSERT_GE(s, 0);
  const std::string k = kopf("GET " + basis(), bereiche + "\r\nConnection: close\r\n");
  send(s, k.data(), k.size(), MSG_NOSIGNAL);
  const std::string antwort = liesAlles(s);
  close(s);
  EXPECT_EQ(antwort.rfind("HTTP/1.1 416", 0), 0u) << antwort.substr(0, 80);
  EXPECT_LT(antwort.size(), 4096u);

  const std::string st = status();
  const long spitze = kbIn(st, "VmHWM:");
  std::cout << "[ Speicher ] im Leerlauf " << ruhe / 1024 << " MB, Spitze unter den Anfragen " << spitze / 1024
            << " MB\n";
  EXPECT_LT(spitze - ruhe, 100 * 1024) << "kB above idle";
  EXPECT_TRUE(klient().Get("/ping"));
}

TEST_F(HaertungPort, PostOhneLaengeIstEineAnfrageOhneKoerper) {
  starteMitZustimmung();
  for (const auto& [route, status] : {std::pair{std::string("api/da"), "HTTP/1.1 204"},
                                      std::pair{std::string("api/ausgang?name=R.pdf"), "HTTP/1.1 400"}}) {
    int s = verbinde();
    ASSERT_GE(s, 0);
    const std::string k = kopf("POST " + basis() + route, "Origin: http://127.0.0.1:47019\r\n");
    const auto t0 = Uhrzeit::now();
    send(s, k.data(), k.size(), MSG_NOSIGNAL);
    char buf[512] = {};
    ssize_t n = recv(s, buf, sizeof buf - 1, 0);
    EXPECT_LT(Uhrzeit::now() - t0, 1s) << route << ": the host waited for a body";
    ASSERT_GT(n, 0) << route;
    EXPECT_EQ(std::string(buf).rfind(status, 0), 0u) << route << ": " << buf;
    if (route != "api/da") EXPECT_NE(std::string(buf).find("Leere oder zu gro"), std::string::npos) << buf;
    close(s);
  }
  EXPECT_FALSE(fs::exists(ablage / "OUTPUT" / "R.pdf"));
}

TEST_F(HaertungPort, LeerlaufVerbindungenHaltenDenPulsNichtAuf) {
  starteMitZustimmung();
  {
    // An idle connection is closed by the host after a short wait.
    int s = verbinde();
    ASSERT_GE(s, 0);
    const auto t0 = Uhrzeit::now();
    char c;
    EXPECT_EQ(recv(s, &c, 1, 0), 0) << "closed, without an answer";
    EXPECT_LT(Uhrzeit::now() - t0, 4s);
    close(s);
  }
  for (int anzahl : {64, 200}) {
    std::vector<int> offen;
    for (int i = 0; i < anzahl; ++i)
      if (int s = verbinde(); s >= 0) offen.push_back(s);
    std::this_thread::sleep_for(200ms);
    const auto t0 = Uhrzeit::now();
    auto r = klient(20).Get((basis() + "api/da").c_str(), eigen());
    const auto dauer = std::chrono::duration_cast<std::chrono::milliseconds>(Uhrzeit::now() - t0);
    ASSERT_TRUE(r) << anzahl << " idle connections held the heartbeat up";
    EXPECT_EQ(r->status, 204);
    EXPECT_LT(dauer, 15s) << anzahl;  // 200 connections: a few rounds of the 2 s idle wait
    std::cout << "[ Puls ] " << anzahl << " leere Verbindungen: Herzschlag nach " << dauer.count() << " ms\n";
    for (int s : offen) close(s);
    EXPECT_TRUE(laeuft()) << anzahl;
  }
}

TEST_F(HaertungPort, UmwandlungsflutBekommtIhre503UndHinterlaesstNichts) {
  if (plattform::sofficeProgramme().empty()) GTEST_SKIP() << "no LibreOffice on this machine";
  // A conversion folder of a killed earlier run, and one of a live process.
  fs::create_directories(temp / "kvx-999999999-alt");
  schreibe(temp / "kvx-999999999-alt" / "Rechnung.docx", "von gestern");
  const fs::path lebend = temp / ("kvx-" + std::to_string(::getpid()) + "-lebt");
  fs::create_directories(lebend);
  starteMitZustimmung();
  EXPECT_FALSE(fs::exists(temp / "kvx-999999999-alt")) << "left by a killed run";
  EXPECT_TRUE(fs::exists(lebend));
  fs::remove_all(lebend);

  constexpr int N = 70;
  std::vector<int> status(N, 0);
  std::vector<std::chrono::milliseconds> dauer(N);
  std::vector<std::thread> faeden;
  const std::string dokument(20000, 'k');  // no document LibreOffice can read
  for (int i = 0; i < N; ++i)
    faeden.emplace_back([&, i] {
      const auto t0 = Uhrzeit::now();
      auto r = klient(120).Post((basis() + "api/pdf?typ=docx").c_str(), eigen(), dokument,
                                "application/octet-stream");
      dauer[i] = std::chrono::duration_cast<std::chrono::milliseconds>(Uhrzeit::now() - t0);
      status[i] = r ? r->status : -1;
      if (r && r->status == 503)
        EXPECT_EQ(json::parse(r->body)["fehler"],
                  "Gerade werden schon mehrere Dokumente umgewandelt. Bitte einen Moment warten und es dann noch "
                  "einmal versuchen.");
    });
  for (auto& f : faeden) f.join();
  int abgewiesen = 0;
  for (int i = 0; i < N; ++i) {
    EXPECT_NE(status[i], -1) << i;
    if (status[i] == 503) {
      ++abgewiesen;
      EXPECT_LT(dauer[i], 2s) << "a refusal waited";
    }
  }
  EXPECT_GE(abgewiesen, N - 6);
  EXPECT_TRUE(klient().Get((basis() + "api/da").c_str(), eigen()));
  for (const auto& e : fs::directory_iterator(temp))
    EXPECT_NE(e.path().filename().string().rfind("kvx-", 0), 0u) << e.path() << " left behind";
}

// Waits for a file whose name begins with `vorsilbe` to be created in
// `ordner`, then kills the host at once.
bool toeteBeimAnlegen(int inotify, long pid, const std::string& vorsilbe) {
  char buf[4096];
  for (auto ende = Uhrzeit::now() + 20s; Uhrzeit::now() < ende;) {
    pollfd p{inotify, POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    ssize_t n = read(inotify, buf, sizeof buf);
    for (ssize_t i = 0; i < n;) {
      auto* e = reinterpret_cast<inotify_event*>(buf + i);
      if (e->len > 0 && std::string(e->name).rfind(vorsilbe, 0) == 0) {
        kill(static_cast<pid_t>(pid), SIGKILL);
        return true;
      }
      i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return false;
}

// The host clears leftovers when it makes the folders ready, just after it
// began to answer: give it that moment.
bool bleibtTemporaeres(const fs::path& ordner);

bool temporaeresIn(const fs::path& ordner) {
  for (const auto& e : fs::directory_iterator(ordner))
    if (e.path().filename().string().rfind(".tarvelo-", 0) == 0) return true;
  return false;
}

bool bleibtTemporaeres(const fs::path& ordner) {
  for (int i = 0; i < 100 && temporaeresIn(ordner); ++i) std::this_thread::sleep_for(50ms);
  return temporaeresIn(ordner);
}

TEST_F(HaertungPort, AbbruchBeimSpeichernHinterlaesstKeinenHalbenNamen) {
  starteMitZustimmung();
  const fs::path aus = ablage / "OUTPUT";
  const std::string pdf(50 << 20, 'p');
  // On a loaded machine the kill may come after the file got its name; it
  // must then be whole, and the next try aims again.
  std::string name;
  bool mittendrin = false;
  for (int versuch = 0; versuch < 3 && !mittendrin; ++versuch) {
    if (versuch > 0) starteHost();
    name = "Gross" + std::to_string(versuch) + ".pdf";
    int in = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(in, aus.c_str(), IN_CREATE), 0);
    std::thread schreiber([&, b = basis()] {
      klient(30).Post((b + "api/ausgang?name=" + name).c_str(), eigen(), pdf, "application/pdf");
    });
    const bool getoetet = toeteBeimAnlegen(in, pid, ".tarvelo-");
    schreiber.join();
    close(in);
    ASSERT_TRUE(getoetet) << "the host never began to write";
    plattform::warteAufProzess(pid);
    pid = 0;
    mittendrin = temporaeresIn(aus);
    if (fs::exists(aus / name)) EXPECT_EQ(fs::file_size(aus / name), pdf.size()) << "a cut file under its name";
    if (mittendrin) EXPECT_FALSE(fs::exists(aus / name)) << "a cut file under its final name";
  }
  ASSERT_TRUE(mittendrin) << "every kill came too late to test anything";

  // The next start clears the leftover, and the retry stores the file.
  starteHost();
  EXPECT_FALSE(bleibtTemporaeres(aus));
  auto r = klient(30).Post((basis() + "api/ausgang?name=" + name).c_str(), eigen(), pdf, "application/pdf");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(fs::file_size(aus / name), pdf.size());
}

TEST_F(HaertungPort, AbbruchBeimKopierenAufAndereDateisystemeVerliertNichts) {
  // INPUT on a second file system: moving the original is a copy.
  std::error_code ec;
  struct stat a{}, b{};
  if (::stat("/dev/shm", &a) != 0 || ::stat(tmp.pfad().c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system (/dev/shm) beside " << tmp.pfad();
  const fs::path ein = fs::path("/dev/shm") / ("tarvelo-test-eingang-" + std::to_string(::getpid()));
  fs::create_directories(ein);
  struct Weg {
    fs::path p;
    ~Weg() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } weg{ein};
  fs::create_directories(daten);
  schreibe(daten / "ordner.json", json{{"input", ein.string()}}.dump());
  const std::string original(200 << 20, 'o');
  schreibe(ein / "R.docx", original);
  starteMitZustimmung();
  const fs::path originale = ablage / "OUTPUT" / "Originale";
  ASSERT_TRUE(fs::is_directory(originale));
  int in = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(inotify_add_watch(in, originale.c_str(), IN_CREATE), 0);
  std::thread schieber([&, b = basis()] {
    klient(30).Post((b + "api/erledigt?name=R.docx").c_str(), eigen(), "", "text/plain");
  });
  const bool getoetet = toeteBeimAnlegen(in, pid, ".tarvelo-");
  schieber.join();
  close(in);
  ASSERT_TRUE(getoetet) << "the host never began to copy";
  plattform::warteAufProzess(pid);
  pid = 0;
  EXPECT_FALSE(fs::exists(originale / "R.docx")) << "a cut copy under its final name";
  EXPECT_EQ(fs::file_size(ein / "R.docx"), original.size()) << "the original stays whole in INPUT";

  starteHost();
  EXPECT_FALSE(bleibtTemporaeres(originale));
  auto r = klient(30).Post((basis() + "api/erledigt?name=R.docx").c_str(), eigen(), "", "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(fs::file_size(originale / "R.docx"), original.size());
  EXPECT_FALSE(fs::exists(ein / "R.docx"));
}

}  // namespace
}  // namespace tarvelo::test
