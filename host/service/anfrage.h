#pragma once
// Request and response records of the dispatcher. The dispatcher is a plain
// function from an Anfrage to an Antwort, so guards and routes are tested
// without sockets; the HTTP adapter only copies fields in and out.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvelo {

// Header names compare without regard to letter case, as HTTP says.
struct OhneGross {
  bool operator()(const std::string& a, const std::string& b) const;
};
using Kopfzeilen = std::map<std::string, std::string, OhneGross>;

struct Anfrage {
  std::string methode;  // "GET", "POST", ...
  std::string pfad;     // decoded path without the query: "/<token>/api/status"
  std::string route;    // the part below "/<token>/", filled in by the dispatcher
  std::multimap<std::string, std::string> parameter;  // decoded query parameters
  Kopfzeilen kopf;
  std::string body;

  // Empty text when the header is missing.
  std::string kopfWert(const std::string& name) const;
  // First value of a query parameter, empty when missing.
  std::string parameterWert(const std::string& name) const;
};

struct Antwort {
  int status = 200;
  Kopfzeilen kopf;
  std::string body;
};

class Dienst;

// Handler of one route. Runs on an HTTP server thread; the dispatcher has
// already checked Host, token, Origin, consent, method and recorded the
// heartbeat when the route table says so.
using RoutenHandler = std::function<Antwort(Dienst&, const Anfrage&)>;

// JSON answer: <, > and & escaped as \u sequences, a line feed at the end.
Antwort jsonAntwort(int status, const nlohmann::json& wert);
// JSON failure {"fehler": text} with the route's status.
Antwort jsonFehler(int status, const std::string& text);
// 200 text/plain with the bytes as given.
Antwort textAntwort(std::string bytes);
// 200 text/html with the bytes as given.
Antwort htmlAntwort(std::string bytes);
// The dispatcher's own refusals: text + line feed, text/plain, nosniff.
Antwort fehlerText(int status, std::string_view text);
// 204 without body.
Antwort leereAntwort();

}  // namespace tarvelo
