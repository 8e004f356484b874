/*
 * Calls members of automation objects by name at run time and turns failures into German error
 * texts. invoke is the core: it resolves the names through ids, lays out the arguments, repeats
 * rejected calls and frees the arguments, and the short wrappers after it differ in their flags
 * and in what they keep of the result. A result returned without an error belongs to the caller,
 * who must clear or release it, while arguments given to invoke are used up even when it fails.
 * Zurueck builds on getWert and put to restore settings later.
 */
#include "office/spaet.h"

#include <cstdio>
#include <thread>

namespace tarvelo {

namespace {

class KeinCom final : public ComFabrik {
 public:
  bool klasseBekannt(const std::string&) override { return false; }
  std::pair<Dispatch*, std::string> erzeuge(const std::string& progId) override {
    return {nullptr, progId + " ist nicht registriert"};
  }
};

}  // namespace

ComFabrik& ohneCom() {
  static KeinCom fabrik;
  return fabrik;
}

std::chrono::milliseconds& abgelehntPause() {
  static std::chrono::milliseconds pause{250};
  return pause;
}

Variant vStr(const std::string& text) {
  Variant v;
  v.VT = VT_BSTR;
  v.text = text;
  return v;
}

Variant vBool(bool wert) {
  Variant v;
  v.VT = VT_BOOL;
  v.Val = wert ? 0xFFFF : 0;
  return v;
}

Variant vInt(int32_t wert) {
  Variant v;
  v.VT = VT_I4;
  // The cast through uint32_t prevents sign extension to 64 bits: -1 is stored as 0xFFFFFFFF, and
  // alsInt casts it back to -1.
  v.Val = static_cast<uint32_t>(wert);
  return v;
}

std::string str(const Variant& v) {
  if (v.VT != VT_BSTR || v.bstrNull) return {};
  return v.text;
}

int32_t alsInt(const Variant& v) {
  if (v.VT == VT_I4) return static_cast<int32_t>(static_cast<uint32_t>(v.Val));
  // A true flag reads as -1, not 1, so callers should compare with 0.
  if (v.VT == VT_BOOL) return (v.Val & 0xFFFF) != 0 ? -1 : 0;
  return static_cast<int32_t>(static_cast<uint32_t>(v.Val & 0xFFFFFFFFu));
}

Dispatch* disp(const Variant& v) { return v.VT == VT_DISPATCH ? v.obj : nullptr; }

void clear(Variant& v) {
  if (v.VT == VT_DISPATCH && v.obj) v.obj->Release();
  // The reset to VT_EMPTY drops the pointer, so a second clear of the same variant releases
  // nothing.
  v = Variant{};
}

void release(Dispatch* obj) {
  if (obj) obj->Release();
}

std::string hex8(int32_t code) {
  // Eight digits and the terminator fit. The cast prints the bit pattern of a negative code, so
  // RPC_E_CALL_REJECTED gives "80010001".
  char puffer[16];
  std::snprintf(puffer, sizeof puffer, "%08X", static_cast<uint32_t>(code));
  return puffer;
}

// One unknown name fails the whole request, and the error lists all names asked for, such as
// "[Open ReadOnly]". On success wert has one identifier per name in the same order, which invoke
// relies on.
MitFehler<std::vector<int32_t>> ids(Dispatch* obj, const std::vector<std::string>& namen) {
  MitFehler<std::vector<int32_t>> r;
  r.wert.assign(namen.size(), 0);
  int32_t hr = obj->GetIDsOfNames(namen, LOCALE_EN_US, r.wert);
  if (hr < 0) {
    std::string liste = "[";
    for (std::size_t i = 0; i < namen.size(); ++i) liste += (i ? " " : "") + namen[i];
    liste += "]";
    r.wert.clear();
    r.fehler = "Office kennt " + liste + " nicht (0x" + hex8(hr) + ")";
  }
  return r;
}

MitFehler<Variant> invoke(Dispatch* obj, uint16_t flags, const std::string& name,
                          std::vector<Variant> positionell, std::vector<Benannt> benannt) {
  MitFehler<Variant> r;
  std::vector<std::string> namen{name};
  // The member's own name stays at index 0 and the named arguments follow, so kennungen.wert[0] is
  // the member to call.
  for (const auto& b : benannt) namen.push_back(b.name);
  auto kennungen = ids(obj, namen);
  if (!kennungen.fehler.empty()) {
    for (auto& v : positionell) clear(v);
    for (auto& b : benannt) clear(b.wert);
    r.fehler = kennungen.fehler;
    return r;
  }

  DispParams p;
  // COM expects named values first and positional ones reversed: named N with positional a, b
  // becomes N, b, a. Moving a Variant still leaves its obj pointer in the source, so from here on
  // only p.args may be cleared, or the reference would be released twice.
  for (auto& b : benannt) p.args.push_back(std::move(b.wert));
  for (auto it = positionell.rbegin(); it != positionell.rend(); ++it) p.args.push_back(std::move(*it));
  if (flags == DISPATCH_PROPERTYPUT) {
    // A property put must mark its new value with this reserved identifier instead of one looked
    // up by name.
    p.benannt = {DISPID_PROPERTYPUT};
  } else {
    p.benannt.assign(kennungen.wert.begin() + 1, kennungen.wert.end());
  }

  ExcepInfo excep;
  uint32_t argFehler = 0;
  int32_t hr = 0;
  // Only a rejected call is repeated. At the default pause of 250 ms, 40 attempts with 39 pauses
  // wait about 9.75 s, blocking the calling thread.
  for (int versuch = 1; versuch <= 40; ++versuch) {
    clear(r.wert);
    hr = obj->Invoke(kennungen.wert[0], LOCALE_EN_US, flags, p, &r.wert, &excep, &argFehler);
    if (hr != RPC_E_CALL_REJECTED || versuch == 40) break;
    std::this_thread::sleep_for(abgelehntPause());
  }
  // The arguments are freed only after the last attempt, because each repetition passes the same
  // ones again.
  for (auto& v : p.args) clear(v);

  if (hr >= 0) return r;
  clear(r.wert);
  if (hr == DISP_E_EXCEPTION) {
    std::string text = excep.beschreibung;
    if (text.empty()) text = "Fehlercode 0x" + hex8(excep.scode);
    r.fehler = name + ": " + text;
  } else {
    r.fehler = name + " fehlgeschlagen (0x" + hex8(hr) + ")";
  }
  return r;
}

namespace {

// Takes over the result of invoke. A successful call that returned no object becomes an error, and
// its value is cleared here because the caller gets only the text.
MitFehler<Dispatch*> nurObjekt(MitFehler<Variant> r, const std::string& name) {
  MitFehler<Dispatch*> o;
  if (!r.fehler.empty()) {
    o.fehler = r.fehler;
    return o;
  }
  if (r.wert.VT != VT_DISPATCH || r.wert.obj == nullptr) {
    clear(r.wert);
    o.fehler = name + ": kein Objekt";
    return o;
  }
  o.wert = r.wert.obj;  // the reference passes to the caller
  return o;
}

}  // namespace

MitFehler<Dispatch*> get(Dispatch* obj, const std::string& name, std::vector<Variant> positionell) {
  // Both flags are set because a late-bound member that returns an object may be a property or a
  // method.
  return nurObjekt(invoke(obj, DISPATCH_METHOD | DISPATCH_PROPERTYGET, name, std::move(positionell), {}),
                   name);
}

MitFehler<Variant> getWert(Dispatch* obj, const std::string& name) {
  return invoke(obj, DISPATCH_PROPERTYGET, name, {}, {});
}

std::string put(Dispatch* obj, const std::string& name, Variant wert) {
  std::vector<Variant> eins;
  eins.push_back(std::move(wert));
  auto r = invoke(obj, DISPATCH_PROPERTYPUT, name, std::move(eins), {});
  clear(r.wert);
  return r.fehler;
}

std::string call(Dispatch* obj, const std::string& name, std::vector<Benannt> benannt) {
  auto r = invoke(obj, DISPATCH_METHOD, name, {}, std::move(benannt));
  clear(r.wert);
  return r.fehler;
}

MitFehler<Dispatch*> callObj(Dispatch* obj, const std::string& name, std::vector<Benannt> benannt) {
  return nurObjekt(invoke(obj, DISPATCH_METHOD, name, {}, std::move(benannt)), name);
}

std::string callPos(Dispatch* obj, const std::string& name, std::vector<Variant> positionell) {
  auto r = invoke(obj, DISPATCH_METHOD, name, std::move(positionell), {});
  clear(r.wert);
  return r.fehler;
}

// Returns -1 when the collection or its Count cannot be read, which keeps failure apart from an
// empty collection with 0.
int anzahl(Dispatch* obj, const std::string& sammlung) {
  auto s = get(obj, sammlung);
  if (!s.fehler.empty()) return -1;
  auto n = getWert(s.wert, "Count");
  int ergebnis = -1;
  if (n.fehler.empty()) ergebnis = alsInt(n.wert);
  clear(n.wert);
  release(s.wert);
  return ergebnis;
}

// The old value is read first, and if that fails the property is not changed at all. An old value
// of another type, such as text, is dropped: the new value stays set and is not undone.
void Zurueck::setze(Dispatch* obj, const std::string& name, Variant neu) {
  auto alt = getWert(obj, name);
  if (!alt.fehler.empty()) return;
  if (!put(obj, name, std::move(neu)).empty()) {
    clear(alt.wert);
    return;
  }
  if (alt.wert.VT == VT_I4 || alt.wert.VT == VT_BOOL) {
    aktionen_.push_back({obj, name, alt.wert});
  } else {
    clear(alt.wert);
  }
}

void Zurueck::alle() {
  // With a property changed from 1 to 2 and then to 3, the reverse order writes 2 and then 1,
  // ending at the original. Errors are ignored, so one failed put does not stop the others.
  for (auto it = aktionen_.rbegin(); it != aktionen_.rend(); ++it) put(it->obj, it->name, it->alt);
  aktionen_.clear();
}

}  // namespace tarvelo
