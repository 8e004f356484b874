#pragma once
// The one service object of a host run: session token, page bytes,
// heartbeat, Office status, window flag, end signal and consent state.
// Every thread (HTTP server, main loop, window, workers) holds the same one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo {

inline constexpr const char* VERSION = "2.0.3";
inline constexpr const char* ADRESSE = "127.0.0.1";
inline constexpr int PORT = 47019;
inline constexpr const char* HOST_KOPF = "127.0.0.1:47019";
inline constexpr const char* URSPRUNG = "http://127.0.0.1:47019";

// Time on a steady clock that keeps running while the computer sleeps.
// Zero means "never" (the initial value of `zu`).
using Zeitpunkt = std::chrono::nanoseconds;
using Dauer = std::chrono::nanoseconds;
using Wandzeit = std::chrono::system_clock::time_point;

// One-shot end signal: fired once, never reset.
class EndeSignal {
 public:
  void feuern();
  bool gefeuert() const;
  // Waits at most `d` of real time; true when the signal has fired.
  bool warte(Dauer d) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool gefeuert_ = false;
};

// Injectable clock so heartbeat and shutdown rules are tested in milliseconds.
class Uhr {
 public:
  virtual ~Uhr() = default;
  virtual Zeitpunkt jetzt() = 0;
  virtual Wandzeit wandzeit() = 0;
  virtual void schlafe(Dauer d) = 0;
  // Waits for one tick of length `d` or until `ende` fires; true if it fired.
  virtual bool warteTick(const EndeSignal& ende, Dauer d) = 0;
};
std::shared_ptr<Uhr> systemUhr();

// Time constants of the main loop and the shutdown.
struct Zeitplan {
  Dauer tick = std::chrono::seconds(2);
  Dauer schlafLuecke = std::chrono::seconds(60);
  Dauer wegSpanne = std::chrono::seconds(6);
  Dauer stilleGrenze = std::chrono::seconds(180);
  Dauer startGnade = std::chrono::seconds(120);
  Dauer endeVerzug = std::chrono::milliseconds(300);
  int arbeiterRunden = 60;
  Dauer arbeiterRunde = std::chrono::seconds(1);
  Dauer killVerzug = std::chrono::milliseconds(500);
  Dauer fensterStumm = std::chrono::seconds(60);  // own window: close honoured after this silence
};

// Consent for this run (`zust`). Guarded by its own mutex.
struct Zustimmung {
  mutable std::mutex mu;
  bool ok = false;
  Wandzeit zeit{};
  bool weiter = false;  // carried over from an earlier start

  struct Stand {
    bool ok;
    Wandzeit zeit;
  };
  Stand erteilt() const;
  void setze(bool ok, Wandzeit zeit, bool weiter);
};

// The terms of use as carried by the program, prepared once at start.
struct Bedingungen {
  std::string roh;       // German text as stored (BOM, CR LF): served as "LIZENZ.txt"
  std::string rohEn;     // English text as stored: "LIZENZ-EN.txt"
  std::string text;      // normalised German text: LF line ends, no BOM
  std::string textEn;    // normalised English text
  std::string hash;      // SHA-256 of `text`, 64 lower-case hex characters
  std::string hashEn;    // SHA-256 of `textEn`
  std::string fassung;   // "Version x.y.z" of the German text, "?" if none

  // Prepares every field from the two stored texts.
  static Bedingungen aus(std::string roh, std::string rohEn);
};

// Office worker of the office subsystem; its type lives there.
class OfficeArbeiter;
class AblageOrdner;

// What the start-up, status route and shutdown need from the office and
// filing subsystems. They fill these in when they attach (see routen.cpp);
// until then there is no Office and filing is always ready.
struct Anbindung {
  std::function<bool()> officeBeschaeftigt;                  // worker is running a job
  std::function<std::map<std::string, bool>()> officeProbe;  // engine key -> found; empty on failure
  std::function<void()> sofficeAbbrechen;                    // end a running soffice conversion
  std::function<std::string()> ablageBereit;                 // make filing ready; error text or empty
  std::function<bool()> httpAusgelastet;                     // every HTTP thread busy or connections waiting
  std::function<bool()> umwandlungLaeuft;                    // conversions running or waiting
};

class Dienst {
 public:
  Dienst(std::string token, std::string app, std::filesystem::path datenOrdner,
         Bedingungen bedingungen, std::shared_ptr<Uhr> uhr = systemUhr(),
         Zeitplan zeiten = {});
  ~Dienst();
  Dienst(const Dienst&) = delete;
  Dienst& operator=(const Dienst&) = delete;

  const std::string token;          // 48 lower-case hex characters
  // The page as served. Set once during start-up, before the HTTP service
  // runs; only read afterwards.
  std::string app;
  const std::filesystem::path datenOrdner;
  const Bedingungen bedingungen;
  const std::shared_ptr<Uhr> uhr;
  const Zeitplan zeiten;

  std::shared_ptr<OfficeArbeiter> office;  // set by the office subsystem
  std::shared_ptr<AblageOrdner> ablage;    // set by the filing subsystem
  Anbindung anbindung;
  std::atomic<bool> fenster{false};        // own window is the user interface
  std::function<void()> minimieren;        // own window: minimise it; empty without one
  Zustimmung zust;
  EndeSignal ende;

  // Heartbeat (all under mu).
  // Gives the page time to load: the silence rule can end the host at the
  // earliest 300 s from now. Also done when the object is made.
  void startGnade();
  void lebt();
  Zeitpunkt letzterPuls() const;
  void fensterZu();
  bool fensterWegSeit(Dauer spanne) const;
  // While the host's own HTTP pool is saturated or conversions wait, the
  // page's heartbeat may be held up by the host itself: such a moment ends
  // the silence like a heartbeat, without answering for the window rule.
  void ausgelastet();
  // The later of the last heartbeat and the last such moment.
  Zeitpunkt letzteRegung() const;

  // Fires `ende` the first time; later calls do nothing.
  void beenden();
  // Calls beenden() on a background thread after the end delay, so the
  // answer to the request reaches the page first.
  void spaeterBeenden();

  // Office engines found: "word", "excel", "lo", "aoo". The probe runs once
  // per run; concurrent first callers wait for it.
  std::map<std::string, bool> officeStatus();

  // Makes the filing folders ready; error text or empty.
  std::string ablageBereit();

 private:
  mutable std::mutex mu_;
  Zeitpunkt puls_;
  Zeitpunkt zu_{0};
  Zeitpunkt ausgelastet_{0};
  std::once_flag endeEin_;
  std::once_flag statusMu_;
  std::map<std::string, bool> status_;
  std::mutex spaetMu_;
  std::vector<std::thread> spaet_;
};

}  // namespace tarvelo
