#pragma once
// The one Office worker: a thread that carries out one job at a time, handed
// over without a buffer, so a hanging office program never blocks a request
// for longer than its two time limits.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "office/motor.h"
#include "office/soffice.h"
#include "office/spaet.h"

namespace tarvelo {

struct MailAuftrag {
  std::string an;
  std::string betreff;
  std::string text;
  std::vector<std::string> anhaenge;
};

struct ErgebnisOffice {
  std::string err;
  MotorStatus status;
};

struct Auftrag {
  std::string motor;
  std::string ein;
  std::string aus;
  std::string blatt;
  std::string ziel;
  bool status = false;
  std::shared_ptr<MailAuftrag> mail;
  bool gruppen = false;     // convert the announced documents (soffice vorrat)
  bool loslassen = false;   // end the Word/Excel instances a run kept
};

// The time limits of the callers (each applies twice: hand-over and result).
struct OfficeFristen {
  std::chrono::milliseconds umwandeln{240000};
  std::chrono::milliseconds status{30000};
  std::chrono::milliseconds mail{120000};
};

inline constexpr const char* OFFICE_BESCHAEFTIGT =
    "Office ist noch mit einer anderen Rechnung beschäftigt. Bitte gleich noch einmal versuchen.";
inline constexpr const char* OFFICE_ANTWORTET_NICHT =
    "Word bzw. Excel antwortet nicht. Eventuell wartet ein verstecktes Fenster auf eine Eingabe. "
    "Bitte im Task-Manager „Microsoft Word“ bzw. „Microsoft Excel“ beenden und es erneut versuchen.";

class OfficeArbeiter {
 public:
  // Starts the worker thread. The thread shares ownership of its state, so a
  // job that never returns cannot outlive what it uses.
  OfficeArbeiter(std::shared_ptr<ComFabrik> com, std::shared_ptr<Soffice> soffice);
  ~OfficeArbeiter();
  OfficeArbeiter(const OfficeArbeiter&) = delete;
  OfficeArbeiter& operator=(const OfficeArbeiter&) = delete;

  // Hands one job over and waits for its result, each at most `frist`.
  ErgebnisOffice senden(std::chrono::milliseconds frist, Auftrag job);

  bool beschaeftigt() const;

  // Engine status probe: the map of the status job, empty on any failure.
  MotorStatus verfuegbar();
  // One conversion job; its error or empty.
  std::string umwandeln(const std::string& motor, const std::string& ein, const std::string& aus,
                        const std::string& blatt, const std::string& ziel);

  // A run is under way: Word and Excel stay open from one document to the
  // next until `dauer` after the last such call passes without a job.
  void halten(std::chrono::milliseconds dauer);
  // Ends the kept instances now (the shutdown; waits at most `frist`).
  void loslassen(std::chrono::milliseconds frist);

  Soffice& soffice() { return *soffice_; }
  OfficeFristen fristen;

 private:
  struct Kern;
  std::shared_ptr<Kern> k_;
  std::shared_ptr<Soffice> soffice_;
};

// The engine status from the class lookups and the soffice programs.
MotorStatus officeDa(ComFabrik& com);
MotorStatus alleMotoren(const MotorStatus& officeDa, Soffice& soffice);

}  // namespace tarvelo
