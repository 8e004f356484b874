#pragma once
// Late-bound call layer for Office automation. The jobs (Word, Excel,
// Outlook, the shell's folder dialog) are written against the abstract
// `Dispatch` interface below; on Windows a thin adapter binds it to COM
// IDispatch, and the tests bind it to a scripted fake that records every call.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// VARIANT type codes used by the layer.
inline constexpr uint16_t VT_EMPTY = 0;
inline constexpr uint16_t VT_I4 = 3;
inline constexpr uint16_t VT_BSTR = 8;
inline constexpr uint16_t VT_DISPATCH = 9;
inline constexpr uint16_t VT_BOOL = 11;

// Invoke flags.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;

inline constexpr int32_t DISPID_PROPERTYPUT = -3;
inline constexpr uint32_t LOCALE_EN_US = 1033;

inline constexpr int32_t S_OK_HR = 0;
inline constexpr int32_t RPC_E_CALL_REJECTED = static_cast<int32_t>(0x80010001u);
inline constexpr int32_t DISP_E_EXCEPTION = static_cast<int32_t>(0x80020009u);
inline constexpr int32_t DISP_E_UNKNOWNNAME = static_cast<int32_t>(0x80020006u);
inline constexpr int32_t DISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003u);
inline constexpr int32_t E_FAIL_HR = static_cast<int32_t>(0x80004005u);

class Dispatch;

// One VARIANT. Scalars live in Val (VT_I4 the signed value, VT_BOOL 0xFFFF
// or 0); a VT_BSTR carries its text as UTF-8 (the COM adapter makes the
// BSTR); a VT_DISPATCH owns one reference in obj.
struct Variant {
  uint16_t VT = VT_EMPTY;
  uint64_t Val = 0;
  std::string text;
  bool bstrNull = false;  // a VT_BSTR whose BSTR pointer is null
  Dispatch* obj = nullptr;
};

// EXCEPINFO, reduced to what the layer reads.
struct ExcepInfo {
  int32_t scode = 0;
  std::string beschreibung;  // bstrDescription
  std::string quelle;        // bstrSource
  std::string hilfe;         // bstrHelpFile
};

// DISPPARAMS: the argument array (named values first, then the positional
// ones in reverse) and the identifiers of the named arguments.
struct DispParams {
  std::vector<Variant> args;
  std::vector<int32_t> benannt;
};

// The IDispatch slots the layer uses: Release, GetIDsOfNames and Invoke.
// Whoever obtains a Dispatch* owns one reference and gives it back with
// `release` exactly once.
class Dispatch {
 public:
  virtual uint32_t Release() = 0;
  virtual int32_t GetIDsOfNames(const std::vector<std::string>& namen, uint32_t lcid,
                                std::vector<int32_t>& ids) = 0;
  virtual int32_t Invoke(int32_t id, uint32_t lcid, uint16_t flags, DispParams& params,
                         Variant* ergebnis, ExcepInfo* excep, uint32_t* argFehler) = 0;

 protected:
  virtual ~Dispatch() = default;
};

// CLSIDFromProgID + CoCreateInstance, and the per-thread COM start. The
// platform supplies the binding; without COM nothing is registered.
class ComFabrik {
 public:
  virtual ~ComFabrik() = default;
  // comStart: single-threaded apartment for the calling thread.
  virtual void comStart() {}
  // CLSIDFromProgID succeeds for the identifier.
  virtual bool klasseBekannt(const std::string& progId) = 0;
  // The new object, or nullptr and the reason.
  virtual std::pair<Dispatch*, std::string> erzeuge(const std::string& progId) = 0;
};

// A machine without COM (Linux): no automation object exists.
ComFabrik& ohneCom();

// Pause between two calls rejected by a busy office program; tests shorten it.
std::chrono::milliseconds& abgelehntPause();

struct Benannt {
  std::string name;
  Variant wert;
};

template <class T>
struct MitFehler {
  T wert{};
  std::string fehler;  // empty: success
};

// Values.
Variant vStr(const std::string& text);
Variant vBool(bool wert);
Variant vInt(int32_t wert);
std::string str(const Variant& v);
int32_t alsInt(const Variant& v);  // `int` of the layer
Dispatch* disp(const Variant& v);
void clear(Variant& v);
void release(Dispatch* obj);

// "%08X" of a result code.
std::string hex8(int32_t code);

MitFehler<std::vector<int32_t>> ids(Dispatch* obj, const std::vector<std::string>& namen);
MitFehler<Variant> invoke(Dispatch* obj, uint16_t flags, const std::string& name,
                          std::vector<Variant> positionell, std::vector<Benannt> benannt);
MitFehler<Dispatch*> get(Dispatch* obj, const std::string& name,
                         std::vector<Variant> positionell = {});
MitFehler<Variant> getWert(Dispatch* obj, const std::string& name);
std::string put(Dispatch* obj, const std::string& name, Variant wert);
std::string call(Dispatch* obj, const std::string& name, std::vector<Benannt> benannt = {});
MitFehler<Dispatch*> callObj(Dispatch* obj, const std::string& name,
                             std::vector<Benannt> benannt = {});
// A method with positional arguments only, result cleared.
std::string callPos(Dispatch* obj, const std::string& name, std::vector<Variant> positionell);
int anzahl(Dispatch* obj, const std::string& sammlung);

// Property changes that are undone afterwards, last first. Only integer and
// flag values are remembered; the objects must stay alive until `alle`.
class Zurueck {
 public:
  void setze(Dispatch* obj, const std::string& name, Variant neu);
  void alle();
  std::size_t groesse() const { return aktionen_.size(); }

 private:
  struct Aktion {
    Dispatch* obj;
    std::string name;
    Variant alt;
  };
  std::vector<Aktion> aktionen_;
};

}  // namespace tarvelo
