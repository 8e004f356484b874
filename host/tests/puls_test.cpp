// Heartbeat rules, the browser-mode main loop and the ordered shutdown,
// driven by a scripted clock so minutes pass in microseconds.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include "helfer/helfer.h"
#include "platform/plattform.h"
#include "start/datenordner.h"
#include "start/hauptschleife.h"
#include "start/protokoll.h"

namespace tarvelo::test {
namespace {

class Puls : public ::testing::Test {
 protected:
  TempOrdner tmp;
  Aufbau auf{tmp.pfad()};
  Dienst& d = *auf.dienst;
  FalscheUhr& uhr = *auf.uhr;

  // Runs the loop and returns how long after `bezug` it left.
  Dauer laufeBisEnde(Zeitpunkt bezug) {
    hauptschleife(d);
    return uhr.jetzt() - bezug;
  }
};

TEST_F(Puls, FensterWegErstNachMehrAlsSechsSekunden) {
  d.lebt();
  uhr.vor(1s);
  EXPECT_FALSE(d.fensterWegSeit(6s)) << "never closed";
  d.fensterZu();
  uhr.vor(5s);
  EXPECT_FALSE(d.fensterWegSeit(6s));
  uhr.vor(1s);
  EXPECT_FALSE(d.fensterWegSeit(6s)) << "exactly 6 s is not more than 6 s";
  uhr.vor(1ms);
  EXPECT_TRUE(d.fensterWegSeit(6s));
  // A heartbeat after the close report (a reload) takes it back.
  d.lebt();
  uhr.vor(20s);
  EXPECT_FALSE(d.fensterWegSeit(6s));
}

TEST_F(Puls, GeschlossenesFensterEndetNachSechsBisAchtSekunden) {
  // The page beats every 20 s for a while, then its window closes.
  Zeitpunkt zuZeit{0};
  int ticks = 0;
  uhr.beiTick = [&](Zeitpunkt) {
    ++ticks;
    if (ticks % 10 == 0 && ticks < 50) d.lebt();
    if (ticks == 51) {
      uhr.vor(300ms);  // the beacon arrives between two ticks
      d.fensterZu();
      zuZeit = uhr.jetzt();
    }
  };
  hauptschleife(d);
  ASSERT_NE(zuZeit, Zeitpunkt{0});
  const Dauer nachZu = uhr.jetzt() - zuZeit;
  EXPECT_GT(nachZu, 6s);
  EXPECT_LE(nachZu, 8s);
  EXPECT_FALSE(d.ende.gefeuert());
}

TEST_F(Puls, NeuLadenHaeltDenHost) {
  int ticks = 0;
  uhr.beiTick = [&](Zeitpunkt) {
    ++ticks;
    if (ticks == 5) d.fensterZu();             // F5: the old page says goodbye
    if (ticks == 5 || ticks % 10 == 0) d.lebt();  // the new page asks for its status at once
    if (ticks == 400) d.beenden();
  };
  hauptschleife(d);
  EXPECT_TRUE(d.ende.gefeuert()) << "left by a heartbeat rule instead of the end request";
  EXPECT_EQ(ticks, 400);
}

TEST_F(Puls, DreiMinutenStilleEnden) {
  int ticks = 0;
  Zeitpunkt letzter{0};
  uhr.beiTick = [&](Zeitpunkt t) {
    if (++ticks <= 30 && ticks % 10 == 0) {
      d.lebt();
      letzter = t;
    }
  };
  hauptschleife(d);
  const Dauer still = uhr.jetzt() - letzter;
  EXPECT_GT(still, 180s);
  EXPECT_LE(still, 182s);
}

TEST_F(Puls, AusgelasteterHostEndetNichtAusStille) {
  // The page's heartbeat may be stuck behind the host's own saturated pool
  // or behind queued conversions: while either lasts, silence does not
  // count, and it counts again from the moment both are over.
  for (int art = 0; art < 2; ++art) {
    TempOrdner ordner;
    Aufbau a{ordner.pfad()};
    Dienst& x = *a.dienst;
    bool voll = true;
    (art == 0 ? x.anbindung.httpAusgelastet : x.anbindung.umwandlungLaeuft) = [&] { return voll; };
    int ticks = 0;
    Zeitpunkt frei{0};
    a.uhr->beiTick = [&](Zeitpunkt t) {
      // Twenty minutes of saturation, no heartbeat at all.
      if (++ticks == 600) {
        voll = false;
        frei = t;
      }
    };
    hauptschleife(x);
    EXPECT_GT(ticks, 600) << art;
    const Dauer still = a.uhr->jetzt() - frei;
    EXPECT_GT(still, 178s) << art;
    EXPECT_LE(still, 182s) << art;
  }
}

TEST_F(Puls, AuslastungHaeltDieFensterRegelNichtAuf) {
  d.anbindung.httpAusgelastet = [] { return true; };
  d.lebt();
  uhr.vor(1s);
  d.fensterZu();
  const Zeitpunkt zu = uhr.jetzt();
  hauptschleife(d);
  EXPECT_GT(uhr.jetzt() - zu, 6s);
  EXPECT_LE(uhr.jetzt() - zu, 8s);
}

TEST_F(Puls, OhneSeiteEndetDerHostNachFuenfMinuten) {
  const Zeitpunkt start = uhr.jetzt();  // the service object was made at start
  // Recreate so that the grace starts now.
  auf.dienst.reset();
  auf.dienst = std::make_unique<Dienst>(zufall(), "", tmp.pfad(),
                                        Bedingungen::aus(deutscheBedingungen(), englischeBedingungen()),
                                        auf.uhr);
  const Dauer bisEnde = [&] {
    hauptschleife(*auf.dienst);
    return uhr.jetzt() - start;
  }();
  EXPECT_GT(bisEnde, 300s);
  EXPECT_LE(bisEnde, 302s);
}

TEST_F(Puls, StartGnadeZaehltAbDemLetztenStartschritt) {
  // Start-up steps after the service object was made (consent, page) take
  // their time; the page's 300 s count from the grace being set.
  uhr.vor(50s);
  d.startGnade();
  const Zeitpunkt gnade = uhr.jetzt();
  hauptschleife(d);
  EXPECT_GT(uhr.jetzt() - gnade, 300s);
  EXPECT_LE(uhr.jetzt() - gnade, 302s);
}

TEST_F(Puls, SchlafLueckeZaehltAlsHerzschlag) {
  d.lebt();
  int ticks = 0;
  Zeitpunkt aufgewacht{0};
  uhr.beiTick = [&](Zeitpunkt t) {
    ++ticks;
    if (ticks == 2) uhr.naechsterSprung = std::chrono::nanoseconds(600s).count();  // suspended 10 min
    if (ticks == 3) aufgewacht = t;
  };
  hauptschleife(d);
  ASSERT_GT(ticks, 3) << "ended on the first tick after waking";
  // Silence counts again from the wake-up.
  const Dauer still = uhr.jetzt() - aufgewacht;
  EXPECT_GT(still, 180s);
  EXPECT_LE(still, 182s);
}

TEST_F(Puls, EinGewoehnlicherTickIstKeinHerzschlag) {
  d.lebt();
  Zeitpunkt vorher = uhr.jetzt();
  const Zeitpunkt puls = d.letzterPuls();
  uhr.vor(60s);
  EXPECT_FALSE(tickPruefen(d, vorher));
  EXPECT_EQ(d.letzterPuls(), puls) << "exactly 60 s is not a sleep gap";
  uhr.vor(60s + 1ms);
  EXPECT_FALSE(tickPruefen(d, vorher));
  EXPECT_EQ(d.letzterPuls(), uhr.jetzt());
}

TEST_F(Puls, EndeSignalVerlaesstDieSchleifeSofort) {
  d.beenden();
  d.beenden();
  const Zeitpunkt vorher = uhr.jetzt();
  hauptschleife(d);
  EXPECT_EQ(uhr.jetzt(), vorher);
}

TEST_F(Puls, ZweiEndeAnfragenBeendenEinmal) {
  // Both fire from their own threads; the loop sees one end and returns once.
  std::thread a([&] { d.spaeterBeenden(); });
  std::thread b([&] { d.spaeterBeenden(); });
  a.join();
  b.join();
  EXPECT_TRUE(d.ende.warte(5s));
  hauptschleife(d);
  d.beenden();
  EXPECT_TRUE(d.ende.gefeuert());
}

class Aufraeumen : public Puls {
 protected:
  std::vector<std::string> spur;
  void SetUp() override {
    protokollNach(tmp.pfad() / "protokoll.txt");
    schreibe(tmp.pfad() / "sitzung.txt", d.token);
  }
  void TearDown() override { protokollNach({}); }
  void raeumeAuf(long pid) {
    aufraeumen(
        d,
        [&] {
          spur.push_back(std::filesystem::exists(tmp.pfad() / "sitzung.txt") ? "http, sitzung da"
                                                                               : "http");
        },
        tmp.pfad() / "sitzung.txt", pid);
  }
};

TEST_F(Aufraeumen, WartetAufDenArbeiterUndRaeumtInDieserReihenfolge) {
  int fragen = 0;
  d.anbindung.officeBeschaeftigt = [&] {
    spur.push_back("frage");
    return ++fragen <= 3;
  };
  d.anbindung.sofficeAbbrechen = [&] { spur.push_back("soffice"); };
  const Zeitpunkt vorher = uhr.jetzt();
  raeumeAuf(0);
  EXPECT_EQ(spur, (std::vector<std::string>{"frage", "frage", "frage", "frage", "soffice", "http"}));
  EXPECT_EQ(uhr.jetzt() - vorher, 3s);
  EXPECT_FALSE(std::filesystem::exists(tmp.pfad() / "sitzung.txt"));
  const std::string log = lies(tmp.pfad() / "protokoll.txt");
  EXPECT_TRUE(log.size() > 9 && log.compare(log.size() - 9, 9, "Beendet\r\n") == 0) << log;
}

TEST_F(Aufraeumen, DauerhaftBeschaeftigterArbeiterHaeltNurSechzigRunden) {
  int fragen = 0;
  d.anbindung.officeBeschaeftigt = [&] {
    ++fragen;
    return true;
  };
  const Zeitpunkt vorher = uhr.jetzt();
  raeumeAuf(0);
  EXPECT_EQ(fragen, 60);
  EXPECT_EQ(uhr.jetzt() - vorher, 60s);
  EXPECT_EQ(spur, std::vector<std::string>{"http"});
}

TEST_F(Aufraeumen, BeendetDenProzessbaumDesFensters) {
  // A shell with a child of its own, both in the started process group.
  std::string fehler;
  long pid = plattform::starteVersteckt("/bin/sh", {"-c", "sleep 300 & sleep 300"}, fehler);
  ASSERT_GT(pid, 0) << fehler;
  const Zeitpunkt vorher = uhr.jetzt();
  raeumeAuf(pid);
  EXPECT_EQ(uhr.jetzt() - vorher, 500ms);
  plattform::warteAufProzess(pid);  // returns only because the group was killed
  // The orphaned child is killed too; it leaves the group once it has been reaped,
  // which on a busy machine may take a moment.
  bool weg = false;
  for (int i = 0; i < 100 && !weg; ++i) {
    weg = kill(-static_cast<pid_t>(pid), 0) != 0;
    if (!weg) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(weg) << "a child of the window survived";
}

}  // namespace
}  // namespace tarvelo::test
