#pragma once
// One Word and one Excel instance for a whole batch: while a run holds them,
// a job's Quit is postponed and the next job gets the same instance; when the
// hold ends the postponed Quit is made, but only if no document is open (a
// user's own document opened meanwhile keeps Word running, and visible).
// Everything here runs on the automation worker's thread.
#include <map>
#include <memory>
#include <string>

#include "office/spaet.h"

namespace tarvelo {

class HaltendeFabrik final : public ComFabrik {
 public:
  explicit HaltendeFabrik(ComFabrik& innen);
  ~HaltendeFabrik() override;
  HaltendeFabrik(const HaltendeFabrik&) = delete;
  HaltendeFabrik& operator=(const HaltendeFabrik&) = delete;

  void comStart() override { innen_.comStart(); }
  bool klasseBekannt(const std::string& progId) override { return innen_.klasseBekannt(progId); }
  std::pair<Dispatch*, std::string> erzeuge(const std::string& progId) override;

  // On: instances are kept from job to job. Off: the kept ones are ended.
  void halten(bool an);
  bool haelt() const { return an_; }

 private:
  class Huelle;
  ComFabrik& innen_;
  bool an_ = false;
  std::map<std::string, std::unique_ptr<Huelle>> gehalten_;
};

}  // namespace tarvelo
