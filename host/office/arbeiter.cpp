/*
 * One detached thread carries out office jobs one after another, and callers reach it through a
 * single hand-over slot. A caller in senden waits until the worker has announced that it is idle,
 * places its job, and then waits on a reply slot of its own, which schleife fills once ausfuehren
 * has returned. The lock mu covers the hand-over, the shutdown flag and the hold deadline, while
 * beschMu covers the busy flag. Word and Excel jobs run through a factory that can keep instances
 * open between jobs until the deadline haltBis has passed.
 */
#include "office/arbeiter.h"

#include <exception>
#include <filesystem>

#include "office/automation.h"
#include "office/halten.h"

namespace tarvelo {

namespace {

// Caller and worker share ownership, so a result that comes after the caller has given up still
// has a valid place to go.
struct Fach {  // reply slot of capacity 1: the worker never blocks on it
  std::mutex mu;
  std::condition_variable cv;
  std::optional<ErgebnisOffice> ergebnis;
};

struct Uebergabe {
  Auftrag job;
  std::shared_ptr<Fach> fertig;
};

}  // namespace

struct OfficeArbeiter::Kern {
  std::shared_ptr<ComFabrik> com;
  std::shared_ptr<Soffice> soffice;
  std::unique_ptr<HaltendeFabrik> haltend;  // Word and Excel through it; only the worker touches it
  // The default value, the clock's epoch, means that nothing is to be held.
  std::chrono::steady_clock::time_point haltBis{};  // under mu

  std::mutex mu;
  std::condition_variable cv;
  bool wartet = false;                // the worker waits for a job
  std::optional<Uebergabe> angebot;   // the job being handed over
  bool zu = false;

  mutable std::mutex beschMu;
  bool besch = false;

  // Runs with mu held when a job is taken and without it when the job ends. Code that holds
  // beschMu does not go on to take mu, so the two locks cannot deadlock.
  void setzeBeschaeftigt(bool b) {
    std::lock_guard<std::mutex> sperre(beschMu);
    besch = b;
  }

  // The flags are tested in this order, and a job with none of them set is a conversion by motor.
  // Mail uses com directly instead of haltend, so an Outlook instance is not kept between jobs.
  ErgebnisOffice ausfuehren(const Auftrag& job) {
    if (job.mail)
      return {outlookEntwurf(*com, job.mail->an, job.mail->betreff, job.mail->text, job.mail->anhaenge), {}};
    if (job.status) return {{}, alleMotoren(officeDa(*com), *soffice)};
    if (job.gruppen) {
      soffice->gruppenAbarbeiten();
      return {};
    }
    if (job.loslassen) {
      haltend->halten(false);
      return {};
    }
    if (job.motor == "word") return {wordAusgabe(*haltend, job.ein, job.aus, job.ziel), {}};
    if (job.motor == "excel") return {excelAusgabe(*haltend, job.ein, job.aus, job.blatt, job.ziel), {}};
    auto r = soffice->umwandeln(job.motor, job.ein, job.ziel);
    if (!r.fehler.empty()) return {r.fehler, {}};
    // The converter may have written under another name, and callers expect the file at job.aus.
    if (r.datei != job.aus) {
      std::error_code ec;
      std::filesystem::rename(r.datei, job.aus, ec);
      if (ec) return {ec.message(), {}};
    }
    return {};
  }

  void schleife() {
    // Must run on this thread before the first instance is created, because COM is initialised per
    // thread.
    com->comStart();
    haltend = std::make_unique<HaltendeFabrik>(*com);
    for (;;) {
      Uebergabe u;
      {
        std::unique_lock<std::mutex> sperre(mu);
        wartet = true;
        cv.notify_all();
        for (;;) {
          // A waiting job is tested before the deadline, so a job that arrives in time still gets
          // the kept instances even if the hold has just run out.
          if (angebot || zu) break;
          if (!haltend->haelt()) {
            cv.wait(sperre);
          } else if (std::chrono::steady_clock::now() >= haltBis) {
            // The run is over: the kept instances end (the lock is not needed for it).
            sperre.unlock();
            haltend->halten(false);
            // While the lock was free a caller may have offered a job; the next pass of the inner
            // loop finds it.
            sperre.lock();
          } else {
            cv.wait_until(sperre, haltBis);
          }
        }
        // Without a job the loop was left because of zu. A job that was already handed over is
        // still carried out first.
        if (!angebot) return;
        u = std::move(*angebot);
        angebot.reset();
        // Busy from the moment the job is taken.
        setzeBeschaeftigt(true);
        // This is where a hold takes effect. The loslassen job is exempt, since a new halten call
        // may have moved the deadline again in the meantime.
        if (std::chrono::steady_clock::now() < haltBis && !u.job.loslassen) haltend->halten(true);
      }
      ErgebnisOffice e;
      // An exception that left the thread function would terminate the whole process, so it
      // becomes the error text of this one job.
      try {
        e = ausfuehren(u.job);
      } catch (const std::exception& fehler) {
        e = {std::string("interner Fehler bei der Office-Steuerung: ") + fehler.what(), {}};
      } catch (...) {
        e = {"interner Fehler bei der Office-Steuerung: unbekannter Fehler", {}};
      }
      // Cleared before the result is delivered, so a caller that has its answer does not find the
      // worker still busy with that same job.
      setzeBeschaeftigt(false);
      {
        std::lock_guard<std::mutex> sperre(u.fertig->mu);
        u.fertig->ergebnis = std::move(e);
      }
      u.fertig->cv.notify_all();
    }
  }
};

OfficeArbeiter::OfficeArbeiter(std::shared_ptr<ComFabrik> com, std::shared_ptr<Soffice> soffice)
    : k_(std::make_shared<Kern>()), soffice_(soffice) {
  k_->com = std::move(com);
  k_->soffice = std::move(soffice);
  std::thread([k = k_] { k->schleife(); }).detach();
}

// Signals the end without waiting: a running job finishes on the detached thread, which then
// leaves its loop.
OfficeArbeiter::~OfficeArbeiter() {
  {
    std::lock_guard<std::mutex> sperre(k_->mu);
    k_->zu = true;
  }
  k_->cv.notify_all();
}

bool OfficeArbeiter::beschaeftigt() const {
  std::lock_guard<std::mutex> sperre(k_->beschMu);
  return k_->besch;
}

ErgebnisOffice OfficeArbeiter::senden(std::chrono::milliseconds frist, Auftrag job) {
  auto fach = std::make_shared<Fach>();
  {
    std::unique_lock<std::mutex> sperre(k_->mu);
    bool frei = k_->cv.wait_for(sperre, frist, [&] { return k_->wartet && !k_->angebot && !k_->zu; });
    if (!frei) return {OFFICE_BESCHAEFTIGT, {}};
    k_->angebot = Uebergabe{std::move(job), fach};
    k_->wartet = false;  // no second caller may offer until the worker waits again
  }
  k_->cv.notify_all();
  std::unique_lock<std::mutex> sperre(fach->mu);
  // On a timeout the job keeps running. Until it returns, wartet stays false and further callers
  // get OFFICE_BESCHAEFTIGT. With a limit of 240 s, one call can take up to 480 s.
  if (!fach->cv.wait_for(sperre, frist, [&] { return fach->ergebnis.has_value(); }))
    return {OFFICE_ANTWORTET_NICHT, {}};
  return std::move(*fach->ergebnis);
}

void OfficeArbeiter::halten(std::chrono::milliseconds dauer) {
  {
    std::lock_guard<std::mutex> sperre(k_->mu);
    k_->haltBis = std::chrono::steady_clock::now() + dauer;
  }
  // Wakes the worker so that it waits for the new deadline instead of the old one.
  k_->cv.notify_all();
}

void OfficeArbeiter::loslassen(std::chrono::milliseconds frist) {
  {
    std::lock_guard<std::mutex> sperre(k_->mu);
    k_->haltBis = {};
  }
  Auftrag job;
  job.loslassen = true;
  senden(frist, std::move(job));
}

MotorStatus OfficeArbeiter::verfuegbar() {
  Auftrag job;
  job.status = true;
  auto e = senden(fristen.status, std::move(job));
  if (!e.err.empty()) return {};
  return e.status;
}

std::string OfficeArbeiter::umwandeln(const std::string& motor, const std::string& ein,
                                      const std::string& aus, const std::string& blatt,
                                      const std::string& ziel) {
  // Filled by position, so the order must match the fields of Auftrag.
  Auftrag job{motor, ein, aus, blatt, ziel, false, nullptr};
  return senden(fristen.umwandeln, std::move(job)).err;
}

MotorStatus officeDa(ComFabrik& com) {
  return {{"word", com.klasseBekannt("Word.Application")}, {"excel", com.klasseBekannt("Excel.Application")}};
}

// Engines that soffice does not find are left out of the map rather than set to false; waehleMotor
// treats both alike.
MotorStatus alleMotoren(const MotorStatus& da, Soffice& soffice) {
  MotorStatus r;
  auto wert = [&](const char* k) {
    auto it = da.find(k);
    return it != da.end() && it->second;
  };
  r["word"] = wert("word");
  r["excel"] = wert("excel");
  for (const auto& [motor, pfad] : soffice.findeSoffice()) r[motor] = true;
  return r;
}

}  // namespace tarvelo
