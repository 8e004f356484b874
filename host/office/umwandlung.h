#pragma once
// "api/pdf" and "api/lesekopie": an office document to PDF, or to a modern
// reading copy, with the best installed engine.
#include <filesystem>
#include <functional>
#include <memory>

#include "office/arbeiter.h"
#include "service/anfrage.h"

namespace tarvelo {

Antwort pdfRoute(Dienst& d, const Anfrage& a);        // mode "pdf"
Antwort lesekopieRoute(Dienst& d, const Anfrage& a);  // mode "lesen"
// "api/pdf/vorab": a document whose PDF will be asked for soon; LibreOffice and
// OpenOffice convert the announced ones of a kind together in the background
// (`weitere=1`: more announcements follow at once). Answers {"vorgemerkt": bool}.
Antwort vorabRoute(Dienst& d, const Anfrage& a);
Antwort vorab(OfficeArbeiter* office, const std::function<MotorStatus()>& status, const Anfrage& a);

// The conversion itself; `status` fills the engine status once the request
// itself has passed its checks.
Antwort pdf(OfficeArbeiter* office, const std::function<MotorStatus()>& status, const Anfrage& a, bool lesen);

// Starts the Office worker for the service object (Linux: no COM; soffice
// found on this machine), and attaches probe, busy flag and cancellation.
void officeAnbinden(Dienst& d);
// The same with a given COM binding and soffice runner (tests, Windows).
void officeAnbindenMit(Dienst& d, std::shared_ptr<ComFabrik> com, std::shared_ptr<Soffice> soffice);

}  // namespace tarvelo
