// Documents announced before their turn are converted together: one soffice
// start for a whole group instead of one per document (the start costs more
// than the conversion). Each later request takes its own result by the digest
// of its bytes; a changed document has another digest and converts anew.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "office/motor.h"
#include "office/soffice.h"
#include "platform/plattform.h"
#include "start/text.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

std::string lies(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream b;
  if (f) b << f.rdbuf();
  return f ? b.str() : std::string();
}

bool schreibe(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

struct Aufraeumen {  // the shared call's folder goes on every way out
  Soffice& s;
  fs::path pfad;
  ~Aufraeumen() {
    if (pfad.empty()) return;
    s.ordnerAbmelden(pfad);
    std::error_code ec;
    fs::remove_all(pfad, ec);
  }
};

std::string endungOhnePunkt(const fs::path& p) {
  std::string e = kleinAscii(p.extension().string());
  return e.empty() ? e : e.substr(1);
}

}  // namespace

std::string vorratSchluessel(const std::string& motor, const std::string& typ, const std::string& ziel,
                             const std::string& bytes) {
  return motor + "|" + typ + "|" + ziel + "|" + plattform::sha256Hex(bytes);
}

void Soffice::vorratAufraeumenGesperrt() {
  const auto jetzt = std::chrono::steady_clock::now();
  for (auto it = fertig_.begin(); it != fertig_.end();)
    it = jetzt - it->second.zeit > grenzen.alter ? fertig_.erase(it) : std::next(it);
}

void Soffice::vorratLeeren() {
  std::lock_guard<std::mutex> sperre(vorratMu_);
  vorab_.clear();
  fertig_.clear();
  gescheitert_.clear();
  vorratCv_.notify_all();
}

bool Soffice::vormerken(const std::string& motor, const std::string& typ, std::string bytes,
                        const std::string& ziel, bool weitere) {
  if (!findeSoffice().count(motor)) return false;
  std::string k = vorratSchluessel(motor, typ, ziel, bytes);
  std::lock_guard<std::mutex> sperre(vorratMu_);
  vorratAufraeumenGesperrt();
  if (fertig_.count(k) || std::find(inArbeit_.begin(), inArbeit_.end(), k) != inArbeit_.end()) return true;
  for (const auto& v : vorab_)
    if (v.schluessel == k) return true;
  // Full: converted results nobody asked for yet give way, oldest first; what
  // is announced but not converted is never dropped.
  auto summe = [&] {
    std::size_t n = bytes.size();
    for (const auto& v : vorab_) n += v.bytes.size();
    for (const auto& [_, f] : fertig_) n += f.bytes.size();
    return n;
  };
  while (!fertig_.empty() && (vorab_.size() + fertig_.size() >= grenzen.dokumente || summe() > grenzen.bytes)) {
    auto aeltestes = std::min_element(fertig_.begin(), fertig_.end(),
                                      [](const auto& a, const auto& b) { return a.second.zeit < b.second.zeit; });
    fertig_.erase(aeltestes);
  }
  if (vorab_.size() + fertig_.size() >= grenzen.dokumente || summe() > grenzen.bytes) return false;
  vorab_.push_back({std::move(k), motor, typ, ziel, std::move(bytes)});
  if (!weitere) {
    letzte_ = true;
    vorratCv_.notify_all();
  }
  if (gruppeAnstossen && !angestossen_) {
    angestossen_ = true;
    gruppeAnstossen();
  }
  return true;
}

void Soffice::warteAufLetzte(std::chrono::milliseconds hoechstens) {
  std::unique_lock<std::mutex> sperre(vorratMu_);
  vorratCv_.wait_for(sperre, hoechstens, [&] { return letzte_; });
}

void Soffice::gruppenAbarbeiten() {
  {
    std::lock_guard<std::mutex> sperre(vorratMu_);
    letzte_ = false;
  }
  for (;;) {
    std::string motor, ziel, erstes;
    {
      std::lock_guard<std::mutex> sperre(vorratMu_);
      if (vorab_.empty()) {
        angestossen_ = false;
        vorratCv_.notify_all();
        return;
      }
      motor = vorab_.front().motor;
      ziel = vorab_.front().ziel;
      erstes = vorab_.front().schluessel;
    }
    gemeinsam(motor, ziel, erstes);
  }
}

void Soffice::anstossVorbei() {
  std::lock_guard<std::mutex> sperre(vorratMu_);
  angestossen_ = false;
  vorratCv_.notify_all();
}

std::optional<Soffice::Ergebnis> Soffice::warteAufVorrat(const std::string& motor, const std::string& typ,
                                                         const std::string& ziel, const std::string& bytes,
                                                         const fs::path& zielDatei, std::chrono::milliseconds frist) {
  {
    std::lock_guard<std::mutex> sperre(vorratMu_);
    if (vorab_.empty() && fertig_.empty() && gescheitert_.empty() && inArbeit_.empty()) return std::nullopt;
  }
  const std::string k = vorratSchluessel(motor, typ, ziel, bytes);
  const auto bis = std::chrono::steady_clock::now() + frist;
  std::unique_lock<std::mutex> sperre(vorratMu_);
  for (;;) {
    if (auto g = gescheitert_.find(k); g != gescheitert_.end()) {
      Ergebnis r{{}, g->second};
      gescheitert_.erase(g);
      return r;
    }
    if (auto f = fertig_.find(k); f != fertig_.end()) {
      std::string daten = std::move(f->second.bytes);
      fertig_.erase(f);
      if (!schreibe(zielDatei, daten)) return std::nullopt;
      return Ergebnis{zielDatei.string(), {}};
    }
    const bool inGruppe = std::find(inArbeit_.begin(), inArbeit_.end(), k) != inArbeit_.end();
    const bool angemeldet = std::any_of(vorab_.begin(), vorab_.end(), [&](const Vorab& v) { return v.schluessel == k; });
    // Not announced, or announced with no group run coming: it converts on its own.
    if (!inGruppe && !(angemeldet && angestossen_)) return std::nullopt;
    if (vorratCv_.wait_until(sperre, bis) == std::cv_status::timeout) return std::nullopt;
  }
}

std::optional<Soffice::Ergebnis> Soffice::ausVorrat(const std::string& schluessel, const fs::path& ziel) {
  std::lock_guard<std::mutex> sperre(vorratMu_);
  if (auto g = gescheitert_.find(schluessel); g != gescheitert_.end()) {
    Ergebnis r{{}, g->second};
    gescheitert_.erase(g);
    return r;
  }
  auto f = fertig_.find(schluessel);
  if (f == fertig_.end()) return std::nullopt;
  std::string bytes = std::move(f->second.bytes);
  fertig_.erase(f);
  // Unwritable: the document converts alone.
  if (!schreibe(ziel, bytes)) return std::nullopt;
  return Ergebnis{ziel.string(), {}};
}

std::optional<Soffice::Ergebnis> Soffice::ausVorratFuer(const std::string& motor, const fs::path& ein,
                                                        const std::string& ziel, const fs::path& erwartet) {
  {
    std::lock_guard<std::mutex> sperre(vorratMu_);
    if (vorab_.empty() && fertig_.empty() && gescheitert_.empty()) return std::nullopt;
  }
  const std::string k = vorratSchluessel(motor, endungOhnePunkt(ein), ziel, lies(ein));
  if (auto r = ausVorrat(k, erwartet)) return r;
  bool angemeldet = false;
  {
    std::lock_guard<std::mutex> sperre(vorratMu_);
    angemeldet = std::any_of(vorab_.begin(), vorab_.end(), [&](const Vorab& v) { return v.schluessel == k; });
  }
  if (!angemeldet) return std::nullopt;
  gemeinsam(motor, ziel, k);
  return ausVorrat(k, erwartet);
}

void Soffice::gemeinsam(const std::string& motor, const std::string& ziel, const std::string& zuerst) {
  auto it = findeSoffice().find(motor);
  if (it == findeSoffice().end()) return;
  std::vector<Vorab> gruppe;
  {
    std::lock_guard<std::mutex> sperre(vorratMu_);
    auto erstes = std::find_if(vorab_.begin(), vorab_.end(), [&](const Vorab& v) { return v.schluessel == zuerst; });
    if (erstes == vorab_.end()) return;
    gruppe.push_back(std::move(*erstes));
    vorab_.erase(erstes);
    for (auto v = vorab_.begin(); v != vorab_.end() && gruppe.size() < grenzen.proLauf;) {
      if (v->motor == motor && v->ziel == ziel) {
        gruppe.push_back(std::move(*v));
        v = vorab_.erase(v);
      } else {
        ++v;
      }
    }
    // In the same hold of the lock: a request never finds its document neither
    // announced nor in work, and so never converts it a second time.
    for (const auto& v : gruppe) inArbeit_.push_back(v.schluessel);
  }
  // Whatever way out: the group's documents are no longer in work.
  struct Freigabe {
    Soffice& s;
    const std::vector<Vorab>& gruppe;
    ~Freigabe() {
      std::lock_guard<std::mutex> sperre(s.vorratMu_);
      for (const auto& v : gruppe)
        s.inArbeit_.erase(std::remove(s.inArbeit_.begin(), s.inArbeit_.end(), v.schluessel), s.inArbeit_.end());
      s.vorratCv_.notify_all();
    }
  } freigabe{*this, gruppe};

  Aufraeumen tmp{*this, {}};
  if (!plattform::neuerTempOrdner("kvx-", tmp.pfad).empty()) return;  // each converts alone then
  if (!ordnerAnmelden(tmp.pfad)) return;
  std::vector<std::string> eingaben;
  std::vector<fs::path> ausgaben;
  for (std::size_t i = 0; i < gruppe.size(); ++i) {
    const std::string stamm = "D" + std::to_string(100 + i).substr(1);
    const fs::path ein = tmp.pfad / (stamm + "." + gruppe[i].typ);
    auto w = plattform::schreibeNeu(ein, gruppe[i].bytes, static_cast<fs::perms>(0600));
    if (w.schritt != plattform::NeuSchritt::ok) return;
    eingaben.push_back(ein.string());
    ausgaben.push_back(tmp.pfad / (stamm + "." + ziel));
    gruppe[i].bytes.clear();
  }
  std::vector<bool> da(gruppe.size(), false);
  // A result goes out as soon as it is complete: soffice converts in the given
  // order, so a document is done once the next one's file has appeared.
  auto herausgeben = [&](std::size_t i) {
    std::string bytes = lies(ausgaben[i]);
    da[i] = true;
    std::lock_guard<std::mutex> sperre(vorratMu_);
    if (!bytes.empty()) fertig_[gruppe[i].schluessel] = {std::move(bytes), std::chrono::steady_clock::now()};
    inArbeit_.erase(std::remove(inArbeit_.begin(), inArbeit_.end(), gruppe[i].schluessel), inArbeit_.end());
    vorratCv_.notify_all();
  };
  auto fertigGezaehlt = [&] {
    std::size_t n = 0;
    std::vector<bool> gibt(ausgaben.size(), false);
    for (std::size_t i = 0; i < ausgaben.size(); ++i) {
      auto e = plattform::untersuche(ausgaben[i], false);
      if (e.da && e.groesse > 0) ++n, gibt[i] = true;
    }
    for (std::size_t i = 0; i + 1 < ausgaben.size(); ++i)
      if (gibt[i] && gibt[i + 1] && !da[i]) herausgeben(i);
    return n;
  };
  Lauf lauf = starte(it->second, motor, ziel, eingaben, tmp.pfad, fertigGezaehlt);
  {
    std::lock_guard<std::mutex> sperre(laufMu_);
    laufPid_ = 0;
  }
  const bool abgebrochen = lauf.fehler == "Zeitüberschreitung";
  std::lock_guard<std::mutex> sperre(vorratMu_);
  const auto jetzt = std::chrono::steady_clock::now();
  for (const auto& v : gruppe) inArbeit_.erase(std::remove(inArbeit_.begin(), inArbeit_.end(), v.schluessel), inArbeit_.end());
  vorratCv_.notify_all();
  for (std::size_t i = 0; i < gruppe.size(); ++i) {
    if (da[i]) continue;
    if (abgebrochen && i >= lauf.haengt) {
      // The document the call hung on fails like a hanging run of its own; the
      // ones after it never had their turn and convert alone when asked for.
      if (i == lauf.haengt)
        gescheitert_[gruppe[i].schluessel] = motorName(motor) + " hat keine Datei erzeugt (Zeitüberschreitung)";
      continue;
    }
    std::string bytes = lies(ausgaben[i]);
    // Missing (the call crashed on it, or before it): it converts alone and reports its own error.
    if (!bytes.empty()) fertig_[gruppe[i].schluessel] = {std::move(bytes), jetzt};
  }
}

}  // namespace tarvelo
