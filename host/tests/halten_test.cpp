// One Word instance for a whole batch: the jobs' Quit waits until the run lets
// go, and is then made only when no document is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "helfer/helfer.h"
#include "office/arbeiter.h"
#include "office/automation.h"
#include "office/halten.h"
#include "office_fake.h"

namespace tarvelo {
namespace {

using fake::Objekt;

int zaehler(const Objekt& o) { return static_cast<int>(o.werte.at("Count").Val); }

struct Word {
  std::shared_ptr<fake::Aufzeichnung> log = std::make_shared<fake::Aufzeichnung>();
  Objekt app{"Word", log}, dokumente{"Documents", log}, optionen{"Options", log}, dok{"Dokument", log};
  fake::Fabrik fabrik;
  int erzeugt = 0;
  Word() {
    app.werte = {{"Visible", vBool(true)}, {"DisplayAlerts", vInt(-1)}, {"AutomationSecurity", vInt(1)}};
    optionen.werte = {{"UpdateFieldsAtPrint", vBool(true)}, {"UpdateLinksAtPrint", vBool(true)}};
    app.kinder = {{"Documents", &dokumente}, {"Options", &optionen}};
    dokumente.werte["Count"] = vInt(0);
    dokumente.methoden["Open"] = [this](Objekt& s, DispParams&, Variant* e, ExcepInfo*) {
      s.werte["Count"] = vInt(zaehler(s) + 1);
      return Objekt::gib(&dok, e);
    };
    dok.methoden["ExportAsFixedFormat"] = [](Objekt& s, DispParams& p, Variant*, ExcepInfo*) {
      std::ofstream(s.text(p, "OutputFileName"), std::ios::binary) << "%PDF-1.7 Word";
      return 0;
    };
    dok.methoden["Close"] = [this](Objekt&, DispParams&, Variant*, ExcepInfo*) {
      dokumente.werte["Count"] = vInt(zaehler(dokumente) - 1);
      return 0;
    };
    fabrik.klassen["Word.Application"] = &app;
  }
  long quits() {
    auto z = log->alle();
    return std::count(z.begin(), z.end(), std::string("Word.Quit(SaveChanges=I4:0)"));
  }
};

TEST(Halten, ARunKeepsOneWordAndQuitsItOnceAtItsEnd) {
  test::TempOrdner tmp;
  Word w;
  HaltendeFabrik h(w.fabrik);
  h.halten(true);
  for (int i = 0; i < 3; ++i) {
    const std::string ein = (tmp.pfad() / ("R" + std::to_string(i) + ".docx")).string();
    ASSERT_EQ(wordAusgabe(h, ein, (tmp.pfad() / ("E" + std::to_string(i) + ".pdf")).string(), "pdf"), "");
    EXPECT_EQ(w.quits(), 0) << "not between the documents of a run";
    EXPECT_EQ(w.app.refs.load(), 2) << "one instance, held for the run";
  }
  h.halten(false);
  EXPECT_EQ(w.quits(), 1);
  EXPECT_EQ(w.app.refs.load(), 1) << "released";
  // Outside a run every job quits its own Word as before.
  ASSERT_EQ(wordAusgabe(h, (tmp.pfad() / "X.docx").string(), (tmp.pfad() / "X.pdf").string(), "pdf"), "");
  EXPECT_EQ(w.quits(), 2);
  EXPECT_EQ(w.app.refs.load(), 1);
}

TEST(Halten, ADocumentOfTheUserOpenedMeanwhileKeepsWordRunningAndShowsIt) {
  test::TempOrdner tmp;
  Word w;
  HaltendeFabrik h(w.fabrik);
  h.halten(true);
  ASSERT_EQ(wordAusgabe(h, (tmp.pfad() / "R.docx").string(), (tmp.pfad() / "E.pdf").string(), "pdf"), "");
  EXPECT_EQ(alsInt(w.app.werte["Visible"]), 0);
  w.dokumente.werte["Count"] = vInt(1);  // the user double-clicked a letter: Word took our instance
  h.halten(false);
  EXPECT_EQ(w.quits(), 0);
  EXPECT_EQ(alsInt(w.app.werte["Visible"]), -1);
  EXPECT_EQ(w.app.refs.load(), 1);
}

TEST(Halten, TheWorkerKeepsWordWhileARunHoldsItAndLetsGoAfterItOrAtTheEnd) {
  using namespace std::chrono_literals;
  test::TempOrdner tmp;
  Word w;
  std::shared_ptr<ComFabrik> com(&w.fabrik, [](ComFabrik*) {});
  OfficeArbeiter a(com, std::make_shared<Soffice>(tmp.pfad(), [] { return SofficeListe{}; }));
  auto pdf = [&](const char* n) {
    return a.umwandeln("word", (tmp.pfad() / (std::string(n) + ".docx")).string(), (tmp.pfad() / (std::string(n) + ".pdf")).string(), "", "pdf");
  };
  a.halten(60s);
  ASSERT_EQ(pdf("A"), "");
  ASSERT_EQ(pdf("B"), "");
  EXPECT_EQ(w.quits(), 0);
  a.loslassen(5s);
  EXPECT_EQ(w.quits(), 1) << "the shutdown ends the kept Word";
  // A short hold runs out by itself once no job comes.
  a.halten(200ms);
  ASSERT_EQ(pdf("C"), "");
  EXPECT_EQ(w.quits(), 1);
  for (int i = 0; i < 100 && w.quits() < 2; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(w.quits(), 2);
  EXPECT_EQ(w.app.refs.load(), 1);
}

}  // namespace
}  // namespace tarvelo
