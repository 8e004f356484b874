/*
 * Answers the accessories request: it writes embedded files into the user's folders, or hands over
 * to the download page or the mail. The field "was" of the JSON body picks the branch. Each
 * writing branch sets a target folder in one result object, which then creates the files one after
 * another and sorts their names into new and already present. The first error ends the writing and
 * becomes the answer; files written before it stay on disk.
 */
#include "service/zubehoer.h"

#include <cstring>

#include "filing/ablage.h"
#include "platform/plattform.h"
#include "service/eingebettet.h"
#include "service/mail.h"
#include "service/seite.h"
#include "start/dienst.h"

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_ANFRAGE = 4096;
constexpr const char* BEISPIEL = "zubehoer/Beispiel/";
constexpr const char* MAKRO = "zubehoer/Word-Makro/Rechnung_als_PDFA.bas";

// The two sample invoices "beispiele" copies into INPUT.
constexpr const char* BEISPIEL_RECHNUNGEN[] = {"Musterrechnung_2026-0042.docx", "Musterrechnung_2026-0046.xlsx"};

// The view points at the embedded bytes and copies nothing; a null entry gives an empty view.
std::string_view bytesVon(const EingebetteteDatei* e) {
  return e ? std::string_view(reinterpret_cast<const char*>(e->daten), e->laenge) : std::string_view();
}

// Every embedded file below "zubehoer/Beispiel/" in name order (the table is
// generated sorted, but the order is the promise, so it is made here).
std::vector<const EingebetteteDatei*> beispielDateien() {
  std::vector<const EingebetteteDatei*> r;
  // The table ends at an entry whose data pointer is null. The second search starts behind the
  // prefix and drops names with a further slash: "zubehoer/Beispiel/a.txt" is kept,
  // "zubehoer/Beispiel/x/a.txt" is not. What follows the prefix is therefore a plain file name.
  for (const EingebetteteDatei* e = alleEingebettet(); e && e->daten; ++e)
    if (e->name.substr(0, std::strlen(BEISPIEL)) == BEISPIEL &&
        e->name.find('/', std::strlen(BEISPIEL)) == std::string_view::npos)
      r.push_back(e);
  std::sort(r.begin(), r.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return r;
}

}  // namespace

std::string ZubehoerErgebnis::ablegen(const fs::path& unter, const std::string& name, std::string_view bytes) {
  // An empty `unter` adds no folder level, so the file lands directly in `ordner`.
  fs::path ziel = ordner / unter;
  if (auto f = plattform::legeOrdnerAn(ziel, static_cast<fs::perms>(0755)); !f.empty()) return f;
  auto r = plattform::schreibeNeu(ziel / name, bytes, static_cast<fs::perms>(0644));
  switch (r.schritt) {
    case plattform::NeuSchritt::ok:
      neu.push_back(name);
      return {};
    // An existing file counts as success, so a repeated request does not fail but reports the name
    // as present.
    case plattform::NeuSchritt::gibtEs:
      vorhanden.push_back(name);
      return {};
    default:
      // Callers read an empty text as success, so a failure without a message needs a substitute
      // text.
      return r.fehler.empty() ? std::string("unbekannter Fehler") : r.fehler;
  }
}

nlohmann::json ZubehoerErgebnis::alsJson() const {
  // An empty list goes out as JSON null, not as [].
  auto liste = [](const std::vector<std::string>& v) { return v.empty() ? nlohmann::json() : nlohmann::json(v); };
  nlohmann::json j = nlohmann::json::object();
  j["ordner"] = ordner.string();
  j["neu"] = liste(neu);
  j["vorhanden"] = liste(vorhanden);
  return j;
}

Antwort zubehoerRoute(Dienst& d, const Anfrage& a) {
  if (a.methode != "POST") return fehlerText(405, "nur POST");
  if (a.body.size() > MAX_ANFRAGE) return jsonFehler(400, "Ungültige Anfrage.");
  // With exceptions switched off, broken JSON comes back as a discarded value instead of a throw.
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return jsonFehler(400, "Ungültige Anfrage.");
  // A missing field and one that is not a string both read as empty text.
  auto textVon = [&](const char* k) {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string was = textVon("was");
  const std::string sprache = textVon("sprache");

  if (was == "seite") {
    const std::string adresse = downloadSeite(sprache);
    dienstOeffne(d, adresse);
    dienstLog(d, "Download-Seite im Browser geöffnet");
    return jsonAntwort(200, {{"adresse", adresse}});
  }
  if (was == "weitergeben") return weitergeben(d, sprache);

  // Only the branches below write files, so the two above work even without a usable filing
  // folder.
  if (!d.ablage) return jsonFehler(500, KEINE_BASIS);
  PfadFehler basis = d.ablage->bereit();
  if (!basis.fehler.empty()) return jsonFehler(500, basis.fehler);

  ZubehoerErgebnis erg;
  std::string fehler;
  if (was == "makro") {
    erg.ordner = fs::path(basis.pfad) / "Zubehör" / "Word-Makro";
    fehler = erg.ablegen("", "Rechnung_als_PDFA.bas", bytesVon(eingebettet(MAKRO)));
  } else if (was == "browser") {
    erg.ordner = fs::path(basis.pfad) / "Zubehör" / "Browser-Fassung";
    // The page as embedded: its policy still allows no request at all.
    const std::pair<const char*, std::string> AUSGABE[] = {
        {"Tarvelo.html", std::string(bytesVon(eingebettet("Tarvelo.html")))},
        {"Anleitung.html", eingebetteterText("texte/Anleitung.html")},
        {"LIZENZ.txt", d.bedingungen.roh},
        {"LIESMICH.txt", eingebetteterText("texte/LIESMICH.txt")},
        {"Anleitung-en.html", eingebetteterText("texte/Anleitung-en.html")},
        {"LIZENZ-EN.txt", d.bedingungen.rohEn},
        {"README.txt", eingebetteterText("texte/README.txt")},
    };
    // After the first error the loop runs on but writes nothing more, so that error is the one
    // reported.
    for (const auto& [name, bytes] : AUSGABE)
      if (fehler.empty()) fehler = erg.ablegen("", name, bytes);
    for (const EingebetteteDatei* e : beispielDateien()) {
      if (!fehler.empty()) break;
      fehler = erg.ablegen("Beispiel", std::string(e->name.substr(std::strlen(BEISPIEL))), bytesVon(e));
    }
  } else if (was == "beispiele") {
    erg.ordner = d.ablage->in();
    for (const char* name : BEISPIEL_RECHNUNGEN) {
      if (!fehler.empty()) break;
      fehler = erg.ablegen("", name, bytesVon(eingebettet(std::string(BEISPIEL) + name)));
    }
  } else {
    return jsonFehler(400, "Unbekanntes Zubehör.");
  }
  if (!fehler.empty()) return jsonFehler(500, "Konnte nicht abgelegt werden: " + fehler);

  if (was != "beispiele") dienstZeige(d, erg.ordner.string());
  dienstLog(d, "Zubehör „" + was + "“ abgelegt: " + std::to_string(erg.neu.size()) + " neu, " +
                   std::to_string(erg.vorhanden.size()) + " schon vorhanden");
  return jsonAntwort(200, erg.alsJson());
}

}  // namespace tarvelo
