/*
 * Decides which office program should convert a document. The class of program that wrote it,
 * "ms", "lo" or "aoo", is read from traces in the file's bytes, and waehleMotor then takes the
 * first available engine from an order that favours this class. For zipped formats, a small reader
 * locates one member through the central directory and unpacks at most 1 MiB of it. Content that
 * cannot be read leads to an empty class rather than an error, and the file type then sets the
 * order.
 */
#include "office/motor.h"
#include "start/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace tarvelo {

namespace {

constexpr std::size_t MIB = 1048576;

// Without the casts, bytes from 0x80 up would be sign-extended where char is signed. The bytes 34
// 12 give 0x1234. The caller must make sure that pos + 1 lies inside b, and for le32 that pos + 3
// does.
uint32_t le16(std::string_view b, std::size_t pos) {
  return static_cast<unsigned char>(b[pos]) | (static_cast<unsigned char>(b[pos + 1]) << 8);
}

uint32_t le32(std::string_view b, std::size_t pos) {
  return le16(b, pos) | (le16(b, pos + 2) << 16);
}

// Unpacks raw deflate data up to grenze bytes. The negative window size tells zlib that there is
// no zlib header, as is the case inside a ZIP.
std::optional<std::string> entpacke(std::string_view roh, std::size_t grenze) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  std::string aus(grenze, '\0');
  // The const_cast is needed for zlib's interface; inflate does not write to its input.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(roh.data()));
  z.avail_in = static_cast<uInt>(roh.size());
  z.next_out = reinterpret_cast<Bytef*>(aus.data());
  z.avail_out = static_cast<uInt>(grenze);
  // One call has to do everything, as the buffer already has its final size. Input that breaks off
  // while there is still room in the buffer gives Z_BUF_ERROR with avail_out above 0 and is
  // rejected.
  int rc = inflate(&z, Z_FINISH);
  std::size_t erhalten = grenze - z.avail_out;
  inflateEnd(&z);
  // A full buffer means the member is larger than the limit: keep its start.
  if (rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_out == 0) && rc != Z_OK) return std::nullopt;
  aus.resize(erhalten);
  return aus;
}

// Text between the first <tag> and the next </tag>, letter case ignored:
// what "(?is)<tag>(.*?)</tag>" yields, without a backtracking regex engine
// running over a megabyte of member text.
std::optional<std::string> zwischenTags(std::string_view text, std::string_view tag) {
  // The search runs on the lower-case copy but the result is cut from the original, so kleinAscii
  // must keep every position. For "<Application>" the text starts 13 characters after the match. A
  // tag with attributes is not found, because ">" has to follow the name directly.
  std::string k = kleinAscii(text);
  // Built step by step: GCC 12 warns falsely (-Wrestrict) on "<" + text + ">".
  const std::string name = kleinAscii(tag);
  std::string auf = "<", zu = "</";
  auf.append(name).push_back('>');
  zu.append(name).push_back('>');
  auto a = k.find(auf);
  if (a == std::string::npos) return std::nullopt;
  auto b = k.find(zu, a + auf.size());
  if (b == std::string::npos) return std::nullopt;
  return std::string(text.substr(a + auf.size(), b - a - auf.size()));
}

}  // namespace

std::string motorName(std::string_view motor) {
  if (motor == "word") return "Microsoft Word";
  if (motor == "excel") return "Microsoft Excel";
  if (motor == "lo") return "LibreOffice";
  if (motor == "aoo") return "OpenOffice";
  return {};
}

std::string motorKlasse(std::string_view motor) {
  if (motor == "word" || motor == "excel") return "ms";
  if (motor == "lo") return "lo";
  if (motor == "aoo") return "aoo";
  return {};
}

bool istTabelle(std::string_view typ) {
  return typ == "xlsx" || typ == "xlsm" || typ == "xls" || typ == "ods";
}

bool formatOk(std::string_view typ) {
  return istTabelle(typ) || typ == "docx" || typ == "doc" || typ == "odt" || typ == "rtf";
}

std::optional<std::string> zipDatei(std::string_view b, std::string_view name) {
  // End of central directory: 22 bytes plus a comment of up to 65535.
  if (b.size() < 22) return std::nullopt;
  std::size_t ende = std::string_view::npos;
  // Lowest position where the end record can start. In a file of 100000 bytes that is 34443, and
  // the scan runs down to it from 99978. A file of exactly 22 bytes has just position 0 tested.
  std::size_t unten = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
  for (std::size_t i = b.size() - 22 + 1; i-- > unten;) {
    if (le32(b, i) == 0x06054b50) {
      ende = i;
      break;
    }
  }
  if (ende == std::string_view::npos) return std::nullopt;
  uint32_t eintraege = le16(b, ende + 10);
  std::size_t pos = le32(b, ende + 16);
  for (uint32_t n = 0; n < eintraege; ++n) {
    // A directory entry has 46 fixed bytes before its name. A broken one ends the search, since
    // the place of the next entry depends on its lengths.
    if (pos + 46 > b.size() || le32(b, pos) != 0x02014b50) return std::nullopt;
    uint32_t methode = le16(b, pos + 10);
    std::size_t gepackt = le32(b, pos + 20);
    std::size_t nameLaenge = le16(b, pos + 28), extra = le16(b, pos + 30), kommentar = le16(b, pos + 32);
    std::size_t lokal = le32(b, pos + 42);
    if (pos + 46 + nameLaenge > b.size()) return std::nullopt;
    std::string_view eintrag = b.substr(pos + 46, nameLaenge);
    if (eintrag == name) {
      if (lokal + 30 > b.size() || le32(b, lokal) != 0x04034b50) return std::nullopt;
      // The local header has its own name and extra lengths, which can differ from those in the
      // directory, so the start of the data must be worked out from here.
      std::size_t daten = lokal + 30 + le16(b, lokal + 26) + le16(b, lokal + 28);
      // The first test keeps the subtraction in the second from wrapping around.
      if (daten > b.size() || gepackt > b.size() - daten) return std::nullopt;
      std::string_view roh = b.substr(daten, gepackt);
      // Method 0 is stored and 8 is deflate; a member packed in another way counts as unreadable.
      if (methode == 0) return std::string(roh.substr(0, std::min(roh.size(), MIB)));
      if (methode == 8) return entpacke(roh, MIB);
      return std::nullopt;
    }
    pos += 46 + nameLaenge + extra + kommentar;
  }
  return std::nullopt;
}

// Right for ASCII input only, because each byte just gets a zero byte after it: "Lo" becomes 4C 00
// 6F 00.
std::string utf16le(std::string_view text) {
  std::string r;
  r.reserve(text.size() * 2);
  for (char c : text) {
    r.push_back(c);
    r.push_back('\0');
  }
  return r;
}

// The order matters for a text that names several products: one with both LibreOffice and
// Microsoft is classed as "lo".
std::string einordnen(std::string_view text) {
  std::string k = kleinAscii(text);
  if (k.find("libreoffice") != std::string::npos || k.find("collabora") != std::string::npos) return "lo";
  if (k.find("openoffice") != std::string::npos) return "aoo";
  if (k.find("microsoft") != std::string::npos) return "ms";
  return {};
}

std::string ersteller(std::string_view typ, std::string_view bytes) {
  if (typ == "docx" || typ == "xlsx" || typ == "xlsm") {
    auto app = zipDatei(bytes, "docProps/app.xml");
    if (!app) return {};
    auto text = zwischenTags(*app, "Application");
    return text ? einordnen(*text) : std::string{};
  }
  if (typ == "odt" || typ == "ods") {
    auto meta = zipDatei(bytes, "meta.xml");
    if (!meta) return {};
    auto text = zwischenTags(*meta, "meta:generator");
    return text ? einordnen(*text) : std::string{};
  }
  if (typ == "rtf") {
    std::string_view kopf = bytes.substr(0, std::min(bytes.size(), MIB));
    auto pos = kopf.find("\\*\\generator");
    if (pos == std::string_view::npos) return {};
    // Looks at no more than 120 bytes from the marker on, 12 of them the marker itself, so that
    // product names in the document's text are not mistaken for the generator.
    return einordnen(kopf.substr(pos, std::min<std::size_t>(120, kopf.size() - pos)));
  }
  if (typ == "doc" || typ == "xls") {
    // These binary formats are not parsed; the whole file is searched for the name in single-byte
    // and in UTF-16 form. Without a match the class stays empty, and waehleMotor then puts the
    // Microsoft program first anyway.
    for (auto [wort, klasse] : {std::pair{"LibreOffice", "lo"}, std::pair{"OpenOffice", "aoo"}}) {
      if (bytes.find(wort) != std::string_view::npos) return klasse;
      if (bytes.find(utf16le(wort)) != std::string_view::npos) return klasse;
    }
    return {};
  }
  return {};
}

// The second value tells whether the chosen engine belongs to another class than the document. For
// "xlsx" with class "lo" and just Excel available, the order is lo, aoo, excel and the result is
// {"excel", true}. With an empty class it is false.
MotorWahl waehleMotor(std::string_view typ, std::string_view klasse, const MotorStatus& status) {
  const std::string ms = istTabelle(typ) ? "excel" : "word";
  std::vector<std::string> folge;
  if (klasse == "lo") folge = {"lo", "aoo", ms};
  else if (klasse == "aoo") folge = {"aoo", "lo", ms};
  else if (klasse == "ms") folge = {ms, "lo", "aoo"};
  else if (typ == "odt" || typ == "ods") folge = {"lo", "aoo", ms};
  else folge = {ms, "lo", "aoo"};
  for (const auto& m : folge) {
    auto it = status.find(m);
    if (it != status.end() && it->second) {
      return {m, !klasse.empty() && motorKlasse(m) != klasse};
    }
  }
  // No engine in the order is available, so the caller gets a default-constructed choice.
  return {};
}

}  // namespace tarvelo
