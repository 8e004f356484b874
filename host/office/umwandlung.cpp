/*
 * Answers the requests that turn an uploaded office document into a PDF or a reading copy, and
 * connects the Office worker to the service. A conversion passes its checks, takes a place, picks
 * an engine, writes the upload into a temporary folder, has it converted and returns the bytes of
 * the result. Announcements go through vorab, which keeps Word or Excel ready or notes the
 * document with the soffice runner, so that a later pdf call can pick up a finished result. Places
 * and folders are given back by destructors, so the many early returns need no cleanup of their
 * own.
 */
#include "office/umwandlung.h"

#include <fstream>
#include <thread>
#include <sstream>

#include "platform/plattform.h"
#include "start/dienst.h"
#include "start/text.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_DOKUMENT = 52428800;  // 50 MB

// Removes the request's temporary folder on every way out; registered with the
// soffice runner meanwhile, so that an ending host removes it too.
struct TempOrdner {
  Soffice* s = nullptr;
  fs::path pfad;
  ~TempOrdner() {
    if (pfad.empty()) return;
    if (s) s->ordnerAbmelden(pfad);
    // The overload with an error code does not throw; an exception leaving this destructor would
    // end the program.
    std::error_code ec;
    fs::remove_all(pfad, ec);
  }
};

std::string dokumentTyp(const Anfrage& a) {
  std::string typ = kleinAscii(a.parameterWert("typ"));
  return typ == "docm" ? "docx" : typ;
}

Antwort falschesFormat() {
  return jsonFehler(400, "Dieses Dateiformat wird nicht unterstützt. Möglich sind .docx, .doc, .odt, .rtf, "
                         ".xlsx, .xls und .ods.");
}

// Gives the place back on every way out. p is set only after nimm succeeded, so a refused request
// returns nothing it did not take.
struct Platz {
  UmwandlungsPlaetze* p = nullptr;
  ~Platz() {
    if (p) p->gib();
  }
};

}  // namespace

bool UmwandlungsPlaetze::nimm() {
  int b = belegt_.load();
  do {
    if (b >= anzahl_) return false;
  } while (!belegt_.compare_exchange_weak(b, b + 1));
  return true;
}

// Call exactly once for each successful nimm; the count has no lower bound.
void UmwandlungsPlaetze::gib() { --belegt_; }

UmwandlungsPlaetze& umwandlungsPlaetze() {
  static UmwandlungsPlaetze p(UMWANDLUNG_PLAETZE);
  return p;
}

std::optional<Antwort> typVorab(Dienst&, const Anfrage& a) {
  if (!formatOk(dokumentTyp(a))) return falschesFormat();
  return std::nullopt;
}

std::optional<Antwort> pdfVorab(Dienst&, const Anfrage& a) {
  if (!formatOk(dokumentTyp(a))) return falschesFormat();
  // This only looks and reserves nothing. The last place may be gone by the time the body has
  // arrived, so pdf takes one itself and can still answer 503.
  if (umwandlungsPlaetze().voll()) return jsonFehler(503, UMWANDLUNG_VOLL);
  return std::nullopt;
}

// With lesen set the result is an editable reading copy instead of a PDF. Status 400 stands for a
// bad request, 422 for a missing engine or failed conversion, 503 for no free place and 500 for
// trouble with files or a host that is ending.
Antwort pdf(OfficeArbeiter* office, const std::function<MotorStatus()>& status, const Anfrage& a, bool lesen,
            UmwandlungsPlaetze* plaetze) {
  if (a.methode != "POST") return fehlerText(405, "nur POST");
  const std::string typ = dokumentTyp(a);
  if (!formatOk(typ)) return falschesFormat();
  if (a.body.empty() || a.body.size() > MAX_DOKUMENT)
    return jsonFehler(400, "Die Datei ist leer oder größer als 50 MB.");
  // Declared before tmp and therefore destroyed after it: the place becomes free only once the
  // temporary folder has been dealt with.
  Platz platz;
  if (plaetze) {
    if (!plaetze->nimm()) return jsonFehler(503, UMWANDLUNG_VOLL);
    platz.p = plaetze;
  }

  const MotorStatus motoren = status ? status() : MotorStatus{};
  const std::string klasse = ersteller(typ, a.body);
  // A reading copy is chosen as if the document were of class "ms", whatever ersteller found; the
  // real class still goes out in X-Ersteller.
  MotorWahl wahl = waehleMotor(typ, lesen ? "ms" : klasse, motoren);
  if (lesen) wahl.abweichend = false;
  if (wahl.motor.empty() || !office)
    return jsonFehler(422, "Auf diesem Rechner ist kein passendes Office installiert (Microsoft Office, "
                           "LibreOffice oder OpenOffice). Bitte die PDF/A selbst speichern und mit gleichem "
                           "Namen dazulegen.");

  std::string format = "pdf";
  if (lesen) {
    // The engine "aoo" gets the OpenDocument formats as its target, the others the Microsoft ones:
    // a text document becomes odt with "aoo" and docx with "lo".
    if (wahl.motor == "aoo") format = istTabelle(typ) ? "ods" : "odt";
    else format = istTabelle(typ) ? "xlsx" : "docx";
  }

  TempOrdner tmp;
  if (auto f = plattform::neuerTempOrdner("kvx-", tmp.pfad); !f.empty())
    return jsonFehler(500, "Temporärer Ordner: " + f);
  tmp.s = &office->soffice();
  // The registration is refused when the host is ending. Returning here lets tmp remove the
  // folder, and no conversion starts.
  if (!tmp.s->ordnerAnmelden(tmp.pfad)) return jsonFehler(500, "Tarvelo wird gerade beendet.");
  const fs::path ein = tmp.pfad / ("Rechnung." + typ);
  const fs::path aus = tmp.pfad / ("Ergebnis." + format);
  if (auto r = plattform::schreibeNeu(ein, a.body, static_cast<fs::perms>(0600));
      r.schritt != plattform::NeuSchritt::ok)
    return jsonFehler(500, r.fehler);

  // An announced document: its group converts (or has converted) it on the worker already.
  std::optional<Soffice::Ergebnis> vorrat;
  // Three outcomes: no value means nothing usable was announced and the normal conversion below
  // runs; a value with an error ends the request without a second try; a value without one means
  // the result is already in aus.
  if (!lesen && (wahl.motor == "lo" || wahl.motor == "aoo"))
    vorrat = office->soffice().warteAufVorrat(wahl.motor, typ, format, a.body, aus, office->fristen.umwandeln);
  if (vorrat && !vorrat->fehler.empty()) return jsonFehler(422, vorrat->fehler);
  if (!vorrat) {
    if (auto f = office->umwandeln(wahl.motor, ein.string(), aus.string(), a.parameterWert("blatt"), format);
        !f.empty())
      return jsonFehler(422, f);
  }

  const std::string name = motorName(wahl.motor);
  // Declared after tmp, so the stream is closed before the folder is removed; Windows would refuse
  // to delete a file that is still open.
  std::ifstream datei(aus, std::ios::binary);
  std::ostringstream puffer;
  if (datei) puffer << datei.rdbuf();
  std::string bytes = puffer.str();
  // An engine may report success and still leave no usable file, so a result under 100 bytes
  // counts as none.
  if (!datei || bytes.size() < 100) return jsonFehler(500, name + " hat keine Datei erzeugt.");

  Antwort r;
  r.kopf["Content-Type"] = "application/octet-stream";
  std::string anzeige = name;
  for (auto& c : anzeige)
    if (c == ' ') c = '_';
  r.kopf["X-Motor"] = wahl.motor;
  r.kopf["X-Motor-Name"] = anzeige;
  r.kopf["X-Ersteller"] = klasse;
  r.kopf["X-Format"] = format;
  if (!lesen && wahl.abweichend) r.kopf["X-Layout"] = "abweichend";
  r.body = std::move(bytes);
  return r;
}

Antwort vorab(OfficeArbeiter* office, const std::function<MotorStatus()>& status, const Anfrage& a) {
  if (a.methode != "POST") return fehlerText(405, "nur POST");
  std::string typ = kleinAscii(a.parameterWert("typ"));
  if (typ == "docm") typ = "docx";
  if (!formatOk(typ))
    return jsonFehler(400, "Dieses Dateiformat wird nicht unterstützt. Möglich sind .docx, .doc, .odt, .rtf, "
                           ".xlsx, .xls und .ods.");
  if (a.body.empty() || a.body.size() > MAX_DOKUMENT)
    return jsonFehler(400, "Die Datei ist leer oder größer als 50 MB.");
  // The same choice as the conversion will make; Word and Excel keep their one instance anyway.
  const MotorStatus motoren = status ? status() : MotorStatus{};
  MotorWahl wahl = waehleMotor(typ, ersteller(typ, a.body), motoren);
  // Word and Excel: the coming documents of the run share one instance.
  if (office && (wahl.motor == "word" || wahl.motor == "excel")) office->halten(std::chrono::seconds(60));
  // The tests run left to right, so vormerken is reached only with a worker and a soffice engine.
  // For Word, Excel or no engine the answer is still 200, with vorgemerkt false.
  bool gemerkt = office && (wahl.motor == "lo" || wahl.motor == "aoo") &&
                 office->soffice().vormerken(wahl.motor, typ, a.body, "pdf", a.parameterWert("weitere") == "1");
  return jsonAntwort(200, {{"vorgemerkt", gemerkt}});
}

Antwort vorabRoute(Dienst& d, const Anfrage& a) {
  return vorab(d.office.get(), [&d] { return d.officeStatus(); }, a);
}

Antwort pdfRoute(Dienst& d, const Anfrage& a) {
  return pdf(d.office.get(), [&d] { return d.officeStatus(); }, a, false, &umwandlungsPlaetze());
}

Antwort lesekopieRoute(Dienst& d, const Anfrage& a) {
  return pdf(d.office.get(), [&d] { return d.officeStatus(); }, a, true, &umwandlungsPlaetze());
}

void officeAnbindenMit(Dienst& d, std::shared_ptr<ComFabrik> com, std::shared_ptr<Soffice> soffice) {
  // com is moved, but soffice is copied because its callback is set below.
  d.office = std::make_shared<OfficeArbeiter>(std::move(com), soffice);
  // The callbacks hold the worker weakly. The one stored in soffice would otherwise keep alive the
  // worker that was built with that same soffice, and neither might ever be freed.
  std::weak_ptr<OfficeArbeiter> w = d.office;
  // Announced documents are converted in the background as a group, once the
  // last of the announcements that arrive together is there.
  soffice->gruppeAnstossen = [w] {
    // The wait runs on a thread of its own so the announcing request is not held up. The worker is
    // locked again after the wait, since the inner block gave up its reference and the service may
    // have dropped it meanwhile.
    std::thread([w] {
      {
        auto o = w.lock();
        if (!o) return;
        o->soffice().warteAufLetzte(std::chrono::seconds(1));
      }
      auto o = w.lock();
      if (!o) return;
      Auftrag job;
      job.gruppen = true;
      // A group holds several documents, hence eight times the limit of a single conversion: 60 s
      // would become 480 s. If the job fails, the runner is told that this start is over.
      if (!o->senden(o->fristen.umwandeln * 8, std::move(job)).err.empty()) o->soffice().anstossVorbei();
    }).detach();
  };
  d.anbindung.officeProbe = [w] {
    auto o = w.lock();
    return o ? o->verfuegbar() : MotorStatus{};
  };
  d.anbindung.officeBeschaeftigt = [w] {
    auto o = w.lock();
    return o && o->beschaeftigt();
  };
  d.anbindung.umwandlungLaeuft = [w] {
    auto o = w.lock();
    // Both tests are needed: a request holds a place before its job reaches the worker, and a
    // background group keeps the worker busy without holding any place.
    return umwandlungsPlaetze().belegt() > 0 || (o && o->beschaeftigt());
  };
  d.anbindung.sofficeAbbrechen = [w] {
    if (auto o = w.lock()) {
      o->soffice().abbrechen();
      o->loslassen(std::chrono::seconds(5));
    }
  };
}

void officeAnbinden(Dienst& d) {
  // The empty deleter is required because comFabrik returns a reference to an object the platform
  // owns, which the shared pointer must not delete.
  std::shared_ptr<ComFabrik> com(&plattform::comFabrik(), [](ComFabrik*) {});
  officeAnbindenMit(d, com, std::make_shared<Soffice>(d.datenOrdner));
}

}  // namespace tarvelo
