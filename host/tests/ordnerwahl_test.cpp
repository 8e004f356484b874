// Folder choice: the two-step check, saving with rollback, the overlap rule,
// the reset, the dialog routes, the shell dialog's calls and zenity.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "filing/ablage.h"
#include "filing/ablage_api.h"
#include "helfer/helfer.h"
#include "office_fake.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using test::lies;
using test::schreibe;

// Complete setup for one test: temporary folders, a scripted dialog and an AblageOrdner wired to
// them. The hooks capture this, so a Wahl must stay where it was built. Member order counts too:
// tmp comes first because basis and daten are derived from it, and ab comes last so that it is
// destroyed before the log, titles and paths its hooks use.
struct Wahl {
  test::TempOrdner tmp;
  fs::path basis = tmp.pfad() / "ablage";
  fs::path daten = tmp.pfad() / "daten";
  std::vector<std::string> log, titel;
  // What the next dialog call returns. The hook reads it at call time, so a test can change it
  // between requests; an empty path with an empty error stands for a cancelled dialog.
  plattform::DialogErgebnis dialog;
  std::unique_ptr<AblageOrdner> ab;

  Wahl() {
    fs::create_directories(daten);
    AblageUmgebung u;
    u.ordnerDatei = daten / "ordner.json";
    // Answers one variable name only. Any other name gives an empty string, so settings of the
    // machine running the test do not leak in through this hook.
    u.umgebung = [this](const char* n) { return std::string(n) == "KARVO_ABLAGE" ? basis.string() : ""; };
    u.protokoll = [this](const std::string& t) { log.push_back(t); };
    u.ordnerDialog = [this](const std::string& t) {
      titel.push_back(t);
      return dialog;
    };
    ab = std::make_unique<AblageOrdner>(u);
  }
  // Calls the route handler directly, without an HTTP server. A JSON string is sent as its raw
  // text, since dump() would put quotes around "kein json" and so turn it into valid JSON.
  Antwort post(const std::string& route, const nlohmann::json& body, const std::string& methode = "POST") {
    Anfrage a;
    a.methode = methode;
    a.route = route;
    a.body = body.is_string() ? body.get<std::string>() : body.dump();
    return ablageAPI(*ab, a);
  }
  Antwort setzen(const std::string& art, const std::string& pfad, bool anlegen = false, bool pruefen = false) {
    return post("api/ordner/setzen", {{"art", art}, {"pfad", pfad}, {"anlegen", anlegen}, {"pruefen", pruefen}});
  }
  // "(keine)" keeps a file that was never written apart from one that holds an empty choice, "{}".
  std::string gespeichert() { return fs::exists(daten / "ordner.json") ? lies(daten / "ordner.json") : "(keine)"; }
};

nlohmann::json json(const Antwort& a) { return nlohmann::json::parse(a.body); }

// One text for both directions and for both routes, setting and resetting.
const char* UEBERLAPPUNG = "INPUT und OUTPUT müssen zwei getrennte Ordner sein und dürfen nicht ineinander liegen.";

TEST(Ordnerwahl, CheckFirstThenCreateAndSave) {
  Wahl w;
  ASSERT_EQ(w.ab->bereit().fehler, "");
  const std::string neu = (w.tmp.pfad() / "Netz" / "Eingang").string();
  // The blanks, the quotes and the trailing slash must all go: the answer names the plain path.
  // With pruefen set, a missing folder is reported with status 200 and is neither created nor
  // saved.
  auto r = w.setzen("input", "  \"" + neu + "/\"  ", false, true);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(json(r), (nlohmann::json{{"fehlt", true}, {"pfad", neu}}));
  EXPECT_FALSE(fs::exists(neu));
  EXPECT_EQ(w.gespeichert(), "(keine)");

  // The same path, now with anlegen and without pruefen. Neither "Netz" nor "Eingang" exists yet,
  // so the parent has to be created as well.
  r = w.setzen("input", neu, true);
  ASSERT_EQ(r.status, 200) << r.body;
  auto info = json(r);
  EXPECT_EQ(info["input"], neu);
  EXPECT_TRUE(info["eigenInput"]);
  EXPECT_FALSE(info["eigenOutput"]);
  EXPECT_EQ(info["stdInput"], (w.basis / "INPUT").string());
  // Pins the number of fields in the answer, so adding or dropping one means changing this line
  // too.
  EXPECT_EQ(info.size(), 10u);
  EXPECT_TRUE(fs::is_directory(neu));
  // Only the chosen folder is stored; OUTPUT is still on its default and gets no key. The
  // comparison covers the indentation and the absence of a final line break.
  EXPECT_EQ(w.gespeichert(), "{\n  \"input\": \"" + neu + "\"\n}");
  EXPECT_EQ(w.log.back(), "Ordnerwahl INPUT: " + neu);
  EXPECT_EQ(w.ab->in(), neu);

  // A check of an existing folder saves nothing.
  const std::string da = (w.tmp.pfad() / "Ausgang").string();
  fs::create_directories(da);
  r = w.setzen("output", da, false, true);
  EXPECT_EQ(json(r), (nlohmann::json{{"ok", true}, {"pfad", da}}));
  EXPECT_EQ(w.ab->aus(), (w.basis / "OUTPUT").string());

  // A network path passes as a full path (no request for a full path); on
  // a system with "/" paths it cannot be reached, and nothing is created.
  r = w.setzen("output", "\\\\server\\freigabe\\OUTPUT", true, false);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(json(r)["fehler"],
            "„\\\\server\\freigabe\\OUTPUT“ ist nicht erreichbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden?");
  // Without a leading "/" this is a relative name here, so a wrongly created folder would turn up
  // in the working directory, not in the temporary one.
  EXPECT_FALSE(fs::exists("\\\\server\\freigabe\\OUTPUT"));
}

// Covers a folder inside the other, the same folder, a common parent and paths that differ only in
// letter case, with the conflict coming from either side.
TEST(Ordnerwahl, OverlappingFoldersAreRefused) {
  Wahl w;
  ASSERT_EQ(w.ab->bereit().fehler, "");
  const std::string in = (w.basis / "INPUT").string();
  fs::create_directories(w.basis / "INPUT" / "Unter");
  struct Fall {
    const char* art;
    std::string pfad;
  } faelle[] = {
      {"output", in + "/Unter"},
      {"output", in},
      {"output", w.basis.string()},
      {"output", (w.basis / "input" / "unter").string()},  // letter case differs
      {"input", (w.basis / "OUTPUT" / "Originale").string()},
      {"input", (w.basis / "output").string()},
  };
  // All cases share one Wahl, so a choice accepted by mistake would also shift the later ones.
  // anlegen is true so that a missing folder cannot be the reason for the refusal.
  for (const auto& f : faelle) {
    auto r = w.setzen(f.art, f.pfad, true);
    EXPECT_EQ(r.status, 400) << f.pfad;
    EXPECT_EQ(json(r)["fehler"], UEBERLAPPUNG) << f.pfad;
  }
  EXPECT_EQ(w.gespeichert(), "(keine)");
  // Empty fields mean that no folder of one's own is chosen; a refused choice must not stay behind
  // in memory either.
  EXPECT_EQ(w.ab->input, "");
  EXPECT_EQ(w.ab->output, "");
}

TEST(Ordnerwahl, ResetWritesItsLogLineAndRollsBackAnOverlap) {
  Wahl w;
  const std::string eigen = (w.tmp.pfad() / "EigenOut").string();
  fs::create_directories(eigen);
  ASSERT_EQ(w.setzen("output", eigen).status, 200);
  auto r = w.post("api/ordner/zuruecksetzen", {{"art", "output"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_FALSE(json(r)["eigenOutput"]);
  EXPECT_EQ(json(r)["output"], (w.basis / "OUTPUT").string());
  EXPECT_EQ(w.log.back(), "Ordnerwahl OUTPUT: zurück auf Standard");
  // With the last choice gone the file stays and holds an empty object; it is not deleted.
  EXPECT_EQ(w.gespeichert(), "{}");

  // A stored INPUT inside the default OUTPUT: resetting OUTPUT would nest them.
  Wahl v;
  // The stored pair is valid: INPUT is OUTPUT/IN below the default base, OUTPUT is the separate
  // folder "O". Back on its default, OUTPUT would contain INPUT.
  const std::string innen = (v.basis / "OUTPUT" / "IN").string(), anders = (v.tmp.pfad() / "O").string();
  fs::create_directories(innen);
  fs::create_directories(anders);
  schreibe(v.daten / "ordner.json", nlohmann::json{{"input", innen}, {"output", anders}}.dump(2));
  ASSERT_EQ(v.ab->bereit().fehler, "");
  // Kept to compare the file's exact text after the refused reset; the field in memory is checked
  // separately.
  const std::string vorher = v.gespeichert();
  r = v.post("api/ordner/zuruecksetzen", {{"art", "output"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(json(r)["fehler"], UEBERLAPPUNG);
  EXPECT_EQ(v.ab->output, anders);
  EXPECT_EQ(v.gespeichert(), vorher);

  // A reset as the very first request of the process keeps the other folder's
  // stored choice.
  Wahl u;
  const std::string ein = (u.tmp.pfad() / "Ein").string(), raus = (u.tmp.pfad() / "Raus").string();
  fs::create_directories(ein);
  fs::create_directories(raus);
  schreibe(u.daten / "ordner.json", nlohmann::json{{"input", ein}, {"output", raus}}.dump(2));
  // There is deliberately no bereit() before this request. The reset has to load the stored choice
  // itself; working from empty fields it would write "{}" and lose the INPUT folder.
  r = u.post("api/ordner/zuruecksetzen", {{"art", "output"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(u.gespeichert(), "{\n  \"input\": \"" + ein + "\"\n}");
  EXPECT_TRUE(json(r)["eigenInput"]);
  EXPECT_EQ(json(r)["input"], ein);
}

TEST(Ordnerwahl, UnwritableChoiceFileLeavesEverythingAsItWas) {
  Wahl w;
  ASSERT_EQ(w.ab->bereit().fehler, "");
  // Placed only after bereit(), so that loading is not disturbed. A folder cannot be opened for
  // writing even by root, whom missing write permission would not stop.
  fs::create_directories(w.daten / "ordner.json");  // a folder where the file belongs
  const std::string neu = (w.tmp.pfad() / "Neu").string();
  fs::create_directories(neu);
  auto r = w.setzen("output", neu);
  EXPECT_EQ(r.status, 500);
  std::string f = json(r)["fehler"];
  // rfind with position 0 tests for a prefix. The reason after it depends on the system, so the
  // next check only demands that there is one.
  EXPECT_EQ(f.rfind("Die Ordnerwahl konnte nicht gespeichert werden: ", 0), 0u) << f;
  EXPECT_GT(f.size(), std::string("Die Ordnerwahl konnte nicht gespeichert werden: ").size());
  EXPECT_EQ(w.ab->output, "");
  EXPECT_EQ(w.ab->aus(), (w.basis / "OUTPUT").string());
  // Other log lines are allowed, but the last one must not announce a choice that was never saved.
  EXPECT_TRUE(w.log.empty() || w.log.back().rfind("Ordnerwahl", 0) != 0);
}

TEST(Ordnerwahl, FailedWriteKeepsThePreviousChoiceFile) {
  // Files may grow to 8 bytes only (as on a full disk); the choice is saved in
  // a child so the limit ends with it.
  Wahl w;
  const std::string alt = nlohmann::json{{"input", (w.tmp.pfad() / "Alt").string()}}.dump(2);
  schreibe(w.daten / "ordner.json", alt);
  fs::create_directories(w.tmp.pfad() / "Alt");
  const std::string neu = (w.tmp.pfad() / "Neu").string();
  fs::create_directories(neu);
  // Loaded before the fork, so the child starts with the stored choice already in memory and under
  // the size limit only the save is tested.
  ASSERT_EQ(w.ab->bereit().fehler, "");
  pid_t kind = ::fork();
  if (kind == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process. Soft and hard limit are both 8 bytes.
    rlimit grenze{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &grenze);
    auto r = w.setzen("output", neu);
    // A missing field becomes an empty text and so a failed comparison, not an exception. Only the
    // exit status reaches the parent, and _exit runs no destructors, so the child's copy of w does
    // not clean up the folders the parent still checks.
    std::string f = nlohmann::json::parse(r.body).value("fehler", "");
    ::_exit(r.status == 500 && f.rfind("Die Ordnerwahl konnte nicht gespeichert werden: ", 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Any stored choice is longer than 8 bytes, so the save breaks off partway. Writing straight
  // over the old file would have damaged it; its text must be unchanged, with no partial file left
  // beside it.
  EXPECT_EQ(w.gespeichert(), alt);
  EXPECT_FALSE(fs::exists(w.daten / "ordner.json.neu"));
}

TEST(Ordnerwahl, SavedEvenWhenTheFoldersAreNotReadyAfterwards) {
  Wahl w;
  const std::string weg = (w.tmp.pfad() / "getrennt").string();
  // The folder "getrennt" is never created, so the stored OUTPUT cannot be reached, as with a
  // disconnected network drive.
  schreibe(w.daten / "ordner.json", nlohmann::json{{"output", weg}}.dump());
  const std::string neu = (w.tmp.pfad() / "In").string();
  fs::create_directories(neu);
  auto r = w.setzen("input", neu);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(json(r)["fehler"], "Der gewählte OUTPUT-Ordner „" + weg +
                                   "“ ist nicht erreichbar. Ist das Netzlaufwerk verbunden? Unter Einstellungen kannst "
                                   "du einen anderen Ordner wählen oder auf den Standard zurücksetzen.");
  // Status 500 does not mean here that nothing was saved: the new INPUT is in the file, and the
  // error concerns the other folder.
  EXPECT_EQ(nlohmann::json::parse(w.gespeichert())["input"], neu);
}

// Bodies are compared exactly, including the final line break. Errors in the request come as JSON,
// a wrong method or route as plain text. The GET case has the same body as the POST without a path
// but gets 405, so the method is judged before the content.
TEST(Ordnerwahl, BadRequests) {
  Wahl w;
  struct Fall {
    std::string route;
    nlohmann::json body;
    std::string methode;
    int status;
    std::string text;
  } faelle[] = {
      {"api/ordner/setzen", "kein json", "POST", 400, "{\"fehler\":\"Ungültige Anfrage.\"}\n"},
      {"api/ordner/setzen", {{"art", "archiv"}, {"pfad", "/x"}}, "POST", 400, "{\"fehler\":\"Ungültige Anfrage.\"}\n"},
      {"api/ordner/waehlen", {{"pfad", "/x"}}, "POST", 400, "{\"fehler\":\"Ungültige Anfrage.\"}\n"},
      {"api/ordner/setzen", {{"art", "input"}, {"pfad", std::string(9000, 'a')}}, "POST", 400,
       "{\"fehler\":\"Ungültige Anfrage.\"}\n"},
      {"api/ordner/setzen", {{"art", "input"}}, "POST", 400, "{\"fehler\":\"Bitte einen Ordner angeben.\"}\n"},
      {"api/ordner/setzen", {{"art", "input"}}, "GET", 405, "nur POST\n"},
      {"api/ordner/loeschen", {{"art", "input"}}, "POST", 404, "404 page not found\n"},
  };
  for (const auto& f : faelle) {
    auto r = w.post(f.route, f.body, f.methode);
    EXPECT_EQ(r.status, f.status) << f.route;
    EXPECT_EQ(r.body, f.text) << f.route;
  }
}

TEST(Ordnerwahl, DialogChoosesButSavesNothing) {
  Wahl w;
  ASSERT_EQ(w.ab->bereit().fehler, "");
  const std::string gewaehlt = (w.tmp.pfad() / "Gewählt").string();
  fs::create_directories(gewaehlt);
  schreibe(w.tmp.pfad() / "datei", "x");
  // One scripted dialog result, path then error, with the status and the whole JSON answer
  // expected for it. Cancelling is a success with its own field; a missing folder is passed on as
  // chosen, while a file is refused.
  struct Fall {
    plattform::DialogErgebnis dialog;
    int status;
    nlohmann::json antwort;
  } faelle[] = {
      {{"", ""}, 200, {{"abgebrochen", true}}},
      {{gewaehlt + "/", ""}, 200, {{"gewaehlt", gewaehlt}}},
      {{(w.tmp.pfad() / "Neu").string(), ""}, 200, {{"gewaehlt", (w.tmp.pfad() / "Neu").string()}}},
      {{(w.tmp.pfad() / "datei").string(), ""}, 400,
       {{"fehler", "„" + (w.tmp.pfad() / "datei").string() + "“ ist eine Datei, kein Ordner."}}},
      {{"", "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen."}, 500,
       {{"fehler", "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen."}}},
  };
  for (const auto& f : faelle) {
    w.dialog = f.dialog;
    auto r = w.post("api/ordner/waehlen", {{"art", "output"}});
    EXPECT_EQ(r.status, f.status) << f.dialog.pfad;
    EXPECT_EQ(json(r), f.antwort) << f.dialog.pfad;
  }
  // Each case adds a title; the first one shows that the "output" of the request appears in
  // capitals.
  EXPECT_EQ(w.titel.front(), "Ordner für OUTPUT wählen (auch Netzlaufwerk)");
  EXPECT_EQ(w.gespeichert(), "(keine)");
  EXPECT_FALSE(fs::exists(w.tmp.pfad() / "Neu"));
}

TEST(Ordnerdialog, ShellBrowseForFolderCalls) {
  auto log = std::make_shared<fake::Aufzeichnung>();
  // The three fakes write to one shared log, so the order of calls across objects can be checked.
  fake::Objekt shell{"Shell", log}, ordner{"Folder", log}, selbst{"Self", log};
  fake::Fabrik fabrik;
  fabrik.klassen["Shell.Application"] = &shell;
  ordner.kinder["Self"] = &selbst;
  selbst.werte["Path"] = vStr("N:\\Rechnungen\\INPUT");
  bool abbrechen = false;
  std::thread::id dialogFaden;
  // One handler plays both outcomes through the captured flag. On cancel it reports success but
  // leaves the result empty, so no folder object comes back.
  shell.methoden["BrowseForFolder"] = [&](fake::Objekt&, DispParams&, Variant* e, ExcepInfo*) {
    dialogFaden = std::this_thread::get_id();
    return abbrechen ? 0 : fake::Objekt::gib(&ordner, e);
  };
  auto r = ordnerDialogShell(fabrik, 0, "Ordner für INPUT wählen (auch Netzlaufwerk)");
  // On a thread of its own, which started its own COM apartment.
  EXPECT_NE(dialogFaden, std::this_thread::get_id());
  EXPECT_EQ(fabrik.comStarts.load(), 1);
  EXPECT_EQ(r.fehler, "");
  EXPECT_EQ(r.pfad, "N:\\Rechnungen\\INPUT");
  // Arguments are logged in array order, last one first: the window handle is the first parameter
  // of the call and therefore stands at the end.
  EXPECT_EQ(log->alle(),
            (std::vector<std::string>{"Shell.BrowseForFolder(I4:81, BSTR:Ordner für INPUT wählen (auch Netzlaufwerk), I4:0)",
                                      "Folder.Self?", "Self.Path?"}));
  // The count of one is the fake's own; anything higher would be a reference the dialog code did
  // not release.
  for (auto* o : {&shell, &ordner, &selbst}) EXPECT_EQ(o->refs.load(), 1) << o->name;

  abbrechen = true;
  r = ordnerDialogShell(fabrik, 0x1234, "T");
  EXPECT_EQ(r.pfad, "");
  EXPECT_EQ(r.fehler, "");
  EXPECT_EQ(shell.letzteParams.args.back().Val, 0x1234u);

  // Now the failure comes late, when the folder and its Self object have already been fetched;
  // both must be released on this path too.
  selbst.unbekannt = {"Path"};
  abbrechen = false;
  r = ordnerDialogShell(fabrik, 0, "T");
  EXPECT_EQ(r.fehler, "Office kennt [Path] nicht (0x80020006)");
  for (auto* o : {&shell, &ordner, &selbst}) EXPECT_EQ(o->refs.load(), 1) << o->name;

  fake::Fabrik leer;
  EXPECT_EQ(ordnerDialogShell(leer, 0, "T").fehler,
            "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen.");
}

TEST(Ordnerdialog, ZenityOnLinux) {
  test::TempOrdner tmp;
  // PATH holds nothing but the temporary folder, which is still empty, so no installed zenity can
  // be found.
  test::Umgebung pfad("PATH", tmp.pfad().string());
  EXPECT_EQ(plattform::ordnerDialog("T").fehler,
            "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen.");
  auto zenity = [&](const std::string& rumpf) {
    schreibe(tmp.pfad() / "zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (tmp.pfad() / "args").string() + "'\n" + rumpf);
    fs::permissions(tmp.pfad() / "zenity", fs::perms::owner_all);
  };
  // The warning comes first on standard output, so taking the first line as the path would be
  // wrong.
  zenity("echo 'Gtk-Message: Warnung'\necho '/home/anna/Rechnungen'\n");
  auto r = plattform::ordnerDialog("Ordner für INPUT wählen (auch Netzlaufwerk)");
  EXPECT_EQ(r.fehler, "");
  EXPECT_EQ(r.pfad, "/home/anna/Rechnungen");
  EXPECT_EQ(lies(tmp.pfad() / "args"),
            "--file-selection\n--directory\n--title=Ordner für INPUT wählen (auch Netzlaufwerk)\n");
  // A warning on standard error after the path.
  zenity("echo '/home/anna/Ablage Neu'\necho '(zenity:42): Gtk-WARNING **: kein Fenster' >&2\n");
  r = plattform::ordnerDialog("T");
  EXPECT_EQ(r.fehler, "");
  EXPECT_EQ(r.pfad, "/home/anna/Ablage Neu");
  zenity("exit 1\n");
  r = plattform::ordnerDialog("T");
  EXPECT_EQ(r.pfad, "");
  EXPECT_EQ(r.fehler, "");
  // No display to show the dialog on: not a cancel.
  zenity("echo '(zenity:7): Gtk-WARNING **: 10:00:00.000: cannot open display: ' >&2\nexit 1\n");
  // The exit status is 1 just as for a cancel; only the text on standard error tells the two
  // apart.
  r = plattform::ordnerDialog("T");
  EXPECT_EQ(r.pfad, "");
  EXPECT_EQ(r.fehler, "Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen.");
}

}  // namespace
}  // namespace tarvelo
