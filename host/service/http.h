#pragma once
// The loopback HTTP service: a thin adapter between cpp-httplib and the
// dispatcher, plus the client side of the single-instance ping.
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tarvelo {

class Dienst;

class HttpDienst {
 public:
  HttpDienst();
  ~HttpDienst();
  // Claims 127.0.0.1:port. Error text or empty.
  std::string belegen(int port);
  // Serves every request with `d` on background threads.
  void starte(Dienst& d);
  // Closes the listener at once; requests still running get a moment to
  // finish, then the process ends without them. Idempotent.
  void schliessen();

 private:
  std::shared_ptr<httplib::Server> server_;  // shared with the serving thread
  std::thread laeufer_;
  std::future<void> fertig_;
  bool belegt_ = false;
};

// True when a host of our kind answers the ping on 127.0.0.1:port within 2 s.
bool pingtUnsereArt(int port);

}  // namespace tarvelo
