// Word, Excel and Outlook jobs against the scripted fake office objects, and
// the Office worker with short limits.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "helfer/helfer.h"
#include "office/arbeiter.h"
#include "office/automation.h"
#include "office/umwandlung.h"
#include "office_fake.h"
#include "service/verteiler.h"

namespace tarvelo {
namespace {

using fake::Aufzeichnung;
using fake::Fabrik;
using fake::Objekt;
using namespace std::chrono_literals;

// The temporary stream is closed at the end of the statement, so the content is on disk before a
// fake method returns and the job looks for its output.
void schreibeDatei(const std::string& pfad, const std::string& inhalt) {
  std::ofstream(pfad, std::ios::binary) << inhalt;
}

// Count lives among the fake's property values, so a job reading the property sees the same
// number. at() throws if setzeZaehler() has not run for that object.
int zaehler(const Objekt& o) { return static_cast<int>(o.werte.at("Count").Val); }
void setzeZaehler(Objekt& o, int n) { o.werte["Count"] = vInt(n); }

// Word with its Documents collection, Options and one document.
struct Word {
  // Declared first because the objects below are constructed with it. Sharing one log records the
  // calls of all objects in a single order.
  std::shared_ptr<Aufzeichnung> log = std::make_shared<Aufzeichnung>();
  Objekt app{"Word", log}, dokumente{"Documents", log}, optionen{"Options", log}, dok{"Dokument", log};
  Fabrik fabrik;

  // offenVorher is the number of documents the user already has open. With 0 the job may hide and
  // quit Word; with 1 it must leave the running instance alone.
  explicit Word(int offenVorher) {
    // Starting values differ from what the job sets, so the tests can see both the change and the
    // restoration.
    app.werte = {{"Visible", vBool(true)}, {"DisplayAlerts", vInt(-1)}, {"AutomationSecurity", vInt(1)}};
    optionen.werte = {{"UpdateFieldsAtPrint", vBool(true)}, {"UpdateLinksAtPrint", vBool(true)}};
    app.kinder = {{"Documents", &dokumente}, {"Options", &optionen}};
    setzeZaehler(dokumente, offenVorher);
    // Open and Close move Count up and down as the real collection would, because the job asks for
    // it again before deciding to quit.
    dokumente.methoden["Open"] = [this](Objekt& s, DispParams&, Variant* e, ExcepInfo*) {
      setzeZaehler(s, zaehler(s) + 1);
      return Objekt::gib(&dok, e);
    };
    // Writes a real file at the path passed by name, since the job checks that its output exists.
    dok.methoden["ExportAsFixedFormat"] = [](Objekt& s, DispParams& p, Variant*, ExcepInfo*) {
      schreibeDatei(s.text(p, "OutputFileName"), "%PDF-1.7 Word");
      return 0;
    };
    dok.methoden["SaveAs2"] = [](Objekt& s, DispParams& p, Variant*, ExcepInfo*) {
      schreibeDatei(s.text(p, "FileName"), "PK docx");
      return 0;
    };
    // The count belongs to the Documents collection, not to the document being closed, hence the
    // captured fixture.
    dok.methoden["Close"] = [this](Objekt&, DispParams&, Variant*, ExcepInfo*) {
      setzeZaehler(dokumente, zaehler(dokumente) - 1);
      return 0;
    };
    fabrik.klassen["Word.Application"] = &app;
  }

  // One reference is the fixture's own. A higher count means the job kept an interface, a lower
  // one that it released too often.
  void alleFreigegeben() {
    for (Objekt* o : {&app, &dokumente, &optionen, &dok}) EXPECT_EQ(o->refs.load(), 1) << o->name;
  }
};

// In the log a trailing "?" is a property read, "=" a write with type and value, and parentheses a
// call. Settings to be restored are read before they are written; Visible is only written, as a
// hidden Word is quit afterwards.
std::vector<std::string> wordAnfang(bool unsichtbar) {
  std::vector<std::string> z = {"Word.Documents?", "Documents.Count?"};
  if (unsichtbar) z.push_back("Word.Visible=BOOL:false");
  for (const char* s : {"Word.DisplayAlerts?", "Word.DisplayAlerts=I4:0", "Word.AutomationSecurity?",
                        "Word.AutomationSecurity=I4:3", "Word.Options?", "Options.UpdateFieldsAtPrint?",
                        "Options.UpdateFieldsAtPrint=BOOL:false", "Options.UpdateLinksAtPrint?",
                        "Options.UpdateLinksAtPrint=BOOL:false", "Word.Documents?"})
    z.push_back(s);
  return z;
}

// Restoration runs in the reverse order of the changes in wordAnfang(), with the values set by the
// fixture.
const std::vector<std::string> WORD_ZURUECK = {"Options.UpdateLinksAtPrint=BOOL:true",
                                               "Options.UpdateFieldsAtPrint=BOOL:true",
                                               "Word.AutomationSecurity=I4:1", "Word.DisplayAlerts=I4:-1"};

// The log is compared as text, so argument names, types and order must match the job's call
// exactly.
std::string wordOeffnen(const std::string& ein) {
  return "Documents.Open(FileName=BSTR:" + ein +
         ", ConfirmConversions=BOOL:false, ReadOnly=BOOL:true, AddToRecentFiles=BOOL:false, "
         "Visible=BOOL:false, NoEncodingDialog=BOOL:true)";
}

// Takes the first list by value, so the caller's list stays unchanged and calls can be nested.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Compares the entire log, so an additional, missing or reordered call fails the test. Count goes
// 0, 1 on Open and 0 on Close.
TEST(WordJob, IdleWordIsHiddenExportsPdfAAndQuits) {
  test::TempOrdner tmp;
  Word w(0);
  std::string ein = (tmp.pfad() / "Rechnung.docx").string(), aus = (tmp.pfad() / "Ergebnis.pdf").string();
  // An empty string means success; otherwise the result is the message for the user. The input
  // file need not exist because the fake Open never reads it.
  ASSERT_EQ(wordAusgabe(w.fabrik, ein, aus, "pdf"), "");
  auto erwartet = wordAnfang(true);
  erwartet = plus(erwartet,
                  {wordOeffnen(ein),
                   "Dokument.ExportAsFixedFormat(OutputFileName=BSTR:" + aus +
                       ", ExportFormat=I4:17, OpenAfterExport=BOOL:false, OptimizeFor=I4:0, Range=I4:0, "
                       "Item=I4:0, IncludeDocProps=BOOL:true, KeepIRM=BOOL:true, CreateBookmarks=I4:0, "
                       "DocStructureTags=BOOL:true, BitmapMissingFonts=BOOL:true, UseISO19005_1=BOOL:true)",
                   "Dokument.Close(SaveChanges=I4:0)"});
  erwartet = plus(erwartet, WORD_ZURUECK);
  // Count is read a second time after the settings are restored, and Quit follows because it is
  // back at 0.
  erwartet = plus(erwartet, {"Word.Documents?", "Documents.Count?", "Word.Quit(SaveChanges=I4:0)"});
  EXPECT_EQ(w.log->alle(), erwartet);
  w.alleFreigegeben();
}

// With one letter already open, the count goes 1, 2, 1 and the user's Word must end as it began.
TEST(WordJob, UserLetterOpenKeepsWordRunningAndRestoresSettings) {
  test::TempOrdner tmp;
  Word w(1);
  std::string ein = (tmp.pfad() / "Rechnung.doc").string(), aus = (tmp.pfad() / "Ergebnis.docx").string();
  ASSERT_EQ(wordAusgabe(w.fabrik, ein, aus, "docx"), "");
  auto erwartet = plus(wordAnfang(false),
                       {wordOeffnen(ein),
                        "Dokument.SaveAs2(FileName=BSTR:" + aus +
                            ", FileFormat=I4:12, AddToRecentFiles=BOOL:false)",
                        "Dokument.Close(SaveChanges=I4:0)"});
  EXPECT_EQ(w.log->alle(), plus(erwartet, WORD_ZURUECK));  // no Visible, no Quit
  EXPECT_EQ(zaehler(w.dokumente), 1);
  // These read the stored property values rather than the log, so they confirm the final state and
  // not just the calls.
  EXPECT_EQ(alsInt(w.app.werte["DisplayAlerts"]), -1);
  EXPECT_EQ(alsInt(w.app.werte["AutomationSecurity"]), 1);
  // An automation boolean stores true as -1, so an untouched Visible reads as -1.
  EXPECT_EQ(alsInt(w.app.werte["Visible"]), -1);
  w.alleFreigegeben();
}

// Each block builds its own fixture, so replaced methods and log entries don't carry over to the
// next case.
TEST(WordJob, Failures) {
  test::TempOrdner tmp;
  std::string ein = (tmp.pfad() / "R.docx").string(), aus = (tmp.pfad() / "E.pdf").string();
  {
    Fabrik leer;
    EXPECT_EQ(wordAusgabe(leer, ein, aus, "pdf"), "Microsoft Word ist auf diesem Rechner nicht verfügbar.");
  }
  {
    Word w(0);
    // The replacement fails before raising Count. The description from the exception info must
    // reach the user's message, prefixed with the name of the failed call.
    w.dokumente.methoden["Open"] = [](Objekt&, DispParams&, Variant*, ExcepInfo* e) {
      e->beschreibung = "Datei beschädigt";
      return DISP_E_EXCEPTION;
    };
    EXPECT_EQ(wordAusgabe(w.fabrik, ein, aus, "pdf"), "Word konnte die Rechnung nicht öffnen: Open: Datei beschädigt");
    auto z = w.log->alle();
    // Even when nothing was opened, the Word started for the job has to be quit.
    EXPECT_EQ(z.back(), "Word.Quit(SaveChanges=I4:0)");
    w.alleFreigegeben();
  }
  {
    Word w(0);
    // A plain failure code carries no description, so the message falls back to the method name
    // and the hexadecimal code.
    w.dok.methoden["ExportAsFixedFormat"] = [](Objekt&, DispParams&, Variant*, ExcepInfo*) { return E_FAIL_HR; };
    EXPECT_EQ(wordAusgabe(w.fabrik, ein, aus, "pdf"),
              "Word konnte keine PDF/A erzeugen: ExportAsFixedFormat fehlgeschlagen (0x80004005)");
    w.alleFreigegeben();
  }
  {
    Word w(0);
    // A success code alone is not enough: the job must notice that the output is missing. The
    // separate name E.docx makes sure no earlier file can stand in for it.
    w.dok.methoden["SaveAs2"] = [](Objekt&, DispParams&, Variant*, ExcepInfo*) { return 0; };  // writes nothing
    EXPECT_EQ(wordAusgabe(w.fabrik, ein, (tmp.pfad() / "E.docx").string(), "docx"), "Word hat keine Datei erzeugt.");
  }
}

// Excel with Workbooks, an added blank workbook, the invoice workbook and two sheets.
struct Excel {
  std::shared_ptr<Aufzeichnung> log = std::make_shared<Aufzeichnung>();
  Objekt app{"Excel", log}, mappen{"Workbooks", log}, leer{"Leer", log}, mappe{"Mappe", log},
      blaetter{"Worksheets", log}, rechnung{"Rechnung", log}, aktiv{"Aktiv", log};
  Fabrik fabrik;
  std::string gedruckt;  // the sheet that was exported

  // Works like the Word fixture: 0 open workbooks stands for an idle Excel, 1 for an instance in
  // use.
  explicit Excel(int offenVorher) {
    app.werte = {{"Visible", vBool(true)},        {"ScreenUpdating", vBool(true)}, {"DisplayAlerts", vBool(true)},
                 {"AutomationSecurity", vInt(1)}, {"EnableEvents", vBool(true)},   {"AskToUpdateLinks", vBool(true)},
                 {"Calculation", vInt(-4105)}};
    app.kinder = {{"Workbooks", &mappen}};
    setzeZaehler(mappen, offenVorher);
    // The blank workbook counts as well. In an idle Excel the count goes 0, 1 with Add, 2 with
    // Open, then back to 0 through both Close calls, which allows Quit.
    mappen.methoden["Add"] = [this](Objekt& s, DispParams&, Variant* e, ExcepInfo*) {
      setzeZaehler(s, zaehler(s) + 1);
      return Objekt::gib(&leer, e);
    };
    mappen.methoden["Open"] = [this](Objekt& s, DispParams&, Variant* e, ExcepInfo*) {
      setzeZaehler(s, zaehler(s) + 1);
      return Objekt::gib(&mappe, e);
    };
    // One handler serves both workbooks, as closing either lowers the same collection count.
    auto schliessen = [this](Objekt&, DispParams&, Variant*, ExcepInfo*) {
      setzeZaehler(mappen, zaehler(mappen) - 1);
      return 0;
    };
    leer.methoden["Close"] = schliessen;
    mappe.methoden["Close"] = schliessen;
    mappe.kinder = {{"Worksheets", &blaetter}, {"ActiveSheet", &aktiv}};
    // Only the sheet "Rechnung" exists. Other names fail with a description, as an unknown sheet
    // does in Excel.
    blaetter.methoden["Item"] = [this](Objekt&, DispParams& p, Variant* e, ExcepInfo* x) {
      if (p.args.at(0).text == "Rechnung") return Objekt::gib(&rechnung, e);
      x->beschreibung = "Blatt unbekannt";
      return DISP_E_EXCEPTION;
    };
    // Both sheets share the handler; it notes the name of the object it was called on, which tells
    // the tests which sheet was chosen.
    for (Objekt* blatt : {&rechnung, &aktiv}) {
      blatt->methoden["ExportAsFixedFormat"] = [this](Objekt& s, DispParams& p, Variant*, ExcepInfo*) {
        gedruckt = s.name;
        schreibeDatei(s.text(p, "Filename"), "%PDF-1.7 Excel");
        return 0;
      };
    }
    mappe.methoden["SaveAs"] = [](Objekt& s, DispParams& p, Variant*, ExcepInfo*) {
      schreibeDatei(s.text(p, "Filename"), "PK xlsx");
      return 0;
    };
    fabrik.klassen["Excel.Application"] = &app;
  }

  void alleFreigegeben() {
    for (Objekt* o : {&app, &mappen, &leer, &mappe, &blaetter, &rechnung, &aktiv})
      EXPECT_EQ(o->refs.load(), 1) << o->name;
  }
};

// The blank workbook is added before Calculation is set, since Excel refuses that property while
// no workbook is open. Calculation, Visible and ScreenUpdating are written without being read
// first.
std::vector<std::string> excelAnfang() {
  return {"Excel.Workbooks?",          "Workbooks.Count?",
          "Excel.Visible=BOOL:false",  "Excel.ScreenUpdating=BOOL:false",
          "Excel.DisplayAlerts?",      "Excel.DisplayAlerts=BOOL:false",
          "Excel.AutomationSecurity?", "Excel.AutomationSecurity=I4:3",
          "Excel.EnableEvents?",       "Excel.EnableEvents=BOOL:false",
          "Excel.AskToUpdateLinks?",   "Excel.AskToUpdateLinks=BOOL:false",
          "Excel.Workbooks?",          "Workbooks.Add()",
          "Excel.Calculation=I4:-4135"};
}

// The invoice closes before the blank workbook, and neither is saved. Visible and ScreenUpdating
// are not reset, because this ending leads to Quit.
std::vector<std::string> excelEnde() {
  return {"Mappe.Close(SaveChanges=BOOL:false)",
          "Leer.Close(SaveChanges=BOOL:false)",
          "Excel.Calculation=I4:-4105",
          "Excel.AskToUpdateLinks=BOOL:true",
          "Excel.EnableEvents=BOOL:true",
          "Excel.AutomationSecurity=I4:1",
          "Excel.DisplayAlerts=BOOL:true",
          "Excel.Workbooks?",
          "Workbooks.Count?",
          "Excel.Quit()"};
}

// The sheet is fetched by name through Worksheets.Item, whose argument is positional and therefore
// has no name in the log.
TEST(ExcelJob, NamedSheetIsPrintedWithEveryArgumentInOrder) {
  test::TempOrdner tmp;
  Excel x(0);
  std::string ein = (tmp.pfad() / "R.xlsx").string(), aus = (tmp.pfad() / "E.pdf").string();
  ASSERT_EQ(excelAusgabe(x.fabrik, ein, aus, "Rechnung", "pdf"), "");
  EXPECT_EQ(x.gedruckt, "Rechnung");
  auto erwartet = plus(excelAnfang(),
                       {"Workbooks.Open(Filename=BSTR:" + ein +
                            ", UpdateLinks=I4:0, ReadOnly=BOOL:true, IgnoreReadOnlyRecommended=BOOL:true, "
                            "AddToMru=BOOL:false, Notify=BOOL:false)",
                        "Mappe.Worksheets?", "Worksheets.Item(BSTR:Rechnung)",
                        "Rechnung.ExportAsFixedFormat(Type=I4:0, Filename=BSTR:" + aus +
                            ", Quality=I4:0, IncludeDocProperties=BOOL:true, IgnorePrintAreas=BOOL:false, "
                            "OpenAfterPublish=BOOL:false)"});
  EXPECT_EQ(x.log->alle(), plus(erwartet, excelEnde()));
  x.alleFreigegeben();
}

TEST(ExcelJob, SheetChoiceAndFailures) {
  test::TempOrdner tmp;
  std::string ein = (tmp.pfad() / "R.xlsx").string(), aus = (tmp.pfad() / "E.pdf").string();
  {
    Excel x(0);
    // An empty sheet name selects the workbook's active sheet.
    ASSERT_EQ(excelAusgabe(x.fabrik, ein, aus, "", "pdf"), "");
    EXPECT_EQ(x.gedruckt, "Aktiv");
    x.alleFreigegeben();
  }
  {
    Excel x(0);
    // The lookup fails after the workbook is open, so this also covers the cleanup path: Quit must
    // still come last and all references must be released.
    EXPECT_EQ(excelAusgabe(x.fabrik, ein, aus, "Fehlt", "pdf"),
              "Excel konnte keine PDF erzeugen: Item: Blatt unbekannt");
    EXPECT_EQ(x.log->alle().back(), "Excel.Quit()");
    x.alleFreigegeben();
  }
  {
    Excel x(0);
    // Without the Worksheets property there is no exception text to pass on, so the job supplies
    // its own wording.
    x.mappe.kinder.erase("Worksheets");
    EXPECT_EQ(excelAusgabe(x.fabrik, ein, aus, "Rechnung", "pdf"),
              "Excel konnte keine PDF erzeugen: Tabellenblatt nicht gefunden");
  }
  {
    // The user's workbook is open: no blank workbook, calculation and
    // visibility untouched, Excel keeps running.
    Excel x(1);
    ASSERT_EQ(excelAusgabe(x.fabrik, ein, (tmp.pfad() / "E.xlsx").string(), "", "xlsx"), "");
    auto z = x.log->alle();
    // Searching for the bare property names catches reads as well as writes.
    for (const auto& zeile : z) {
      EXPECT_EQ(zeile.find("Calculation"), std::string::npos) << zeile;
      EXPECT_EQ(zeile.find("Visible"), std::string::npos) << zeile;
      EXPECT_EQ(zeile.find("Quit"), std::string::npos) << zeile;
      EXPECT_EQ(zeile.find("Workbooks.Add("), std::string::npos) << zeile;
    }
    // The rest of the log is left open here, so only the one decisive line is looked up.
    EXPECT_NE(std::find(z.begin(), z.end(),
                        "Mappe.SaveAs(Filename=BSTR:" + (tmp.pfad() / "E.xlsx").string() +
                            ", FileFormat=I4:51, AddToMru=BOOL:false)"),
              z.end());
    // Count goes 1, 2, 1: the invoice was closed again and the user's workbook was not.
    EXPECT_EQ(zaehler(x.mappen), 1);
    x.alleFreigegeben();
  }
  {
    // An empty factory knows no classes and stands for a machine without the program.
    Fabrik leer;
    EXPECT_EQ(excelAusgabe(leer, ein, aus, "", "pdf"), "Microsoft Excel ist auf diesem Rechner nicht verfügbar.");
  }
}

struct Outlook {
  std::shared_ptr<Aufzeichnung> log = std::make_shared<Aufzeichnung>();
  Objekt app{"Outlook", log}, mail{"Mail", log}, anhaenge{"Attachments", log};
  Fabrik fabrik;
  // Follows the path of a draft: the application creates the mail, and the mail hands out its
  // attachment collection.
  Outlook() {
    app.methoden["CreateItem"] = [this](Objekt&, DispParams&, Variant* e, ExcepInfo*) { return Objekt::gib(&mail, e); };
    mail.kinder = {{"Attachments", &anhaenge}};
    // Checks the real file system, so a test controls success simply by creating the attachment or
    // not.
    anhaenge.methoden["Add"] = [](Objekt&, DispParams& p, Variant*, ExcepInfo* x) {
      if (std::filesystem::exists(p.args.at(0).text)) return 0;
      x->beschreibung = "Datei nicht gefunden";
      return DISP_E_EXCEPTION;
    };
    fabrik.klassen["Outlook.Application"] = &app;
  }
};

// The whole log is compared, so a Save or Send call would show up as an extra line. Display comes
// last, after the fields and attachments are filled in.
TEST(OutlookJob, DraftWithAttachmentsIsDisplayedNotSaved) {
  test::TempOrdner tmp;
  Outlook o;
  std::string a = (tmp.pfad() / "bericht.html").string();
  schreibeDatei(a, "x");
  ASSERT_EQ(outlookEntwurf(o.fabrik, "an@x.de", "Betreff", "Text", {a}), "");
  EXPECT_EQ(o.log->alle(), (std::vector<std::string>{"Outlook.CreateItem(I4:0)", "Mail.To=BSTR:an@x.de",
                                                     "Mail.Subject=BSTR:Betreff", "Mail.Body=BSTR:Text",
                                                     "Mail.Attachments?", "Attachments.Add(BSTR:" + a + ")",
                                                     "Mail.Display(BOOL:false)"}));
  for (Objekt* x : {&o.app, &o.mail, &o.anhaenge}) EXPECT_EQ(x->refs.load(), 1) << x->name;
}

// The first attachment exists and the second does not. The message names just the file, not its
// full path, and the half-filled draft must never be shown.
TEST(OutlookJob, MissingSecondAttachmentStopsBeforeDisplay) {
  test::TempOrdner tmp;
  Outlook o;
  std::string a = (tmp.pfad() / "bericht.html").string(), b = (tmp.pfad() / "Rechnung.pdf").string();
  schreibeDatei(a, "x");
  EXPECT_EQ(outlookEntwurf(o.fabrik, "an@x.de", "B", "T", {a, b}),
            "Anhang Rechnung.pdf: Add: Datei nicht gefunden");
  auto z = o.log->alle();
  // No Display entry may appear; the references must still be released on this early exit.
  EXPECT_EQ(std::count_if(z.begin(), z.end(), [](auto& s) { return s.find("Display") != std::string::npos; }), 0);
  for (Objekt* x : {&o.app, &o.mail, &o.anhaenge}) EXPECT_EQ(x->refs.load(), 1) << x->name;
}

// Also covers an empty recipient, which is accepted, and two failures before a mail exists.
TEST(OutlookJob, WithoutAttachmentsTheCollectionIsNotTouched) {
  Outlook o;
  ASSERT_EQ(outlookEntwurf(o.fabrik, "", "B", "T", {}), "");
  for (const auto& z : o.log->alle()) EXPECT_EQ(z.find("Attachments"), std::string::npos) << z;
  Outlook ohneMail;
  // The call succeeds but returns a number instead of an object, which the job must report rather
  // than use as a mail.
  ohneMail.app.methoden["CreateItem"] = [](Objekt&, DispParams&, Variant* e, ExcepInfo*) {
    *e = vInt(0);
    return 0;
  };
  EXPECT_EQ(outlookEntwurf(ohneMail.fabrik, "", "B", "T", {}), "Outlook hat keine E-Mail angelegt.");
  Fabrik leer;
  EXPECT_EQ(outlookEntwurf(leer, "", "B", "T", {}), "Outlook (Desktop) ist auf diesem Rechner nicht verfügbar.");
}

// A worker whose Word blocks in Open until released.
struct HaengendesWord {
  std::shared_ptr<Word> word = std::make_shared<Word>(0);
  // Guards los, which the test thread sets and the worker thread reads.
  std::mutex mu;
  std::condition_variable cv;
  bool los = false;
  std::shared_ptr<Soffice> soffice;
  std::unique_ptr<OfficeArbeiter> arbeiter;

  // The office search returns an empty list, so the worker has only the fake Word to work with.
  explicit HaengendesWord(const std::filesystem::path& daten)
      : soffice(std::make_shared<Soffice>(daten, [] { return SofficeListe{}; })) {
    // Blocks the worker's thread inside the call. The predicate covers spurious wakeups and a
    // release that comes before the wait; los stays true, so later jobs pass straight through.
    word->dokumente.methoden["Open"] = [this](Objekt&, DispParams&, Variant* e, ExcepInfo*) {
      std::unique_lock<std::mutex> s(mu);
      cv.wait(s, [&] { return los; });
      return Objekt::gib(&word->dok, e);
    };
    // An aliasing pointer: it points to the factory but shares ownership of the whole Word
    // fixture, so the fake objects live as long as the worker holds the factory.
    std::shared_ptr<ComFabrik> com(word, &word->fabrik);
    arbeiter = std::make_unique<OfficeArbeiter>(com, soffice);
  }
  // The flag changes under the mutex so the waiter can't miss it; notifying after the unlock lets
  // the woken thread take the mutex at once.
  void freigeben() {
    {
      std::lock_guard<std::mutex> s(mu);
      los = true;
    }
    cv.notify_all();
  }
};

TEST(OfficeWorker, HungJobGivesNoAnswerThenBusyUntilItReturns) {
  test::TempOrdner tmp;
  HaengendesWord h(tmp.pfad());
  std::string ein = (tmp.pfad() / "R.docx").string(), aus = (tmp.pfad() / "E.pdf").string();
  Auftrag job{"word", ein, aus, "", "pdf", false, nullptr};

  // Open blocks longer than the 400 ms limit. The caller gets its answer while the job itself is
  // still running, so the worker stays busy.
  auto erste = h.arbeiter->senden(400ms, job);
  EXPECT_EQ(erste.err, OFFICE_ANTWORTET_NICHT);
  EXPECT_TRUE(h.arbeiter->beschaeftigt());
  // A job sent meanwhile gets a different error, which separates "the program hangs" from "an
  // earlier job is still running".
  auto zweite = h.arbeiter->senden(100ms, job);
  EXPECT_EQ(zweite.err, OFFICE_BESCHAEFTIGT);

  h.freigeben();
  // The released job finishes on its own thread, so the test polls for up to 200 x 10 ms = 2
  // seconds instead of assuming it is done.
  for (int i = 0; i < 200 && h.arbeiter->beschaeftigt(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(h.arbeiter->beschaeftigt());
  // Shows that a timed-out job does not leave the worker unusable.
  auto dritte = h.arbeiter->senden(2000ms, job);
  EXPECT_EQ(dritte.err, "");
  EXPECT_TRUE(std::filesystem::exists(aus));
}

TEST(OfficeWorker, FaultInsideAJobBecomesItsError) {
  test::TempOrdner tmp;
  HaengendesWord h(tmp.pfad());
  // The return type is spelled out because a body that only throws would otherwise be deduced as
  // void and not fit the method table.
  h.word->dokumente.methoden["Open"] = [](Objekt&, DispParams&, Variant*, ExcepInfo*) -> int32_t {
    throw std::runtime_error("Zeiger ungültig");
  };
  // The paths need not exist, as the fake throws in Open before a file is touched.
  Auftrag job{"word", "/x/R.docx", "/x/E.pdf", "", "pdf", false, nullptr};
  EXPECT_EQ(h.arbeiter->senden(2000ms, job).err, "interner Fehler bei der Office-Steuerung: Zeiger ungültig");
  EXPECT_FALSE(h.arbeiter->beschaeftigt());
  // The worker goes on with the next job.
  Auftrag status;
  // A status job needs no files. Its answer shows that the thread survived the exception; Excel is
  // false because the factory only has a Word class.
  status.status = true;
  EXPECT_EQ(h.arbeiter->senden(2000ms, status).status, (MotorStatus{{"word", true}, {"excel", false}}));
}

TEST(OfficeWorker, StatusJobAndMailJob) {
  test::TempOrdner tmp;
  auto fabrik = std::make_shared<Fabrik>();
  Outlook o;
  fabrik->klassen["Excel.Application"] = &o.app;  // any object: only the class lookup counts
  fabrik->klassen["Outlook.Application"] = &o.app;
  o.app.methoden["CreateItem"] = [&](Objekt&, DispParams&, Variant* e, ExcepInfo*) { return Objekt::gib(&o.mail, e); };
  // The search result is a list of id and path; the id "lo" then appears as a key in the status.
  auto soffice = std::make_shared<Soffice>(tmp.pfad(), [] { return SofficeListe{{"lo", "/opt/lo/soffice"}}; });
  OfficeArbeiter a(fabrik, soffice);
  // Word is listed as false although its class is missing, while an office suite appears because
  // the search found it. Outlook is registered but not part of the status.
  EXPECT_EQ(a.verfuegbar(), (MotorStatus{{"word", false}, {"excel", true}, {"lo", true}}));
  EXPECT_EQ(fabrik->comStarts.load(), 1);

  Auftrag mail;
  // The filled mail pointer is what marks this as a mail job; the document fields stay at their
  // defaults.
  mail.mail = std::make_shared<MailAuftrag>(MailAuftrag{"an@x.de", "B", "T", {}});
  EXPECT_EQ(a.senden(2000ms, mail).err, "");
  EXPECT_EQ(o.log->alle().back(), "Mail.Display(BOOL:false)");
}

// Eight requests arrive before a status is known. One of them triggers the probe, and the others
// must share its result instead of starting their own.
TEST(OfficeStatus, ParallelFirstStatusRequestsCauseOneProbe) {
  test::TempOrdner tmp;
  test::Aufbau auf(tmp.pfad());
  Dienst& d = *auf.dienst;
  d.zust.setze(true, auf.uhr->wandzeit(), false);
  auto fabrik = std::make_shared<Fabrik>();
  Objekt word{"Word", std::make_shared<Aufzeichnung>()};
  fabrik->klassen["Word.Application"] = &word;
  // Atomic because the search runs outside the test's main thread.
  std::atomic<int> suchen{0};
  auto soffice = std::make_shared<Soffice>(tmp.pfad(), [&] {
    ++suchen;
    std::this_thread::sleep_for(50ms);  // a slow search keeps the others waiting
    return SofficeListe{{"lo", "/usr/bin/soffice"}};
  });
  // Connects the service to the fake factory and the fake search; it must come before the first
  // request.
  officeAnbindenMit(d, fabrik, soffice);

  // Sized before the threads start, so each thread writes its own element through a stable
  // reference and no lock is needed.
  std::vector<std::string> antworten(8);
  std::vector<std::thread> faeden;
  for (auto& ant : antworten) {
    // ant is a reference to an element, so capturing it by reference stays valid after the loop
    // moves on.
    faeden.emplace_back([&] {
      Anfrage a;
      a.methode = "GET";
      a.pfad = "/" + d.token + "/api/status";
      a.kopf["Host"] = HOST_KOPF;
      // Calls the dispatcher directly without a server, so path, token and Host header must be
      // filled in as a real request would carry them.
      ant = bediene(d, a).body;
    });
  }
  // Joining first makes the answers and counters complete before they are read.
  for (auto& f : faeden) f.join();
  EXPECT_EQ(fabrik->klassenAnfragen.load(), 2);  // Word and Excel, once
  EXPECT_EQ(suchen.load(), 1);
  // Each answer is checked, so a request that only waited must not receive an empty or partial
  // status. The id "lo" is reported as "libreoffice".
  for (const auto& ant : antworten) {
    auto j = nlohmann::json::parse(ant);
    EXPECT_TRUE(j["word"]);
    EXPECT_FALSE(j["excel"]);
    EXPECT_TRUE(j["libreoffice"]);
    EXPECT_FALSE(j["openoffice"]);
  }
}

}  // namespace
}  // namespace tarvelo
