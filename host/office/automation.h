#pragma once
// Word, Excel and Outlook jobs of the Office worker, written on the late-bound
// call layer only. Each job releases every object it obtained, restores every
// application setting it changed, and quits a program it started only when
// that program has nothing open.
#include <string>
#include <vector>

#include "office/spaet.h"

namespace tarvelo {

// Prints a text document to PDF/A-1, or saves a .docx reading copy when
// ziel is "docx". Empty on success.
std::string wordAusgabe(ComFabrik& com, const std::string& ein, const std::string& aus,
                        const std::string& ziel);

// Prints one worksheet (blatt, or the active one) to PDF, or saves an .xlsx
// reading copy when ziel is "xlsx".
std::string excelAusgabe(ComFabrik& com, const std::string& ein, const std::string& aus,
                         const std::string& blatt, const std::string& ziel);

// Opens an Outlook draft for the user to send; nothing is saved or sent.
std::string outlookEntwurf(ComFabrik& com, const std::string& an, const std::string& betreff,
                           const std::string& text, const std::vector<std::string>& anhaenge);

}  // namespace tarvelo
