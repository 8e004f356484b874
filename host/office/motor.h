#pragma once
// Engines, document types, creator detection and the engine choice.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

// Engine key → installed. "word"/"excel" always present once probed;
// "lo"/"aoo" only when found. A missing key counts as not installed.
using MotorStatus = std::map<std::string, bool>;

// "Microsoft Word", "Microsoft Excel", "LibreOffice", "OpenOffice"; empty for an unknown key.
std::string motorName(std::string_view motor);
// Creator class of an engine: "ms", "lo", "aoo".
std::string motorKlasse(std::string_view motor);

bool istTabelle(std::string_view typ);  // xlsx, xlsm, xls, ods
bool formatOk(std::string_view typ);

// First member named exactly `name`, at most 1 MiB of its content; nothing
// when the bytes are no ZIP archive or the member is missing or unreadable.
std::optional<std::string> zipDatei(std::string_view bytes, std::string_view name);

// Each byte followed by a zero byte (the UTF-16LE form of ASCII text).
std::string utf16le(std::string_view text);

// Creator class of a creator text: "lo", "aoo", "ms" or empty.
std::string einordnen(std::string_view text);
// Creator class of a document of the given type.
std::string ersteller(std::string_view typ, std::string_view bytes);

struct MotorWahl {
  std::string motor;  // empty: none installed
  bool abweichend = false;
};
MotorWahl waehleMotor(std::string_view typ, std::string_view klasse, const MotorStatus& status);

}  // namespace tarvelo
