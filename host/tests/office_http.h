/*
 * Runs the service inside the test process behind a loopback port, and builds small Office,
 * OpenDocument and RTF files as byte strings to send to it. The host takes its port on
 * construction but serves requests only after starte(), so a test can still adjust the service
 * through d() in between. The post and get helpers open a fresh client for each call and build the
 * path from the service's current token. The ZIP-based builders assemble their XML parts as
 * strings and pass them to one shared archive writer, while RTF is returned as plain text. Text
 * arguments are inserted verbatim, so they must already be valid for the target format.
 */
#pragma once
// A real host service on a free loopback port for tests that go through the
// HTTP server and the dispatcher, plus small fixture builders (a ZIP writer
// for minimal Office and OpenDocument files).
#include <httplib.h>
#include <zlib.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "helfer/helfer.h"
#include "service/http.h"

namespace tarvelo::test {

// The service with consent given, served on a port of its own; requests
// carry the exact Host header the dispatcher expects.
struct TestHost {
  // aufbau is built from the data directory before this body runs. The port is taken here, but
  // nothing is served until starte().
  explicit TestHost(const fs::path& daten) : aufbau(daten) {
    aufbau.dienst->zust.setze(true, aufbau.uhr->wandzeit(), false);
    std::mt19937 zufall(std::random_device{}());
    // Tries random ports from 20000 to 49999, so test processes running side by side rarely pick
    // the same one. An empty string from belegen() means the port is taken for this host; after 50
    // failed attempts port stays 0.
    for (int versuch = 0; versuch < 50; ++versuch) {
      int p = 20000 + static_cast<int>(zufall() % 30000);
      if (http.belegen(p).empty()) {
        port = p;
        break;
      }
    }
  }
  // Shuts the server down while aufbau, and with it the service that the server refers to, is
  // still alive.
  ~TestHost() { http.schliessen(); }
  // Call this before post() or get(); the server receives a reference to the service, not
  // ownership.
  void starte() { http.starte(*aufbau.dienst); }
  Dienst& d() { return *aufbau.dienst; }

  // The route has no leading slash: token T and route api/status give /T/api/status. A transport
  // failure yields an empty Result, so test it before reading the response.
  httplib::Result post(const std::string& route, const std::string& body,
                       const std::string& typ = "application/octet-stream") {
    httplib::Client c("127.0.0.1", port);
    // Conversions can take long, so reading and writing may each wait up to 120 seconds.
    c.set_read_timeout(120, 0);
    c.set_write_timeout(120, 0);
    return c.Post(("/" + d().token + "/" + route).c_str(), {{"Host", HOST_KOPF}}, body, typ.c_str());
  }
  // Keeps the library's default timeouts, so it suits routes that answer quickly.
  httplib::Result get(const std::string& route) {
    httplib::Client c("127.0.0.1", port);
    return c.Get(("/" + d().token + "/" + route).c_str(), {{"Host", HOST_KOPF}});
  }

  // Must stay declared before http: members are destroyed in reverse order, so the server object
  // goes first and the service it uses goes last.
  Aufbau aufbau;
  HttpDienst http;
  int port = 0;
};

// A ZIP archive with stored (uncompressed) or deflated members.
inline std::string zipArchiv(const std::vector<std::pair<std::string, std::string>>& dateien, bool packen = false) {
  // aus collects the local headers and data, verzeichnis the central directory in parallel; the
  // directory is appended once all members are written.
  std::string aus, verzeichnis;
  // ZIP numbers are little-endian. Bits above the low 16 are dropped, so a longer value would be
  // cut silently.
  auto le16 = [](std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  // Low half first: 0x04034b50 becomes the bytes 50 4B 03 04, which start with "PK".
  auto le32 = [&](std::string& s, uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
  };
  for (const auto& [name, inhalt] : dateien) {
    // ZIP wants the checksum of the uncompressed content, even for a deflated member.
    uint32_t crc = static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(inhalt.data()), static_cast<uInt>(inhalt.size())));
    std::string daten = inhalt;
    uint32_t methode = 0;
    // OpenDocument requires the mimetype member to be stored uncompressed, so that the type can be
    // read straight from the start of the file.
    if (packen && name != "mimetype") {
      // Zero initialisation leaves the allocator hooks null, which makes zlib use its own.
      z_stream z{};
      // The negative window size selects raw deflate without zlib header and trailer, the form
      // that ZIP method 8 expects.
      deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can
      // complete the stream.
      daten.assign(deflateBound(&z, static_cast<uLong>(inhalt.size())), '\0');
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(inhalt.data()));
      z.avail_in = static_cast<uInt>(inhalt.size());
      z.next_out = reinterpret_cast<Bytef*>(daten.data());
      z.avail_out = static_cast<uInt>(daten.size());
      deflate(&z, Z_FINISH);
      // Cuts the buffer to the bytes really produced; the compressed size in both headers is taken
      // from it.
      daten.resize(z.total_out);
      deflateEnd(&z);
      methode = 8;
    }
    // Must be read before the header is appended, since the directory points to the header's
    // start. After a stored first member "mimetype" with 39 bytes of content, the next offset is
    // 30 + 8 + 39 = 77.
    uint32_t offset = static_cast<uint32_t>(aus.size());
    le32(aus, 0x04034b50);
    le16(aus, 20);
    // Flags of 0 mean that sizes and checksum stand in this header and no data descriptor follows
    // the content.
    le16(aus, 0);
    le16(aus, methode);
    // Covers the time and date fields; fixed zeros keep the output independent of the clock.
    le32(aus, 0);
    le32(aus, crc);
    le32(aus, static_cast<uint32_t>(daten.size()));
    le32(aus, static_cast<uint32_t>(inhalt.size()));
    le16(aus, static_cast<uint32_t>(name.size()));
    le16(aus, 0);
    aus += name + daten;
    // The directory entry repeats method, checksum and sizes from the local header; both must
    // agree or readers reject the member.
    le32(verzeichnis, 0x02014b50);
    le16(verzeichnis, 20);
    le16(verzeichnis, 20);
    le16(verzeichnis, 0);
    le16(verzeichnis, methode);
    le32(verzeichnis, 0);
    le32(verzeichnis, crc);
    le32(verzeichnis, static_cast<uint32_t>(daten.size()));
    le32(verzeichnis, static_cast<uint32_t>(inhalt.size()));
    le16(verzeichnis, static_cast<uint32_t>(name.size()));
    // The zeros up to the offset are extra length, comment length, disk number, internal
    // attributes and external attributes.
    le16(verzeichnis, 0);
    le16(verzeichnis, 0);
    le16(verzeichnis, 0);
    le16(verzeichnis, 0);
    le32(verzeichnis, 0);
    le32(verzeichnis, offset);
    verzeichnis += name;
  }
  // Taken before the directory is appended, because the end record needs the position where it
  // begins.
  uint32_t start = static_cast<uint32_t>(aus.size());
  aus += verzeichnis;
  le32(aus, 0x06054b50);
  le16(aus, 0);
  le16(aus, 0);
  // The member count appears twice, for this disk and for the whole archive. An empty list still
  // gives a valid archive of just the 22-byte end record.
  le16(aus, static_cast<uint32_t>(dateien.size()));
  le16(aus, static_cast<uint32_t>(dateien.size()));
  le32(aus, static_cast<uint32_t>(verzeichnis.size()));
  le32(aus, start);
  le16(aus, 0);
  return aus;
}

// Shared by docx() and xlsx(); the Application element is where Office files name the program that
// wrote them.
inline std::string appXml(const std::string& anwendung) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
         "<Application>" + anwendung + "</Application></Properties>";
}

// A minimal Word document with one paragraph; `anwendung` goes into docProps/app.xml.
inline std::string docx(const std::string& text, const std::string& anwendung, bool packen = true) {
  // Part names here start with a slash, unlike the archive names below, and both must change
  // together when a part is renamed.
  const std::string typen =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"word/document.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
      "Target=\"docProps/app.xml\"/></Relationships>";
  const std::string dokument =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
  // With packen false the members are stored, so the paragraph text stays readable in the raw
  // bytes.
  return zipArchiv({{"[Content_Types].xml", typen}, {"_rels/.rels", rels}, {"word/document.xml", dokument},
                    {"docProps/app.xml", appXml(anwendung)}},
                   packen);
}

// A minimal workbook with one sheet holding one text cell.
inline std::string xlsx(const std::string& text, const std::string& anwendung) {
  const std::string typen =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
      "Target=\"docProps/app.xml\"/></Relationships>";
  // The sheet's r:id is resolved through the workbook's own relationship part, so this rId1 is
  // unrelated to rId1 in the package relationships.
  const std::string mappe =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<sheets><sheet name=\"Rechnung\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string mappeRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/></Relationships>";
  // An inline string keeps the text in the cell itself, so no shared strings part is needed.
  const std::string blatt =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row></sheetData></worksheet>";
  return zipArchiv({{"[Content_Types].xml", typen}, {"_rels/.rels", rels}, {"xl/workbook.xml", mappe},
                    {"xl/_rels/workbook.xml.rels", mappeRels}, {"xl/worksheets/sheet1.xml", blatt},
                    {"docProps/app.xml", appXml(anwendung)}},
                   true);
}

// A minimal OpenDocument text ("odt") or spreadsheet ("ods"); without a
// generator there is no meta.xml.
inline std::string odf(const std::string& art, const std::string& text, const std::string& generator) {
  // Any value other than "ods" produces a text document.
  const bool tabelle = art == "ods";
  const std::string mime = tabelle ? "application/vnd.oasis.opendocument.spreadsheet"
                                   : "application/vnd.oasis.opendocument.text";
  // The entry for meta.xml depends on the same test as the part itself further down, so manifest
  // and archive list the same parts.
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.2\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" + mime + "\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>" +
      std::string(generator.empty() ? "" : "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>") +
      "</manifest:manifest>";
  const std::string koerper =
      tabelle ? "<office:spreadsheet><table:table table:name=\"Rechnung\"><table:table-row><table:table-cell "
                "office:value-type=\"string\"><text:p>" + text +
                    "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>"
              : "<office:text><text:p>" + text + "</text:p></office:text>";
  const std::string inhalt =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\">"
      "<office:body>" + koerper + "</office:body></office:document-content>";
  // mimetype has to stay the first entry; zipArchiv() keeps the order of this list.
  std::vector<std::pair<std::string, std::string>> teile = {
      {"mimetype", mime}, {"META-INF/manifest.xml", manifest}, {"content.xml", inhalt}};
  if (!generator.empty())
    teile.push_back({"meta.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.2\">"
                     "<office:meta><meta:generator>" + generator +
                         "</meta:generator></office:meta></office:document-meta>"});
  return zipArchiv(teile, true);
}

// The \* prefix lets readers skip the generator group if they don't know it; an empty generator
// leaves the group out. Font size \fs24 counts half points, so the text is 12 point.
inline std::string rtf(const std::string& text, const std::string& generator) {
  std::string g = generator.empty() ? "" : "{\\*\\generator " + generator + ";}";
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + g + "\\f0\\fs24 " + text + "\\par}";
}

}  // namespace tarvelo::test
