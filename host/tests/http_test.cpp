// The HTTP adapter's bounds on a free port: a saturated pool is seen as
// such, and connections beyond threads and queue are closed at once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "helfer/helfer.h"
#include "service/http.h"

namespace tarvelo::test {
namespace {

int verbinde(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in ziel{};
  ziel.sin_family = AF_INET;
  ziel.sin_port = htons(static_cast<std::uint16_t>(port));
  ziel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) != 0) {
    close(s);
    return -1;
  }
  timeval frist{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
  return s;
}

template <class F>
bool bald(F bedingung, std::chrono::milliseconds frist = std::chrono::milliseconds(3000)) {
  for (auto t = std::chrono::milliseconds(0); t < frist; t += std::chrono::milliseconds(10)) {
    if (bedingung()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return bedingung();
}

TEST(HttpGrenzen, AusgelastetUndUeberzaehligeVerbindungenGeschlossen) {
  TempOrdner tmp;
  Aufbau auf{tmp.pfad()};
  HttpGrenzen g;
  g.faeden = 2;
  g.hoechstFaeden = 2;
  g.warteschlange = 1;
  g.leerlaufSekunden = 3;
  HttpDienst http(g);
  ASSERT_EQ(http.belegen(0), "");
  http.starte(*auf.dienst);
  EXPECT_FALSE(http.ausgelastet());

  // Two idle connections take both threads, a third waits in the queue.
  // One at a time: the library's queue also counts a connection that an
  // idle thread has not picked up yet.
  std::vector<int> offen;
  offen.push_back(verbinde(http.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(http.ausgelastet()) << "one thread is still free";
  offen.push_back(verbinde(http.port()));
  EXPECT_TRUE(bald([&] { return http.ausgelastet(); })) << "both threads busy";
  offen.push_back(verbinde(http.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A fourth finds threads and queue full: closed at once, not left hanging.
  int vierte = verbinde(http.port());
  ASSERT_GE(vierte, 0);
  const auto t0 = std::chrono::steady_clock::now();
  char c;
  EXPECT_LE(recv(vierte, &c, 1, 0), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  close(vierte);

  // Once the idle connections end, the pool is free again.
  for (int s : offen) close(s);
  EXPECT_TRUE(bald([&] { return !http.ausgelastet(); }, std::chrono::milliseconds(8000)));
  http.schliessen();
}

}  // namespace
}  // namespace tarvelo::test
