// Small complete records for the engine tests: a seller with every field and a
// valid inland invoice; tests change only what their case is about.

export function verkaeufer(mehr = {}) {
  return {
    firma: 'Muster & Söhne GmbH', strasse: 'Hauptstraße 1', plz: '10115', ort: 'Berlin', land: 'DE',
    kontakt: 'Erika Muster', tel: '+49 30 1234567', email: 'info@muster-soehne.de',
    stnr: '30/123/45678', ustid: 'DE123456789', gf: 'Erika Muster', hrb: '123456',
    amtsgericht: 'Berlin-Charlottenburg', iban: 'DE02 1203 0000 0000 2020 51', bic: 'BYLADEM1001',
    ...mehr,
  };
}

export function kunde(mehr = {}) {
  return { name: 'Kunde AG', strasse: 'Marienplatz 2', plz: '80331', ort: 'München', land: 'DE', email: 'rechnung@kunde.de', ...mehr };
}

export function position(mehr = {}) {
  return { menge: 1, einheit: 'Stk.', bezeichnung: 'Beratung', preis: 100, ust: 19, ...mehr };
}

export function rechnung(mehr = {}) {
  return {
    typ: '380', nr: 'RE-2026-001', datum: '2026-12-05', faellig: '2026-12-19',
    von: '2026-11-01', bis: '2026-11-30', empfaengerTyp: 'inland', format: 'zugferd', steuerfall: null,
    kunde: kunde(),
    positionen: [
      position({ menge: 2, bezeichnung: 'Beratung', preis: 950 }),
      position({ menge: 6.5, einheit: 'Std.', bezeichnung: 'Entwicklung', preis: 120 }),
      position({ menge: 1, einheit: 'Pausch.', bezeichnung: 'Reisekosten', preis: 180 }),
    ],
    zuab: [],
    zahltextPlain: 'Zahlbar bis 19.12.2026 ohne Abzug.',
    ...mehr,
  };
}

/** An invoice of n lines with varied quantities, prices, units and rates. */
export function grosseRechnung(n) {
  const einheiten = ['Std.', 'Stk.', 'PT', 'km', 'Pausch.'];
  return rechnung({
    positionen: Array.from({ length: n }, (_, i) => position({
      menge: 1 + (i % 7) * 0.25,
      einheit: einheiten[i % einheiten.length],
      bezeichnung: `Position ${i + 1}: Leistung **Art ${i % 11}**\nBestellnummer ${4700 + i}`,
      preis: 10 + ((i * 37) % 500) + (i % 4) * 0.125,
      ust: i % 3 === 0 ? 7 : 19,
      ...(i % 5 === 0 ? { rabatt: { prozent: 5, betrag: 1.5, txt: '5 %' } } : {}),
    })),
    zuab: [{ zuschlag: false, betrag: 25, grund: 'Treuerabatt' }, { zuschlag: true, betrag: 12.5, grund: 'Versand' }],
    skonto: [{ tage: 10, prozent: 2 }],
  });
}
