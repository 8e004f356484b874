import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as ENG from '../../src/eng/index.js';
import { KORPUS } from '../fixtures/korpus.js';
import { fassungen, modellVon } from './korpus-hilfe.js';


test('Korpus: Positionen und Summenzeilen jeder Rechnung, erzeugt und von LibreOffice geschrieben', async (t) => {
  for (const f of await fassungen(KORPUS)) {
    await t.test(f.name, async () => {
      const e = f.eintrag.erwartet;
      const vorher = Uint8Array.from(f.bytes);
      const { m } = await modellVon(f.bytes, f.format, f.eintrag.blatt ?? 0);
      assert.deepEqual(f.bytes, vorher, 'die Eingabe bleibt unverändert');
      const formate = ENG.formateErkennen(m.items.map((i) => i.text).join('\n'));
      assert.equal(formate.zf, e.zf ?? 'de');
      const r = ENG.leseTabelle(m, null);
      assert.ok(r, 'keine Positionstabelle gefunden');
      assert.deepEqual(r.err, []);
      if (e.map) assert.deepEqual(r.tabelle.map, e.map);
      if (e.kopf !== undefined) assert.equal(r.tabelle.kopf, e.kopf);
      const felder = (p, muster) => Object.fromEntries(Object.keys(muster).map((k) => [k, p[k]]));
      assert.deepEqual(r.f.pos.map((p, i) => felder(p, e.pos[i] ?? {})), e.pos);
      assert.deepEqual(r.f.summen.map((s, i) => {
        const x = { art: s.art, v: s.b.v };
        if (s.art === 'ust') x.rate = s.rate;
        if (e.summen[i] && 'label' in e.summen[i]) x.label = s.label;
        if (e.summen[i] && 'pct' in e.summen[i]) x.pct = s.pct;
        return x;
      }), e.summen.map((s) => (s.art === 'ust' ? { rate: undefined, ...s } : s)));
      assert.ok(r.f.brutto);
      assert.ok(r.tStart <= r.tEnd);
    });
  }
});
