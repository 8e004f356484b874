// The late-bound call layer against the scripted fake: argument arrays,
// property puts, retries, error texts, counts and undo lists.
#include <gtest/gtest.h>

#include <functional>

#include "office/spaet.h"
#include "office_fake.h"

namespace tarvelo {
namespace {

using fake::Aufzeichnung;
using fake::Objekt;

// Gives each test a fresh fake object and log, and sets the pause between rejected calls to zero
// so that forty attempts take no time. The pause is shared beyond the test, so TearDown must put
// the old value back.
class Spaet : public ::testing::Test {
 protected:
  void SetUp() override {
    altePause = abgelehntPause();
    abgelehntPause() = std::chrono::milliseconds(0);
  }
  void TearDown() override { abgelehntPause() = altePause; }
  std::shared_ptr<Aufzeichnung> log = std::make_shared<Aufzeichnung>();
  // Declared after log, because its initialiser already uses it.
  Objekt obj{"App", log};
  std::chrono::milliseconds altePause{};
};

TEST_F(Spaet, PutSendsOneValueNamedPropertyPut) {
  ASSERT_EQ(put(&obj, "Visible", vBool(false)), "");
  const auto& p = obj.letzteParams;
  ASSERT_EQ(p.args.size(), 1u);
  EXPECT_EQ(p.args[0].VT, VT_BOOL);
  EXPECT_EQ(p.args[0].Val, 0u);
  EXPECT_EQ(p.benannt, std::vector<int32_t>{DISPID_PROPERTYPUT});
  EXPECT_EQ(log->alle(), std::vector<std::string>{"App.Visible=BOOL:false"});
  // One put leaves two language ids, and both must be 1033.
  EXPECT_EQ(obj.lcids, (std::vector<uint32_t>{1033, 1033}));
}

// IDispatch expects arguments in reverse, with the named ones at the front of the array. So a, b,
// c arrive as c, b, a, while the named values keep the order they were given in.
TEST_F(Spaet, PositionalValuesArriveReversedAfterNamedOnes) {
  std::vector<Variant> pos;
  pos.push_back(vStr("a"));
  pos.push_back(vStr("b"));
  pos.push_back(vStr("c"));
  std::vector<Benannt> benannt;
  benannt.push_back({"Erst", vInt(1)});
  benannt.push_back({"Dann", vInt(2)});
  auto r = invoke(&obj, DISPATCH_METHOD, "Tu", std::move(pos), std::move(benannt));
  ASSERT_EQ(r.fehler, "");
  EXPECT_EQ(log->alle(), std::vector<std::string>{"App.Tu(Erst=I4:1, Dann=I4:2, BSTR:c, BSTR:b, BSTR:a)"});
  EXPECT_EQ(obj.letzteParams.benannt.size(), 2u);
}

TEST_F(Spaet, EachHelperInvokesWithItsFlags) {
  Objekt kind{"Kind", log};
  obj.kinder["Kind"] = &kind;
  obj.werte["Wert"] = vInt(5);
  struct Fall {
    const char* name;
    std::function<void()> rufe;
    uint16_t flags;
  };
  // get and callObj hand the caller a reference, hence the release around them; the count after
  // the loop shows that nothing is left over.
  const Fall faelle[] = {
      {"get", [&] { release(get(&obj, "Kind").wert); }, DISPATCH_METHOD | DISPATCH_PROPERTYGET},
      {"getWert", [&] { getWert(&obj, "Wert"); }, DISPATCH_PROPERTYGET},
      {"put", [&] { put(&obj, "Wert", vInt(6)); }, DISPATCH_PROPERTYPUT},
      {"call", [&] { call(&obj, "Tu", {{"Arg", vInt(1)}}); }, DISPATCH_METHOD},
      {"callObj", [&] { release(callObj(&obj, "Kind").wert); }, DISPATCH_METHOD},
      {"callPos", [&] { callPos(&obj, "Tu", {}); }, DISPATCH_METHOD},
  };
  for (const auto& f : faelle) {
    f.rufe();
    EXPECT_EQ(obj.letzteFlags, f.flags) << f.name;
  }
  EXPECT_EQ(kind.refs.load(), 1);
}

// abgelehnt is the number of rejections before the fake accepts. After 3 the fourth call succeeds,
// after 39 the fortieth just does, and with 1000 the caller gives up after 40 calls and reports
// the code.
TEST_F(Spaet, CallRejectedIsRetriedFortyTimesInAll) {
  struct Fall {
    int abgelehnt;
    std::string fehler;
    int aufrufe;
  };
  for (const Fall& f : {Fall{3, "", 4}, Fall{39, "", 40},
                        Fall{1000, "Tu fehlgeschlagen (0x80010001)", 40}}) {
    int aufrufe = 0;
    // Set anew in each round, because it captures that round's counter and case by reference.
    obj.methoden["Tu"] = [&](Objekt&, DispParams&, Variant*, ExcepInfo*) {
      return ++aufrufe <= f.abgelehnt ? RPC_E_CALL_REJECTED : 0;
    };
    EXPECT_EQ(call(&obj, "Tu"), f.fehler) << f.abgelehnt;
    EXPECT_EQ(aufrufe, f.aufrufe) << f.abgelehnt;
  }
}

TEST_F(Spaet, ErrorTexts) {
  obj.unbekannt = {"Fehlt"};
  EXPECT_EQ(call(&obj, "Fehlt"), "Office kennt [Fehlt] nicht (0x80020006)");
  // Named argument names are looked up together with the member.
  obj.unbekannt = {"Falsch"};
  // The message lists the member and all argument names, not just the unknown one, since they are
  // looked up in one request.
  EXPECT_EQ(call(&obj, "Open", {{"FileName", vStr("x")}, {"Falsch", vBool(true)}}),
            "Office kennt [Open FileName Falsch] nicht (0x80020006)");
  obj.unbekannt.clear();

  // Three grades of detail: a description is used as it is, without one the scode is shown, and a
  // plain failure code without exception details gives the general text.
  obj.methoden["Mit"] = [](Objekt&, DispParams&, Variant*, ExcepInfo* e) {
    e->beschreibung = "Das Dokument ist beschädigt.";
    return DISP_E_EXCEPTION;
  };
  obj.methoden["Ohne"] = [](Objekt&, DispParams&, Variant*, ExcepInfo* e) {
    e->scode = static_cast<int32_t>(0x800A1066u);
    return DISP_E_EXCEPTION;
  };
  obj.methoden["Roh"] = [](Objekt&, DispParams&, Variant*, ExcepInfo*) { return E_FAIL_HR; };
  EXPECT_EQ(call(&obj, "Mit"), "Mit: Das Dokument ist beschädigt.");
  EXPECT_EQ(call(&obj, "Ohne"), "Ohne: Fehlercode 0x800A1066");
  EXPECT_EQ(call(&obj, "Roh"), "Roh fehlgeschlagen (0x80004005)");

  obj.werte["Name"] = vStr("Text");
  auto g = get(&obj, "Name");
  // The call itself succeeds but yields text, so there is an error and a null pointer, and nothing
  // to release.
  EXPECT_EQ(g.fehler, "Name: kein Objekt");
  EXPECT_EQ(g.wert, nullptr);
  EXPECT_EQ(callObj(&obj, "Leer").fehler, "Leer: kein Objekt");
}

TEST_F(Spaet, AnzahlGivesMinusOneWhenItCannotCount) {
  Objekt liste{"Liste", log};
  obj.kinder["Documents"] = &liste;
  struct Fall {
    const char* name;
    std::function<void()> vorbereiten;
    int erwartet;
  };
  // The rows build on each other and must keep their order: each changes the same fakes, and the
  // last makes the collection itself unknown. An empty collection gives 0, which stays distinct
  // from the -1 for a failed count.
  const Fall faelle[] = {
      {"zwei", [&] { liste.werte["Count"] = vInt(2); }, 2},
      {"null", [&] { liste.werte["Count"] = vInt(0); }, 0},
      {"Count als BOOL true", [&] { liste.werte["Count"] = vBool(true); }, -1},
      {"Count fehlt", [&] { liste.werte.erase("Count"); }, -1},
      {"Sammlung fehlt", [&] { obj.unbekannt = {"Documents"}; }, -1},
  };
  for (const auto& f : faelle) {
    f.vorbereiten();
    EXPECT_EQ(anzahl(&obj, "Documents"), f.erwartet) << f.name;
    EXPECT_EQ(liste.refs.load(), 1) << f.name << ": collection released";
  }
}

TEST_F(Spaet, ValueHelpers) {
  EXPECT_EQ(alsInt(vInt(-7)), -7);
  // True is stored as 0xFFFF, which read as a signed 16-bit number is -1.
  EXPECT_EQ(alsInt(vBool(true)), -1);
  EXPECT_EQ(alsInt(vBool(false)), 0);
  Variant anders;
  anders.VT = 5;
  anders.Val = 0x1FFFFFFFFull;
  EXPECT_EQ(alsInt(anders), -1);  // the low 32 bits as a signed number
  EXPECT_EQ(str(vStr("ä")), "ä");
  EXPECT_EQ(str(vInt(3)), "");
  Variant nullBstr = vStr("x");
  // The null mark wins over the text "x" that is still there.
  nullBstr.bstrNull = true;
  EXPECT_EQ(str(nullBstr), "");
  EXPECT_EQ(vBool(true).Val, 0xFFFFu);

  Objekt kind{"Kind", log};
  // This extra reference belongs to the variant below. clear must give it back, taking the count
  // from 2 to 1, and leave the variant empty.
  kind.addRef();
  Variant v;
  v.VT = VT_DISPATCH;
  v.obj = &kind;
  EXPECT_EQ(disp(v), &kind);
  clear(v);
  EXPECT_EQ(kind.refs.load(), 1);
  EXPECT_EQ(v.VT, VT_EMPTY);
  release(nullptr);  // does nothing
}

// setze writes the new value and notes the old one for alle. Text such as Caption is written but
// not noted, so it stays changed; a property that cannot be read is not written at all. That
// leaves two entries from four calls.
TEST_F(Spaet, SetzeRestoresOnlyIntegerAndFlagValuesLastFirst) {
  obj.werte["DisplayAlerts"] = vInt(-1);
  obj.werte["Visible"] = vBool(true);
  obj.werte["Caption"] = vStr("Alt");
  Zurueck z;
  z.setze(&obj, "DisplayAlerts", vInt(0));
  z.setze(&obj, "Visible", vBool(false));
  z.setze(&obj, "Caption", vStr("Neu"));
  z.setze(&obj, "Fehlt", vInt(1));  // unreadable: left alone
  EXPECT_EQ(z.groesse(), 2u);
  EXPECT_EQ(obj.werte["Caption"].text, "Neu");
  EXPECT_EQ(obj.werte.count("Fehlt"), 0u);
  // Emptied so that the comparison below sees the undo steps only.
  log->leeren();
  z.alle();
  EXPECT_EQ(log->alle(), (std::vector<std::string>{"App.Visible=BOOL:true", "App.DisplayAlerts=I4:-1"}));
  EXPECT_EQ(obj.werte["Caption"].text, "Neu");

  // A put that fails records nothing.
  Zurueck z2;
  // Reading works and gives an integer, which would normally be noted; only the put fails. The
  // flags of the current call tell the two apart.
  obj.methoden["Fest"] = [](Objekt& selbst, DispParams&, Variant* e, ExcepInfo*) {
    if (selbst.letzteFlags == DISPATCH_PROPERTYPUT) return E_FAIL_HR;
    *e = vInt(1);
    return 0;
  };
  z2.setze(&obj, "Fest", vInt(2));
  EXPECT_EQ(z2.groesse(), 0u);
}

}  // namespace
}  // namespace tarvelo
