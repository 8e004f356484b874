/*
 * Looks up header and query values in a request and builds the responses that handlers return.
 * JSON bodies go through jsonAntwort, failures included, so encoding repair and escaping happen in
 * one place. Both lookups give empty text for a missing name, which a caller cannot tell from an
 * empty value.
 */
#include "service/anfrage.h"

#include <algorithm>
#include <cctype>

namespace tarvelo {

bool OhneGross::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast is needed because tolower is undefined for negative values, which bytes above 0x7F
    // can be.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Anfrage::kopfWert(const std::string& name) const {
  auto it = kopf.find(name);
  return it == kopf.end() ? std::string() : it->second;
}

std::string Anfrage::parameterWert(const std::string& name) const {
  auto it = parameter.find(name);
  return it == parameter.end() ? std::string() : it->second;
}

Antwort jsonAntwort(int status, const nlohmann::json& wert) {
  // Invalid UTF-8 from file names must not abort the answer.
  std::string roh = wert.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  Antwort a;
  a.status = status;
  a.kopf["Content-Type"] = "application/json; charset=utf-8";
  a.body.reserve(roh.size() + 1);
  // <, > and & only occur inside strings, so escaping them everywhere is safe.
  for (char c : roh) {
    // A JSON parser turns the escape back into the same character, but an HTML parser sees no tag
    // or entity in the raw text. Each escape makes the body five bytes longer than reserved; the
    // string then grows by itself.
    if (c == '<') a.body += "\\u003c";
    else if (c == '>') a.body += "\\u003e";
    else if (c == '&') a.body += "\\u0026";
    else a.body += c;
  }
  a.body += '\n';
  return a;
}

Antwort jsonFehler(int status, const std::string& text) {
  return jsonAntwort(status, nlohmann::json{{"fehler", text}});
}

Antwort textAntwort(std::string bytes) {
  Antwort a;
  a.kopf["Content-Type"] = "text/plain; charset=utf-8";
  a.body = std::move(bytes);
  return a;
}

Antwort htmlAntwort(std::string bytes) {
  Antwort a;
  a.kopf["Content-Type"] = "text/html; charset=utf-8";
  a.body = std::move(bytes);
  return a;
}

Antwort fehlerText(int status, std::string_view text) {
  Antwort a;
  a.status = status;
  a.kopf["Content-Type"] = "text/plain; charset=utf-8";
  a.kopf["X-Content-Type-Options"] = "nosniff";
  a.body = std::string(text) + "\n";
  return a;
}

Antwort leereAntwort() {
  Antwort a;
  a.status = 204;
  return a;
}

}  // namespace tarvelo
