#pragma once
// "api/pdf" and "api/lesekopie": an office document to PDF, or to a modern
// reading copy, with the best installed engine.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "office/arbeiter.h"
#include "service/anfrage.h"

namespace tarvelo {

// The worker runs one job at a time; a few more conversions may wait for it,
// every one beyond is refused at once instead of queueing without end.
inline constexpr int UMWANDLUNG_PLAETZE = 6;
inline constexpr const char* UMWANDLUNG_VOLL =
    "Gerade werden schon mehrere Dokumente umgewandelt. Bitte einen Moment warten und es dann noch "
    "einmal versuchen.";

// Places for conversions (running or waiting), shared by both routes.
class UmwandlungsPlaetze {
 public:
  explicit UmwandlungsPlaetze(int anzahl) : anzahl_(anzahl) {}
  bool nimm();
  void gib();
  int belegt() const { return belegt_.load(); }
  bool voll() const { return belegt_.load() >= anzahl_; }

 private:
  const int anzahl_;
  std::atomic<int> belegt_{0};
};
UmwandlungsPlaetze& umwandlungsPlaetze();

// Head check of both routes, before the body is read: type and free place.
std::optional<Antwort> pdfVorab(Dienst& d, const Anfrage& a);
// Head check of an announcement ("api/pdf/vorab"): its type only, as an
// announcement takes no place.
std::optional<Antwort> typVorab(Dienst& d, const Anfrage& a);

Antwort pdfRoute(Dienst& d, const Anfrage& a);        // mode "pdf"
Antwort lesekopieRoute(Dienst& d, const Anfrage& a);  // mode "lesen"
// "api/pdf/vorab": a document whose PDF will be asked for soon; LibreOffice and
// OpenOffice convert the announced ones of a kind together in the background
// (`weitere=1`: more announcements follow at once). Answers {"vorgemerkt": bool}.
Antwort vorabRoute(Dienst& d, const Anfrage& a);
Antwort vorab(OfficeArbeiter* office, const std::function<MotorStatus()>& status, const Anfrage& a);

// The conversion itself; `status` fills the engine status once the request
// itself has passed its checks.
// `plaetze`: where the request waits for the worker; none: unbounded (tests).
Antwort pdf(OfficeArbeiter* office, const std::function<MotorStatus()>& status, const Anfrage& a, bool lesen,
            UmwandlungsPlaetze* plaetze = nullptr);

// Starts the Office worker for the service object (Linux: no COM; soffice
// found on this machine), and attaches probe, busy flag and cancellation.
void officeAnbinden(Dienst& d);
// The same with a given COM binding and soffice runner (tests, Windows).
void officeAnbindenMit(Dienst& d, std::shared_ptr<ComFabrik> com, std::shared_ptr<Soffice> soffice);

}  // namespace tarvelo
