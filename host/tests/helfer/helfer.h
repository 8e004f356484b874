#pragma once
// Shared pieces of the host tests: a scripted clock, temporary folders,
// environment variables, the terms texts and a ready service object.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "start/dienst.h"

namespace tarvelo::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A clock that only moves when the code under test sleeps or waits for a tick.
class FalscheUhr : public Uhr {
 public:
  std::atomic<long long> ns{1'000'000'000'000LL};  // arbitrary, far from zero
  // Called after every tick with the new time; may add heartbeats etc.
  std::function<void(Zeitpunkt)> beiTick;
  // An extra jump added to the next tick only (a suspended computer).
  std::atomic<long long> naechsterSprung{0};

  Zeitpunkt jetzt() override { return Zeitpunkt(ns.load()); }
  Wandzeit wandzeit() override { return Wandzeit(std::chrono::seconds(1767225600)) + jetzt(); }
  void schlafe(Dauer d) override { ns += d.count(); }
  bool warteTick(const EndeSignal& ende, Dauer d) override {
    if (ende.gefeuert()) return true;
    ns += d.count() + naechsterSprung.exchange(0);
    if (beiTick) beiTick(jetzt());
    return ende.gefeuert();
  }
  void vor(Dauer d) { ns += d.count(); }
};

// A fresh folder below the system's temporary folder, removed afterwards.
class TempOrdner {
 public:
  TempOrdner();
  ~TempOrdner();
  const fs::path& pfad() const { return pfad_; }

 private:
  fs::path pfad_;
};

// Sets (or with nullopt unsets) an environment variable for one scope.
class Umgebung {
 public:
  Umgebung(const char* name, std::optional<std::string> wert);
  ~Umgebung();

 private:
  std::string name_;
  std::optional<std::string> alt_;
};

std::string lies(const fs::path& datei);
void schreibe(const fs::path& datei, const std::string& inhalt);

// Terms texts as the program stores them (BOM, CR LF), small but real in form.
std::string deutscheBedingungen(const std::string& zusatz = "");
std::string englischeBedingungen();

// A service object in `daten` with the test terms and a scripted clock.
struct Aufbau {
  explicit Aufbau(const fs::path& daten, Zeitplan z = {});
  std::shared_ptr<FalscheUhr> uhr;
  std::unique_ptr<Dienst> dienst;
};

}  // namespace tarvelo::test
