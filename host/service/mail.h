#pragma once
// Mail drafts: error report, feedback and recommendation. First as an
// Outlook draft through the Office worker; without Outlook a "mailto:"
// address opened with the default mail program.
#include <string>
#include <string_view>

#include "service/anfrage.h"

namespace tarvelo {

// Build settings (CMake cache variables).
std::string berichtEmpfaenger();
// The download page, English when `sprache` is exactly "en".
std::string downloadSeite(const std::string& sprache);

// Percent-encoding of a "mailto:" field over its UTF-8 bytes: only
// A-Z a-z 0-9 - _ . ~ stay as they are.
std::string mailEscape(std::string_view text);
// At most n bytes, leaving out a character the cut would split.
std::string kuerzeUtf8(std::string_view text, std::size_t n);

// The default handler, the file manager and the log of this host run (the
// filing record's replacements in tests).
void dienstOeffne(Dienst& d, const std::string& adresse);
void dienstZeige(Dienst& d, const std::string& ordner);
void dienstLog(Dienst& d, const std::string& text);

Antwort fehlerberichtRoute(Dienst& d, const Anfrage& a);
Antwort feedbackRoute(Dienst& d, const Anfrage& a);
// The recommendation (from the accessories route): {"weg": ...}.
Antwort weitergeben(Dienst& d, const std::string& sprache);

}  // namespace tarvelo
