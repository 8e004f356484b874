#include "start/hauptschleife.h"

#include "platform/plattform.h"
#include "start/protokoll.h"

namespace tarvelo {

bool tickPruefen(Dienst& d, Zeitpunkt& vorher) {
  const Zeitpunkt jetzt = d.uhr->jetzt();
  // The computer slept or the process was held: missed time is no silence.
  if (jetzt - vorher > d.zeiten.schlafLuecke) d.lebt();
  vorher = jetzt;
  if (d.fensterWegSeit(d.zeiten.wegSpanne)) return true;
  const auto& an = d.anbindung;
  if ((an.httpAusgelastet && an.httpAusgelastet()) || (an.umwandlungLaeuft && an.umwandlungLaeuft()))
    d.ausgelastet();
  return jetzt - d.letzteRegung() > d.zeiten.stilleGrenze;
}

void hauptschleife(Dienst& d) {
  Zeitpunkt vorher = d.uhr->jetzt();
  for (;;) {
    if (d.uhr->warteTick(d.ende, d.zeiten.tick)) return;
    if (tickPruefen(d, vorher)) return;
  }
}

void aufraeumen(Dienst& d, const std::function<void()>& httpSchliessen,
                const std::filesystem::path& sitzungsDatei, long pid) {
  for (int i = 0; i < d.zeiten.arbeiterRunden; ++i) {
    if (!d.anbindung.officeBeschaeftigt || !d.anbindung.officeBeschaeftigt()) break;
    d.uhr->schlafe(d.zeiten.arbeiterRunde);
  }
  if (d.anbindung.sofficeAbbrechen) d.anbindung.sofficeAbbrechen();
  if (pid > 0) {
    d.uhr->schlafe(d.zeiten.killVerzug);
    plattform::beendeProzessgruppe(pid);
  }
  std::error_code ec;
  std::filesystem::remove(sitzungsDatei, ec);
  if (httpSchliessen) httpSchliessen();
  protokoll("Beendet");
}

}  // namespace tarvelo
