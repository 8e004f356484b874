/*
 * Turns three kinds of request (error report, feedback, recommendation) into a mail draft the user
 * sends. The two POST routes check their JSON first and answer 400 without any draft if a field is
 * out of range. Each kind then hands its mail to entwurf(), where an empty result means the
 * Outlook draft exists. Any error text leads to the second way instead: a percent-encoded mailto
 * address for the default mail program, with the error noted in the log. A mailto address carries
 * no files here, so the error report also keeps its attachments in a folder and shows it to the
 * user.
 */
#include "service/mail.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "filing/ablage.h"
#include "office/arbeiter.h"
#include "platform/plattform.h"
#include "start/dienst.h"
#include "start/protokoll.h"

#ifndef TARVELO_BERICHT_AN
#error "TARVELO_BERICHT_AN fehlt (CMake-Cache-Variable)"
#endif

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

// Same number as BERICHT in routen.cpp, so change both together. Base64 grows data by a third: 80
// MiB of body holds at most 60 MiB of decoded attachments, shared by up to three files.
constexpr std::size_t MAX_BERICHT = 83886080;  // 80 MiB
// Measured after decoding; a file of this size takes about 67 MiB of the request as base64.
constexpr std::size_t MAX_ANHANG = 52428800;   // 50 MiB
constexpr std::size_t MAX_FEEDBACK = 65536;

const char* OHNE_OUTLOOK = "Outlook (Desktop) ist auf diesem Rechner nicht verfügbar.";

// Space and the bytes 9 to 13 (tab to carriage return). Bytes of multi-byte UTF-8 characters are
// all 128 or above, so none of them is ever taken for white space.
bool istWeiss(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trimme(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && istWeiss(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && istWeiss(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Standard base64 with padding; nothing on any other character.
std::optional<std::string> base64(const std::string& s) {
  // Unpadded text is refused here, and a line break fails later in wert(). An empty string passes
  // and gives an empty result, so callers that need content must check for it.
  if (s.size() % 4 != 0) return std::nullopt;
  auto wert = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string r;
  r.reserve(s.size() / 4 * 3);
  for (std::size_t i = 0; i < s.size(); i += 4) {
    int v[4];
    int fuell = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s[i + static_cast<std::size_t>(k)];
      // Padding counts only as the third or fourth character of the last group; anywhere else '='
      // falls through to wert() and is refused. The zero keeps the shifts below valid, and fuell
      // drops the bytes it stands for.
      if (c == '=' && i + 4 == s.size() && k >= 2) {
        v[k] = 0;
        ++fuell;
        continue;
      }
      if (fuell) return std::nullopt;  // data after padding
      v[k] = wert(c);
      if (v[k] < 0) return std::nullopt;
    }
    // Four 6-bit values make 24 bits, or three bytes. "TQ==" gives 19 and 16 with fuell 2, so only
    // the top byte, 77 ('M'), is kept; "TWE=" has fuell 1 and gives the two bytes "Ma".
    unsigned n = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
    r.push_back(static_cast<char>((n >> 16) & 0xFF));
    if (fuell < 2) r.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (fuell < 1) r.push_back(static_cast<char>(n & 0xFF));
  }
  return r;
}

// The Office worker's answer to a mail job; an error means no draft.
std::string entwurf(Dienst& d, MailAuftrag mail) {
  // Without an Office worker the caller gets an ordinary error text, so it takes the same mailto
  // path as after a failed job.
  if (!d.office) return OHNE_OUTLOOK;
  Auftrag job;
  job.mail = std::make_shared<MailAuftrag>(std::move(mail));
  return d.office->senden(d.office->fristen.mail, std::move(job)).err;
}

}  // namespace

// The direct call is used only when there is no filing record at all. A record whose
// oeffneStandard is empty makes this do nothing, so a test can leave it unset without a mail
// program starting. The two functions below follow the same pattern.
void dienstOeffne(Dienst& d, const std::string& adresse) {
  if (d.ablage && d.ablage->welt.oeffneStandard) d.ablage->welt.oeffneStandard(adresse);
  else if (!d.ablage) oeffneStandard(adresse);
}

void dienstZeige(Dienst& d, const std::string& ordner) {
  if (d.ablage && d.ablage->welt.zeigeOrdner) d.ablage->welt.zeigeOrdner(ordner);
  else if (!d.ablage) plattform::zeigeOrdner(ordner);
}

void dienstLog(Dienst& d, const std::string& text) {
  if (d.ablage && d.ablage->welt.protokoll) d.ablage->welt.protokoll(text);
  else if (!d.ablage) protokoll(text);
}

namespace {

// Subject and body are escaped, since a raw '&' or '#' would end the field early. The address goes
// in as it is and must already be fit for a URL.
std::string mailto(const std::string& an, const std::string& betreff, const std::string& text) {
  return "mailto:" + an + "?subject=" + mailEscape(betreff) + "&body=" + mailEscape(text);
}

// Local time as a folder name, such as "2031-04-09 08-05-07". Hyphens stand in for colons, which
// Windows does not allow in file names; the zero padding makes the names sort by time.
std::string zeitName() {
  std::tm t = plattform::lokaleZeit(std::chrono::system_clock::now());
  char puffer[96];
  std::snprintf(puffer, sizeof puffer, "%04d-%02d-%02d %02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return puffer;
}

// Moves the report's temporary folder to OUTPUT\Fehlerberichte\<time>; the
// folder where the files are in the end.
fs::path berichtOrdner(Dienst& d, const fs::path& tmp) {
  // Every failure in this function returns tmp, so the caller always gets a folder it can show,
  // and the files are never given up before they have arrived elsewhere.
  if (!d.ablage) return tmp;
  fs::path aus;
  {
    // The lock covers only the readiness check and reading the output path; the slower file work
    // below runs without it.
    std::lock_guard<std::mutex> sperre(d.ablage->mu);
    if (!d.ablage->bereitGesperrt().fehler.empty()) return tmp;
    aus = d.ablage->ausGesperrt();
  }
  fs::path berichte = aus / "Fehlerberichte";
  if (!plattform::legeOrdnerAn(berichte, static_cast<fs::perms>(0755)).empty()) return tmp;
  // Only a real folder: a link would carry the report out of OUTPUT.
  if (!plattform::untersuche(berichte, false).ordner) return tmp;
  fs::path ziel = berichte / zeitName();
  // A rename moves the whole folder in one step, so no half-filled report folder can appear at the
  // target.
  if (plattform::umbenenneOhneErsetzen(tmp, ziel, true).empty()) {
    std::error_code ec;
    fs::permissions(ziel, static_cast<fs::perms>(0755), ec);
    return ziel;
  }
  // Another file system: copy every file, and keep the temporary folder
  // unless all of them arrived.
  std::error_code ec;
  // create_directory returns false for a folder that already exists, for instance from a report in
  // the same second. Two reports are therefore never mixed, and this one stays in tmp.
  if (!fs::create_directory(ziel, ec) || ec) return tmp;
  fs::permissions(ziel, static_cast<fs::perms>(0755), ec);
  for (fs::directory_iterator it(tmp, ec), ende; !ec && it != ende; it.increment(ec)) {
    if (!plattform::kopiereNeu(it->path(), ziel / it->path().filename(), static_cast<fs::perms>(0600)).empty()) {
      fs::remove_all(ziel, ec);
      return tmp;
    }
  }
  // The loop also ends when reading the folder fails. Without this check a partial copy would
  // count as complete and tmp would be deleted.
  if (ec) {
    fs::remove_all(ziel, ec);
    return tmp;
  }
  fs::remove_all(tmp, ec);
  return ziel;
}

// Deletes the temporary folder on every return path, including refused attachments, unless
// behalten is set. The error_code form keeps the destructor from throwing.
struct TempBericht {
  fs::path pfad;
  bool behalten = false;
  ~TempBericht() {
    if (!pfad.empty() && !behalten) {
      std::error_code ec;
      fs::remove_all(pfad, ec);
    }
  }
};

}  // namespace

std::string berichtEmpfaenger() { return TARVELO_BERICHT_AN; }

std::string downloadSeite(const std::string& sprache) {
  return sprache == "en" ? TARVELO_DOWNLOAD_EN : TARVELO_DOWNLOAD_DE;
}

// Works byte by byte, so "ü" becomes "%C3%BC" and a space "%20", not "+". The loop variable must
// be unsigned: a negative char would index outside HEX.
std::string mailEscape(std::string_view text) {
  static const char* HEX = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : text) {
    bool bleibt = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.' || c == '~';
    if (bleibt) {
      r.push_back(static_cast<char>(c));
    } else {
      r.push_back('%');
      r.push_back(HEX[c >> 4]);
      r.push_back(HEX[c & 15]);
    }
  }
  return r;
}

// Steps back while the first byte left out is a continuation byte (10xxxxxx). For "aü" and n = 2
// that byte is the second half of "ü", so the cut moves to 1 and "a" remains.
std::string kuerzeUtf8(std::string_view text, std::size_t n) {
  if (text.size() <= n) return std::string(text);
  std::size_t ende = n;
  while (ende > 0 && (static_cast<unsigned char>(text[ende]) & 0xC0) == 0x80) --ende;
  return std::string(text.substr(0, ende));
}

Antwort fehlerberichtRoute(Dienst& d, const Anfrage& a) {
  if (a.methode != "POST") return fehlerText(405, "nur POST");
  const char* ungueltig = "Ungültiger Fehlerbericht.";
  if (a.body.size() > MAX_BERICHT) return jsonFehler(400, ungueltig);
  // With exceptions off, broken JSON gives a discarded value. The object check must come before
  // value(), which throws on any other type.
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return jsonFehler(400, ungueltig);
  // The default is null, so a missing subject fails the string check below, while text and
  // attachments may be missing.
  auto betreffJ = j.value("betreff", nlohmann::json());
  auto textJ = j.value("text", nlohmann::json(""));
  auto anhaengeJ = j.value("anhaenge", nlohmann::json::array());
  if (!betreffJ.is_string() || !textJ.is_string() || !(anhaengeJ.is_array() || anhaengeJ.is_null()))
    return jsonFehler(400, ungueltig);
  if (anhaengeJ.is_null()) anhaengeJ = nlohmann::json::array();
  const std::string betreff = trimme(betreffJ.get<std::string>());
  const std::string text = textJ.get<std::string>();
  if (betreff.empty() || betreff.size() > 200 || text.size() > 20000 || anhaengeJ.size() > 3)
    return jsonFehler(400, ungueltig);

  TempBericht tmp;
  if (auto f = plattform::neuerTempOrdner("kvx-bericht-", tmp.pfad); !f.empty()) return jsonFehler(500, f);

  std::vector<std::string> dateien;
  for (const auto& anhang : anhaengeJ) {
    std::string name, b64;
    if (anhang.is_object()) {
      if (auto n = anhang.find("name"); n != anhang.end() && n->is_string()) name = n->get<std::string>();
      if (auto b = anhang.find("b64"); b != anhang.end() && b->is_string()) b64 = b->get<std::string>();
    }
    // An entry that is no object, or lacks a field, leaves the strings empty and is refused below.
    // The name must pass sichererName() before it is joined to the folder path.
    auto bytes = base64(b64);
    if (!sichererName(name) || !bytes || bytes->empty() || bytes->size() > MAX_ANHANG)
      return jsonFehler(400, "Ungültiger Anhang: " + name);
    fs::path datei = tmp.pfad / name;
    auto r = plattform::schreibeNeu(datei, *bytes, static_cast<fs::perms>(0600));
    if (r.schritt != plattform::NeuSchritt::ok) return jsonFehler(500, r.fehler);
    dateien.push_back(datei.string());
  }

  const std::string an = berichtEmpfaenger();
  // The draft gets the full text and the paths of files in the temporary folder. On success that
  // folder goes when this function returns.
  std::string fehler = entwurf(d, {an, betreff, text, dateien});
  if (fehler.empty()) {
    dienstLog(d, "Fehlerbericht als Outlook-Entwurf angelegt");
    return jsonAntwort(200, {{"weg", "outlook"}, {"an", an}});
  }

  // Set before the move, because berichtOrdner() may hand back this very folder, and the user
  // still has to attach the files from it.
  tmp.behalten = true;
  fs::path ordner = berichtOrdner(d, tmp.pfad);
  std::string koerper = kuerzeUtf8(text, 1500);
  if (text.size() > 1500) koerper += "\n…";
  koerper += "\n\nBitte die Dateien aus diesem Ordner anhängen:\n" + ordner.string();
  dienstOeffne(d, mailto(an, betreff, koerper));
  dienstZeige(d, ordner.string());
  dienstLog(d, "Fehlerbericht: kein Outlook (" + fehler + ") – Standard-Mailprogramm geöffnet");
  return jsonAntwort(200, {{"weg", "mailto"}, {"an", an}, {"ordner", ordner.string()}});
}

Antwort feedbackRoute(Dienst& d, const Anfrage& a) {
  if (a.methode != "POST") return fehlerText(405, "nur POST");
  const char* ungueltig = "Ungültige Nachricht.";
  if (a.body.size() > MAX_FEEDBACK) return jsonFehler(400, ungueltig);
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return jsonFehler(400, ungueltig);
  auto betreffJ = j.value("betreff", nlohmann::json(""));
  auto textJ = j.value("text", nlohmann::json(""));
  if (!betreffJ.is_string() || !textJ.is_string()) return jsonFehler(400, ungueltig);

  std::string betreff;
  // Splits the subject at white space and joins the words with single spaces, so " a \r\n b "
  // becomes "a b". This also keeps line breaks out of the subject line.
  for (const auto& teil : [&] {
         std::vector<std::string> w;
         std::string wort;
         for (char c : betreffJ.get<std::string>()) {
           if (istWeiss(static_cast<unsigned char>(c))) {
             if (!wort.empty()) w.push_back(std::move(wort));
             wort.clear();
           } else {
             wort.push_back(c);
           }
         }
         if (!wort.empty()) w.push_back(wort);
         return w;
       }())
    betreff += (betreff.empty() ? "" : " ") + teil;
  const std::string text = textJ.get<std::string>();
  if (betreff.empty() || betreff.size() > 300 || trimme(text).empty() || text.size() > 12000)
    return jsonFehler(400, ungueltig);

  // Two passes bring line ends to CRLF: first "\r\n" shrinks to "\n", then every "\n" grows to
  // "\r\n". "a\r\nb\nc" becomes "a\r\nb\r\nc"; replacing in one pass would double the existing
  // "\r".
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf.push_back(text[i]);
  }
  std::string koerper;
  for (char c : lf) {
    if (c == '\n') koerper += "\r\n";
    else koerper.push_back(c);
  }

  const std::string an = berichtEmpfaenger();
  std::string fehler = entwurf(d, {an, betreff, koerper, {}});
  if (fehler.empty()) {
    dienstLog(d, "Feedback: Outlook-Entwurf an " + an + " angelegt");
    return jsonAntwort(200, {{"weg", "outlook"}});
  }
  dienstOeffne(d, mailto(an, betreff, koerper));
  dienstLog(d, "Feedback: kein Outlook (" + fehler + ") – Standard-Mailprogramm geöffnet");
  return jsonAntwort(200, {{"weg", "mailto"}});
}

// Needs no length checks or line end conversion, as both texts are fixed and already use CRLF. The
// recipient stays empty for the user to fill in, and any language other than "en" gets German.
Antwort weitergeben(Dienst& d, const std::string& sprache) {
  std::string betreff, text;
  if (sprache == "en") {
    betreff = "Tip: Tarvelo – free e-invoicing tool by VANDREL GmbH";
    text = "Hello,\r\n\r\n"
           "I use Tarvelo, a free tool by VANDREL GmbH for e-invoices (ZUGFeRD and XRechnung). It turns "
           "Word, Excel, LibreOffice and OpenOffice invoices into valid e-invoices, runs offline on Windows, "
           "needs no installation and speaks German and English.\r\n\r\n"
           "Download and information:\r\n" + downloadSeite("en") + "\r\n\r\nBest regards\r\n";
  } else {
    betreff = "Tipp: Tarvelo – kostenlos von der VANDREL GmbH";
    text = "Hallo,\r\n\r\n"
           "ich nutze Tarvelo, ein kostenloses Werkzeug der VANDREL GmbH für E-Rechnungen (ZUGFeRD und "
           "XRechnung). Es macht aus Rechnungen aus Word, Excel, LibreOffice und OpenOffice gültige "
           "E-Rechnungen, läuft offline unter Windows, braucht keine Installation und gibt es auf Deutsch "
           "und Englisch.\r\n\r\n"
           "Download und Informationen:\r\n" + downloadSeite("de") + "\r\n\r\nViele Grüße\r\n";
  }
  std::string fehler = entwurf(d, {"", betreff, text, {}});
  if (fehler.empty()) {
    dienstLog(d, "Weitergeben: Outlook-Entwurf angelegt");
    return jsonAntwort(200, {{"weg", "outlook"}});
  }
  dienstOeffne(d, "mailto:?subject=" + mailEscape(betreff) + "&body=" + mailEscape(text));
  dienstLog(d, "Weitergeben: kein Outlook (" + fehler + ") – Standard-Mailprogramm geöffnet");
  return jsonAntwort(200, {{"weg", "mailto"}});
}

}  // namespace tarvelo
