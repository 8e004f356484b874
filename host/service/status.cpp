#include "service/status.h"

#include "start/dienst.h"

namespace tarvelo {

Antwort statusRoute(Dienst& d, const Anfrage&) {
  auto st = d.officeStatus();
  auto flag = [&](const char* k) {
    auto it = st.find(k);
    return it != st.end() && it->second;
  };
  return jsonAntwort(200, {{"app", "kvx"},
                           {"version", VERSION},
                           {"word", flag("word")},
                           {"excel", flag("excel")},
                           {"libreoffice", flag("lo")},
                           {"openoffice", flag("aoo")},
                           {"fenster", d.fenster.load()}});
}

// The heartbeat itself is recorded by the dispatcher.
Antwort daRoute(Dienst&, const Anfrage&) { return leereAntwort(); }

// A GET (for example a prefetch) must not count as a closed window.
Antwort zuRoute(Dienst& d, const Anfrage& a) {
  if (a.methode == "POST") d.fensterZu();
  return leereAntwort();
}

Antwort minRoute(Dienst& d, const Anfrage& a) {
  if (a.methode == "POST" && d.minimieren) d.minimieren();
  return leereAntwort();
}

Antwort endeRoute(Dienst& d, const Anfrage&) {
  d.spaeterBeenden();
  return leereAntwort();
}

}  // namespace tarvelo
