#pragma once
// Delivery of the page and the embedded texts.
#include <string>
#include <string_view>

#include "service/anfrage.h"

namespace tarvelo {

// The page as served: "connect-src 'none'" opened to the own origin and the
// language marker replaced by the quoted language (first occurrence each).
std::string bereiteSeite(std::string_view roh, const std::string& sprache);
// Bytes of an embedded file; empty when it is not embedded.
std::string eingebetteterText(std::string_view name);

Antwort seiteAusliefern(Dienst& d, const Anfrage& a);
Antwort anleitung(Dienst& d, const Anfrage& a);
Antwort anleitungEn(Dienst& d, const Anfrage& a);
Antwort lizenz(Dienst& d, const Anfrage& a);
Antwort lizenzEn(Dienst& d, const Anfrage& a);
Antwort liesmich(Dienst& d, const Anfrage& a);
Antwort readme(Dienst& d, const Anfrage& a);

}  // namespace tarvelo
