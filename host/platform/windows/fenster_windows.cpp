// The own window: a top-level window filled by the installed WebView2 runtime.
// The loader library is not used: the engine DLL of the newest runtime is
// found on disk, its environment entry point called directly, and the COM
// objects it hands back are driven through their interface tables with
// completion handlers of our own. Everything runs on the main thread, whose
// message loop is the host's main loop while the window lives.
#include "window/fenster.h"

#include "platform/plattform.h"
#include "platform/windows/win.h"
#include "start/dienst.h"
#include "start/protokoll.h"
#include "window/webview2.h"

#include <objbase.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace tarvelo {

namespace fs = std::filesystem;
using plattform::win::breit;
using plattform::win::systemFehler;

namespace {

// ---- Interface tables --------------------------------------------------------
// Slots of the public WebView2 interfaces (after IUnknown's three).
enum Slot : int {
  // In these tables a getter sits directly before its setter: get_Bounds is 5, put_Bounds 6. A
  // number off by one calls a different method with the wrong arguments.
  UMGEBUNG_CONTROLLER_ERSTELLEN = 3,  // ICoreWebView2Environment::CreateCoreWebView2Controller
  CONTROLLER_SICHTBAR = 4,            // ICoreWebView2Controller::put_IsVisible
  CONTROLLER_GRENZEN = 6,             // ::put_Bounds
  CONTROLLER_FOKUS = 12,              // ::MoveFocus
  CONTROLLER_POSITION = 23,           // ::NotifyParentWindowPositionChanged
  CONTROLLER_SCHLIESSEN = 24,         // ::Close
  CONTROLLER_WEBVIEW = 25,            // ::get_CoreWebView2
  WEBVIEW_EINSTELLUNGEN = 3,          // ICoreWebView2::get_Settings
  WEBVIEW_NAVIGIEREN = 5,             // ::Navigate
  WEBVIEW_PROZESS = 37,               // ::get_BrowserProcessId
  EINST_STATUSLEISTE = 10,            // ICoreWebView2Settings::put_IsStatusBarEnabled
  EINST_ENTWICKLER = 12,              // ::put_AreDevToolsEnabled
};

// A COM object received from the web view: a pointer to its table.
using cObj = void*;

// An object begins with the pointer to its method table, and `slot` picks the entry. R and A form
// the signature of the call and nothing checks them, so they must match the interface method
// exactly; where an argument's own type might differ, callers spell A out.
template <class R, class... A>
R rufe(cObj obj, int slot, A... args) {
  using F = R(STDMETHODCALLTYPE*)(cObj, A...);
  return reinterpret_cast<F>((*reinterpret_cast<void***>(obj))[slot])(obj, args...);
}

void addRef(cObj obj) { rufe<ULONG>(obj, 1); }

// Completion handler: QueryInterface, AddRef, Release, Invoke. The objects
// live for the whole run (the list below holds them), so counting is moot.
struct handlerObj;
using Rueckruf = void (*)(HRESULT, cObj);
// The order of these four pointers is the binary contract: the web view calls by position, not by
// name.
struct handlerTabelle {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(handlerObj*, REFIID, void**);
  ULONG(STDMETHODCALLTYPE* AddRef)(handlerObj*);
  ULONG(STDMETHODCALLTYPE* Release)(handlerObj*);
  HRESULT(STDMETHODCALLTYPE* Invoke)(handlerObj*, HRESULT, cObj);
};
// The table pointer must stay the first member, as the web view finds the methods through it.
// `rueckruf` is our own addition behind it.
struct handlerObj {
  const handlerTabelle* tabelle;
  Rueckruf rueckruf;
};

// Answers every interface request with the same object, whatever id is asked for.
HRESULT STDMETHODCALLTYPE handlerQI(handlerObj* h, REFIID, void** aus) {
  *aus = h;
  return S_OK;
}
ULONG STDMETHODCALLTYPE handlerEins(handlerObj*) { return 1; }
HRESULT STDMETHODCALLTYPE handlerInvoke(handlerObj* h, HRESULT hr, cObj obj) {
  h->rueckruf(hr, obj);
  return 0;
}
const handlerTabelle HANDLER_TABELLE = {handlerQI, handlerEins, handlerEins, handlerInvoke};

std::vector<handlerObj*>& handlerListe() {
  static std::vector<handlerObj*> liste;
  return liste;
}

// Creates a handler that is never deleted, so the web view may call it at any later time.
handlerObj* neuerHandler(Rueckruf r) {
  auto* h = new handlerObj{&HANDLER_TABELLE, r};
  handlerListe().push_back(h);
  return h;
}

// ---- Window state (one own window per process) -------------------------------

using Einstieg = HRESULT(STDMETHODCALLTYPE*)(int, int, const wchar_t*, void*, void*);

// State of the one window. A Rueckruf receives only a result and an object, with no pointer to a
// context, so the handlers and wndProc reach their data through the global `z`.
struct Zustand {
  Dienst* dienst = nullptr;
  std::wstring adresse;
  std::wstring benutzerDaten;
  Einstieg einstieg = nullptr;
  HWND fenster = nullptr;
  // Handed to the engine's entry point by starteUmgebung. It starts at 0 and the retry uses the
  // other value, 1.
  int laufArt = 0;
  // Set once the second attempt has been used, so the start is tried at most twice.
  bool wiederholt = false;
  cObj controller = nullptr;
  cObj webview = nullptr;
  DWORD prozess = 0;
  std::string abbruch;
  handlerObj* umgebungFertig = nullptr;
  handlerObj* controllerFertig = nullptr;
};
Zustand z;

// Private messages lie above WM_APP so that they cannot collide with system messages.
constexpr UINT WM_ENDE = WM_APP + 1;
constexpr UINT WM_MINI = WM_APP + 2;

std::string hex(HRESULT hr) {
  char b[16];
  // The text needs 11 bytes with its end mark, for example "0x80004005".
  std::snprintf(b, sizeof b, "0x%08X", static_cast<unsigned>(hr));
  return b;
}

// Destroying the window sends WM_DESTROY, which posts the quit message. The main loop then ends
// and eigenesFenster returns the text kept in `abbruch`.
void fensterAbbruch(const std::string& fehler) {
  z.abbruch = fehler;
  protokoll("Eigenes Fenster: " + fehler);
  if (z.fenster) DestroyWindow(z.fenster);
}

void fensterGroesse() {
  // Size messages arrive before the controller exists, some even while CreateWindowExW is still
  // running and `z.fenster` is null. controllerDa calls this once itself to make up for them.
  if (!z.controller || !z.fenster) return;
  RECT r{};
  GetClientRect(z.fenster, &r);
  rufe<HRESULT, RECT>(z.controller, CONTROLLER_GRENZEN, r);
}

// May be called more than once, for instance at session end and again for WM_ENDE. The cleared
// pointers make the second call do nothing and stop the move and focus handling in wndProc.
void controllerSchliessen() {
  if (!z.controller) return;
  rufe<HRESULT>(z.controller, CONTROLLER_SCHLIESSEN);
  z.controller = nullptr;
  z.webview = nullptr;
}

// A nonnegative result only means that the start was accepted; the environment, or its failure,
// arrives later in umgebungDa.
HRESULT starteUmgebung() {
  return z.einstieg(1, z.laufArt, z.benutzerDaten.c_str(), nullptr, z.umgebungFertig);
}

void controllerDa(HRESULT hr, cObj controller) {
  if (hr < 0 || !controller) return fensterAbbruch("WebView2-Controller nicht erstellt (" + hex(hr) + ")");
  // The object is only lent for the duration of the callback; this reference keeps it alive
  // afterwards.
  addRef(controller);
  z.controller = controller;
  cObj webview = nullptr;
  rufe<HRESULT, cObj*>(controller, CONTROLLER_WEBVIEW, &webview);
  if (!webview) return fensterAbbruch("WebView2 ohne Inhalt");
  z.webview = webview;
  cObj einstellungen = nullptr;
  rufe<HRESULT, cObj*>(webview, WEBVIEW_EINSTELLUNGEN, &einstellungen);
  // Missing settings are tolerated: the page is then shown with the web view's defaults.
  if (einstellungen) {
    rufe<HRESULT, BOOL>(einstellungen, EINST_STATUSLEISTE, FALSE);
    rufe<HRESULT, BOOL>(einstellungen, EINST_ENTWICKLER, FALSE);
  }
  rufe<HRESULT, UINT32*>(webview, WEBVIEW_PROZESS, reinterpret_cast<UINT32*>(&z.prozess));
  rufe<HRESULT, BOOL>(controller, CONTROLLER_SICHTBAR, TRUE);
  // Bounds are set before navigation, so the page is laid out at its real size from the start.
  fensterGroesse();
  rufe<HRESULT, const wchar_t*>(webview, WEBVIEW_NAVIGIEREN, z.adresse.c_str());
  rufe<HRESULT, int>(controller, CONTROLLER_FOKUS, 0);
  protokoll("Eigenes Fenster bereit (WebView2-Prozess " + std::to_string(z.prozess) + ")");
}

// Second link in the chain from starteUmgebung to controllerDa. If the first attempt fails with
// `laufArt` 0, it is switched to 1 and started again; a second failure closes the window.
void umgebungDa(HRESULT hr, cObj umgebung) {
  if (hr < 0 || !umgebung) {
    if (!z.wiederholt) {
      z.wiederholt = true;
      z.laufArt = z.laufArt == 0 ? 1 : 0;
      if (starteUmgebung() >= 0) return;  // its completion comes later
    }
    return fensterAbbruch("WebView2-Umgebung nicht erstellt (" + hex(hr) + ")");
  }
  addRef(umgebung);
  // Success only says that the request was taken. The controller itself is delivered to
  // controllerDa.
  HRESULT r = rufe<HRESULT, HWND, handlerObj*>(umgebung, UMGEBUNG_CONTROLLER_ERSTELLEN, z.fenster, z.controllerFertig);
  if (r < 0) fensterAbbruch("WebView2-Controller: " + hex(r));
}

// Runs on the main thread, as do the completion handlers, so access to `z` needs no lock.
LRESULT CALLBACK wndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      if (z.controller) rufe<HRESULT>(z.controller, CONTROLLER_POSITION);
      break;
    case WM_SIZE:
      fensterGroesse();
      return 0;
    case WM_ACTIVATE:
      // The low word is 0 when the window loses activation. Otherwise the focus is passed into the
      // page, so that keys go there and not to the frame.
      if (z.controller && LOWORD(w) != 0) rufe<HRESULT, int>(z.controller, CONTROLLER_FOKUS, 0);
      break;
    case WM_CLOSE:
      // The page ends the program; a close request only counts when the page is silent.
      if (z.dienst && z.dienst->uhr->jetzt() - z.dienst->letzterPuls() > std::chrono::seconds(60)) {
        protokoll("Fenster geschlossen, da die Oberfläche nicht mehr reagierte");
        z.dienst->beenden();
      } else {
        MessageBeep(MB_ICONASTERISK);
      }
      // Returning without DefWindowProcW keeps Windows from destroying the window at once.
      return 0;
    case WM_QUERYENDSESSION:
      return 1;
    case WM_ENDSESSION:
      // `w` is zero when the shutdown was called off. If it is real, the process may be ended once
      // this returns, so the closing work is done here and not posted.
      if (w) {
        controllerSchliessen();
        if (z.dienst) z.dienst->beenden();
      }
      return 0;
    case WM_ENDE:
      // The controller is closed while its parent window still exists; DestroyWindow comes after
      // it.
      controllerSchliessen();
      DestroyWindow(h);
      return 0;
    case WM_MINI:
      ShowWindow(h, SW_MINIMIZE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(h, msg, w, l);
}

// The function is looked up at run time because older Windows lacks it; a direct import would keep
// the program from starting there. The fallback 96 means a scale of 100 percent.
UINT dpi() {
  using F = UINT(WINAPI*)();
  HMODULE u = GetModuleHandleW(L"user32.dll");
  auto f = u ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(u, "GetDpiForSystem"))) : nullptr;
  return f ? f() : 96;
}

}  // namespace

// Blocks until the window is gone. The result is the browser's process number with an empty error,
// or 0 with the reason it could not be shown or had to be given up.
FensterErgebnis eigenesFenster(const std::string& adresse, const fs::path& benutzerDaten, Dienst& d) {
  // Clears what an earlier call left behind, above all its error text and the used-up retry.
  z = Zustand{};
  z.dienst = &d;
  z.adresse = breit(adresse);
  z.benutzerDaten = benutzerDaten.wstring();

  WebView2Fund fund = findeWebView2([](const char* n) { return plattform::umgebung(n); });
  if (!fund.fehler.empty()) return {0, fund.fehler};
  // With this flag the DLL's own dependencies are searched for in its folder, not in that of our
  // program.
  HMODULE dll = LoadLibraryExW(fund.dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!dll) return {0, "WebView2 laden: " + systemFehler(GetLastError())};
  z.einstieg = reinterpret_cast<Einstieg>(
      reinterpret_cast<void*>(GetProcAddress(dll, "CreateWebViewEnvironmentWithOptionsInternal")));
  if (!z.einstieg) return {0, "WebView2-Einstieg fehlt: " + systemFehler(GetLastError())};

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (std::string f = plattform::legeOrdnerAn(benutzerDaten, fs::perms::owner_all); !f.empty()) return {0, f};
  z.umgebungFertig = neuerHandler(umgebungDa);
  z.controllerFertig = neuerHandler(controllerDa);

  HINSTANCE modul = GetModuleHandleW(nullptr);
  WNDCLASSEXW k{};
  k.cbSize = sizeof k;
  k.style = CS_HREDRAW | CS_VREDRAW;
  k.lpfnWndProc = wndProc;
  k.hInstance = modul;
  k.hIcon = LoadIconW(modul, MAKEINTRESOURCEW(1));
  k.hIconSm = k.hIcon;
  k.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour may stand in for a brush, but only as its index plus one.
  k.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  k.lpszClassName = L"TarveloFenster";
  if (!RegisterClassExW(&k)) return {0, "Fensterklasse: " + systemFehler(GetLastError())};

  const int punkte = static_cast<int>(dpi());
  const int bildB = GetSystemMetrics(SM_CXSCREEN), bildH = GetSystemMetrics(SM_CYSCREEN);
  // At 144 dpi the wanted width is 144 * 1320 / 96 = 1980. On a screen 1920 wide it is limited to
  // 1880, and the window starts at x = 20.
  const int breite = std::min(punkte * 1320 / 96, bildB - 40);
  const int hoehe = std::min(punkte * 940 / 96, bildH - 80);
  z.fenster = CreateWindowExW(0, L"TarveloFenster", L"Tarvelo · VANDREL", 0x02C70000, (bildB - breite) / 2,
                              (bildH - hoehe) / 2, breite, hoehe, nullptr, nullptr, modul, nullptr);
  if (!z.fenster) return {0, "Fenster: " + systemFehler(GetLastError())};
  HWND fenster = z.fenster;
  // Posting works from any thread and does not wait. The handle is captured by value, since
  // `z.fenster` is reset when the loop ends.
  d.minimieren = [fenster] { PostMessageW(fenster, WM_MINI, 0, 0); };
  auto gross = LoadImageW(modul, MAKEINTRESOURCEW(1), IMAGE_ICON, 256, 256, 0);
  auto klein = LoadImageW(modul, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0);
  if (gross) SendMessageW(z.fenster, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(gross));
  if (klein) SendMessageW(z.fenster, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(klein));
  ShowWindow(z.fenster, SW_SHOW);
  UpdateWindow(z.fenster);
  SetForegroundWindow(z.fenster);

  HRESULT hr = starteUmgebung();
  if (hr < 0) {
    std::string erst = "WebView2-Umgebung: " + hex(hr);
    // The first start was refused at once, so no completion will follow and the second value is
    // tried here. Setting `wiederholt` keeps umgebungDa from trying a third time.
    z.laufArt = 1;
    z.wiederholt = true;
    hr = starteUmgebung();
    if (hr < 0) {
      d.minimieren = nullptr;
      DestroyWindow(z.fenster);
      z.fenster = nullptr;
      // DestroyWindow has queued a quit message through WM_DESTROY. It is drained here, or the
      // next message loop on this thread would end immediately.
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      return {0, erst + " / WebView2-Umgebung: " + hex(hr)};
    }
  }

  std::thread([&d, fenster] {
    d.ende.warte(std::chrono::hours(24 * 365));
    // Only the thread that created a window may destroy it, so this one just posts and leaves the
    // closing to wndProc.
    PostMessageW(fenster, WM_ENDE, 0, 0);
  }).detach();

  MSG m;
  // GetMessageW gives 0 for the quit message and -1 on an error; `> 0` ends the loop for both.
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  z.fenster = nullptr;
  d.minimieren = nullptr;
  // An empty `abbruch` means the window was closed in the regular way.
  if (!z.abbruch.empty()) return {0, z.abbruch};
  return {static_cast<long>(z.prozess), {}};
}

}  // namespace tarvelo
