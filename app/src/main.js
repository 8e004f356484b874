// Entry of the page script: the language layer first, then the module objects, then the app.
import * as I18N from './i18n/index.js';
import * as ER from './core/index.js';
import * as ERP from './pdftext/index.js';
import * as ENG from './eng/index.js';
import { LIZENZ_DE, LIZENZ_EN, ANLEITUNG_DE, ANLEITUNG_EN } from 'tarvelo:bedingungen';
import { start } from './ui/start.js';
import './ui/ablauf.js';
import './ui/vorlagen.js';
import './ui/formular.js';
import './ui/buch.js';
import './ui/fehlerbericht.js';
import './ui/feedback.js';
import './ui/stapel.js';
import './ui/stapel-kopflos.js';

I18N.starten();
Object.assign(window, { ER, ERP, ENG, I18N, T: I18N.T });
start({ de: LIZENZ_DE, en: LIZENZ_EN }, { 'Anleitung.html': ANLEITUNG_DE, 'Anleitung-en.html': ANLEITUNG_EN });
