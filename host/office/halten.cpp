#include "office/halten.h"

#include <cctype>
#include <optional>

namespace tarvelo {

namespace {

bool istQuit(const std::string& name) {
  if (name.size() != 4) return false;
  std::string k;
  for (char c : name) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return k == "quit";
}

}  // namespace

// The kept instance as the jobs see it: every call goes through, except Quit,
// which is remembered; Release does nothing (the factory owns the reference).
class HaltendeFabrik::Huelle final : public Dispatch {
 public:
  explicit Huelle(Dispatch* innen) : innen_(innen) {}
  ~Huelle() override = default;

  uint32_t Release() override { return 1; }
  int32_t GetIDsOfNames(const std::vector<std::string>& namen, uint32_t lcid,
                        std::vector<int32_t>& ids) override {
    int32_t hr = innen_->GetIDsOfNames(namen, lcid, ids);
    // The method's id comes first, then those of its named arguments.
    if (hr == S_OK_HR && !namen.empty() && istQuit(namen[0]) && !ids.empty()) quitId_ = ids[0];
    return hr;
  }
  int32_t Invoke(int32_t id, uint32_t lcid, uint16_t flags, DispParams& params, Variant* ergebnis,
                 ExcepInfo* excep, uint32_t* argFehler) override {
    if (quitId_ && id == *quitId_ && (flags & DISPATCH_METHOD)) {
      quitGewollt_ = true;
      quitParams_ = params;
      return S_OK_HR;
    }
    return innen_->Invoke(id, lcid, flags, params, ergebnis, excep, argFehler);
  }

  // A job takes the instance again: a Quit of an earlier job no longer stands.
  void wiederVerwendet() { quitGewollt_ = false; }

  // The end of the hold: the postponed Quit when no document is open, else
  // the instance is shown, so that nothing of the user's stays invisible.
  void beenden(const std::string& progId) {
    const char* sammlung = progId == "Excel.Application" ? "Workbooks" : "Documents";
    if (quitGewollt_ && quitId_ && anzahl(innen_, sammlung) == 0) {
      Variant e;
      ExcepInfo x;
      uint32_t arg = 0;
      innen_->Invoke(*quitId_, LOCALE_EN_US, DISPATCH_METHOD, quitParams_, &e, &x, &arg);
      clear(e);
    } else if (quitGewollt_) {
      put(innen_, "Visible", vBool(true));
    }
    innen_->Release();
  }

 private:
  Dispatch* innen_;
  std::optional<int32_t> quitId_;
  bool quitGewollt_ = false;
  DispParams quitParams_;
};

HaltendeFabrik::HaltendeFabrik(ComFabrik& innen) : innen_(innen) {}

HaltendeFabrik::~HaltendeFabrik() { halten(false); }

std::pair<Dispatch*, std::string> HaltendeFabrik::erzeuge(const std::string& progId) {
  if (!an_) return innen_.erzeuge(progId);
  if (auto it = gehalten_.find(progId); it != gehalten_.end()) {
    it->second->wiederVerwendet();
    return {it->second.get(), {}};
  }
  auto [app, fehler] = innen_.erzeuge(progId);
  if (!app) return {nullptr, fehler};
  auto& h = gehalten_[progId] = std::make_unique<Huelle>(app);
  return {h.get(), {}};
}

void HaltendeFabrik::halten(bool an) {
  an_ = an;
  if (an) return;
  for (auto& [progId, h] : gehalten_) h->beenden(progId);
  gehalten_.clear();
}

}  // namespace tarvelo
