/*
 * Lets tests play an Office application without one being installed. The code under test asks
 * Fabrik for a class, gets an Objekt, turns member names into ids and calls Invoke, which writes a
 * line to the shared Aufzeichnung and then answers from the scripted handlers, children or values.
 * Tests fill these maps before the calls begin, since the record is guarded by a mutex but the
 * maps are not. Objects belong to the test and must outlive the code that uses them.
 */
#pragma once
// A scripted stand-in for Office automation objects. Every call that reaches
// an object through the late-bound layer is recorded as one readable line,
// and reference counts show whether each handed-out reference came back.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "office/spaet.h"

namespace tarvelo::fake {

// The calls of all objects of one test, in order.
struct Aufzeichnung {
  std::mutex mu;
  std::vector<std::string> zeilen;
  void neu(std::string z) {
    std::lock_guard<std::mutex> s(mu);
    zeilen.push_back(std::move(z));
  }
  // Returns a copy, so the caller can walk through it while another thread goes on recording.
  std::vector<std::string> alle() {
    std::lock_guard<std::mutex> s(mu);
    return zeilen;
  }
  void leeren() {
    std::lock_guard<std::mutex> s(mu);
    zeilen.clear();
  }
};

inline std::string zeige(const Variant& v) {
  switch (v.VT) {
    // The detour through uint32_t takes the low 32 bits and reads them as signed, so 0xFFFFFFFF
    // shows as -1.
    case VT_I4: return "I4:" + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v.Val)));
    // Automation's true is 0xFFFF, all 16 bits set. Another non-zero value, such as 1, shows as
    // "?" so that a test notices it.
    case VT_BOOL: return v.Val == 0xFFFF ? "BOOL:true" : (v.Val == 0 ? "BOOL:false" : "BOOL:?");
    case VT_BSTR: return "BSTR:" + v.text;
    case VT_DISPATCH: return "DISPATCH";
    case VT_EMPTY: return "EMPTY";
  }
  return "VT" + std::to_string(v.VT);
}

class Objekt;
using Handler = std::function<int32_t(Objekt& selbst, DispParams& p, Variant* ergebnis, ExcepInfo* excep)>;

class Objekt final : public Dispatch {
 public:
  Objekt(std::string n, std::shared_ptr<Aufzeichnung> log) : name(std::move(n)), log_(std::move(log)) {}

  std::string name;
  std::map<std::string, Variant> werte;     // properties: get returns, put sets
  std::map<std::string, Objekt*> kinder;    // properties/methods that yield an object
  std::map<std::string, Handler> methoden;  // scripted members
  std::set<std::string> unbekannt;          // names GetIDsOfNames refuses
  std::atomic<int> refs{1};                 // 1 = the test's own reference

  void addRef() { ++refs; }
  // Counts down without deleting, because the test owns the object. Back at 1, all references
  // handed out have been returned.
  uint32_t Release() override { return static_cast<uint32_t>(--refs); }

  int32_t GetIDsOfNames(const std::vector<std::string>& namen, uint32_t lcid,
                        std::vector<int32_t>& ids) override {
    lcids.push_back(lcid);
    // Refused names keep -1 and the loop carries on, so the remaining names still receive their
    // ids alongside the error.
    ids.assign(namen.size(), -1);
    int32_t hr = 0;
    for (std::size_t i = 0; i < namen.size(); ++i) {
      if (unbekannt.count(namen[i])) {
        hr = DISP_E_UNKNOWNNAME;
        continue;
      }
      ids[i] = kennung(namen[i]);
    }
    return hr;
  }

  int32_t Invoke(int32_t id, uint32_t lcid, uint16_t flags, DispParams& p, Variant* ergebnis,
                 ExcepInfo* excep, uint32_t*) override {
    lcids.push_back(lcid);
    // The id must come from GetIDsOfNames of this same object; at() throws for one beyond the
    // names seen so far.
    const std::string member = namen_.at(static_cast<std::size_t>(id));
    log_->neu(zeile(member, flags, p));
    letzteParams = p;
    letzteFlags = flags;
    // A scripted handler takes precedence over the maps, even for a property put, which then does
    // not reach werte.
    if (auto m = methoden.find(member); m != methoden.end()) return m->second(*this, p, ergebnis, excep);
    if (flags == DISPATCH_PROPERTYPUT) {
      werte[member] = p.args.at(0);
      return 0;
    }
    // Children are found whatever the flags say, so a method such as Add can yield one too. The
    // caller must pass a result to write to.
    if (auto k = kinder.find(member); k != kinder.end() && k->second) {
      k->second->addRef();
      ergebnis->VT = VT_DISPATCH;
      ergebnis->obj = k->second;
      return 0;
    }
    if (auto w = werte.find(member); w != werte.end() && (flags & DISPATCH_PROPERTYGET)) {
      *ergebnis = w->second;
      return 0;
    }
    // An unscripted method succeeds and leaves the result untouched; a pure read of an unknown
    // property fails.
    if (flags & DISPATCH_METHOD) return 0;
    return DISP_E_MEMBERNOTFOUND;
  }

  // The value of a named argument of the current call.
  std::string text(const DispParams& p, const std::string& arg) const {
    // Named arguments come first in args, at the same index as their id in benannt. Negative ids
    // such as DISPID_PROPERTYPUT are no index into namen_ and are skipped.
    for (std::size_t i = 0; i < p.benannt.size(); ++i)
      if (p.benannt[i] >= 0 && namen_.at(static_cast<std::size_t>(p.benannt[i])) == arg) return p.args.at(i).text;
    return {};
  }

  // An object result with a fresh reference.
  static int32_t gib(Objekt* o, Variant* ergebnis) {
    o->addRef();
    ergebnis->VT = VT_DISPATCH;
    ergebnis->obj = o;
    return 0;
  }

  std::vector<uint32_t> lcids;
  DispParams letzteParams;
  uint16_t letzteFlags = 0;

 private:
  // The id is the name's position in namen_, so a repeated name gets its old id and Invoke can
  // look the name up again.
  int32_t kennung(const std::string& n) {
    for (std::size_t i = 0; i < namen_.size(); ++i)
      if (namen_[i] == n) return static_cast<int32_t>(i);
    namen_.push_back(n);
    return static_cast<int32_t>(namen_.size() - 1);
  }

  std::string zeile(const std::string& member, uint16_t flags, const DispParams& p) const {
    std::string z = name + "." + member;
    if (flags == DISPATCH_PROPERTYPUT) {
      z += "=";
      for (std::size_t i = 0; i < p.args.size(); ++i) {
        if (i) z += ",";
        z += zeige(p.args[i]);
      }
      // Automation requires a put to name its value with DISPID_PROPERTYPUT; the suffix makes a
      // call without it visible in the record.
      if (p.benannt.size() != 1 || p.benannt[0] != DISPID_PROPERTYPUT) z += " (ohne PROPERTYPUT)";
      return z;
    }
    if (flags == DISPATCH_PROPERTYGET) return z + "?";
    // Late binding may combine both flags for a plain read, so without arguments it is written
    // like one, for example "Mail.Attachments?".
    if (flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET) && p.args.empty()) return z + "?";
    z += "(";
    for (std::size_t i = 0; i < p.args.size(); ++i) {
      if (i) z += ", ";
      if (i < p.benannt.size()) z += namen_.at(static_cast<std::size_t>(p.benannt[i])) + "=";
      z += zeige(p.args[i]);
    }
    return z + ")";
  }

  std::shared_ptr<Aufzeichnung> log_;
  std::vector<std::string> namen_;
};

// A COM binding whose classes are the registered fake objects.
class Fabrik final : public ComFabrik {
 public:
  // Raw pointers to the test's objects; the factory does not own them.
  std::map<std::string, Objekt*> klassen;
  std::atomic<int> klassenAnfragen{0};
  std::atomic<int> comStarts{0};

  void comStart() override { ++comStarts; }
  bool klasseBekannt(const std::string& progId) override {
    ++klassenAnfragen;
    return klassen.count(progId) > 0;
  }
  std::pair<Dispatch*, std::string> erzeuge(const std::string& progId) override {
    auto it = klassen.find(progId);
    if (it == klassen.end()) return {nullptr, "nicht registriert"};
    // The extra reference belongs to the caller, who gives it back with Release.
    it->second->addRef();
    return {it->second, {}};
  }
};

}  // namespace tarvelo::fake
