Attribute VB_Name = "Tarvelo"
' Rechnung_als_PDFA: speichert die offene Rechnung als PDF/A neben dem Dokument,
' zum Beispiel fuer die Browser-Fassung von Tarvelo (Rechnung und PDF/A zusammen hineinziehen).
'
' Einrichten (einmal):
'   1. In Word Alt+F11 druecken (Visual-Basic-Editor).
'   2. Datei > Datei importieren... und diese Datei Rechnung_als_PDFA.bas waehlen.
'   3. Editor schliessen. Unter Ansicht > Makros steht jetzt "Rechnung_als_PDFA";
'      ueber Datei > Optionen > Menueband anpassen laesst es sich als Knopf ablegen.
'
' Das Makro nimmt kein ungespeichertes Dokument, speichert Aenderungen vorher und
' fragt, bevor es eine vorhandene PDF-Datei gleichen Namens ersetzt.
Option Explicit

Public Sub Rechnung_als_PDFA()
    Dim doc As Document
    Dim ziel As String
    If Documents.Count = 0 Then Exit Sub
    Set doc = ActiveDocument
    If doc.Path = "" Then
        MsgBox "Bitte die Rechnung zuerst speichern.", vbExclamation, "Tarvelo"
        Exit Sub
    End If
    If Not doc.Saved Then doc.Save
    ziel = doc.Path & Application.PathSeparator & Left(doc.Name, InStrRev(doc.Name, ".") - 1) & ".pdf"
    If Dir(ziel) <> "" Then
        If MsgBox("Die Datei " & ziel & " gibt es schon. Ersetzen?", vbYesNo + vbQuestion, "Tarvelo") <> vbYes Then Exit Sub
    End If
    ' UseISO19005_1 = True: PDF/A-1, wie Tarvelo sie zum Einbetten braucht.
    doc.ExportAsFixedFormat OutputFileName:=ziel, ExportFormat:=wdExportFormatPDF, _
        OpenAfterExport:=False, OptimizeFor:=wdExportOptimizeForPrint, Range:=wdExportAllDocument, _
        Item:=wdExportDocumentContent, IncludeDocProps:=True, KeepIRM:=True, _
        CreateBookmarks:=wdExportCreateNoBookmarks, DocStructureTags:=True, _
        BitmapMissingFonts:=True, UseISO19005_1:=True
    MsgBox "PDF/A gespeichert: " & ziel, vbInformation, "Tarvelo"
End Sub
