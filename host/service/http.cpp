#include "service/http.h"

#include <httplib.h>

#include <charconv>

#include "platform/plattform.h"
#include "service/routen.h"
#include "service/verteiler.h"
#include "start/dienst.h"

namespace tarvelo {

namespace {

// The library's pool, with a count of waiting and running connections.
class ZaehlendeWarteschlange : public httplib::TaskQueue {
 public:
  ZaehlendeWarteschlange(const HttpGrenzen& g, std::shared_ptr<HttpDienst::Zaehler> z)
      : pool_(g.faeden, g.hoechstFaeden, g.warteschlange), z_(std::move(z)) {}
  bool enqueue(std::function<void()> fn) override {
    ++z_->wartend;
    bool ok = pool_.enqueue([z = z_, fn = std::move(fn)] {
      --z->wartend;
      ++z->aktiv;
      fn();
      --z->aktiv;
    });
    if (!ok) --z_->wartend;
    return ok;
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::shared_ptr<HttpDienst::Zaehler> z_;
};

// The request head as the dispatcher sees it, without the body.
Anfrage kopfVon(const httplib::Request& req) {
  Anfrage a;
  a.methode = req.method;
  a.pfad = req.path;
  for (const auto& [k, v] : req.params) a.parameter.emplace(k, v);
  for (const auto& [k, v] : req.headers) a.kopf.emplace(k, v);
  return a;
}

// The declared body length; a head without Content-Length and without a
// transfer coding has no body (RFC 9112 6.3), whatever follows it.
// Several or malformed lengths: false.
bool laengeVon(const httplib::Request& req, std::uint64_t& laenge) {
  laenge = 0;
  if (req.get_header_value_count("Content-Length") > 1) return false;
  if (!req.has_header("Content-Length")) return true;
  const std::string w = req.get_header_value("Content-Length");
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), laenge);
  return ec == std::errc() && p == w.data() + w.size() && !w.empty();
}

void uebertrage(Antwort&& r, httplib::Response& res) {
  res.status = r.status;
  for (const auto& [k, v] : r.kopf) res.set_header(k.c_str(), v);
  // Moved, not copied: answers may carry PDFs of many megabytes.
  res.body = std::move(r.body);
}

// The head checks before the library reads a byte of the body. A refused
// request keeps its body unread: the library is told it has none, so it
// neither reads nor drains it, and closes the connection after the answer.
bool vorab(Dienst& d, const httplib::Request& req, httplib::Response& res) {
  auto& roh = const_cast<httplib::Request&>(req);  // the library's own, non-const object
  std::uint64_t laenge = 0;
  const bool laengeOk = laengeVon(req, laenge);
  std::optional<Antwort> r = vorpruefe(d, kopfVon(req), laenge);
  if (!r && (!laengeOk || req.get_header_value("Content-Type").rfind("multipart/", 0) == 0)) {
    // A length that is no number or given twice; form bodies, which the
    // library would parse itself.
    r = laengeOk ? fehlerText(415, "Formular-Anfragen werden nicht angenommen.")
                 : fehlerText(400, "Ungültige Länge der Anfrage.");
    for (const auto& [k, v] : SCHUTZ_KOEPFE) r->kopf[k] = v;
  }
  if (!r) {
    if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
      roh.set_header("Content-Length", "0");
    return false;
  }
  roh.headers.erase("Transfer-Encoding");
  roh.headers.erase("Content-Length");
  roh.set_header("Content-Length", "0");
  // Every refusal is 400 or above: the library closes the connection after it.
  uebertrage(std::move(*r), res);
  return true;
}

}  // namespace

HttpDienst::HttpDienst(HttpGrenzen grenzen)
    : grenzen_(grenzen), zaehler_(std::make_shared<Zaehler>()), server_(std::make_shared<httplib::Server>()) {
  // SO_REUSEPORT (the library's default) would let a second host bind the
  // same port and break the single instance; SO_REUSEADDR is enough.
  server_->set_socket_options(
      [](auto sock) { plattform::einzelBelegung(static_cast<std::intptr_t>(sock)); });
  // Answers leave at once: with Nagle's rule a reply written in two parts
  // waited for the browser's delayed acknowledgement, about 40 ms a request.
  server_->set_tcp_nodelay(true);
  server_->set_read_timeout(grenzen_.leseSekunden, 0);
  server_->set_write_timeout(grenzen_.schreibSekunden, 0);
  server_->set_keep_alive_timeout(grenzen_.leerlaufSekunden);
  server_->set_keep_alive_max_count(grenzen_.anfragenJeVerbindung);
  // The dispatcher refuses longer bodies before they are read; this is the
  // library's own cap above every route's limit.
  server_->set_payload_max_length(static_cast<std::size_t>(groessteGrenze()));
  // Bounded threads and queue: long conversions must not hold up heartbeats
  // and page requests, and a flood of connections must not grow without end.
  auto g = grenzen_;
  auto z = zaehler_;
  server_->new_task_queue = [g, z] { return new ZaehlendeWarteschlange(g, z); };
}

HttpDienst::~HttpDienst() { schliessen(); }

bool HttpDienst::ausgelastet() const {
  return zaehler_->wartend.load() > 0 || zaehler_->aktiv.load() >= grenzen_.hoechstFaeden;
}

std::string HttpDienst::belegen(int port) {
  if (port == 0) {
    port_ = server_->bind_to_any_port(ADRESSE);
    if (port_ > 0) {
      belegt_ = true;
      return {};
    }
  } else if (server_->bind_to_port(ADRESSE, port)) {
    port_ = port;
    belegt_ = true;
    return {};
  }
  // Usually "address in use", but a missing loopback device or a refusal
  // by the system must not be reported as a taken port.
  return std::string("listen tcp ") + ADRESSE + ":" + std::to_string(port) +
         ": bind: " + plattform::socketFehler();
}

void HttpDienst::starte(Dienst& d) {
  server_->set_pre_routing_handler([&d](const httplib::Request& req, httplib::Response& res) {
    return vorab(d, req, res) ? httplib::Server::HandlerResponse::Handled
                              : httplib::Server::HandlerResponse::Unhandled;
  });
  // A client waiting for "100 Continue" hears the refusal instead.
  server_->set_expect_100_continue_handler([&d](const httplib::Request& req, httplib::Response& res) {
    return vorab(d, req, res) ? res.status : 100;
  });
  auto ohneKoerper = [&d](const httplib::Request& req, httplib::Response& res) {
    Anfrage a = kopfVon(req);
    // The library read a body only after the checks let it (its length
    // within the route's limit); moved, not copied.
    a.body = std::move(const_cast<httplib::Request&>(req).body);
    uebertrage(bediene(d, std::move(a)), res);
  };
  auto mitKoerper = [&d](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& leser) {
    Anfrage a = kopfVon(req);
    std::uint64_t laenge = 0;
    laengeVon(req, laenge);
    // The length is known and within the route's limit: one allocation.
    a.body.reserve(static_cast<std::size_t>(laenge));
    bool ok = leser([&a](const char* daten, std::size_t n) {
      a.body.append(daten, n);
      return true;
    });
    if (!ok) {
      res.status = 400;
      return;
    }
    uebertrage(bediene(d, std::move(a)), res);
  };
  // The server's own refusals (a malformed request, a body over the cap)
  // carry the protective headers too, unless the Host was wrong.
  server_->set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Host") == HOST_KOPF)
          for (const auto& [k, v] : SCHUTZ_KOEPFE)
            if (!res.has_header(k)) res.set_header(k, v);
        return httplib::Server::HandlerResponse::Unhandled;
      }));
  const char* alles = R"(.*)";
  server_->Get(alles, ohneKoerper);
  server_->Options(alles, ohneKoerper);
  server_->Post(alles, mitKoerper);
  server_->Put(alles, mitKoerper);
  server_->Patch(alles, mitKoerper);
  server_->Delete(alles, mitKoerper);
  std::promise<void> fertig;
  fertig_ = fertig.get_future();
  laeufer_ = std::thread([server = server_, fertig = std::move(fertig)]() mutable {
    server->listen_after_bind();
    fertig.set_value();
  });
}

void HttpDienst::schliessen() {
  if (belegt_) server_->stop();
  belegt_ = false;
  if (!laeufer_.joinable()) return;
  // A request stuck in a long job must not keep the host alive.
  if (fertig_.wait_for(std::chrono::seconds(2)) == std::future_status::ready) laeufer_.join();
  else laeufer_.detach();
}

bool pingtUnsereArt(int port) {
  // The client's time limits hold per read only: a program that answers a
  // byte at a time could hold the start for ever. The ping runs on a thread
  // of its own and counts as unanswered after two seconds in all.
  auto ergebnis = std::make_shared<std::promise<bool>>();
  std::future<bool> antwort = ergebnis->get_future();
  std::thread([ergebnis, port] {
    httplib::Client c(ADRESSE, port);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(2, 0);
    c.set_write_timeout(2, 0);
    std::string anfang;
    auto r = c.Get("/ping", [&](const char* daten, size_t n) {
      anfang.append(daten, std::min<size_t>(n, 64 - anfang.size()));
      return anfang.size() < 64;
    });
    (void)r;
    ergebnis->set_value(anfang.rfind("kvx ", 0) == 0);
  }).detach();
  if (antwort.wait_for(std::chrono::seconds(2)) != std::future_status::ready) return false;
  return antwort.get();
}

}  // namespace tarvelo
