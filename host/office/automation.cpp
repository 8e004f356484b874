/*
 * Carries out the Word, Excel and Outlook jobs through late-bound calls, one function per job,
 * each returning an empty string on success or a message for the user. The two conversions count
 * the open documents first, silence prompts and macros, open the input read-only, write the output
 * and close the input again. Only then do they put the settings back, possibly quit the program
 * and release their objects, in that order, because the clean-up still calls through those
 * pointers. The Outlook job instead leaves its draft window open for the user.
 */
#include "office/automation.h"

#include <filesystem>
#include <system_error>

namespace tarvelo {

namespace {

// A missing file and one of zero bytes both count as no output; the error_code overload keeps a
// missing file from throwing.
bool nichtLeer(const std::string& pfad) {
  std::error_code ec;
  auto groesse = std::filesystem::file_size(pfad, ec);
  return !ec && groesse > 0;
}

// Accepts both separators: "C:\tmp\a.pdf" gives "a.pdf", and a name without a separator comes back
// whole.
std::string dateiname(const std::string& pfad) {
  auto pos = pfad.find_last_of("/\\");
  return pos == std::string::npos ? pfad : pfad.substr(pos + 1);
}

}  // namespace

std::string wordAusgabe(ComFabrik& com, const std::string& ein, const std::string& aus,
                        const std::string& ziel) {
  auto [app, fehlerErzeugen] = com.erzeuge("Word.Application");
  if (!app) return "Microsoft Word ist auf diesem Rechner nicht verfügbar.";

  // Must be counted before the invoice is opened, which would itself add to the count. Documents
  // already open mean that the user is working in this instance, so it is neither hidden here nor
  // quit later.
  const bool hatteOffen = anzahl(app, "Documents") >= 1;
  if (!hatteOffen) put(app, "Visible", vBool(false));

  // Settings changed through this object are put back by zurueck.alle(), which has to run while
  // app and optionen are still held.
  Zurueck zurueck;
  zurueck.setze(app, "DisplayAlerts", vInt(0));        // wdAlertsNone
  zurueck.setze(app, "AutomationSecurity", vInt(3));   // macros off
  Dispatch* optionen = nullptr;
  // Updating fields or links while printing could alter what the invoice shows, such as a date
  // field. If Options cannot be read, the job goes on without these two settings.
  if (auto o = get(app, "Options"); o.fehler.empty()) {
    optionen = o.wert;
    zurueck.setze(optionen, "UpdateFieldsAtPrint", vBool(false));
    zurueck.setze(optionen, "UpdateLinksAtPrint", vBool(false));
  }

  // Documents are counted again because the user may have opened one in the meantime, which then
  // keeps Word running. With an instance held by HaltendeFabrik, this Quit is merely remembered
  // until the hold ends.
  auto aufraeumen = [&] {
    zurueck.alle();
    if (!hatteOffen && anzahl(app, "Documents") == 0) call(app, "Quit", {{"SaveChanges", vInt(0)}});
  };
  Dispatch* dokumente = nullptr;
  auto freigeben = [&] {
    release(dokumente);
    release(optionen);
    release(app);
  };

  auto d = get(app, "Documents");
  if (!d.fehler.empty()) {
    aufraeumen();
    freigeben();
    return d.fehler;
  }
  dokumente = d.wert;

  // The arguments avoid questions during opening: a dialog in a hidden Word would stall the worker
  // until somebody closed it.
  auto doc = callObj(dokumente, "Open",
                     {{"FileName", vStr(ein)},
                      {"ConfirmConversions", vBool(false)},
                      {"ReadOnly", vBool(true)},
                      {"AddToRecentFiles", vBool(false)},
                      {"Visible", vBool(false)},
                      {"NoEncodingDialog", vBool(true)}});
  if (!doc.fehler.empty()) {
    aufraeumen();
    freigeben();
    return "Word konnte die Rechnung nicht öffnen: " + doc.fehler;
  }

  // Any value other than "docx", including an empty one, leads to the PDF/A export.
  const bool lesekopie = ziel == "docx";
  std::string fehlerAusgabe;
  if (lesekopie) {
    fehlerAusgabe = call(doc.wert, "SaveAs2",
                         {{"FileName", vStr(aus)},
                          {"FileFormat", vInt(12)},  // wdFormatXMLDocument
                          {"AddToRecentFiles", vBool(false)}});
  } else {
    // UseISO19005_1 is what turns the ordinary PDF into PDF/A.
    fehlerAusgabe = call(doc.wert, "ExportAsFixedFormat",
                         {{"OutputFileName", vStr(aus)},
                          {"ExportFormat", vInt(17)},  // wdExportFormatPDF
                          {"OpenAfterExport", vBool(false)},
                          {"OptimizeFor", vInt(0)},
                          {"Range", vInt(0)},
                          {"Item", vInt(0)},
                          {"IncludeDocProps", vBool(true)},
                          {"KeepIRM", vBool(true)},
                          {"CreateBookmarks", vInt(0)},
                          {"DocStructureTags", vBool(true)},
                          {"BitmapMissingFonts", vBool(true)},
                          {"UseISO19005_1", vBool(true)}});
  }
  // Runs whether or not the output succeeded, with the error kept in fehlerAusgabe until the end.
  // It must come before aufraeumen, since the invoice itself would otherwise keep the document
  // count above zero and prevent Quit.
  call(doc.wert, "Close", {{"SaveChanges", vInt(0)}});
  release(doc.wert);
  aufraeumen();
  freigeben();

  if (!fehlerAusgabe.empty())
    return "Word konnte keine " + std::string(lesekopie ? "Lesekopie" : "PDF/A") + " erzeugen: " + fehlerAusgabe;
  // A call that reports no error is not taken as proof that a file was written.
  if (!nichtLeer(aus)) return "Word hat keine Datei erzeugt.";
  return {};
}

std::string excelAusgabe(ComFabrik& com, const std::string& ein, const std::string& aus,
                         const std::string& blatt, const std::string& ziel) {
  auto [app, fehlerErzeugen] = com.erzeuge("Excel.Application");
  if (!app) return "Microsoft Excel ist auf diesem Rechner nicht verfügbar.";

  const bool hatteOffen = anzahl(app, "Workbooks") >= 1;
  if (!hatteOffen) {
    put(app, "Visible", vBool(false));
    put(app, "ScreenUpdating", vBool(false));
  }
  // With events off, handlers such as Workbook_Open in the invoice do not run, and
  // AskToUpdateLinks suppresses the question about external links.
  Zurueck zurueck;
  zurueck.setze(app, "DisplayAlerts", vBool(false));
  zurueck.setze(app, "AutomationSecurity", vInt(3));
  zurueck.setze(app, "EnableEvents", vBool(false));
  zurueck.setze(app, "AskToUpdateLinks", vBool(false));

  auto w = get(app, "Workbooks");
  if (!w.fehler.empty()) {
    zurueck.alle();
    release(app);
    return w.fehler;
  }
  Dispatch* mappen = w.wert;

  // An extra blank workbook lets manual calculation be set before the
  // invoice opens, so opening it recalculates nothing.
  Dispatch* extra = nullptr;
  // The calculation mode applies to the whole application, so it is left alone when the user
  // already has workbooks open. If no blank workbook can be added, the invoice is opened without
  // this step.
  if (!hatteOffen) {
    if (auto e = callObj(mappen, "Add"); e.fehler.empty()) {
      extra = e.wert;
      put(app, "Calculation", vInt(-4135));  // xlCalculationManual
    }
  }

  // The blank workbook has to be closed before the count, or it would keep Excel from quitting.
  auto aufraeumen = [&] {
    if (extra) {
      call(extra, "Close", {{"SaveChanges", vBool(false)}});
      release(extra);
      extra = nullptr;
    }
    if (!hatteOffen) put(app, "Calculation", vInt(-4105));  // xlCalculationAutomatic
    zurueck.alle();
    if (!hatteOffen && anzahl(app, "Workbooks") == 0) call(app, "Quit");
  };
  auto freigeben = [&] {
    release(mappen);
    release(app);
  };

  // UpdateLinks 0 leaves external references as stored, so the output shows the values saved in
  // the invoice.
  auto mappe = callObj(mappen, "Open",
                       {{"Filename", vStr(ein)},
                        {"UpdateLinks", vInt(0)},
                        {"ReadOnly", vBool(true)},
                        {"IgnoreReadOnlyRecommended", vBool(true)},
                        {"AddToMru", vBool(false)},
                        {"Notify", vBool(false)}});
  if (!mappe.fehler.empty()) {
    aufraeumen();
    freigeben();
    return "Excel konnte die Rechnung nicht öffnen: " + mappe.fehler;
  }

  const bool lesekopie = ziel == "xlsx";
  std::string fehlerAusgabe;
  if (lesekopie) {
    fehlerAusgabe = call(mappe.wert, "SaveAs",
                         {{"Filename", vStr(aus)},
                          {"FileFormat", vInt(51)},  // xlOpenXMLWorkbook
                          {"AddToMru", vBool(false)}});
  } else {
    // Holds either the sheet or the reason it could not be obtained. An error passes into
    // fehlerAusgabe instead of returning here, so the workbook is still closed below.
    MitFehler<Dispatch*> sheet;
    if (!blatt.empty()) {
      auto blaetter = get(mappe.wert, "Worksheets");
      if (!blaetter.fehler.empty()) {
        sheet.fehler = "Tabellenblatt nicht gefunden";
      } else {
        std::vector<Variant> name;
        // Passed as a string so that Excel looks the sheet up by name: a sheet called "2" is found
        // by that name and not as the second sheet.
        name.push_back(vStr(blatt));
        sheet = get(blaetter.wert, "Item", std::move(name));
        // The sheet has a reference of its own, so the collection can go as soon as the lookup is
        // done, whether it succeeded or not.
        release(blaetter.wert);
      }
    } else {
      sheet = get(mappe.wert, "ActiveSheet");
    }
    if (!sheet.fehler.empty()) {
      fehlerAusgabe = sheet.fehler;
    } else {
      fehlerAusgabe = call(sheet.wert, "ExportAsFixedFormat",
                           {{"Type", vInt(0)},  // xlTypePDF
                            {"Filename", vStr(aus)},
                            {"Quality", vInt(0)},
                            {"IncludeDocProperties", vBool(true)},
                            {"IgnorePrintAreas", vBool(false)},
                            {"OpenAfterPublish", vBool(false)}});
      release(sheet.wert);
    }
  }
  // Closes without saving, and before aufraeumen for the same reason as in wordAusgabe: the count
  // of open workbooks decides about Quit.
  call(mappe.wert, "Close", {{"SaveChanges", vBool(false)}});
  release(mappe.wert);
  aufraeumen();
  freigeben();

  if (!fehlerAusgabe.empty())
    return "Excel konnte keine " + std::string(lesekopie ? "Lesekopie" : "PDF") + " erzeugen: " + fehlerAusgabe;
  if (!nichtLeer(aus)) return "Excel hat keine Datei erzeugt.";
  return {};
}

// There is no Quit here, because the displayed draft must outlive the job.
std::string outlookEntwurf(ComFabrik& com, const std::string& an, const std::string& betreff,
                           const std::string& text, const std::vector<std::string>& anhaenge) {
  auto [app, fehlerErzeugen] = com.erzeuge("Outlook.Application");
  if (!app) return "Outlook (Desktop) ist auf diesem Rechner nicht verfügbar.";

  std::vector<Variant> art;
  art.push_back(vInt(0));  // olMailItem
  auto erstellt = invoke(app, DISPATCH_METHOD, "CreateItem", std::move(art), {});
  if (!erstellt.fehler.empty()) {
    release(app);
    return "Outlook: " + erstellt.fehler;
  }
  // The pointer is the one held by erstellt.wert, not an additional reference. Releasing mail
  // therefore settles the variant too, which must not be cleared as well.
  Dispatch* mail = disp(erstellt.wert);
  if (!mail) {
    clear(erstellt.wert);
    release(app);
    return "Outlook hat keine E-Mail angelegt.";
  }
  Dispatch* liste = nullptr;
  // Releases what has been obtained and hands the text through, so each exit below is a single
  // return. It captures liste by reference and so sees the collection once that is fetched.
  auto ende = [&](std::string fehler) {
    release(liste);
    release(mail);
    release(app);
    return fehler;
  };

  if (auto f = put(mail, "To", vStr(an)); !f.empty()) return ende("Outlook: " + f);
  put(mail, "Subject", vStr(betreff));
  put(mail, "Body", vStr(text));

  if (!anhaenge.empty()) {
    auto a = get(mail, "Attachments");
    if (!a.fehler.empty()) return ende("Outlook: " + a.fehler);
    liste = a.wert;
    for (const auto& pfad : anhaenge) {
      std::vector<Variant> arg;
      arg.push_back(vStr(pfad));
      // The first attachment that fails ends the job before the draft is shown, and the message
      // names the file without its folder.
      if (auto f = callPos(liste, "Add", std::move(arg)); !f.empty())
        return ende("Anhang " + dateiname(pfad) + ": " + f);
    }
  }
  std::vector<Variant> modal;
  // A window that is not modal lets Display return at once; a modal one would occupy the worker
  // until the user closed the draft.
  modal.push_back(vBool(false));
  if (auto f = callPos(mail, "Display", std::move(modal)); !f.empty()) return ende("Outlook: " + f);
  return ende({});
}

}  // namespace tarvelo
