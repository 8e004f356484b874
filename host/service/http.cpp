#include "service/http.h"

#include <httplib.h>

#include "platform/plattform.h"
#include "service/verteiler.h"
#include "start/dienst.h"

namespace tarvelo {

HttpDienst::HttpDienst() : server_(std::make_shared<httplib::Server>()) {
  // SO_REUSEPORT (the library's default) would let a second host bind the
  // same port and break the single instance; SO_REUSEADDR is enough.
  server_->set_socket_options(
      [](auto sock) { plattform::einzelBelegung(static_cast<std::intptr_t>(sock)); });
  // Answers leave at once: with Nagle's rule a reply written in two parts
  // waited for the browser's delayed acknowledgement, about 40 ms a request.
  server_->set_tcp_nodelay(true);
  // Limit for reading a request header; nothing else is limited.
  server_->set_read_timeout(10, 0);
  // Bodies are read before any check; without a cap any local program could
  // exhaust the memory. Well above every route's own limit (80 MiB at most).
  server_->set_payload_max_length(std::size_t{128} << 20);
  // Each request on a thread of its own: long conversions must not hold up
  // heartbeats and page requests.
  server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
}

HttpDienst::~HttpDienst() { schliessen(); }

std::string HttpDienst::belegen(int port) {
  if (server_->bind_to_port(ADRESSE, port)) {
    belegt_ = true;
    return {};
  }
  // Usually "address in use", but a missing loopback device or a refusal
  // by the system must not be reported as a taken port.
  return std::string("listen tcp ") + ADRESSE + ":" + std::to_string(port) +
         ": bind: " + plattform::socketFehler();
}

void HttpDienst::starte(Dienst& d) {
  auto handler = [&d](const httplib::Request& req, httplib::Response& res) {
    Anfrage a;
    a.methode = req.method;
    a.pfad = req.path;
    for (const auto& [k, v] : req.params) a.parameter.emplace(k, v);
    for (const auto& [k, v] : req.headers) a.kopf.emplace(k, v);
    a.body = req.body;
    Antwort r = bediene(d, std::move(a));
    res.status = r.status;
    for (const auto& [k, v] : r.kopf) res.set_header(k.c_str(), v);
    // Moved, not copied: answers may carry PDFs of many megabytes.
    res.body = std::move(r.body);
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
  server_->Get(alles, handler);
  server_->Post(alles, handler);
  server_->Put(alles, handler);
  server_->Patch(alles, handler);
  server_->Delete(alles, handler);
  server_->Options(alles, handler);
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
