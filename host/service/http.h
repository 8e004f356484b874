#pragma once
// The loopback HTTP service: a thin adapter between cpp-httplib and the
// dispatcher, plus the client side of the single-instance ping.
#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tarvelo {

class Dienst;

// Bounds of the HTTP service. Connections beyond threads and queue are
// closed at once; an idle or slow connection gives its thread back soon.
struct HttpGrenzen {
  // All threads from the start: the library adds threads only when none is
  // idle at the moment of a new connection, so under a burst of idle
  // connections a growing pool lags far behind.
  std::size_t faeden = 64;         // threads kept
  std::size_t hoechstFaeden = 64;  // threads at most
  std::size_t warteschlange = 256;  // accepted connections waiting for a thread
  int leerlaufSekunden = 2;        // keep-alive wait, also for the first request
  int leseSekunden = 5;            // one read of a request
  int schreibSekunden = 10;        // one write of an answer
  std::size_t anfragenJeVerbindung = 100;
};

class HttpDienst {
 public:
  explicit HttpDienst(HttpGrenzen grenzen = {});
  ~HttpDienst();
  // Claims 127.0.0.1:port (0: any free port, see port()). Error text or empty.
  std::string belegen(int port);
  int port() const { return port_; }
  // Serves every request with `d` on background threads.
  void starte(Dienst& d);
  // Closes the listener at once; requests still running get a moment to
  // finish, then the process ends without them. Idempotent.
  void schliessen();
  // Every thread busy or connections waiting for one.
  bool ausgelastet() const;

  struct Zaehler {
    std::atomic<std::size_t> wartend{0};
    std::atomic<std::size_t> aktiv{0};
  };

 private:
  HttpGrenzen grenzen_;
  std::shared_ptr<Zaehler> zaehler_;
  std::shared_ptr<httplib::Server> server_;  // shared with the serving thread
  std::thread laeufer_;
  std::future<void> fertig_;
  bool belegt_ = false;
  int port_ = 0;
};

// True when a host of our kind answers the ping on 127.0.0.1:port within 2 s.
bool pingtUnsereArt(int port);

}  // namespace tarvelo
