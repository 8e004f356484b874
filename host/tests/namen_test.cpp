// File names the filing accepts, and their one composed form.
#include <gtest/gtest.h>

#include <string>

#include "filing/ablage.h"

namespace tarvelo {
namespace {

TEST(SichererName, Rules) {
  const std::string ae = "\xC3\xA4";  // ä, two bytes
  struct Fall {
    std::string name;
    bool ok;
  } faelle[] = {
      {"Rechnung 1.pdf", true},
      // Every device name Windows knows, whatever follows it (the short
      // list of eleven let com5.pdf and lpt4.pdf through).
      {"com5.pdf", false},
      {"lpt4.pdf", false},
      {"COM0.pdf", false},
      {"com9", false},
      {"LPT0.xml", false},
      {"Com\xC2\xB9.pdf", false},   // COM¹
      {"lpt\xC2\xB2.txt", false},   // LPT²
      {"COM\xC2\xB3", false},       // COM³
      {"CONIN$.pdf", false},
      {"conout$", false},
      {"CON .pdf", false},            // blanks before the extension are dropped
      {"nul   .tar.gz", false},
      {"COM10.pdf", true},
      {"LPT\xC2\xB9x.pdf", true},
      {"CONSOLE.pdf", true},
      {"Aux-Rechnung.pdf", true},
      // Text direction turned around: "Rechnung\u202Efdp.exe" shows as ...exe.pdf.
      {"Rechnung\xE2\x80\xAE" "fdp.exe", false},
      {"a\xE2\x81\xA6" "b.pdf", false},   // U+2066
      {"a\xE2\x80\x8F" "b.pdf", false},   // U+200F
      {"a\xD8\x9C" "b.pdf", false},       // U+061C
      {"a\xC2\x85" "b.pdf", false},       // C1 control U+0085
      // Not UTF-8: a cut sequence, an overlong slash, a surrogate, past U+10FFFF.
      {"R\xC3.pdf", false},
      {"R\xC0\xAF.pdf", false},
      {"R\xED\xA0\x80.pdf", false},
      {"R\xF4\x90\x80\x80.pdf", false},
      {"Rechnung \xF0\x9F\x93\x84.pdf", true},  // an emoji is fine
      {"Prüfbericht R-2024-001.html", true},
      {std::string(196, 'a') + ".pdf", true},             // 200 bytes
      {std::string(197, 'a') + ".pdf", false},            // 201 bytes
      {std::string(194, 'a') + ae + ".pdf", true},        // 200 bytes with an umlaut
      {std::string(195, 'a') + ae + ".pdf", false},       // 201 bytes with an umlaut
      {"", false},
      {".", false},
      {"..", false},
      {"..\\x.pdf", false},
      {"a/b.pdf", false},
      {"x.pdf ", false},
      {"x.pdf.", false},
      {".hidden.pdf", false},
      {"con.pdf", false},
      {"COM4.xml", false},
      {"lpt3", false},
      {"Nul.tar.gz", false},
      {"a:b.pdf", false},
      {"a*b.pdf", false},
      {"a?b.pdf", false},
      {"a\"b.pdf", false},
      {"a<b>.pdf", false},
      {"a|b.pdf", false},
      {"tab\there.pdf", false},
      {std::string("del\x7f.pdf"), false},
  };
  for (const auto& f : faelle) EXPECT_EQ(sichererName(f.name), f.ok) << "„" << f.name << "“ " << f.name.size();
}

TEST(SichererName, ZusammengesetzteForm) {
  struct Fall {
    std::string ein, aus;
  } faelle[] = {
      {"Pru\xCC\x88" "fbericht.pdf", "Pr\xC3\xBC" "fbericht.pdf"},           // u + U+0308 → ü
      {"Pr\xC3\xBC" "fbericht.pdf", "Pr\xC3\xBC" "fbericht.pdf"},            // already composed
      {"A\xCC\x8A" "rhus.pdf", "\xC3\x85" "rhus.pdf"},                      // A + ring → Å
      {"e\xCC\xA3\xCC\x82", "\xE1\xBB\x87"},                              // e + dot below + circumflex → ệ
      {"e\xCC\x82\xCC\xA3", "\xE1\xBB\x87"},                              // marks in the other order
      {"\xC3\xAA\xCC\xA3", "\xE1\xBB\x87"},                               // ê + dot below
      {"S\xCC\x8C" "koda.pdf", "\xC5\xA0" "koda.pdf"},                      // S + caron → Š
      {"a\xCC\x88\xCC\x88", "\xC3\xA4\xCC\x88"},                         // a second mark stays
      {"\xEA\xB0\x80.pdf", "\xEA\xB0\x80.pdf"},                            // outside the Latin letters: as is
      {"Rechnung 1.pdf", "Rechnung 1.pdf"},
  };
  for (const auto& f : faelle) EXPECT_EQ(nfc(f.ein), f.aus) << f.ein;
}

}  // namespace
}  // namespace tarvelo
