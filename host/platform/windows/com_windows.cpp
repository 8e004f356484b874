// COM binding of the late-bound call layer: tarvelo's Variant, DispParams and
// ExcepInfo become VARIANT, DISPPARAMS and EXCEPINFO for IDispatch::Invoke,
// and back. Also the shell's folder dialog, which goes through the same layer.
#include "office/spaet.h"
#include "platform/plattform.h"
#include "platform/windows/win.h"

#include <objbase.h>
#include <oleauto.h>

#include "platform/windows/com.h"

namespace tarvelo::plattform {

using win::breit;
using win::schmal;

namespace {

// The length comes from the BSTR itself, so embedded zero characters survive. A null pointer
// becomes an empty string; vonCom keeps that difference in `bstrNull`.
std::string ausBstr(BSTR b) { return b ? schmal(std::wstring(b, SysStringLen(b))) : std::string(); }

class ComDispatch;

// A layer value as a VARIANT that owns what it holds (a BSTR, a reference).
VARIANT nachCom(const Variant& v);

// A VARIANT as a layer value; a held IDispatch moves into the result.
Variant vonCom(VARIANT& v) {
  Variant r;
  switch (v.vt) {
    case VT_EMPTY:
    // Empty and null both come back as the layer's default value and cannot be told apart
    // afterwards.
    case VT_NULL:
      break;
    case VT_BOOL:
      r.VT = tarvelo::VT_BOOL;
      // Any nonzero boolean is brought to 0xFFFF, the 16-bit pattern of VARIANT_TRUE.
      r.Val = v.boolVal ? 0xFFFF : 0;
      break;
    case VT_BSTR:
      r.VT = tarvelo::VT_BSTR;
      r.bstrNull = v.bstrVal == nullptr;
      r.text = ausBstr(v.bstrVal);
      break;
    case VT_DISPATCH:
      if (v.pdispVal) {
        r.VT = tarvelo::VT_DISPATCH;
        r.obj = comHuelle(v.pdispVal);
        v.vt = VT_EMPTY;  // the reference went into the wrapper
        v.pdispVal = nullptr;
      }
      break;
    default: {
      // Every other number becomes a 32-bit integer, anything else its text.
      VARIANT z;
      VariantInit(&z);
      // A double of 3.7 arrives as 4. A value of 5000000000 does not fit 32 bits, fails this
      // conversion and becomes the text "5000000000".
      if (SUCCEEDED(VariantChangeType(&z, &v, 0, VT_I4))) {
        r.VT = tarvelo::VT_I4;
        // The sign is extended to 64 bits: -5 is stored as 0xFFFFFFFFFFFFFFFB, and nachCom cuts it
        // back to -5.
        r.Val = static_cast<uint64_t>(static_cast<int64_t>(z.lVal));
      } else if (SUCCEEDED(VariantChangeType(&z, &v, 0, VT_BSTR))) {
        r.VT = tarvelo::VT_BSTR;
        r.text = ausBstr(z.bstrVal);
      }
      VariantClear(&z);
    }
  }
  // Frees whatever `v` still owns, such as its BSTR. A moved IDispatch is no longer in it and so
  // is not released here.
  VariantClear(&v);
  return r;
}

// Holds exactly one reference to the COM object and does no counting of its own: one Release gives
// the reference back and destroys the wrapper, so a pointer to it is dead after that. The private
// destructor forces creation with new.
class ComDispatch final : public Dispatch {
 public:
  explicit ComDispatch(IDispatch* d) : d_(d) {}
  IDispatch* roh() const { return d_; }

  uint32_t Release() override {
    ULONG n = d_ ? d_->Release() : 0;
    d_ = nullptr;
    delete this;
    return n;
  }

  int32_t GetIDsOfNames(const std::vector<std::string>& namen, uint32_t lcid, std::vector<int32_t>& ids) override {
    std::vector<std::wstring> breite;
    for (const auto& n : namen) breite.push_back(breit(n));
    std::vector<LPOLESTR> zeiger;
    // The pointers lead into the strings of `breite`, so that vector must be complete before this
    // loop and must outlive the call below.
    for (auto& b : breite) zeiger.push_back(b.data());
    // Names the object does not know keep DISPID_UNKNOWN, and `ids` gets one entry per name even
    // when the call fails.
    std::vector<DISPID> roh(namen.size(), DISPID_UNKNOWN);
    HRESULT hr = d_->GetIDsOfNames(IID_NULL, zeiger.data(), static_cast<UINT>(zeiger.size()), lcid, roh.data());
    ids.assign(roh.begin(), roh.end());
    return hr;
  }

  int32_t Invoke(int32_t id, uint32_t lcid, uint16_t flags, DispParams& params, Variant* ergebnis,
                 ExcepInfo* excep, uint32_t* argFehler) override {
    std::vector<VARIANT> args;
    args.reserve(params.args.size());
    // Arguments are passed in the order given. IDispatch::Invoke expects the last argument first,
    // so `params.args` must already be reversed.
    for (const Variant& v : params.args) args.push_back(nachCom(v));
    std::vector<DISPID> benannt(params.benannt.begin(), params.benannt.end());
    DISPPARAMS dp{};
    dp.rgvarg = args.empty() ? nullptr : args.data();
    dp.cArgs = static_cast<UINT>(args.size());
    dp.rgdispidNamedArgs = benannt.empty() ? nullptr : benannt.data();
    dp.cNamedArgs = static_cast<UINT>(benannt.size());
    VARIANT aus;
    VariantInit(&aus);
    EXCEPINFO ei{};
    UINT falsch = 0;
    HRESULT hr = d_->Invoke(id, IID_NULL, lcid, flags, &dp, ergebnis ? &aus : nullptr, &ei, &falsch);
    // Each argument owns its string or reference, so each is cleared after the call, whether it
    // succeeded or not.
    for (VARIANT& a : args) VariantClear(&a);
    // The result is converted even after a failure; `aus` was initialised, so an untouched one
    // gives an empty value.
    if (ergebnis) *ergebnis = vonCom(aus);
    if (hr == DISP_E_EXCEPTION) {
      // A server may put off filling in its error texts; this callback must run before any of them
      // is read.
      if (ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
      if (excep) {
        // A server sets either `scode` or `wCode`, so the second is used when the first is zero.
        excep->scode = ei.scode ? static_cast<int32_t>(ei.scode) : static_cast<int32_t>(ei.wCode);
        excep->beschreibung = ausBstr(ei.bstrDescription);
        excep->quelle = ausBstr(ei.bstrSource);
        excep->hilfe = ausBstr(ei.bstrHelpFile);
      }
    }
    // The caller owns these three strings. Freeing a null one does nothing, so no check for an
    // exception is needed.
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrHelpFile);
    if (argFehler) *argFehler = falsch;
    return hr;
  }

 private:
  ~ComDispatch() override = default;
  IDispatch* d_;
};

VARIANT nachCom(const Variant& v) {
  VARIANT r;
  VariantInit(&r);
  switch (v.VT) {
    case tarvelo::VT_I4:
      r.vt = VT_I4;
      r.lVal = static_cast<LONG>(static_cast<int32_t>(v.Val));
      break;
    case tarvelo::VT_BOOL:
      r.vt = VT_BOOL;
      r.boolVal = v.Val ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case tarvelo::VT_BSTR: {
      r.vt = VT_BSTR;
      std::wstring w = breit(v.text);
      // An absent string stays a null BSTR, while an empty text becomes an allocated BSTR of
      // length 0.
      r.bstrVal = v.bstrNull ? nullptr : SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
      break;
    }
    case tarvelo::VT_DISPATCH:
      // Only objects wrapped by this binding can be passed on to COM. Any other Dispatch, or a
      // null one, leaves the argument empty.
      if (auto* c = dynamic_cast<ComDispatch*>(v.obj)) {
        r.vt = VT_DISPATCH;
        r.pdispVal = c->roh();
        // The VARIANT gets a reference of its own, which VariantClear gives back after the call;
        // the wrapper keeps its one.
        r.pdispVal->AddRef();
      }
      break;
    default:
      break;
  }
  return r;
}

class ComFabrikWindows final : public ComFabrik {
 public:
  void comStart() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  bool klasseBekannt(const std::string& progId) override {
    CLSID c;
    return SUCCEEDED(CLSIDFromProgID(breit(progId).c_str(), &c));
  }
  // Returns either an object, which the caller must release, or null and a reason. Separate texts
  // tell a class that is not registered from one that does not start.
  std::pair<Dispatch*, std::string> erzeuge(const std::string& progId) override {
    CLSID c;
    HRESULT hr = CLSIDFromProgID(breit(progId).c_str(), &c);
    if (FAILED(hr)) return {nullptr, progId + " ist nicht registriert (0x" + hex8(hr) + ")"};
    IDispatch* d = nullptr;
    hr = CoCreateInstance(c, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&d));
    if (FAILED(hr) || !d) return {nullptr, progId + " startet nicht (0x" + hex8(hr) + ")"};
    return {comHuelle(d), {}};
  }
};

}  // namespace

// No AddRef happens here: the caller's reference moves into the wrapper and must not be released
// by the caller again.
Dispatch* comHuelle(IDispatch* obj) { return obj ? new ComDispatch(obj) : nullptr; }

ComFabrik& comFabrik() {
  static ComFabrikWindows f;
  return f;
}

DialogErgebnis ordnerDialog(const std::string& titel) {
  const char* nichtDa = "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen.";
  // Runs on the calling thread in an apartment of its own for the dialog's time.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  DialogErgebnis r;
  auto [shell, fehler] = comFabrik().erzeuge("Shell.Application");
  if (!shell) {
    r.fehler = nichtDa;
  } else {
    // BrowseForFolder(hwnd, title, options, root): only file-system folders,
    // the new dialog style with its edit box.
    auto ordner = invoke(shell, DISPATCH_METHOD, "BrowseForFolder", {vInt(0), vStr(titel), vInt(0x51), vInt(0)}, {});
    if (!ordner.fehler.empty()) {
      r.fehler = "Ordnerdialog: " + ordner.fehler;
    } else if (Dispatch* f = disp(ordner.wert)) {
      auto selbst = get(f, "Self");
      if (selbst.fehler.empty() && selbst.wert) {
        auto pfad = getWert(selbst.wert, "Path");
        if (pfad.fehler.empty()) r.pfad = str(pfad.wert);
        else r.fehler = "Ordnerdialog: " + pfad.fehler;
        clear(pfad.wert);
        release(selbst.wert);
      } else {
        r.fehler = "Ordnerdialog: " + selbst.fehler;
      }
    }
    clear(ordner.wert);
    // The shell object must go before CoUninitialize closes the apartment it lives in.
    release(shell);
  }
  // Each successful initialisation, also one on a thread already initialised, needs its own
  // CoUninitialize. A failed one added nothing and must not be balanced.
  if (SUCCEEDED(init)) CoUninitialize();
  return r;
}

}  // namespace tarvelo::plattform
