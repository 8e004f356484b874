// The Windows side of the platform layer and the COM binding, run under Wine:
// paths with umlauts and beyond 260 characters, exclusive creation, rename
// without replace, copies that keep their time, processes whose whole tree
// ends, and the marshalling of the late-bound calls against an IDispatch of
// the tests' own.
#include <gtest/gtest.h>

#include "office/spaet.h"
#include "platform/plattform.h"
#include "platform/windows/com.h"
#include "platform/windows/win.h"

#include <oleauto.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plattform::win::breit;
using plattform::win::lang;

// Path of this test program, which the process tests start again as their child. main fills it
// before the tests run; until then it is empty.
fs::path& selbst() {
  static fs::path p;
  return p;
}

struct TempOrdner {
  fs::path pfad;
  TempOrdner() { EXPECT_EQ(plattform::neuerTempOrdner("kvx-wtest-", pfad), ""); }
  ~TempOrdner() {
    // The error code overload keeps a failed removal, such as a file still in use, from throwing
    // out of the destructor.
    std::error_code ec;
    fs::remove_all(pfad, ec);
  }
};

// Reads through lang so that paths beyond 260 characters open too. A file that cannot be opened
// gives "(fehlt)", which keeps it apart from an empty one. That includes a file another process
// holds open for writing, since only reading is shared. ReadFile reports the end of the file as
// success with 0 bytes, hence the check of n.
std::string lies(const fs::path& p) {
  HANDLE h = CreateFileW(lang(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(fehlt)";
  std::string s;
  char puffer[1 << 16];
  DWORD n = 0;
  while (ReadFile(h, puffer, sizeof puffer, &n, nullptr) && n > 0) s.append(puffer, n);
  CloseHandle(h);
  return s;
}

// Names as the system lists them, in UTF-8.
std::vector<std::string> liste(const fs::path& ordner) {
  std::vector<std::string> r;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((lang(ordner) + L"\\*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return r;
  do {
    std::wstring n = d.cFileName;
    // The search also returns the folder itself and its parent, which would spoil the comparisons
    // with exact lists.
    if (n != L"." && n != L"..") r.push_back(plattform::win::schmal(n));
  } while (FindNextFileW(h, &d));
  FindClose(h);
  // The system promises no order for the names. The sort goes by bytes, so a leading dot (0x2E)
  // comes before capital letters.
  std::sort(r.begin(), r.end());
  return r;
}

TEST(WindowsAblage, UmlauteAusUtf8TextenLandenAlsUmlauteAufDerPlatte) {
  TempOrdner t;
  // The host builds its paths from UTF-8 texts: "Prüfberichte" must stay that.
  fs::path ordner = t.pfad / std::string("Prüfberichte");
  ASSERT_EQ(plattform::legeOrdnerAn(ordner, fs::perms::owner_all), "");
  auto r = plattform::schreibeNeu(ordner / std::string("Rückgabe €.pdf"), "PDF", fs::perms::owner_all);
  ASSERT_EQ(r.schritt, plattform::NeuSchritt::ok) << r.fehler;
  // The names are read back through the wide system call and not through fs::path, whose
  // conversion could undo its own mistake and hide a wrong name on the disk.
  EXPECT_EQ(liste(t.pfad), std::vector<std::string>{"Prüfberichte"});
  EXPECT_EQ(liste(ordner), std::vector<std::string>{"Rückgabe €.pdf"});
  // The way back counts as well: the narrow text taken out of a path must equal the UTF-8 text
  // that was put in.
  EXPECT_EQ((ordner / std::string("Ä.txt")).filename().string(), "Ä.txt");
}

TEST(WindowsAblage, TiefeOrdnerUeber260Zeichen) {
  TempOrdner t;
  fs::path tief = t.pfad;
  // Eight names of 40 characters with their separators make 328, over the limit wherever the
  // temporary folder lies. Each single name stays well below the 255 characters a file system
  // allows for one.
  for (int i = 0; i < 8; ++i) tief /= std::string(40, static_cast<char>('a' + i));
  ASSERT_GT(tief.wstring().size(), 300u);
  // One call has to create all eight levels, as none of the parents exists yet.
  ASSERT_EQ(plattform::legeOrdnerAn(tief, fs::perms::owner_all), "");
  fs::path datei = tief / "Rechnung Größe.pdf";
  ASSERT_EQ(plattform::schreibeNeu(datei, "lang", fs::perms::owner_all).schritt, plattform::NeuSchritt::ok);
  EXPECT_EQ(lies(datei), "lang");
  auto e = plattform::untersuche(datei);
  EXPECT_TRUE(e.da && e.regulaer);
  EXPECT_EQ(e.groesse, 4u);
  EXPECT_EQ(plattform::kopiereNeu(datei, tief / "Kopie.pdf", fs::perms::owner_all), "");
  EXPECT_EQ(plattform::loesche(datei), "");
  EXPECT_TRUE(plattform::untersuche(datei).fehlt);
}

TEST(WindowsAblage, NieUeberschreibenUndKeineHalbenDateien) {
  TempOrdner t;
  fs::path d = t.pfad / "R 1.pdf";
  ASSERT_EQ(plattform::schreibeNeu(d, "erste", fs::perms::owner_all).schritt, plattform::NeuSchritt::ok);
  auto zweit = plattform::schreibeNeu(d, "zweite", fs::perms::owner_all);
  // An existing target is told apart from other failures by its own step, and its content must
  // stay as it was.
  EXPECT_EQ(zweit.schritt, plattform::NeuSchritt::gibtEs);
  EXPECT_EQ(lies(d), "erste");
  // Nothing but the file itself is left: the temporary name is gone.
  EXPECT_EQ(liste(t.pfad), std::vector<std::string>{"R 1.pdf"});

  fs::path a = t.pfad / "a.txt";
  ASSERT_EQ(plattform::schreibeNeu(a, "A", fs::perms::owner_all).schritt, plattform::NeuSchritt::ok);
  // These calls return an error text, and an empty one means success. Here the target exists, so
  // some text must come back and both files must keep their content.
  EXPECT_NE(plattform::umbenenneOhneErsetzen(a, d), "");
  EXPECT_EQ(lies(a), "A");
  EXPECT_EQ(lies(d), "erste");
  EXPECT_EQ(plattform::umbenenneOhneErsetzen(a, t.pfad / "b.txt"), "");
  EXPECT_EQ(lies(t.pfad / "b.txt"), "A");
  // The copy follows the same rule as the rename: an existing target is refused and not replaced.
  EXPECT_NE(plattform::kopiereNeu(t.pfad / "b.txt", d, fs::perms::owner_all), "");
  EXPECT_EQ(lies(d), "erste");
}

TEST(WindowsAblage, KopieBehaeltDieAenderungszeit) {
  TempOrdner t;
  fs::path q = t.pfad / "q.docx";
  ASSERT_EQ(plattform::schreibeNeu(q, std::string(100000, 'x'), fs::perms::owner_all).schritt, plattform::NeuSchritt::ok);
  // Setting the time needs the right to write attributes, which a handle opened just for reading
  // lacks.
  HANDLE h = CreateFileW(lang(q).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The third field is the day of the week, which the conversion ignores, so this is 15 March
  // 2024, 10:30 UTC. A time well in the past is needed: a copy stamped with the current time would
  // then differ from its source.
  SYSTEMTIME st{2024, 3, 0, 15, 10, 30, 0, 0};
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  ASSERT_EQ(plattform::kopiereNeu(q, t.pfad / "k.docx", fs::perms::owner_all), "");
  auto a = plattform::untersuche(q), b = plattform::untersuche(t.pfad / "k.docx");
  EXPECT_EQ(a.geaendertMs, b.geaendertMs);
  EXPECT_EQ(b.groesse, 100000u);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 100000 characters on a
  // failure.
  EXPECT_TRUE(lies(t.pfad / "k.docx") == std::string(100000, 'x')) << "the copy has other bytes";
}

TEST(WindowsAblage, Reste_abgebrochener_LaeufeUndNurGewoehnlicheDateien) {
  TempOrdner t;
  // A writer that is gone (no process has number 4000000) and one that lives (this one).
  const std::string tot = ".tarvelo-4000000-aa.neu";
  // The number in the name is the writer's process id. This process is running, so its file has to
  // survive the clearing.
  const std::string lebend = ".tarvelo-" + std::to_string(GetCurrentProcessId()) + "-bb.neu";
  for (const auto& n : {tot, lebend, std::string("Rechnung.pdf")})
    ASSERT_EQ(plattform::schreibeNeu(t.pfad / n, "x", fs::perms::owner_all).schritt, plattform::NeuSchritt::ok);
  plattform::raeumeAbgebrocheneAuf(t.pfad);
  // The dead writer's file is gone. The living one's stays, and so does the ordinary document,
  // whose name does not follow the pattern.
  EXPECT_EQ(liste(t.pfad), (std::vector<std::string>{lebend, "Rechnung.pdf"}));

  auto l = plattform::liesRegulaer(t.pfad / "Rechnung.pdf", 100);
  EXPECT_FALSE(l.fehlt);
  EXPECT_EQ(l.bytes, "x");
  // The file holds one byte, so a limit of 0 is already exceeded. That is reported as zuGross and
  // not as a missing file.
  EXPECT_TRUE(plattform::liesRegulaer(t.pfad / "Rechnung.pdf", 0).zuGross);
  EXPECT_TRUE(plattform::liesRegulaer(t.pfad, 100).fehlt) << "a folder is no file to read";
  EXPECT_TRUE(plattform::liesRegulaer(t.pfad / "weg.pdf", 100).fehlt);

  // A file where a subfolder of OUTPUT should be: nothing is written through it.
  ASSERT_EQ(plattform::schreibeNeu(t.pfad / "Prüfberichte", "kein Ordner", fs::perms::owner_all).schritt,
            plattform::NeuSchritt::ok);
  auto r = plattform::schreibeNeu(t.pfad / "Prüfberichte" / "b.html", "x", fs::perms::owner_all, true);
  // The failure must be reported for the step of creating, with a text that names the cause,
  // because the parent in the path is a file.
  EXPECT_EQ(r.schritt, plattform::NeuSchritt::anlegen);
  EXPECT_NE(r.fehler.find("kein Ordner"), std::string::npos) << r.fehler;
}

TEST(WindowsProzess, AusgabeUndExitStatus) {
  plattform::Prozess p;
  // The child prints its second argument alone. The text with its blank and umlaut comes back
  // whole only if it was quoted as one argument and passed on as UTF-8.
  ASSERT_EQ(p.starte(selbst(), {"--kind-sagt", "hallo Welt ä"}, {}), "");
  ASSERT_TRUE(p.warte(20s));
  EXPECT_NE(p.ausgabe().find("hallo Welt ä"), std::string::npos) << p.ausgabe();
  // The child ends with 3 on purpose: having ended in time is one thing, the status it ended with
  // another.
  EXPECT_EQ(p.fehler(), "exit status 3");
}

TEST(WindowsProzess, GrenzeUndBaumEnde) {
  TempOrdner t;
  // The test has no handle to the grandchild, so the grandchild reports its process id through
  // this file.
  fs::path pidDatei = t.pfad / "enkel.pid";
  DWORD enkel = 0;
  {
    plattform::Prozess p;
    ASSERT_EQ(p.starte(selbst(), {"--kind-mit-enkel", plattform::win::text(pidDatei)}, {}), "");
    // Waits up to 200 times 50 ms, that is 10 seconds, and stops as soon as the number is there.
    for (int i = 0; i < 200 && !enkel; ++i) {
      std::this_thread::sleep_for(50ms);
      std::string s = lies(pidDatei);
      // A missing or still empty file has to be skipped, as std::stoul throws on a text without a
      // number.
      if (s != "(fehlt)" && !s.empty()) enkel = static_cast<DWORD>(std::stoul(s));
    }
    ASSERT_NE(enkel, 0u) << "the grandchild did not start";
    auto t0 = std::chrono::steady_clock::now();
    // false means the limit passed with the child still running; it sleeps for 60 seconds. The
    // wait itself does not end the tree, that happens when p goes out of scope.
    EXPECT_FALSE(p.warte(300ms)) << "the child runs on past its limit";
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  }
  // The converter's object is gone: its child and grandchild with it.
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, enkel);
  // No handle means that the process is already gone, which is the wanted outcome. Otherwise it
  // may still be ending and gets 10 seconds.
  if (h) {
    // The grandchild would sleep for 60 seconds. Starting takes at most about 10 and this wait 10
    // more, so it cannot pass by simply running out.
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0) << "the grandchild outlived the tree's end";
    CloseHandle(h);
  }
}

// ---- COM marshalling ---------------------------------------------------------

// What the object saw of one Invoke.
struct Aufruf {
  DISPID id = 0;
  WORD flags = 0;
  // In the order of rgvarg, in which COM expects positional arguments from last to first.
  std::vector<VARTYPE> typen;
  std::vector<std::wstring> texte;  // BSTR arguments, in array order
  std::vector<LONG> zahlen;
  std::vector<DISPID> benannt;
};

// An IDispatch that records what arrives and answers by fixed ids. The tests create it on the
// stack, so Release counts down without deleting. The count starts at 1 for the test's own hold; a
// test that ends with 1 has shown that every reference taken was given back.
class TestObjekt final : public IDispatch {
 public:
  std::vector<Aufruf> aufrufe;
  ULONG zaehler = 1;
  // Handed out for "Kind" and not owned; the test keeps it alive.
  TestObjekt* kind = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** aus) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *aus = this;
      AddRef();
      return S_OK;
    }
    *aus = nullptr;
    // COM requires the out pointer to be null whenever the interface is refused.
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++zaehler; }
  ULONG STDMETHODCALLTYPE Release() override { return --zaehler; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    // Reports no type information, so a caller has to resolve names through GetIDsOfNames.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* namen, UINT n, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    // An unknown name does not end the loop: the names after it still get their ids, and the
    // result reports the failure as a whole.
    for (UINT i = 0; i < n; ++i) {
      std::wstring name = namen[i];
      if (name == L"Visible") ids[i] = 1;
      else if (name == L"SaveAs") ids[i] = 2;
      else if (name == L"FileName") ids[i] = 10;
      else if (name == L"Format") ids[i] = 11;
      else if (name == L"Kaputt") ids[i] = 3;
      else if (name == L"Kind") ids[i] = 4;
      else if (name == L"Name") ids[i] = 5;
      else {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
      }
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* ergebnis,
                                   EXCEPINFO* ei, UINT*) override {
    Aufruf a;
    a.id = id;
    a.flags = flags;
    for (UINT i = 0; i < p->cArgs; ++i) {
      a.typen.push_back(p->rgvarg[i].vt);
      // The length comes from SysStringLen because a BSTR carries its own length and may hold null
      // characters.
      if (p->rgvarg[i].vt == VT_BSTR) a.texte.emplace_back(p->rgvarg[i].bstrVal, SysStringLen(p->rgvarg[i].bstrVal));
      if (p->rgvarg[i].vt == VT_I4) a.zahlen.push_back(p->rgvarg[i].lVal);
    }
    for (UINT i = 0; i < p->cNamedArgs; ++i) a.benannt.push_back(p->rgdispidNamedArgs[i]);
    // Recorded before the answers below, so a call that fails is listed as well.
    aufrufe.push_back(a);
    // Fails the way an automation server does: the details stand in EXCEPINFO and the result just
    // points there. wCode stays 0 because scode carries the number, and one of the two has to be
    // 0. The strings pass to the caller, who must free them.
    if (id == 3) {
      ei->wCode = 0;
      ei->scode = static_cast<SCODE>(0x800A1066);
      ei->bstrDescription = SysAllocString(L"Das Dokument ist schreibgeschützt.");
      ei->bstrSource = SysAllocString(L"Testobjekt");
      return DISP_E_EXCEPTION;
    }
    if (id == 4 && ergebnis && kind) {
      ergebnis->vt = VT_DISPATCH;
      ergebnis->pdispVal = kind;
      // An object returned in a VARIANT carries a reference of its own that the caller releases.
      kind->AddRef();
    }
    if (id == 5 && ergebnis) {
      ergebnis->vt = VT_BSTR;
      ergebnis->bstrVal = SysAllocString(L"Müller & Söhne");
    }
    return S_OK;
  }
};

TEST(WindowsCom, PropertyPutBenanntUndUmgekehrteReihenfolge) {
  TestObjekt o;
  Dispatch* d = plattform::comHuelle(&o);
  // comHuelle takes over a reference without adding one. This call supplies it: the count goes to
  // 2 and release(d) brings it back to 1.
  o.AddRef();  // the wrapper owns one reference
  EXPECT_EQ(put(d, "Visible", vBool(false)), "");
  ASSERT_EQ(o.aufrufe.size(), 1u);
  EXPECT_EQ(o.aufrufe[0].flags, DISPATCH_PROPERTYPUT);
  // Setting a property is the special case in which COM wants the value itself named, by the id
  // DISPID_PROPERTYPUT.
  EXPECT_EQ(o.aufrufe[0].benannt, std::vector<DISPID>{DISPID_PROPERTYPUT});
  EXPECT_EQ(o.aufrufe[0].typen, std::vector<VARTYPE>{VT_BOOL});

  // Named arguments first, in the array; positional ones in reverse after them.
  auto r = invoke(d, DISPATCH_METHOD, "SaveAs", {vStr("erste"), vInt(7)},
                  {{"FileName", vStr("C:\\Ablage\\Rückgabe.pdf")}, {"Format", vInt(17)}});
  EXPECT_EQ(r.fehler, "");
  ASSERT_EQ(o.aufrufe.size(), 2u);
  const Aufruf& a = o.aufrufe[1];
  EXPECT_EQ(a.id, 2);
  EXPECT_EQ(a.benannt, (std::vector<DISPID>{10, 11}));
  // FileName and Format come first in the order given, then the positional pair turned round:
  // path, 17, 7, "erste". By type that is BSTR, I4, I4, BSTR.
  EXPECT_EQ(a.typen, (std::vector<VARTYPE>{VT_BSTR, VT_I4, VT_I4, VT_BSTR}));
  EXPECT_EQ(a.texte, (std::vector<std::wstring>{L"C:\\Ablage\\Rückgabe.pdf", L"erste"}));
  EXPECT_EQ(a.zahlen, (std::vector<LONG>{17, 7}));
  release(d);
  EXPECT_EQ(o.zaehler, 1u) << "the wrapper gives back exactly its one reference";
}

TEST(WindowsCom, ErgebnisseUndObjekteMitIhrenReferenzen) {
  TestObjekt o, kind;
  o.kind = &kind;
  Dispatch* d = plattform::comHuelle(&o);
  o.AddRef();
  auto name = getWert(d, "Name");
  EXPECT_EQ(name.fehler, "");
  EXPECT_EQ(str(name.wert), "Müller & Söhne");
  auto k = get(d, "Kind");
  ASSERT_EQ(k.fehler, "");
  ASSERT_NE(k.wert, nullptr);
  // One reference is the test's own, the other came with the returned object. A wrapper that added
  // one more would show 3 here, and one that dropped it too early 1.
  EXPECT_EQ(kind.zaehler, 2u);
  release(k.wert);
  EXPECT_EQ(kind.zaehler, 1u);
  release(d);
  EXPECT_EQ(o.zaehler, 1u);
}

TEST(WindowsCom, FehlerAusExcepinfoUndUnbekannteNamen) {
  TestObjekt o;
  Dispatch* d = plattform::comHuelle(&o);
  o.AddRef();
  std::string f = call(d, "Kaputt");
  // The object's own description has to reach the error text, since the bare result code says no
  // more than that an exception occurred.
  EXPECT_NE(f.find("Das Dokument ist schreibgeschützt."), std::string::npos) << f;
  std::string u = call(d, "GibtEsNicht");
  EXPECT_NE(u.find("GibtEsNicht"), std::string::npos) << u;
  // 80020006 is DISP_E_UNKNOWNNAME, the code GetIDsOfNames answers with. The name is expected
  // beside it because the number alone does not tell which member was missing.
  EXPECT_NE(u.find("80020006"), std::string::npos) << u;
  release(d);
}

TEST(WindowsCom, UnbekannteKlasseMitGrund) {
  auto [obj, grund] = plattform::comFabrik().erzeuge("Tarvelo.GibtEsNicht");
  EXPECT_EQ(obj, nullptr);
  EXPECT_NE(grund.find("nicht registriert"), std::string::npos) << grund;
  EXPECT_FALSE(plattform::comFabrik().klasseBekannt("Tarvelo.GibtEsNicht"));
}

}  // namespace
}  // namespace tarvelo

// The test program also plays the child processes of the process tests.
int main(int argc, char** argv) {
  // The child roles are handled before GoogleTest starts, so a child plays its part and leaves
  // without running the tests again.
  if (argc >= 3 && std::string(argv[1]) == "--kind-sagt") {
    std::printf("%s\n", argv[2]);
    std::fflush(stdout);
    return 3;
  }
  if (argc >= 3 && std::string(argv[1]) == "--kind-mit-enkel") {
    // enkel must stay in scope during the sleep, as destroying a Prozess ends the processes it
    // started.
    tarvelo::plattform::Prozess enkel;
    enkel.starte(tarvelo::plattform::programmPfad(), {"--enkel", argv[2]}, {});
    Sleep(60000);
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "--enkel") {
    std::string pid = std::to_string(GetCurrentProcessId());
    tarvelo::plattform::schreibeNeu(std::filesystem::path(std::string(argv[2])), pid, std::filesystem::perms::owner_all);
    Sleep(60000);
    return 0;
  }
  // Has to come before the tests run, since the process tests start whatever path stands here.
  tarvelo::selbst() = tarvelo::plattform::programmPfad();
  // COM is set up per thread. The tests run on this one, and creating an object without it would
  // fail for a different reason than the tests expect.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
