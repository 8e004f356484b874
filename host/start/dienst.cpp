/*
 * Holds the state that the routes and the threads share: consent, terms, heartbeat and window
 * times, and the signal that ends the program. Heartbeat, load and window close each store a time
 * under one mutex, and the queries compare those times to judge whether the window is still in
 * use. Ending goes through a signal that fires once, directly or from a delayed thread that the
 * destructor joins.
 */
#include "start/dienst.h"

#include <algorithm>

#include <regex>

#include "platform/plattform.h"

namespace tarvelo {

// ---- EndeSignal ---------------------------------------------------------------

void EndeSignal::feuern() {
  {
    // The flag changes under the mutex, so a waiter cannot miss it between testing the flag and
    // going to sleep.
    std::lock_guard<std::mutex> l(mu_);
    gefeuert_ = true;
  }
  cv_.notify_all();
}

bool EndeSignal::gefeuert() const {
  std::lock_guard<std::mutex> l(mu_);
  return gefeuert_;
}

bool EndeSignal::warte(Dauer d) const {
  std::unique_lock<std::mutex> l(mu_);
  // True once the signal has fired, at once if that was earlier; false when the time runs out. The
  // predicate absorbs spurious wake-ups.
  return cv_.wait_for(l, d, [this] { return gefeuert_; });
}

// ---- System clock ---------------------------------------------------------------

namespace {
class SystemUhr final : public Uhr {
 public:
  Zeitpunkt jetzt() override { return plattform::laufzeit(); }
  Wandzeit wandzeit() override { return std::chrono::system_clock::now(); }
  void schlafe(Dauer d) override { std::this_thread::sleep_for(d); }
  bool warteTick(const EndeSignal& ende, Dauer d) override { return ende.warte(d); }
};
}  // namespace

std::shared_ptr<Uhr> systemUhr() {
  static auto uhr = std::make_shared<SystemUhr>();
  return uhr;
}

// ---- Zustimmung -----------------------------------------------------------------

Zustimmung::Stand Zustimmung::erteilt() const {
  std::lock_guard<std::mutex> l(mu);
  return {ok, zeit};
}

void Zustimmung::setze(bool neuOk, Wandzeit neuZeit, bool neuWeiter) {
  std::lock_guard<std::mutex> l(mu);
  ok = neuOk;
  zeit = neuZeit;
  weiter = neuWeiter;
}

// ---- Bedingungen ----------------------------------------------------------------

namespace {
std::string normalisiert(const std::string& roh) {
  std::string s;
  s.reserve(roh.size());
  for (std::size_t i = 0; i < roh.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (roh[i] == '\r' && i + 1 < roh.size() && roh[i + 1] == '\n') continue;
    s += roh[i];
  }
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return s;
}
}  // namespace

Bedingungen Bedingungen::aus(std::string roh, std::string rohEn) {
  Bedingungen b;
  b.roh = std::move(roh);
  b.rohEn = std::move(rohEn);
  b.text = normalisiert(b.roh);
  b.textEn = normalisiert(b.rohEn);
  // Hashed after normalising, so a byte order mark or CRLF line ends do not change the hash and do
  // not void a stored consent. The raw text is kept for delivery.
  b.hash = plattform::sha256Hex(b.text);
  b.hashEn = plattform::sha256Hex(b.textEn);
  static const std::regex MUSTER(R"(Version (\d+(?:\.\d+)*))");
  std::smatch m;
  // The first match counts: "Version 1.2" gives "1.2". Without a match the version reads "?".
  b.fassung = std::regex_search(b.text, m, MUSTER) ? m[1].str() : "?";
  return b;
}

// ---- Dienst ---------------------------------------------------------------------

Dienst::Dienst(std::string t, std::string seite, std::filesystem::path daten, Bedingungen b,
               std::shared_ptr<Uhr> u, Zeitplan z)
    : token(std::move(t)),
      app(std::move(seite)),
      datenOrdner(std::move(daten)),
      bedingungen(std::move(b)),
      uhr(std::move(u)),
      zeiten(z) {
  // Needs the clock and the schedule, so it runs after the members are set.
  startGnade();
}

Dienst::~Dienst() {
  std::vector<std::thread> offen;
  {
    std::lock_guard<std::mutex> l(spaetMu_);
    // The threads use this object and must finish before its members go. They are moved out first,
    // so that the lock is not held while joining.
    offen.swap(spaet_);
  }
  for (auto& t : offen)
    if (t.joinable()) t.join();
}

void Dienst::startGnade() {
  // The pulse is set into the future, so that idle time counts only from the end of the grace
  // period.
  auto t = uhr->jetzt() + zeiten.startGnade;
  std::lock_guard<std::mutex> l(mu_);
  puls_ = t;
}

void Dienst::lebt() {
  auto t = uhr->jetzt();
  std::lock_guard<std::mutex> l(mu_);
  puls_ = t;
}

Zeitpunkt Dienst::letzterPuls() const {
  std::lock_guard<std::mutex> l(mu_);
  return puls_;
}

void Dienst::ausgelastet() {
  auto t = uhr->jetzt();
  std::lock_guard<std::mutex> l(mu_);
  ausgelastet_ = t;
}

Zeitpunkt Dienst::letzteRegung() const {
  std::lock_guard<std::mutex> l(mu_);
  return std::max(puls_, ausgelastet_);
}

void Dienst::fensterZu() {
  auto t = uhr->jetzt();
  std::lock_guard<std::mutex> l(mu_);
  zu_ = t;
}

bool Dienst::fensterWegSeit(Dauer spanne) const {
  auto jetzt = uhr->jetzt();
  std::lock_guard<std::mutex> l(mu_);
  // Zero means that no close was reported. A heartbeat at or after the close cancels it, as after
  // a reload: with the close at 100 and a span of 5, a last pulse of 90 gives true after 105, a
  // pulse at 102 gives false.
  return zu_ != Zeitpunkt{0} && puls_ < zu_ && jetzt - zu_ > spanne;
}

void Dienst::beenden() {
  std::call_once(endeEin_, [this] { ende.feuern(); });
}

void Dienst::spaeterBeenden() {
  std::lock_guard<std::mutex> l(spaetMu_);
  // The wait runs in its own thread, so the calling route can still send its answer.
  spaet_.emplace_back([this] {
    uhr->schlafe(zeiten.endeVerzug);
    beenden();
  });
}

std::map<std::string, bool> Dienst::officeStatus() {
  // The probe runs once; callers arriving meanwhile wait for it, and afterwards this method only
  // reads the map.
  std::call_once(statusMu_, [this] {
    // A failed probe leaves every engine "not found" for the rest of the run.
    try {
      if (anbindung.officeProbe) status_ = anbindung.officeProbe();
    } catch (...) {
      status_.clear();
    }
  });
  return status_;
}

std::string Dienst::ablageBereit() {
  return anbindung.ablageBereit ? anbindung.ablageBereit() : std::string();
}

}  // namespace tarvelo
